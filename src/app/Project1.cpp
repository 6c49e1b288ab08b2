// The program's start: the application object, the main window, the event loop.

#include "app/Unit1.h"
#include "platform/forms/application.h"

int main() {
    TApplication application;
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
