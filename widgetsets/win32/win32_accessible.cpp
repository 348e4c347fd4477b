/*
 * Serves IAccessible objects to clients that ask a window for one with WM_GETOBJECT.
 * ServeClientObject wraps the system's standard client object, ServeOwnObject builds one with no
 * standard object behind it, and ServeClientObjectFor subclasses a window so that ServingProc
 * makes the first call for it. The object takes a copy of the AccessibleAnswers and runs their
 * functions when a client asks, so names and states are read from the window at that moment. What
 * the answers leave open goes to the standard object, or gets an empty result where there is none.
 * The functions at the end build ready answers for common kinds of control.
 */
#include "widgetsets/win32/win32_accessible.h"

#include <oleacc.h>

#include <utility>

#include "toolkit/caption.h"
#include "widgetsets/win32/win32_com.h"
#include "widgetsets/win32/win32_control.h"

namespace win32set {

namespace {

// A subclass is known by its procedure and this id together, so setting and removing it must both
// use this value.
constexpr UINT_PTR kServeSubclassId = 2;

// Clients name a part by a VT_I4 child id, where CHILDID_SELF is the object itself; another
// variant type or number counts as a child.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// No text gives S_FALSE and a null string, while an empty text is still an answer: S_OK with an
// empty BSTR. The length is passed along, so a null character inside the text does not cut it
// short. The caller owns the BSTR.
HRESULT Give(std::optional<std::wstring> text, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (!text) return S_FALSE;
  *out = SysAllocStringLen(text->data(), static_cast<UINT>(text->size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT GiveNumber(long number, VARIANT* out) {
  if (out == nullptr) return E_POINTER;
  // Initialised, not cleared: the caller's VARIANT may hold garbage, which VariantClear would try
  // to free.
  VariantInit(out);
  out->vt = VT_I4;
  out->lVal = number;
  return S_OK;
}

HRESULT GiveNothing(VARIANT* out) {
  if (out == nullptr) return E_POINTER;
  VariantInit(out);
  return S_FALSE;
}

std::wstring TextOf(HWND hwnd) { return Widen(WindowText(hwnd)); }

// The system's standard object wrapped, or (without one) an object of its own, answering
// what AccessibleAnswers gives and, for the rest, what the standard object says.
class AccessibleObject final : public ComObject<IAccessible, IOleWindow, IEnumVARIANT> {
 public:
  // Takes over the caller's reference to the standard object, which the destructor releases, so
  // the caller must not release it as well. children_ stays null when that object cannot
  // enumerate.
  AccessibleObject(HWND hwnd, IAccessible* standard, AccessibleAnswers answers)
      : hwnd_(hwnd), standard_(standard), answers_(std::move(answers)) {
    if (standard_ != nullptr) {
      standard_->QueryInterface(__uuidof(IEnumVARIANT), reinterpret_cast<void**>(&children_));
    }
  }

  // IDispatch: the standard object's, where there is one.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (standard_) return standard_->GetTypeInfoCount(count);
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_ ? standard_->GetTypeInfo(index, locale, info) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return standard_ ? standard_->GetIDsOfNames(riid, names, count, locale, ids) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argument) override {
    return standard_ ? standard_->Invoke(id, riid, locale, flags, parameters, result, exception, argument)
                     : E_NOTIMPL;
  }

  // IAccessible: ours where an answer is given for the object itself, else the standard's.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (standard_) return standard_->get_accParent(parent);
    if (parent == nullptr) return E_POINTER;
    *parent = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (standard_) return standard_->get_accChildCount(count);
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (standard_) return standard_->get_accChild(child, out);
    if (out) *out = nullptr;
    return E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
    return Text(child, answers_.name, &IAccessible::get_accName, out);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
    return Text(child, answers_.value, &IAccessible::get_accValue, out);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
    return Text(child, answers_.description, &IAccessible::get_accDescription, out);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
    if (IsSelf(child) && answers_.role) return GiveNumber(*answers_.role, out);
    return standard_ ? standard_->get_accRole(child, out) : GiveNothing(out);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
    // For the object itself the standard state is not consulted: the state is the window's own
    // bits with the answer's added, so an answer can add a bit but not take one away.
    if (!IsSelf(child) && standard_) return standard_->get_accState(child, out);
    return GiveNumber(WindowStates(hwnd_) | (answers_.state ? answers_.state(hwnd_) : 0), out);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override {
    return Text(child, nullptr, &IAccessible::get_accHelp, out);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    if (standard_) return standard_->get_accHelpTopic(file, child, topic);
    if (file) *file = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
    return Text(child, nullptr, &IAccessible::get_accKeyboardShortcut, out);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
    return standard_ ? standard_->get_accFocus(out) : GiveNothing(out);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
    return standard_ ? standard_->get_accSelection(out) : GiveNothing(out);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
    return Text(child, nullptr, &IAccessible::get_accDefaultAction, out);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    return standard_ ? standard_->accSelect(flags, child) : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
    // Clients expect an origin and a size, where the answer gives edges: left 10, top 20, right
    // 110, bottom 50 become 10, 20, 100, 30.
    if (IsSelf(child) && answers_.location) {
      if (!left || !top || !width || !height) return E_POINTER;
      const std::optional<RECT> place = answers_.location(hwnd_);
      if (!place) return S_FALSE;
      *left = place->left;
      *top = place->top;
      *width = place->right - place->left;
      *height = place->bottom - place->top;
      return S_OK;
    }
    return standard_ ? standard_->accLocation(left, top, width, height, child) : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* out) override {
    return standard_ ? standard_->accNavigate(direction, start, out) : GiveNothing(out);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* out) override {
    if (standard_) return standard_->accHitTest(x, y, out);
    const std::optional<RECT> place = answers_.location ? answers_.location(hwnd_) : std::nullopt;
    // The right and bottom edges lie outside, as usual for a RECT: with left 10 and right 110, x =
    // 109 hits and x = 110 does not.
    if (place && x >= place->left && x < place->right && y >= place->top && y < place->bottom) {
      return GiveNumber(CHILDID_SELF, out);
    }
    return GiveNothing(out);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_ ? standard_->accDoDefaultAction(child) : DISP_E_MEMBERNOTFOUND;
  }
  // Nothing of ours is renamed by a client; only an editable field takes a new value.
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    if (child.vt != VT_I4 || child.lVal != CHILDID_SELF || !answers_.set_value) return E_NOTIMPL;
    // A client may keep the object after the window is destroyed, so the handle is checked before
    // set_value is run on it.
    if (!IsWindow(hwnd_)) return E_FAIL;
    // A null BSTR is a valid way to write an empty string, so it is taken as empty text.
    // SysStringLen keeps null characters inside the value.
    const std::wstring_view text(value ? value : L"", value ? SysStringLen(value) : 0);
    return answers_.set_value(hwnd_, text) ? S_OK : E_ACCESSDENIED;
  }

  // IOleWindow: the window the object belongs to (WindowFromAccessibleObject).
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    if (out == nullptr) return E_POINTER;
    *out = hwnd_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IEnumVARIANT: the standard object's children.
  HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* out, ULONG* fetched) override {
    // children_ needs no check in these four methods, because FindInterface gives out IEnumVARIANT
    // only when it is set. Clone hands back the standard enumerator's copy, not a wrapped one.
    return children_->Next(count, out, fetched);
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override { return children_->Skip(count); }
  HRESULT STDMETHODCALLTYPE Reset() override { return children_->Reset(); }
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override { return children_->Clone(out); }

 private:
  ~AccessibleObject() override {
    if (children_) children_->Release();
    if (standard_) standard_->Release();
  }

  void* FindInterface(REFIID riid) override {
    // IAccessible derives from IDispatch, so one pointer serves both.
    if (IsOneOf(riid, {__uuidof(IDispatch), __uuidof(IAccessible)})) return static_cast<IAccessible*>(this);
    if (riid == __uuidof(IOleWindow)) return static_cast<IOleWindow*>(this);
    // Refused without an enumerator, so that a client does not get an interface whose methods have
    // nothing to forward to.
    if (riid == __uuidof(IEnumVARIANT) && children_ != nullptr) return static_cast<IEnumVARIANT*>(this);
    return nullptr;
  }

  using TextGetter = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, BSTR*);
  // The common path of the string properties. Our answer is tried for the object itself only; if
  // there is none, or it returns nullopt, the standard getter is called with the same child. An
  // empty string counts as an answer and stops there. Getters that pass nullptr, such as
  // get_accHelp, thus go straight to the standard object.
  HRESULT Text(const VARIANT& child, const std::function<std::optional<std::wstring>(HWND)>& answer,
               TextGetter standard, BSTR* out) {
    if (IsSelf(child) && answer) {
      if (std::optional<std::wstring> text = answer(hwnd_)) return Give(std::move(text), out);
    }
    if (standard_) return (standard_->*standard)(child, out);
    return Give(std::nullopt, out);
  }

  // Not owned, and possibly destroyed while a client still holds this object.
  HWND hwnd_;
  // An owned reference; null when made by ServeOwnObject.
  IAccessible* standard_;
  IEnumVARIANT* children_ = nullptr;
  AccessibleAnswers answers_;
};

// Compares the low 32 bits only, as a 64-bit LPARAM may carry the id with or without sign
// extension: for OBJID_CLIENT (-4), both 0x00000000FFFFFFFC and 0xFFFFFFFFFFFFFFFC match.
bool Asks(LPARAM lparam, LONG object_id) { return static_cast<DWORD>(lparam) == static_cast<DWORD>(object_id); }

// LresultFromObject takes the references it needs, so the creator's own is dropped here whether or
// not it succeeded. The object must not be used afterwards.
LRESULT Hand(AccessibleObject* object, WPARAM wparam) {
  const LRESULT result = LresultFromObject(__uuidof(IAccessible), wparam, static_cast<IAccessible*>(object));
  object->Release();
  return result;
}

// The data is the heap copy ServeClientObjectFor made, owned by this subclass. WM_NCDESTROY is the
// window's last message, so the copy is freed there, after the subclass is removed. Requests for
// other objects, and requests ServeClientObject declines, go on down the chain.
LRESULT CALLBACK ServingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
  auto* answers = reinterpret_cast<AccessibleAnswers*>(data);
  if (message == WM_GETOBJECT) {
    if (std::optional<LRESULT> served = ServeClientObject(hwnd, wparam, lparam, *answers)) return *served;
  } else if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, &ServingProc, kServeSubclassId);
    delete answers;
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

}  // namespace

// Returns nullopt for another object id or when no standard object can be made, so the caller can
// let default handling answer. The answers are copied into the object, which may outlive the
// caller's.
std::optional<LRESULT> ServeClientObject(HWND hwnd, WPARAM wparam, LPARAM lparam, const AccessibleAnswers& answers) {
  if (!Asks(lparam, OBJID_CLIENT)) return std::nullopt;
  IAccessible* standard = nullptr;
  if (FAILED(CreateStdAccessibleObject(hwnd, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard)))) {
    return std::nullopt;
  }
  return Hand(new AccessibleObject(hwnd, standard, answers), wparam);
}

std::optional<LRESULT> ServeOwnObject(HWND hwnd, WPARAM wparam, LPARAM lparam, LONG object_id,
                                      const AccessibleAnswers& answers) {
  if (!Asks(lparam, object_id)) return std::nullopt;
  return Hand(new AccessibleObject(hwnd, nullptr, answers), wparam);
}

void ServeClientObjectFor(HWND hwnd, AccessibleAnswers answers) {
  if (hwnd == nullptr) return;
  auto* kept = new AccessibleAnswers(std::move(answers));
  // The subclass owns the copy only if it was installed; otherwise it is freed here.
  if (!SetWindowSubclass(hwnd, &ServingProc, kServeSubclassId, reinterpret_cast<DWORD_PTR>(kept))) delete kept;
}

// A window that is gone reads as unavailable. A disabled one is not called focusable even with
// WS_TABSTOP, and GetFocus sees only the calling thread's focus, so this belongs on the window's
// thread.
long WindowStates(HWND hwnd) {
  if (!IsWindow(hwnd)) return STATE_SYSTEM_UNAVAILABLE;
  long state = 0;
  if (!IsWindowVisible(hwnd)) state |= STATE_SYSTEM_INVISIBLE;
  if (!IsWindowEnabled(hwnd)) {
    state |= STATE_SYSTEM_UNAVAILABLE;
  } else if ((GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_TABSTOP) != 0) {
    state |= STATE_SYSTEM_FOCUSABLE;
  }
  if (GetFocus() == hwnd) state |= STATE_SYSTEM_FOCUSED;
  return state;
}

std::wstring SpokenCaption(HWND hwnd) { return Widen(toolkit::WithoutAccessKey(WindowText(hwnd))); }

AccessibleAnswers PushButtonAnswers() {
  return {.role = ROLE_SYSTEM_PUSHBUTTON,
          .name = [](HWND hwnd) -> std::optional<std::wstring> { return SpokenCaption(hwnd); },
          .state = [](HWND hwnd) -> long {
            // The button type is a number in the low bits, not a set of flags, so it is masked and
            // compared whole: BS_AUTOCHECKBOX (3) shares a bit with BS_DEFPUSHBUTTON (1). Reading
            // the style on each request follows a default button that changes.
            return (GetWindowLongPtrW(hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? STATE_SYSTEM_DEFAULT : 0;
          }};
}

AccessibleAnswers CheckBoxAnswers() {
  return {.role = ROLE_SYSTEM_CHECKBUTTON,
          .name = [](HWND hwnd) -> std::optional<std::wstring> { return SpokenCaption(hwnd); },
          .state = [](HWND hwnd) -> long {
            // Asks the control itself, so the state is current; only BST_CHECKED is reported as
            // checked.
            return SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? STATE_SYSTEM_CHECKED : 0;
          }};
}

// The title is read from the window on each request, unlike the message, which is fixed here and
// kept in the closure. An empty message still counts as an answer, so the standard description is
// not asked for.
AccessibleAnswers DialogAnswers(std::wstring message) {
  return {.role = ROLE_SYSTEM_DIALOG,
          .name = [](HWND hwnd) -> std::optional<std::wstring> { return TextOf(hwnd); },
          .description = [message = std::move(message)](HWND) -> std::optional<std::wstring> { return message; }};
}

// Uses the window text as it stands, without the access key handling of SpokenCaption.
AccessibleAnswers StaticTextAnswers() {
  return {.role = ROLE_SYSTEM_STATICTEXT,
          .name = [](HWND hwnd) -> std::optional<std::wstring> { return TextOf(hwnd); },
          .state = [](HWND) -> long { return STATE_SYSTEM_READONLY; }};
}

// The name comes from the caller and is kept in the closure, so the window's text plays no part in
// it.
AccessibleAnswers GraphicAnswers(std::wstring name) {
  return {.role = ROLE_SYSTEM_GRAPHIC,
          .name = [name = std::move(name)](HWND) -> std::optional<std::wstring> { return name; },
          .state = [](HWND) -> long { return STATE_SYSTEM_READONLY; }};
}

}  // namespace win32set
