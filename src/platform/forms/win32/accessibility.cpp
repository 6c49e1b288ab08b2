// What assistive technology (a screen reader, a switch-access tool, a test
// robot) learns of the form through Active Accessibility: the client area is
// an IAccessible of our own, named by the window's caption, whose children are
// the controls drawn on it (simple elements, numbered from 1 in paint order,
// leaving out the labels hidden from assistive technology): a label as static
// text, the table as a graphic, the dial as a slider whose value can be set,
// the logo as a link whose default action is its click. The control that holds
// the form's keyboard focus is the focused child while the window has the
// system's focus, and each move of it is an EVENT_OBJECT_FOCUS. Everything is
// looked up again at each call: a control may come and go.

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/forms/component.h"

#include "platform/forms/win32/win32_window.h"

#include <oleacc.h>

namespace {

// The children as assistive technology counts them: child id i + 1 is
// element i.
std::vector<const TWin32Child*> AccessibleChildren(const TWin32Form& form) {
    std::vector<const TWin32Child*> out;
    for (const TWin32Child* c : form.Children()) {
        if (!c->AccessibleHidden()) {
            out.push_back(c);
        }
    }
    return out;
}

long ChildId(const TWin32Form& form, const TWin32Child* child) {
    const auto children = AccessibleChildren(form);
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i] == child) {
            return static_cast<long>(i + 1);
        }
    }
    return CHILDID_SELF;
}

// The child that holds the form's keyboard focus, if any.
const TWin32Child* FocusedChild(const TWin32Form& form) {
    for (const TWin32Child* c : AccessibleChildren(form)) {
        if (const TAccessibleControl* a = c->Accessible(); a && a->AccessibleFocused()) {
            return c;
        }
    }
    return nullptr;
}

class TFormAccessible final : public IAccessible {
  public:
    explicit TFormAccessible(TWin32Form* form) : form_(form) {}

    // The window is going: every later call finds nothing.
    void Disconnect() { form_ = nullptr; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) {
            return E_POINTER;
        }
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
            IsEqualIID(riid, IID_IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const long n = --refs_;
        if (n == 0) {
            delete this;
        }
        return static_cast<ULONG>(n);
    }

    // IDispatch: no type information; clients call the IAccessible methods.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        if (!n) {
            return E_POINTER;
        }
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!parent) {
            return E_POINTER;
        }
        *parent = nullptr;
        if (!form_) {
            return E_FAIL;
        }
        // The window's own object, as the system makes it.
        return AccessibleObjectFromWindow(form_->Window(), static_cast<DWORD>(OBJID_WINDOW),
                                          IID_IDispatch, reinterpret_cast<void**>(parent));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (!count) {
            return E_POINTER;
        }
        *count = form_ ? static_cast<long>(AccessibleChildren(*form_).size()) : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        if (!out) {
            return E_POINTER;
        }
        *out = nullptr;
        // The children are simple elements, not objects of their own.
        return Child(child) || IsSelf(child) ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!name) {
            return E_POINTER;
        }
        *name = nullptr;
        if (IsSelf(child)) {
            return form_ ? String(form_->Caption(), name) : E_FAIL;
        }
        const TWin32Child* c = Child(child);
        if (!c) {
            return E_INVALIDARG;
        }
        if (c->IsText()) {
            return String(c->Text(), name);
        }
        if (const TAccessibleControl* a = c->Accessible()) {
            return String(a->AccessibleName(), name);
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        if (!value) {
            return E_POINTER;
        }
        *value = nullptr;
        const TWin32Child* c = Child(child);
        const TAccessibleControl* a = c ? c->Accessible() : nullptr;
        if (a && a->AccessibleRole() == TAccessibleRole::Slider) {
            return String(std::to_string(a->AccessibleValue()), value);
        }
        return IsSelf(child) || c ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
        const TWin32Child* c = Child(child);
        if (c && out && !c->Description().empty()) {
            return String(c->Description(), out);
        }
        return Nothing(out);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (!role) {
            return E_POINTER;
        }
        VariantInit(role);
        long r = 0;
        if (IsSelf(child)) {
            r = ROLE_SYSTEM_CLIENT;
        } else if (const TWin32Child* c = Child(child)) {
            r = RoleOf(*c);
        } else {
            return E_INVALIDARG;
        }
        role->vt = VT_I4;
        role->lVal = r;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (!state) {
            return E_POINTER;
        }
        VariantInit(state);
        long s = 0;
        if (IsSelf(child)) {
            if (!form_ || !form_->Visible()) {
                s |= STATE_SYSTEM_INVISIBLE;
            }
            s |= STATE_SYSTEM_FOCUSABLE;
            if (form_ && GetFocus() == form_->Window() && !FocusedChild(*form_)) {
                s |= STATE_SYSTEM_FOCUSED;
            }
        } else if (const TWin32Child* c = Child(child)) {
            if (!c->Shown()) {
                s |= STATE_SYSTEM_INVISIBLE;
            }
            if (const TAccessibleControl* a = c->Accessible()) {
                if (a->AccessibleFocusable()) {
                    s |= STATE_SYSTEM_FOCUSABLE;
                }
                if (a->AccessibleFocused() && GetFocus() == form_->Window()) {
                    s |= STATE_SYSTEM_FOCUSED;
                }
            }
            const long role = RoleOf(*c);
            if (role == ROLE_SYSTEM_LINK) {
                s |= STATE_SYSTEM_LINKED;
            } else if (role != ROLE_SYSTEM_SLIDER) {
                s |= STATE_SYSTEM_READONLY;
            }
        } else {
            return E_INVALIDARG;
        }
        state->vt = VT_I4;
        state->lVal = s;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* out) override { return Nothing(out); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (file) {
            *file = nullptr;
        }
        if (topic) {
            *topic = 0;
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* out) override {
        return Nothing(out);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (!focus) {
            return E_POINTER;
        }
        VariantInit(focus);
        if (form_ && GetFocus() == form_->Window()) {
            focus->vt = VT_I4;
            focus->lVal = ChildId(*form_, FocusedChild(*form_));
            return S_OK;
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (!selection) {
            return E_POINTER;
        }
        VariantInit(selection);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (!action) {
            return E_POINTER;
        }
        *action = nullptr;
        const TWin32Child* c = Child(child);
        const TAccessibleControl* a = c ? c->Accessible() : nullptr;
        if (a && a->HasAccessibleAction()) {
            // What the system calls following a link.
            return String("Jump", action);
        }
        return IsSelf(child) || c ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h,
                                          VARIANT child) override {
        if (!x || !y || !w || !h) {
            return E_POINTER;
        }
        *x = *y = *w = *h = 0;
        if (!form_) {
            return E_FAIL;
        }
        RECT r{};
        if (IsSelf(child)) {
            GetClientRect(form_->Window(), &r);
        } else if (const TWin32Child* c = Child(child)) {
            r = form_->Scale().ToDevice(c->Bounds());
        } else {
            return E_INVALIDARG;
        }
        POINT p{r.left, r.top};
        ClientToScreen(form_->Window(), &p);
        *x = p.x;
        *y = p.y;
        *w = r.right - r.left;
        *h = r.bottom - r.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT* end) override {
        if (end) {
            VariantInit(end);
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override {
        if (!hit) {
            return E_POINTER;
        }
        VariantInit(hit);
        if (!form_) {
            return E_FAIL;
        }
        POINT p{x, y};
        ScreenToClient(form_->Window(), &p);
        RECT client;
        GetClientRect(form_->Window(), &client);
        if (!PtInRect(&client, p)) {
            return S_FALSE;
        }
        const int px = form_->Scale().ToProgram(p.x);
        const int py = form_->Scale().ToProgram(p.y);
        const auto children = AccessibleChildren(*form_);
        hit->vt = VT_I4;
        hit->lVal = CHILDID_SELF;
        for (std::size_t i = children.size(); i-- > 0;) {
            const TRect b = children[i]->Bounds();
            if (children[i]->Shown() && px >= b.Left && px < b.Right && py >= b.Top &&
                py < b.Bottom) {
                hit->lVal = static_cast<long>(i + 1);
                break;
            }
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        const TWin32Child* c = Child(child);
        TAccessibleControl* a = c ? c->Accessible() : nullptr;
        if (!a || !a->HasAccessibleAction()) {
            return IsSelf(child) || c ? DISP_E_MEMBERNOTFOUND : E_INVALIDARG;
        }
        a->DoAccessibleAction();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        const TWin32Child* c = Child(child);
        TAccessibleControl* a = c ? c->Accessible() : nullptr;
        if (!a || a->AccessibleRole() != TAccessibleRole::Slider) {
            return IsSelf(child) || c ? E_NOTIMPL : E_INVALIDARG;
        }
        if (!value) {
            return E_INVALIDARG;
        }
        // A whole number, taken as the user's own gesture would give it: the
        // control clamps it to its range. Anything else changes nothing.
        wchar_t* end = nullptr;
        const long long v = std::wcstoll(value, &end, 10);
        if (end == value || *end != L'\0') {
            return E_INVALIDARG;
        }
        constexpr long long Far = 1000000000;
        a->SetAccessibleValue(static_cast<int>(v < -Far ? -Far : v > Far ? Far : v));
        return S_OK;
    }

  private:
    static bool IsSelf(const VARIANT& v) { return v.vt == VT_I4 && v.lVal == CHILDID_SELF; }
    const TWin32Child* Child(const VARIANT& v) const {
        if (!form_ || v.vt != VT_I4 || v.lVal < 1) {
            return nullptr;
        }
        const auto children = AccessibleChildren(*form_);
        const auto i = static_cast<std::size_t>(v.lVal - 1);
        return i < children.size() ? children[i] : nullptr;
    }
    static long RoleOf(const TWin32Child& c) {
        if (c.IsText()) {
            return ROLE_SYSTEM_STATICTEXT;
        }
        const TAccessibleControl* a = c.Accessible();
        if (!a) {
            return ROLE_SYSTEM_GRAPHIC;
        }
        switch (a->AccessibleRole()) {
        case TAccessibleRole::Slider:
            return ROLE_SYSTEM_SLIDER;
        case TAccessibleRole::Link:
            return ROLE_SYSTEM_LINK;
        case TAccessibleRole::Graphic:
            break;
        }
        return ROLE_SYSTEM_GRAPHIC;
    }
    static HRESULT String(const std::string& utf8, BSTR* out) {
        const std::wstring w = Widen(utf8);
        *out = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT Nothing(BSTR* out) {
        if (out) {
            *out = nullptr;
        }
        return S_FALSE;
    }

    long refs_ = 1; // the form's own reference
    TWin32Form* form_;
};

} // namespace

LRESULT AnswerGetObject(TWin32Form& form, WPARAM w, LPARAM l) {
    if (static_cast<LONG>(l) != static_cast<LONG>(OBJID_CLIENT)) {
        return DefWindowProcW(form.Window(), WM_GETOBJECT, w, l);
    }
    // The object goes to the asking process marshalled through COM.
    static const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    (void)com;
    if (!form.accessible) {
        form.accessible = new TFormAccessible(&form);
    }
    return LresultFromObject(
        IID_IAccessible, w,
        static_cast<IAccessible*>(static_cast<TFormAccessible*>(form.accessible)));
}

void ReleaseAccessible(TWin32Form& form) {
    if (auto* a = static_cast<TFormAccessible*>(form.accessible)) {
        form.accessible = nullptr;
        a->Disconnect();
        a->Release();
    }
}

void NotifyValueChange(TWin32Form& form, const TWin32Child* child) {
    const long id = ChildId(form, child);
    if (id != CHILDID_SELF) {
        NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, form.Window(), OBJID_CLIENT, id);
    }
}

void NotifyFocus(TWin32Form& form, const TWin32Child* child) {
    // Only the window with the system's focus reports a focus of its own.
    if (GetFocus() == form.Window()) {
        NotifyWinEvent(EVENT_OBJECT_FOCUS, form.Window(), OBJID_CLIENT, ChildId(form, child));
    }
}
