#pragma once
// What the operating system tells of the bench's own process: CPU time, peak
// resident memory, and how long ago the process was created.

// User and system CPU seconds of all the process's threads so far.
double CpuSeconds();

// The process's peak resident set so far, MiB.
double PeakRssMiB();

// Milliseconds from the process's creation to now, from the kernel's start time
// in clock ticks since boot: as coarse as the tick (10 ms here). Negative if
// it cannot be read.
double MillisSinceProcessStart();
