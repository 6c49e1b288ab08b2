// The variables the program sets for its own toolkit must not reach the
// processes it starts: the browser gets the user's environment. A value the user
// set is the user's and goes on unchanged. Each case starts the toolkit afresh
// in a small probe, with the environment the user would have.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "waits.h"

namespace {

TEST(ToolkitEnvironment, StartedProcessesGetTheUsersValuesNotOurs) {
    // qemu's user mode rejects the clone flags QProcess starts a child with, whatever the
    // program. The cross builds run their tests under qemu with BILLIARDS_EMULATOR set for the
    // emulated process only (cmake/toolchains/debian-multiarch.cmake): a machine running the
    // test natively never has it.
    if (const char* emulator = std::getenv("BILLIARDS_EMULATOR");
        emulator != nullptr && *emulator != '\0') {
        GTEST_SKIP() << "runs under " << emulator
                     << ", whose user mode cannot start a child process (QProcess reports "
                        "\"Resource error (fork failure): Invalid argument\")";
    }
    struct Row {
        const char* what;
        std::vector<std::pair<const char*, const char*>> user;
        const char* reported;
    };
    // The program's environment goes on unchanged; the dispatcher shows that
    // the toolkit still read our QT_NO_GLIB, or the user's.
    const Row rows[] = {
        {"neither set by the user", {}, "dispatcher unix\n"},
        {"QT_NO_GLIB=1 set by the user", {{"QT_NO_GLIB", "1"}}, "dispatcher unix\n"},
        // Empty is set: the user asked for the toolkit's default, GLib.
        {"an empty QT_NO_GLIB set by the user", {{"QT_NO_GLIB", ""}}, "dispatcher glib\n"},
        {"QT_XCB_NO_MITSHM=0 set by the user", {{"QT_XCB_NO_MITSHM", "0"}}, "dispatcher unix\n"},
        {"both set by the user",
         {{"QT_NO_GLIB", "yes"}, {"QT_XCB_NO_MITSHM", "1"}},
         "dispatcher unix\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Each case decides these itself, whatever this test was started with.
        env.remove(QStringLiteral("QT_NO_GLIB"));
        env.remove(QStringLiteral("QT_XCB_NO_MITSHM"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const auto& [name, value] : row.user) {
            env.insert(QString::fromUtf8(name), QString::fromUtf8(value));
        }
        QProcess probe;
        probe.setProcessEnvironment(env);
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(QStringLiteral(TOOLKIT_ENV_PROBE), {});
        // The probe ends within a second; the bound only stops one that hangs.
        ASSERT_TRUE(probe.waitForFinished(10 * WindowSystemWaitMs))
            << probe.errorString().toStdString();
        ASSERT_EQ(probe.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(probe.exitCode(), 0);
        EXPECT_EQ(probe.readAllStandardOutput().toStdString(), row.reported);
    }
}

} // namespace
