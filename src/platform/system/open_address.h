#pragma once
// Opening an address the way the desktop does, with no toolkit. Linux: the
// desktop's opener (xdg-open) is started directly, never through a command
// shell, with the address as its one argument and the user's environment. It
// runs on its own: the program does not wait for it, leaves no zombie behind,
// and nothing it prints reaches the program's terminal (its input and output are
// /dev/null), since the program reports and logs nothing. Windows: the shell's
// "open" verb (ShellExecuteW) on the address, as UTF-16, which hands it to the
// user's default browser. Whether the page opened is not reported: a missing
// opener or browser changes nothing here.

// Starts the opener for `address` (UTF-8); false if it could not be started (no
// opener on the PATH, no process to be had, the shell refused). Returns without
// waiting for the page to open.
bool OpenAddress(const char* address);
