#include "platform/forms/win32/win32_window.h"

LRESULT AnswerGetObject(TWin32Form& form, WPARAM w, LPARAM l) {
    return DefWindowProcW(form.Window(), WM_GETOBJECT, w, l);
}

void ReleaseAccessible(TWin32Form&) {}

void NotifyValueChange(TWin32Form&, const TWin32Child*) {}
