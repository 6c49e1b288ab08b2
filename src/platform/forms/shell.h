#pragma once
// Opening a document or address the way the desktop does.

// Carries out `verb` on `file`. Only "open" is known: the address goes to the
// desktop's handler for it (the default browser for a web address), started
// directly, never through a command shell. The result is not reported. Named
// after the Windows call it stands for, with only the two arguments used:
// beside <shellapi.h> it is a distinct overload.
void ShellExecuteA(const char* verb, const char* file);
