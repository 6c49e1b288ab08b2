#include "window_driver.h"

#include "platform/forms/win32/windows_api.h"

#include <oleacc.h>

namespace {

HWND Hwnd(TWindowHandle h) {
    return reinterpret_cast<HWND>(h);
}

LPARAM Point(int x, int y, int dpi) {
    const int dx = MulDiv(x, dpi, 96);
    const int dy = MulDiv(y, dpi, 96);
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(dx)),
                      static_cast<WORD>(static_cast<short>(dy)));
}

} // namespace

TColor TWindowPicture::Device(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0xFFFFFFFFu; // no colour at all: outside
    }
    return PixelToColor(bits[static_cast<std::size_t>(y) * width + x]);
}

TColor TWindowPicture::At(int x, int y) const {
    return Device(MulDiv(x, dpi, 96), MulDiv(y, dpi, 96));
}

bool TWindowDriver::Exists() const {
    return IsWindow(Hwnd(window_)) != FALSE;
}

int TWindowDriver::Dpi() const {
    RECT r;
    GetClientRect(Hwnd(window_), &r);
    // The client area is 992 program pixels wide at every DPI.
    return MulDiv(r.right, 96, 992);
}

int TWindowDriver::ClientWidth() const {
    RECT r;
    GetClientRect(Hwnd(window_), &r);
    return r.right;
}

int TWindowDriver::ClientHeight() const {
    RECT r;
    GetClientRect(Hwnd(window_), &r);
    return r.bottom;
}

std::string TWindowDriver::Caption() const {
    wchar_t text[256] = {};
    GetWindowTextW(Hwnd(window_), text, 256);
    std::string out;
    for (const wchar_t* p = text; *p; ++p) {
        out += static_cast<char>(*p < 128 ? *p : '?');
    }
    return out;
}

bool TWindowDriver::HasMinimiseBox() const {
    return (GetWindowLongW(Hwnd(window_), GWL_STYLE) & WS_MINIMIZEBOX) != 0;
}
bool TWindowDriver::HasMaximiseBox() const {
    return (GetWindowLongW(Hwnd(window_), GWL_STYLE) & WS_MAXIMIZEBOX) != 0;
}
bool TWindowDriver::HasSystemMenu() const {
    return (GetWindowLongW(Hwnd(window_), GWL_STYLE) & WS_SYSMENU) != 0;
}
bool TWindowDriver::Resizable() const {
    return (GetWindowLongW(Hwnd(window_), GWL_STYLE) & WS_THICKFRAME) != 0;
}
bool TWindowDriver::Minimised() const {
    return IsIconic(Hwnd(window_)) != FALSE;
}

void TWindowDriver::PostMouse(TMouseMessage m, int x, int y, bool leftHeld) const {
    UINT msg = WM_MOUSEMOVE;
    switch (m) {
    case TMouseMessage::Move:
        msg = WM_MOUSEMOVE;
        break;
    case TMouseMessage::LeftDown:
        msg = WM_LBUTTONDOWN;
        break;
    case TMouseMessage::LeftUp:
        msg = WM_LBUTTONUP;
        break;
    case TMouseMessage::LeftDoubleClick:
        msg = WM_LBUTTONDBLCLK;
        break;
    }
    PostMessageW(Hwnd(window_), msg, leftHeld ? MK_LBUTTON : 0, Point(x, y, Dpi()));
}

bool TWindowDriver::HasKeyboardFocus() const {
    return GetFocus() == Hwnd(window_);
}

void TWindowDriver::RefocusWindow() const {
    SetFocus(nullptr);
    SetFocus(Hwnd(window_));
}

void TWindowDriver::PostKeyDown(std::uint16_t virtualKey) const {
    PostMessageW(Hwnd(window_), WM_KEYDOWN, virtualKey, 1);
}

void TWindowDriver::PostSystemCommand(TSystemCommand c) const {
    const WPARAM command = c == TSystemCommand::Minimise  ? SC_MINIMIZE
                           : c == TSystemCommand::Restore ? SC_RESTORE
                                                          : SC_CLOSE;
    PostMessageW(Hwnd(window_), WM_SYSCOMMAND, command, 0);
}

void TWindowDriver::PostClose() const {
    PostMessageW(Hwnd(window_), WM_CLOSE, 0, 0);
}

void TWindowDriver::SendDesktopChange(TDesktopChange c) const {
    const UINT msg = c == TDesktopChange::SystemColours ? WM_SYSCOLORCHANGE
                     : c == TDesktopChange::Settings    ? WM_SETTINGCHANGE
                                                        : WM_THEMECHANGED;
    // Sent, as the system broadcasts them: a message that may carry a pointer
    // (WM_SETTINGCHANGE) cannot be posted.
    SendMessageW(Hwnd(window_), msg, 0, 0);
}

void TWindowDriver::Smear(TColor colour) const {
    HWND hwnd = Hwnd(window_);
    HDC dc = GetDC(hwnd);
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT r{0, 0, ClientWidth(), ClientHeight()};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    ReleaseDC(hwnd, dc);
}

bool TWindowDriver::HasCapture() const {
    return GetCapture() == Hwnd(window_);
}

void TWindowDriver::TakeCaptureAway() const {
    HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    SetCapture(other);
    ReleaseCapture();
    DestroyWindow(other);
}

TWindowPicture TWindowDriver::Grab() const {
    TWindowPicture g;
    HWND hwnd = Hwnd(window_);
    g.width = ClientWidth();
    g.height = ClientHeight();
    g.dpi = Dpi();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = g.width;
    info.bmiHeader.biHeight = -g.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC window = GetDC(hwnd);
    HDC memory = CreateCompatibleDC(window);
    HBITMAP dib = CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, g.width, g.height, window, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    g.bits.assign(p, p + static_cast<std::size_t>(g.width) * g.height);
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(hwnd, window);
    return g;
}

void TWindowDriver::Idle() {
    Sleep(10);
}

std::vector<TWindowDriver::TTooltip> TWindowDriver::Tooltips() const {
    struct TSearch {
        HWND owner;
        std::vector<HWND> found;
    } search{Hwnd(window_), {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM l) -> BOOL {
            auto* s = reinterpret_cast<TSearch*>(l);
            wchar_t name[64] = {};
            GetClassNameW(w, name, 64);
            if (lstrcmpiW(name, TOOLTIPS_CLASSW) == 0 && GetWindow(w, GW_OWNER) == s->owner) {
                s->found.push_back(w);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    std::vector<TTooltip> out;
    const int dpi = Dpi();
    for (HWND tip : search.found) {
        const auto n = static_cast<int>(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            wchar_t text[256] = {};
            TTTOOLINFOW ti{};
            ti.cbSize = sizeof(ti);
            ti.lpszText = text;
            if (!SendMessageW(tip, TTM_ENUMTOOLSW, static_cast<WPARAM>(i),
                              reinterpret_cast<LPARAM>(&ti))) {
                continue;
            }
            TTooltip t;
            for (const wchar_t* p = text; *p; ++p) {
                t.text += static_cast<char>(*p < 128 ? *p : '?');
            }
            t.area = TRect{MulDiv(ti.rect.left, 96, dpi), MulDiv(ti.rect.top, 96, dpi),
                           MulDiv(ti.rect.right, 96, dpi), MulDiv(ti.rect.bottom, 96, dpi)};
            out.push_back(t);
        }
    }
    return out;
}

TColor SystemColour(int index) {
    return static_cast<TColor>(GetSysColor(index)) & 0x00FFFFFFu;
}

void SetSystemColours(const std::vector<int>& indices, const std::vector<TColor>& colours) {
    std::vector<COLORREF> values(colours.begin(), colours.end());
    SetSysColors(static_cast<int>(indices.size()), indices.data(), values.data());
}

// ------------------------------------------------------------ accessibility

namespace {

std::vector<long> ValueChangeLog;
std::vector<long> FocusLog;
HWND ValueChangeWindow = nullptr;

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD,
                         DWORD) {
    if (hwnd != ValueChangeWindow || object != OBJID_CLIENT) {
        return;
    }
    if (event == EVENT_OBJECT_VALUECHANGE) {
        ValueChangeLog.push_back(child);
    } else if (event == EVENT_OBJECT_FOCUS) {
        FocusLog.push_back(child);
    }
}

std::string Narrowed(BSTR b) {
    std::string out;
    if (b) {
        for (const wchar_t* p = b; *p; ++p) {
            out += static_cast<char>(*p < 128 ? *p : '?');
        }
        SysFreeString(b);
    }
    return out;
}

VARIANT ChildId(long child) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = child;
    return v;
}

} // namespace

TAccessibleClient::TAccessibleClient(TWindowHandle window) : window_(window) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccessible* acc = nullptr;
    if (SUCCEEDED(AccessibleObjectFromWindow(Hwnd(window), static_cast<DWORD>(OBJID_CLIENT),
                                             IID_IAccessible, reinterpret_cast<void**>(&acc)))) {
        object_ = acc;
    }
    ClearEvents();
    ValueChangeWindow = Hwnd(window);
    // Out of context: the events come as messages to this thread.
    hook_ = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr, OnWinEvent,
                            GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
}

TAccessibleClient::~TAccessibleClient() {
    if (hook_) {
        UnhookWinEvent(static_cast<HWINEVENTHOOK>(hook_));
    }
    if (object_) {
        static_cast<IAccessible*>(object_)->Release();
    }
    ValueChangeWindow = nullptr;
}

long TAccessibleClient::ChildCount() const {
    long n = -1;
    if (object_) {
        static_cast<IAccessible*>(object_)->get_accChildCount(&n);
    }
    return n;
}

TAccessibleElement TAccessibleClient::Element(long child) const {
    TAccessibleElement e;
    auto* acc = static_cast<IAccessible*>(object_);
    if (!acc) {
        return e;
    }
    const VARIANT id = ChildId(child);
    VARIANT v;
    VariantInit(&v);
    if (SUCCEEDED(acc->get_accRole(id, &v)) && v.vt == VT_I4) {
        e.role = v.lVal;
    }
    VariantInit(&v);
    if (SUCCEEDED(acc->get_accState(id, &v)) && v.vt == VT_I4) {
        e.state = v.lVal;
    }
    BSTR b = nullptr;
    if (acc->get_accName(id, &b) == S_OK) {
        e.name = Narrowed(b);
    }
    b = nullptr;
    if (acc->get_accValue(id, &b) == S_OK) {
        e.value = Narrowed(b);
    }
    b = nullptr;
    if (acc->get_accDefaultAction(id, &b) == S_OK) {
        e.defaultAction = Narrowed(b);
    }
    b = nullptr;
    if (acc->get_accDescription(id, &b) == S_OK) {
        e.description = Narrowed(b);
    }
    return e;
}

long TAccessibleClient::SetValue(long child, const std::wstring& value) const {
    auto* acc = static_cast<IAccessible*>(object_);
    if (!acc) {
        return -1;
    }
    BSTR b = SysAllocString(value.c_str());
    const HRESULT hr = acc->put_accValue(ChildId(child), b);
    SysFreeString(b);
    return static_cast<long>(hr);
}

long TAccessibleClient::DoDefaultAction(long child) const {
    auto* acc = static_cast<IAccessible*>(object_);
    return acc ? static_cast<long>(acc->accDoDefaultAction(ChildId(child))) : -1;
}

long TAccessibleClient::HitTest(int x, int y) const {
    auto* acc = static_cast<IAccessible*>(object_);
    if (!acc) {
        return -1;
    }
    const int dpi = TWindowDriver(window_).Dpi();
    POINT p{MulDiv(x, dpi, 96), MulDiv(y, dpi, 96)};
    ClientToScreen(Hwnd(window_), &p);
    VARIANT v;
    VariantInit(&v);
    if (acc->accHitTest(p.x, p.y, &v) != S_OK || v.vt != VT_I4) {
        return -1;
    }
    return v.lVal;
}

std::vector<long> TAccessibleClient::ValueChanges() {
    return ValueChangeLog;
}

std::vector<long> TAccessibleClient::FocusEvents() {
    return FocusLog;
}

void TAccessibleClient::ClearEvents() {
    ValueChangeLog.clear();
    FocusLog.clear();
}

long TAccessibleClient::Focus() const {
    auto* acc = static_cast<IAccessible*>(object_);
    if (!acc) {
        return -1;
    }
    VARIANT v;
    VariantInit(&v);
    if (acc->get_accFocus(&v) != S_OK || v.vt != VT_I4) {
        VariantClear(&v);
        return -1;
    }
    return v.lVal;
}
