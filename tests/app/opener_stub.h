#pragma once
// A desktop opener of our own for tests: an `xdg-open` first on the PATH that
// writes the address it was given to a file (one line per start) and chatters
// on its stdout and stderr as a real one does when no browser is found. While
// it is in place this process adopts the openers that the program leaves
// behind (a child subreaper), so a test can wait until every one has finished
// before it counts what arrived.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

class StubOpener {
  public:
    // What the stub prints on stdout and on stderr, before the address.
    static constexpr const char* Chatter = "stub opener says";

    explicit StubOpener(bool present = true) {
        savedPath_ = qgetenv("PATH");
        record_ = dir_.filePath(QStringLiteral("opened"));
        if (present) {
            QFile script(dir_.filePath(QStringLiteral("xdg-open")));
            script.open(QIODevice::WriteOnly);
            script.write(QByteArray("#!/bin/sh\n"
                                    "echo \"") +
                         Chatter +
                         " out: $1\"\n"
                         "echo \"" +
                         Chatter +
                         " err: $1\" >&2\n"
                         "printf '%s\\n' \"$1\" >> \"$STUB_OPENER_RECORD\"\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("PATH", dir_.path().toLocal8Bit() + ":" + savedPath_);
        } else {
            // Nothing to open with: only this empty folder on the PATH.
            qputenv("PATH", dir_.path().toLocal8Bit());
        }
        qputenv("STUB_OPENER_RECORD", record_.toLocal8Bit());
        prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
    ~StubOpener() {
        WaitForOpeners();
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        qputenv("PATH", savedPath_);
        qunsetenv("STUB_OPENER_RECORD");
    }
    StubOpener(const StubOpener&) = delete;
    StubOpener& operator=(const StubOpener&) = delete;

    // Reaps every process this one has, adopted openers included, until none is
    // left; false if some are still running after a minute (a hang, not a pace).
    static bool WaitForOpeners() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            const pid_t pid = waitpid(-1, nullptr, WNOHANG);
            if (pid < 0 && errno == ECHILD) {
                return true;
            }
            if (pid == 0) {
                if (std::chrono::steady_clock::now() > giveUp) {
                    return false;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }

    // Waits for the openers as above, then until the stub has recorded at least `count`
    // addresses: where the process cannot adopt them (qemu's user mode does not emulate a
    // child subreaper) the openers end on their own time. The bound is for a hang only.
    bool WaitForOpened(std::size_t count) const {
        if (!WaitForOpeners()) {
            return false;
        }
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            const std::string opened = Opened();
            if (static_cast<std::size_t>(std::count(opened.begin(), opened.end(), '\n')) >= count) {
                return true;
            }
            if (std::chrono::steady_clock::now() > giveUp) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Every address the stub was started with, one per line, in order.
    std::string Opened() const {
        QFile f(record_);
        if (!f.open(QIODevice::ReadOnly)) {
            return std::string();
        }
        return f.readAll().toStdString();
    }

  private:
    QTemporaryDir dir_;
    QString record_;
    QByteArray savedPath_;
};
