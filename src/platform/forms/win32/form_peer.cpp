#include <algorithm>
#include <memory>

#include "platform/forms/form.h"
#include "platform/forms/native.h"

#include "platform/forms/win32/win32_window.h"

#include <windowsx.h>

namespace {

const wchar_t FormClassName[] = L"BilliardsForm";

// A fixed single border, the system menu and minimise: nothing to resize or
// maximise.
constexpr DWORD FormStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD FormExStyle = 0;
constexpr UINT WmDpiChanged = 0x02E0;

template <class F> F UserProc(const char* name) {
    HMODULE user = GetModuleHandleW(L"user32.dll");
    return user ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user, name)))
                : nullptr;
}

// The sharpest DPI mode the system grants: per monitor (version 2), else the
// system's DPI for every window. Either way the window is drawn at the
// screen's own pixels, never stretched by the system. What the manifest
// already chose stands; a refusal is nothing to report.
void BecomeDpiAware() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    if (auto set = UserProc<SetContext>("SetProcessDpiAwarenessContext")) {
        const auto perMonitorV2 = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));
        const auto systemAware = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));
        if (set(perMonitorV2) || set(systemAware)) {
            return;
        }
    }
    SetProcessDPIAware();
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(l);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* form = reinterpret_cast<TWin32Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!form || !form->Window()) {
        return DefWindowProcW(hwnd, msg, w, l);
    }
    return form->Handle(msg, w, l);
}

TShiftState ShiftFromKeys() {
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        s |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        s |= ssAlt;
    return s;
}

TShiftState ShiftFromMouse(WPARAM w) {
    TShiftState s = 0;
    if (w & MK_SHIFT)
        s |= ssShift;
    if (w & MK_CONTROL)
        s |= ssCtrl;
    // The mouse messages do not carry Alt.
    if (GetKeyState(VK_MENU) < 0)
        s |= ssAlt;
    if (w & MK_LBUTTON)
        s |= ssLeft;
    if (w & MK_RBUTTON)
        s |= ssRight;
    if (w & MK_MBUTTON)
        s |= ssMiddle;
    return s;
}

bool Contains(const TRect& r, int x, int y) {
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

RECT WindowRectFor(int clientW, int clientH, int dpi) {
    RECT r{0, 0, clientW, clientH};
    using Adjust = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = UserProc<Adjust>("AdjustWindowRectExForDpi");
    if (!adjustForDpi || !adjustForDpi(&r, FormStyle, FALSE, FormExStyle, dpi)) {
        AdjustWindowRectEx(&r, FormStyle, FALSE, FormExStyle);
    }
    return r;
}

} // namespace

// ------------------------------------------------------------ shared helpers

void EnsureWin32Setup() {
    static const bool done = [] {
        BecomeDpiAware();
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        // Double clicks come as such, for the controls that tell them apart.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = FormProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // the arrow
        // The executable's icon, where it carries one; SetIcon gives it otherwise.
        wc.hIcon = LoadIconW(instance, L"MAINICON");
        wc.hIconSm = wc.hIcon;
        wc.lpszClassName = FormClassName;
        RegisterClassExW(&wc);
        return true;
    }();
    (void)done;
}

int WindowDpi(HWND hwnd) {
    using GetDpi = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = UserProc<GetDpi>("GetDpiForWindow");
    if (hwnd && getDpiForWindow) {
        const UINT dpi = getDpiForWindow(hwnd);
        if (dpi > 0) {
            return static_cast<int>(dpi);
        }
    }
    HDC dc = GetDC(nullptr);
    const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) {
        ReleaseDC(nullptr, dc);
    }
    return dpi > 0 ? dpi : 96;
}

std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring w(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    if (n > 0) {
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, w.data(), n);
    }
    return w;
}

std::string Narrow(const std::wstring& utf16) {
    if (utf16.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf16.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(std::max(n, 0)), '\0');
    if (n > 0) {
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, s.data(), n, nullptr, nullptr);
    }
    return s;
}

void BlitBitmap(HDC dc, const TBitmap& bitmap, TRect part, int x, int y, const TDpiScale& scale) {
    // Cut to the bitmap, moving the destination with the cut.
    const TRect cut{std::max(part.Left, 0), std::max(part.Top, 0),
                    std::min(part.Right, bitmap.Width()), std::min(part.Bottom, bitmap.Height())};
    if (cut.IsEmpty()) {
        return;
    }
    x += cut.Left - part.Left;
    y += cut.Top - part.Top;
    // Our rows are the 0xFFRRGGBB words a 32-bit top-down DIB holds, described
    // from the part's first row: no bottom-up row arithmetic.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = bitmap.Width();
    info.bmiHeader.biHeight = -cut.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const int dx = scale.ToDevice(x);
    const int dy = scale.ToDevice(y);
    const int dw = scale.ToDevice(x + cut.Width()) - dx;
    const int dh = scale.ToDevice(y + cut.Height()) - dy;
    if (dw == cut.Width() && dh == cut.Height()) {
        SetDIBitsToDevice(dc, dx, dy, static_cast<DWORD>(dw), static_cast<DWORD>(dh), cut.Left, 0,
                          0, static_cast<UINT>(cut.Height()), bitmap.ScanLine(cut.Top), &info,
                          DIB_RGB_COLORS);
        return;
    }
    // Whole pixels only: each of ours becomes a block of the screen's.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, dx, dy, dw, dh, cut.Left, 0, cut.Width(), cut.Height(),
                  bitmap.ScanLine(cut.Top), &info, DIB_RGB_COLORS, SRCCOPY);
}

std::optional<TColor> SystemColor(int index) {
    // The brush tells whether the system has a colour at that index at all.
    if (index < 0 || !GetSysColorBrush(index)) {
        return std::nullopt;
    }
    // A COLORREF is laid out as our colours are: red in the lowest byte.
    return static_cast<TColor>(GetSysColor(index)) & 0x00FFFFFFu;
}

// ---------------------------------------------------------------- the window

TWin32Form::TWin32Form(TForm& form) : TFormPeer(form) {
    EnsureWin32Setup();
    hwnd_ = CreateWindowExW(FormExStyle, FormClassName, L"", FormStyle, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                            GetModuleHandleW(nullptr), this);
    scale_.dpi = WindowDpi(hwnd_);
}

TWin32Form::~TWin32Form() {
    ReleaseAccessible(*this);
    HWND hwnd = hwnd_;
    hwnd_ = nullptr; // from here the window procedure calls nothing of ours
    if (tooltip_) {
        DestroyWindow(tooltip_);
    }
    if (hwnd) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        DestroyWindow(hwnd);
    }
    if (icon_) {
        DestroyIcon(icon_);
    }
}

std::unique_ptr<TFormPeer> CreateFormPeer(TForm& form) {
    return std::make_unique<TWin32Form>(form);
}

TWin32Form* TWin32Form::OfWindow(TWindowHandle handle) {
    HWND hwnd = ToHwnd(handle);
    if (!hwnd || !IsWindow(hwnd)) {
        return nullptr;
    }
    wchar_t name[32] = {};
    GetClassNameW(hwnd, name, 32);
    if (wcscmp(name, FormClassName) != 0) {
        return nullptr;
    }
    return reinterpret_cast<TWin32Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

bool TWin32Form::Drawable() const {
    return hwnd_ && !withdrawn_ && IsWindowVisible(hwnd_) && !IsIconic(hwnd_);
}

void TWin32Form::SetCaption(const std::string& caption) {
    caption_ = caption;
    SetWindowTextW(hwnd_, Widen(caption).c_str());
}

void TWin32Form::SetClientSize(int width, int height) {
    clientWidth_ = width;
    clientHeight_ = height;
    ApplyClientSize();
}

void TWin32Form::ApplyClientSize() {
    const RECT r =
        WindowRectFor(scale_.ToDevice(clientWidth_), scale_.ToDevice(clientHeight_), scale_.dpi);
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32Form::SetIcon(const TBitmap& argb) {
    const int n = argb.Width();
    if (n <= 0 || argb.Height() != n) {
        return;
    }
    // A 32-bit colour picture with its alpha, and the all-clear mask an
    // alpha icon still needs.
    BITMAPV5HEADER h{};
    h.bV5Size = sizeof(h);
    h.bV5Width = n;
    h.bV5Height = -n;
    h.bV5Planes = 1;
    h.bV5BitCount = 32;
    h.bV5Compression = BI_BITFIELDS;
    h.bV5RedMask = 0x00FF0000;
    h.bV5GreenMask = 0x0000FF00;
    h.bV5BlueMask = 0x000000FF;
    h.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&h),
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    HBITMAP mask = CreateBitmap(n, n, 1, 1, nullptr);
    if (colour && bits && mask) {
        for (int y = 0; y < n; ++y) {
            std::copy(argb.ScanLine(y), argb.ScanLine(y) + n,
                      static_cast<std::uint32_t*>(bits) + static_cast<std::size_t>(y) * n);
        }
        ICONINFO ii{TRUE, 0, 0, mask, colour};
        if (HICON icon = CreateIconIndirect(&ii)) {
            SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
            SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
            if (icon_) {
                DestroyIcon(icon_);
            }
            icon_ = icon;
        }
    }
    if (colour) {
        DeleteObject(colour);
    }
    if (mask) {
        DeleteObject(mask);
    }
}

void TWin32Form::Invalidate() {
    if (hwnd_) {
        InvalidateRect(hwnd_, nullptr, FALSE);
    }
}

void TWin32Form::Invalidate(const TRect& r) {
    if (!hwnd_ || r.IsEmpty()) {
        return;
    }
    const RECT d = scale_.ToDevice(r);
    InvalidateRect(hwnd_, &d, FALSE);
}

void TWin32Form::Repaint(const TRect& area) {
    if (!Drawable()) {
        return;
    }
    // Drawn outside a paint: on the screen at once, as it is.
    const TBitmap& surface = PaintRequested(area);
    if (HDC dc = GetDC(hwnd_)) {
        BlitBitmap(dc, surface, area, area.Left, area.Top, scale_);
        ReleaseDC(hwnd_, dc);
    }
}

void TWin32Form::Show(bool first) {
    if (first) {
        // The whole window centred on the work area of the monitor it opens on.
        RECT wr;
        GetWindowRect(hwnd_, &wr);
        MONITORINFO mi{};
        mi.cbSize = sizeof(mi);
        if (GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY), &mi)) {
            const RECT& work = mi.rcWork;
            const int w = wr.right - wr.left;
            const int h = wr.bottom - wr.top;
            SetWindowPos(hwnd_, nullptr, work.left + (work.right - work.left - w) / 2,
                         work.top + (work.bottom - work.top - h) / 2, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    // Painted with the next dispatch of messages, not inside this call.
    ShowWindow(hwnd_, IsIconic(hwnd_) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(hwnd_);
    SetFocus(hwnd_);
}

void TWin32Form::Hide() {
    ShowWindow(hwnd_, SW_HIDE);
}

void TWin32Form::Minimise() {
    ShowWindow(hwnd_, SW_MINIMIZE);
}

bool TWin32Form::Visible() const {
    return hwnd_ && IsWindowVisible(hwnd_);
}

void TWin32Form::Close() {
    SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void TWin32Form::Withdraw() {
    withdrawn_ = true;
    // Nothing is told of the capture's end any more: the controls are going.
    mouseHolder_ = nullptr;
    hover_ = nullptr;
    if (GetCapture() == hwnd_) {
        ReleaseCapture();
    }
    ShowWindow(hwnd_, SW_HIDE);
}

void TWin32Form::Attach(TWin32Child* c) {
    if (std::find(children_.begin(), children_.end(), c) == children_.end()) {
        children_.push_back(c);
    }
    Invalidate(c->Bounds());
}

void TWin32Form::Detach(TWin32Child* c) {
    children_.erase(std::remove(children_.begin(), children_.end(), c), children_.end());
    if (mouseHolder_ == c) {
        mouseHolder_ = nullptr;
    }
    if (hover_ == c) {
        hover_ = nullptr;
    }
    Invalidate(c->Bounds());
    UpdateTooltips();
}

TWin32Child* TWin32Form::ChildAt(int x, int y) const {
    // The last painted lies on top.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        if ((*it)->Shown() && (*it)->TakesMouse() && Contains((*it)->Bounds(), x, y)) {
            return *it;
        }
    }
    return nullptr;
}

void TWin32Form::UpdateTooltips() {
    if (!hwnd_ || withdrawn_) {
        return;
    }
    if (!tooltip_) {
        const bool any = std::any_of(children_.begin(), children_.end(),
                                     [](const TWin32Child* c) { return !c->Hint().empty(); });
        if (!any) {
            return;
        }
        // Shown whatever the window's state: the hint shows while the pointer rests.
        tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                   WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        if (!tooltip_) {
            return;
        }
    }
    // One tool per hinted control over its area, made afresh.
    for (;;) {
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof(ti);
        if (!SendMessageW(tooltip_, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&ti))) {
            break;
        }
        SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    UINT_PTR id = 1;
    for (const TWin32Child* c : children_) {
        std::wstring hint = Widen(c->Hint());
        if (hint.empty() || !c->Shown()) {
            continue;
        }
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof(ti);
        ti.uFlags = TTF_SUBCLASS;
        ti.hwnd = hwnd_;
        ti.uId = id++;
        ti.rect = scale_.ToDevice(c->Bounds());
        ti.lpszText = hint.data();
        SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

void TWin32Form::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    if (!dc) {
        return;
    }
    const TRect asked = scale_.ToProgram(ps.rcPaint);
    const TRect area{std::max(asked.Left, 0), std::max(asked.Top, 0),
                     std::min(asked.Right, clientWidth_), std::min(asked.Bottom, clientHeight_)};
    if (!area.IsEmpty() && !withdrawn_) {
        // The background and the form's own drawing, then the controls over it.
        const TBitmap& surface = PaintRequested(area);
        BlitBitmap(dc, surface, area, area.Left, area.Top, scale_);
        for (TWin32Child* c : children_) {
            const TRect b = c->Bounds();
            if (c->Shown() && b.Left < area.Right && area.Left < b.Right && b.Top < area.Bottom &&
                area.Top < b.Bottom) {
                c->PaintOn(dc, scale_, area);
            }
        }
    }
    EndPaint(hwnd_, &ps);
}

void TWin32Form::Mouse(UINT msg, WPARAM w, LPARAM l) {
    const int x = scale_.ToProgram(GET_X_LPARAM(l));
    const int y = scale_.ToProgram(GET_Y_LPARAM(l));
    const TShiftState shift = ShiftFromMouse(w);
    TWin32Child* under = ChildAt(x, y);
    auto at = [x, y](const TWin32Child* c) {
        const TRect b = c->Bounds();
        return TPoint{x - b.Left, y - b.Top};
    };
    switch (msg) {
    case WM_MOUSEMOVE: {
        if (!trackingLeave_) {
            TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, hwnd_, 0};
            trackingLeave_ = TrackMouseEvent(&t) != FALSE;
        }
        if (under != hover_) {
            TWin32Child* old = hover_;
            hover_ = under;
            if (old) {
                old->Leave();
            }
            if (under) {
                under->Enter();
            }
        }
        // The control that holds the mouse hears of every move, also outside it.
        if (TWin32Child* target = mouseHolder_ ? mouseHolder_ : under) {
            const TPoint p = at(target);
            target->Move(shift, p.x, p.y);
        }
        if (mouseHolder_ && !(w & MK_LBUTTON)) {
            // The left button came up where we did not hear of it.
            mouseHolder_ = nullptr;
        }
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // Moves and the release come to this window until the button comes up,
        // wherever the pointer goes.
        SetCapture(hwnd_);
        TWin32Child* target = mouseHolder_ ? mouseHolder_ : under;
        mouseHolder_ = target;
        if (target) {
            const TPoint p = at(target);
            target->Press(TMouseButton::mbLeft, shift, p.x, p.y, msg == WM_LBUTTONDBLCLK);
        }
        break;
    }
    case WM_LBUTTONUP: {
        TWin32Child* target = mouseHolder_ ? mouseHolder_ : under;
        mouseHolder_ = nullptr;
        if (GetCapture() == hwnd_) {
            ReleaseCapture();
        }
        if (target) {
            const TPoint p = at(target);
            target->Release(TMouseButton::mbLeft, shift, p.x, p.y);
        }
        break;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: {
        const bool right = msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK;
        const bool second = msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
        if (TWin32Child* target = mouseHolder_ ? mouseHolder_ : under) {
            const TPoint p = at(target);
            target->Press(right ? TMouseButton::mbRight : TMouseButton::mbMiddle, shift, p.x, p.y,
                          second);
        }
        break;
    }
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        const bool right = msg == WM_RBUTTONUP;
        if (TWin32Child* target = mouseHolder_ ? mouseHolder_ : under) {
            const TPoint p = at(target);
            target->Release(right ? TMouseButton::mbRight : TMouseButton::mbMiddle, shift, p.x,
                            p.y);
        }
        break;
    }
    default:
        break;
    }
}

LRESULT TWin32Form::Handle(UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint fills every pixel
    case WM_CLOSE:
        // The window stays until the application has left its message loop; the
        // close only runs the handler and records the request to end.
        if (!withdrawn_) {
            CloseRequested();
        }
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Key preview: the form hears of every key first; the window has no
        // control with a focus of its own.
        if (!withdrawn_) {
            KeyPressed(static_cast<std::uint16_t>(w), ShiftFromKeys());
        }
        if (msg == WM_SYSKEYDOWN) {
            break; // Alt+F4 and the system menu's keys go on to the system
        }
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        if (!withdrawn_) {
            Mouse(msg, w, l);
        }
        return 0;
    case WM_MOUSELEAVE:
        trackingLeave_ = false;
        if (TWin32Child* old = hover_) {
            hover_ = nullptr;
            old->Leave();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse (a menu, a switch of windows): the
        // control no longer holds it.
        if (reinterpret_cast<HWND>(l) != hwnd_ && mouseHolder_) {
            TWin32Child* holder = mouseHolder_;
            mouseHolder_ = nullptr;
            holder->CaptureLost();
        }
        return 0;
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
    case WM_THEMECHANGED:
        // The desktop switched its colours: everything in a system colour is
        // drawn again, also in the middle of a shot, whose loop dispatches this.
        if (!withdrawn_) {
            SystemColorsChanged();
        }
        InvalidateRect(hwnd_, nullptr, FALSE);
        break;
    case WmDpiChanged: {
        scale_.dpi = HIWORD(w) > 0 ? HIWORD(w) : 96;
        for (TWin32Child* c : children_) {
            c->DpiChanged();
        }
        const auto* r = reinterpret_cast<const RECT*>(l);
        SetWindowPos(hwnd_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        UpdateTooltips();
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    }
    case WM_GETMINMAXINFO: {
        // A fixed size: the smallest and the largest the window may take are
        // its own, so that no window manager resizes it (on restoring it,
        // say) and none offers to.
        if (clientWidth_ > 0 && clientHeight_ > 0) {
            const RECT r = WindowRectFor(scale_.ToDevice(clientWidth_),
                                         scale_.ToDevice(clientHeight_), scale_.dpi);
            auto* mmi = reinterpret_cast<MINMAXINFO*>(l);
            mmi->ptMinTrackSize = POINT{r.right - r.left, r.bottom - r.top};
            mmi->ptMaxTrackSize = mmi->ptMinTrackSize;
        }
        return 0;
    }
    case WM_SIZE:
        // Restored at another size all the same: the client area is fixed.
        if (w != SIZE_MINIMIZED && clientWidth_ > 0 &&
            (LOWORD(l) != scale_.ToDevice(clientWidth_) ||
             HIWORD(l) != scale_.ToDevice(clientHeight_))) {
            ApplyClientSize();
        }
        return 0;
    case WM_GETOBJECT:
        return AnswerGetObject(*this, w, l);
    case WM_SETFOCUS: {
        // The window got the system's focus: a screen reader hears which of
        // its controls holds the keyboard, as in a dialog.
        const TWin32Child* focused = nullptr;
        for (const TWin32Child* c : children_) {
            if (const TAccessibleControl* a = c->Accessible(); a && a->AccessibleFocused()) {
                focused = c;
            }
        }
        if (!withdrawn_) {
            NotifyFocus(*this, focused);
        }
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd_, msg, w, l);
}
