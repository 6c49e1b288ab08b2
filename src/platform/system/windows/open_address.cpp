#include "platform/system/open_address.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <string>

namespace {

// `text` (UTF-8) as UTF-16; empty if it is not valid UTF-8.
std::wstring Utf16(const char* text) {
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (length <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide.data(), length) !=
        length) {
        return std::wstring();
    }
    wide.resize(static_cast<std::size_t>(length - 1)); // without the terminating zero
    return wide;
}

} // namespace

bool OpenAddress(const char* address) {
    if (!address) {
        return false;
    }
    const std::wstring wide = Utf16(address);
    if (wide.empty()) {
        return false;
    }
    // The shell may hand the address on through COM: the calling thread needs an
    // apartment. The window's thread usually has one already (S_FALSE, still to
    // be balanced); one of another kind (RPC_E_CHANGED_MODE) serves as it is.
    const HRESULT com =
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    // The Ex form only for its flags: no message box when there is no browser (the
    // program shows none, and a failure changes nothing), and the hand-off is over
    // before this returns, so a program closed right after the click still
    // delivers it.
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = wide.c_str();
    info.nShow = SW_SHOWNORMAL;
    const bool opened = ::ShellExecuteExW(&info) != FALSE;

    if (SUCCEEDED(com)) {
        ::CoUninitialize();
    }
    return opened;
}
