// Starts the toolkit as the program does, then reports how the environment that
// a process started from here (the browser, through xdg-open) would inherit
// differs from the one the program was started with, and which event dispatcher
// the toolkit chose.

#include <QAbstractEventDispatcher>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>
#include <string>

#include "platform/forms/application.h"

namespace {

std::set<std::string> Environment() {
    std::set<std::string> out;
    for (char** e = environ; *e; ++e) {
        out.insert(*e);
    }
    return out;
}

} // namespace

int main() {
    const std::set<std::string> before = Environment();
    TApplication application;
    Application->Initialize();
    const std::set<std::string> after = Environment();

    std::set<std::string> added;
    std::set<std::string> removed;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::inserter(added, added.end()));
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                        std::inserter(removed, removed.end()));
    for (const std::string& e : added) {
        std::printf("added %s\n", e.c_str());
    }
    for (const std::string& e : removed) {
        std::printf("removed %s\n", e.c_str());
    }
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    std::printf("dispatcher %s\n",
                dispatcher && dispatcher->inherits("QEventDispatcherGlib") ? "glib" : "unix");
    return 0;
}
