#include "platform/forms/application.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

TApplication* Application = nullptr;

namespace {
// The program reads no command line; the toolkit still wants one.
int fakeArgc = 1;
char fakeProgramName[] = "billiards";
char* fakeArgv[] = {fakeProgramName, nullptr};
} // namespace

TApplication::TApplication() : TComponent(nullptr) {
    if (!Application) {
        Application = this;
    }
}

TApplication::~TApplication() {
    DestroyForms();
    if (Application == this) {
        Application = nullptr;
    }
    if (ownsQtApp_) {
        delete qtApp_;
    }
}

void TApplication::Initialize() {
    // On X11 Qt hands every repaint to the server through shared memory and then
    // waits for the server's answer before it paints again: one round trip per
    // frame of a shot, which costs more than the frame's own work. Sending the
    // few small changed areas over the socket needs no wait. (Set before the
    // toolkit starts; a value the user set is kept.)
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }
    // Qt's GLib-based event dispatcher does not re-enter the source that is
    // delivering the current event. A shot runs inside a mouse handler and
    // dispatches events from there, so input the window system had already
    // queued (a click meant to stop the shot) would wait for some later input.
    // Qt's own Unix dispatcher hands queued input on at every call.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) {
        qputenv("QT_NO_GLIB", "1");
    }
    if (QApplication::instance()) {
        qtApp_ = qobject_cast<QApplication*>(QApplication::instance());
    } else {
        qtApp_ = new QApplication(fakeArgc, fakeArgv);
        ownsQtApp_ = true;
    }
    // Ending is decided by the main window's close, not by windows vanishing.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TApplication::Run() {
    if (mainForm_) {
        mainForm_->Show();
    }
    while (!terminated_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    DestroyForms();
}

void TApplication::ProcessMessages() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::Terminate() {
    terminated_ = true;
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        dispatcher->wakeUp();
    }
}

void TApplication::DestroyForms() {
    // The main window is hidden, its destroy handler runs, then it and its
    // controls are destroyed.
    if (mainForm_) {
        TForm* form = mainForm_;
        mainForm_ = nullptr;
        form->Hide();
        form->DoDestroy();
        delete form;
    }
    while (!Components().empty()) {
        delete Components().back();
    }
}
