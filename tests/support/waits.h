#pragma once
// How long a test waits for what the window system does within milliseconds:
// a window exposed, a window's next frame. The bound only stops a wait for
// something that never comes; a busy, slow or emulated machine stays far
// below it, and a passing test never waits it out.
inline constexpr int WindowSystemWaitMs = 60000;
