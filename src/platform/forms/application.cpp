#include "platform/forms/application.h"

#include "platform/forms/native.h"

TApplication* Application = nullptr;

TApplication::TApplication() : TComponent(nullptr), peer_(CreateApplicationPeer()) {
    if (!Application) {
        Application = this;
    }
}

TApplication::~TApplication() {
    DestroyForms();
    if (Application == this) {
        Application = nullptr;
    }
    // The window system's side goes last, after every window.
    peer_.reset();
}

void TApplication::Initialize() {
    peer_->Initialize(DesktopName);
}

void TApplication::Run() {
    if (mainForm_) {
        mainForm_->Show();
    }
    while (!terminated_) {
        peer_->WaitAndDispatch();
    }
    DestroyForms();
}

void TApplication::ProcessMessages() {
    peer_->ProcessMessages();
}

void TApplication::Terminate() {
    terminated_ = true;
    peer_->WakeUp();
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
