// The message loop: Run waits for messages, ProcessMessages (the shot loop's
// dispatch) takes only those already there.

#include <memory>

#include "platform/forms/native.h"

#include "platform/forms/win32/win32_window.h"

namespace {

class TWin32Application final : public TApplicationPeer {
  public:
    void Initialize(std::u16string_view) override {
        // Before any window: the DPI mode can only be chosen while there is none.
        EnsureWin32Setup();
    }
    void ProcessMessages() override {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Nothing of ours posts it; left for the waiting loop, which ends on it.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    void WaitAndDispatch() override {
        MSG msg;
        // A sent message is handled inside the wait as well.
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            WaitMessage();
        }
        ProcessMessages();
    }
    void WakeUp() override {
        // A message of no meaning ends the wait.
        PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
    }
};

} // namespace

std::unique_ptr<TApplicationPeer> CreateApplicationPeer() {
    return std::make_unique<TWin32Application>();
}
