#include "platform/forms/shell.h"

#include <cstring>

#include "platform/system/open_address.h"

void ShellExecuteA(const char* verb, const char* file) {
    if (!verb || !file || std::strcmp(verb, "open") != 0) {
        return;
    }
    // A failure is ignored, as nothing could be done about it here.
    OpenAddress(file);
}
