// Opening an address: the desktop's opener gets the address as one argument,
// exactly once, runs on its own (no zombie is left), and nothing it prints
// reaches the program's terminal; with no opener at all nothing happens.

#include <QDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

#include "opener_stub.h"
#include "platform/forms/shell.h"
#include "platform/system/open_address.h"

namespace {

// Runs `what` with this process's stdout and stderr going to a file, and
// returns what was written there, also by processes started meanwhile and by
// openers still running afterwards.
std::string Printed(const std::function<void()>& what) {
    QTemporaryFile capture;
    if (!capture.open()) {
        ADD_FAILURE() << "no file to capture the output in";
        return std::string();
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = dup(STDOUT_FILENO);
    const int savedErr = dup(STDERR_FILENO);
    dup2(capture.handle(), STDOUT_FILENO);
    dup2(capture.handle(), STDERR_FILENO);
    what();
    const bool ended = StubOpener::WaitForOpeners();
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedErr, STDERR_FILENO);
    close(savedOut);
    close(savedErr);
    EXPECT_TRUE(ended) << "an opener did not finish";
    capture.seek(0);
    return capture.readAll().toStdString();
}

TEST(OpenAddress, TheOpenerGetsTheAddressOnceAndItsOutputGoesNowhere) {
    const char* const addresses[] = {
        "http://www.example.com/math/",
        // Taken as it is, as one argument: no shell sees it.
        "http://www.example.com/a b;echo 'x' \"$(id)\" `id` > /tmp/no",
        "http://www.example.com/\xc3\xa9t\xc3\xa9?q=1&r=2#top",
    };
    for (const char* address : addresses) {
        SCOPED_TRACE(address);
        StubOpener opener;
        const std::string printed = Printed([&] { ShellExecuteA("open", address); });
        EXPECT_EQ(printed.find(StubOpener::Chatter), std::string::npos)
            << "the opener's output reached the program's: " << printed;
        EXPECT_TRUE(opener.WaitForOpened(1)) << "the opener was not started";
        EXPECT_EQ(opener.Opened(), std::string(address) + "\n");
    }
}

TEST(OpenAddress, OnlyOpenOpensAndNothingHappensWithoutAnOpener) {
    {
        StubOpener opener;
        const std::string printed = Printed([] {
            ShellExecuteA("edit", "http://www.example.com/math/");
            ShellExecuteA(nullptr, "http://www.example.com/math/");
            ShellExecuteA("open", nullptr);
        });
        EXPECT_EQ(printed, "");
        EXPECT_EQ(opener.Opened(), "");
    }
    {
        const StubOpener none(false);
        bool started = true;
        const std::string printed =
            Printed([&] { started = OpenAddress("http://www.example.com/math/"); });
        EXPECT_FALSE(started);
        EXPECT_EQ(printed, "");
    }
}

TEST(OpenAddress, IgnoresRelativeFoldersOnThePath) {
    // An opener in the current folder, named by an empty and a relative entry.
    QTemporaryDir dir;
    QFile script(dir.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho ran > ran\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray savedPath = qgetenv("PATH");
    const QString savedDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    qputenv("PATH", ":.:./");
    const bool started = OpenAddress("http://www.example.com/math/");
    qputenv("PATH", savedPath);
    QDir::setCurrent(savedDir);
    EXPECT_FALSE(started);
    EXPECT_TRUE(StubOpener::WaitForOpeners());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ran"))));
}

TEST(OpenAddress, LeavesNoProcessOfTheProgramBehind) {
    // No subreaper here: the opener must belong to someone else once the call
    // returns, and the helper process in between must already be reaped.
    ASSERT_TRUE(StubOpener::WaitForOpeners()) << "a process from before is still running";
    const QByteArray savedPath = qgetenv("PATH");
    QTemporaryDir dir;
    QFile script(dir.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nsleep 2\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", dir.path().toLocal8Bit() + ":" + savedPath);
    const bool started = OpenAddress("http://www.example.com/math/");
    qputenv("PATH", savedPath);
    EXPECT_TRUE(started);
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child of the program remains";
    EXPECT_EQ(errno, ECHILD);
}

} // namespace
