#pragma once
// The application object: initialise, create the main window, run the event
// loop until told to end, and dispatch pending events from inside handlers.

#include <memory>
#include <string_view>

#include "platform/forms/form.h"

class TApplicationPeer;

class TApplication : public TComponent {
  public:
    TApplication();
    ~TApplication() override;

    // Creates the toolkit's application. The program takes no command line.
    void Initialize();

    // The name the desktop knows the program by: its desktop entry's file name,
    // by which Wayland compositors match the window to the entry. Set before
    // Initialize(); when empty, the toolkit's default stands.
    std::u16string_view DesktopName;

    // Creates a form owned by the application; `ref` points at it before its
    // create handler runs. The first form created becomes the main window.
    template <class T> void CreateForm(T*& ref) {
        ref = new T(this);
        if (!mainForm_) {
            mainForm_ = ref;
            // Closing the main window records the request to end.
            ref->EndsApplication = [this] { Terminate(); };
        }
        ref->DoCreate();
    }

    // Shows the main window and dispatches events until Terminate() is called;
    // then hides it, runs its destroy handler and destroys it.
    void Run();

    // Handles every pending event, running the handlers nested inside this
    // call, and returns when none is left.
    void ProcessMessages();

    // Records the request to end; the event loop stops when control returns to it.
    void Terminate();
    bool Terminated() const { return terminated_; }

    TForm* MainForm() const { return mainForm_; }

    // Destroys the forms as the end of Run() does (for tests that never run the loop).
    void DestroyForms();

  private:
    std::unique_ptr<TApplicationPeer> peer_; // the window system's event loop
    bool terminated_ = false;
    TForm* mainForm_ = nullptr;
};

// The one application object.
extern TApplication* Application;
