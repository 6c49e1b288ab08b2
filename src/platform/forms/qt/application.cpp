// The event loop on Qt: the application object and the dispatch of events.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QOpenGLContext>

#include <vector>

#include "platform/forms/native.h"
#include "platform/forms/qt/qt_bridge.h"

namespace {
// The program reads no command line; the toolkit still wants one.
int fakeArgc = 1;
char fakeProgramName[] = "billiards";
char* fakeArgv[] = {fakeProgramName, nullptr};

// Settings the program makes for its own toolkit only. Each is put into the
// environment before the toolkit starts, unless the user set it, and taken out
// again once the toolkit has started, so that what the program starts (the
// browser, through xdg-open) gets the user's environment, not ours. Only
// variables that Qt has read by the time Initialize() removes them belong here.
struct ToolkitVariable {
    const char* name;
    const char* value;
};
constexpr ToolkitVariable ToolkitOnlyVariables[] = {
    // On X11 Qt hands every repaint to the server through shared memory and then
    // waits for the server's answer before it paints again: one round trip per
    // frame of a shot, which costs more than the frame's own work. Sending the
    // few small changed areas over the socket needs no wait. The xcb plugin
    // reads this once, when it connects to the display.
    {"QT_XCB_NO_MITSHM", "1"},
    // Qt's GLib-based event dispatcher does not re-enter the source that is
    // delivering the current event. A shot runs inside a mouse handler and
    // dispatches events from there, so input the window system had already
    // queued (a click meant to stop the shot) would wait for some later input.
    // Qt's own Unix dispatcher hands queued input on at every call. Read when
    // the main thread's event dispatcher is made.
    {"QT_NO_GLIB", "1"},
    // The program never draws with OpenGL, but on Wayland Qt sets up EGL for
    // every window (it asks EGL whether windows may have a title bar of Qt's
    // own), and that loads the whole Mesa stack: LLVM alone is 43 MiB, and
    // start-up takes a tenth of a second longer. With no EGL vendor to load,
    // EGL declines at once and Qt draws into shared memory as before. The
    // vendor library reads this when EGL is first asked, which ForgoOpenGL()
    // below makes happen while the variable is still set.
    {"__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/billiards-draws-without-egl.json"},
};

// Makes the toolkit settle its OpenGL support now, while the settings above
// are in place. On Wayland it then finds no EGL and says so once as a warning,
// which is what we asked for and is kept off the user's terminal.
void ForgoOpenGL() {
    if (!OnWayland()) {
        return; // X11 sets up OpenGL only for a window that draws with it
    }
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.wayland.warning=false"));
    QOpenGLContext::supportsThreadedOpenGL();
    QLoggingCategory::setFilterRules(QString());
}

class TQtApplicationPeer final : public TApplicationPeer {
  public:
    ~TQtApplicationPeer() override {
        if (ownsQtApp_) {
            delete qtApp_;
        }
    }

    void Initialize(std::u16string_view desktopName) override {
        if (QApplication::instance()) {
            qtApp_ = qobject_cast<QApplication*>(QApplication::instance());
        } else {
            std::vector<const char*> ours;
            for (const ToolkitVariable& v : ToolkitOnlyVariables) {
                if (!qEnvironmentVariableIsSet(v.name)) {
                    qputenv(v.name, v.value);
                    ours.push_back(v.name);
                }
            }
            qtApp_ = new QApplication(fakeArgc, fakeArgv);
            ownsQtApp_ = true;
            ForgoOpenGL();
            // Every setting above is read by now: the constructor connected the
            // platform plugin to the display and made the main thread's event
            // dispatcher, and ForgoOpenGL() settled EGL. Qt's other threads pick
            // their dispatchers as they start, maybe after this; none of them
            // delivers our input. qunsetenv takes the lock that Qt's own readers take.
            for (const char* name : ours) {
                qunsetenv(name);
            }
        }
        // Ending is decided by the main window's close, not by windows vanishing.
        QApplication::setQuitOnLastWindowClosed(false);
        if (!desktopName.empty()) {
            QGuiApplication::setDesktopFileName(
                QString::fromUtf16(desktopName.data(), static_cast<qsizetype>(desktopName.size())));
        }
    }

    void ProcessMessages() override {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    void WaitAndDispatch() override {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }

    void WakeUp() override {
        if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
            dispatcher->wakeUp();
        }
    }

  private:
    QApplication* qtApp_ = nullptr;
    bool ownsQtApp_ = false;
};

} // namespace

std::unique_ptr<TApplicationPeer> CreateApplicationPeer() {
    return std::make_unique<TQtApplicationPeer>();
}
