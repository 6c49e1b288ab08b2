// The program's entry: the start written once in app/program_start.h, which
// the window tests and the window bench share.

#include "app/program_start.h"

int main() {
    return RunProgram();
}
