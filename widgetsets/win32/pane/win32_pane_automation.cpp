#include "widgetsets/win32/pane/win32_pane_automation.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "widgetsets/win32/pane/win32_text_window.h"
#include "widgetsets/win32/win32_com.h"

namespace win32set {

namespace {

using uia::ITextRangeProvider;
using uia::TextPatternRangeEndpoint;
using uia::TextUnit;

// Asks a range handed back to us for the object it is (never one of another provider).
constexpr GUID kOwnRangeId = {0x7d1c93a4, 0x5b0e, 0x4f61, {0x9a, 0x27, 0x3e, 0x84, 0xc1, 0x52, 0x6b, 0xd0}};

// The pane, while it and its window are there.
Win32TextWindow* Reach(const TextLink& link) {
  Win32TextWindow* pane = *link;
  return pane != nullptr && pane->Handle() != nullptr ? pane : nullptr;
}

HRESULT GiveText(std::u16string_view text, BSTR* out) {
  *out = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

void GiveBool(bool value, VARIANT* out) {
  out->vt = VT_BOOL;
  out->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void GiveNumber(long number, VARIANT* out) {
  out->vt = VT_I4;
  out->lVal = number;
}

// An array of interfaces as UI Automation takes them (each with a reference of its own).
HRESULT GiveObjects(const std::vector<IUnknown*>& objects, SAFEARRAY** out) {
  *out = SafeArrayCreateVector(VT_UNKNOWN, 0, static_cast<ULONG>(objects.size()));
  if (*out == nullptr) return E_OUTOFMEMORY;
  for (LONG index = 0; index < static_cast<LONG>(objects.size()); ++index) {
    SafeArrayPutElement(*out, &index, objects[static_cast<std::size_t>(index)]);
  }
  return S_OK;
}

// The component's name, which the window carries for tools (kNameProperty).
std::wstring ComponentName(HWND hwnd) {
  const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropW(hwnd, kNameProperty)));
  wchar_t name[256];
  const UINT length = atom != 0 ? GlobalGetAtomNameW(atom, name, 256) : 0;
  return std::wstring(name, length);
}

// The unit at an offset: the pane's reading units; the text has one look and no pages,
// so a format run and a page are the whole text, as the document is.
// Units end where the text as told does.
std::pair<std::size_t, std::size_t> UnitAt(const Win32TextWindow& pane, std::size_t offset, TextUnit unit) {
  const std::size_t size = pane.ReaderText().size();
  const auto told = [size](std::pair<std::size_t, std::size_t> found) {
    return std::pair(std::min(found.first, size), std::min(found.second, size));
  };
  switch (unit) {
    case uia::TextUnit_Character: return told(pane.UnitAt(offset, pane::ReadingUnit::Character));
    case uia::TextUnit_Word: return told(pane.UnitAt(offset, pane::ReadingUnit::Word));
    case uia::TextUnit_Line: return told(pane.UnitAt(offset, pane::ReadingUnit::Row));
    case uia::TextUnit_Paragraph: return told(pane.UnitAt(offset, pane::ReadingUnit::Paragraph));
    default: return {0, size};
  }
}

// Moves an offset by `count` units (back where negative) and says how many it moved. From
// inside a unit, the first step back reaches its start. A step onto the end of the text
// counts only where `end_counts` (a caret may stand there; a unit does not start there).
int MoveBy(const Win32TextWindow& pane, std::size_t* offset, TextUnit unit, int count, bool end_counts) {
  const std::size_t size = pane.ReaderText().size();
  int moved = 0;
  while (moved < count && *offset < size) {
    const std::size_t next = UnitAt(pane, *offset, unit).second;
    if (next <= *offset || (next >= size && !end_counts)) break;
    *offset = next;
    ++moved;
  }
  while (moved > count && *offset > 0) {
    std::size_t start = UnitAt(pane, *offset, unit).first;
    if (start >= *offset) start = UnitAt(pane, *offset - 1, unit).first;
    if (start >= *offset) break;
    *offset = start;
    --moved;
  }
  return moved;
}

class TextRange;

// The pane's element: the provider UI Automation is given, with its Text and Value patterns.
class ElementProvider final
    : public ComObject<IRawElementProviderSimple, uia::ITextProvider2, uia::IValueProvider> {
 public:
  ElementProvider(TextLink pane, const uia::Functions* functions) : pane_(std::move(pane)), uia_(functions) {}

  const TextLink& Pane() const { return pane_; }
  const uia::Functions& Functions() const { return *uia_; }
  // A new range (a reference for the caller).
  ITextRangeProvider* MakeRange(std::size_t start, std::size_t end);

  // IRawElementProviderSimple. Served in the pane's process, its calls brought to the UI
  // thread (an apartment of its own) by COM, as they read the pane.
  HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* out) override {
    if (out == nullptr) return E_POINTER;
    *out = static_cast<ProviderOptions>(ProviderOptions_ServerSideProvider | ProviderOptions_UseComThreading);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (Reach(pane_) == nullptr) return uia::kElementNotAvailable;
    if (pattern == uia::kTextPattern || pattern == uia::kTextPattern2) {
      *out = static_cast<uia::ITextProvider2*>(this);
    } else if (pattern == uia::kValuePattern) {
      *out = static_cast<uia::IValueProvider*>(this);
    } else {
      return S_OK;
    }
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* out) override {
    if (out == nullptr) return E_POINTER;
    VariantInit(out);
    Win32TextWindow* pane = Reach(pane_);
    if (pane == nullptr) return uia::kElementNotAvailable;
    switch (property) {
      case uia::kControlTypeProperty:
        // The pane is a document, not an edit: screen readers take an edit for a field to
        // type in (Narrator says "editing", NVDA reads it as a form field), while a
        // document is text to read by line and word, as the read-only views of Windows'
        // rich edit controls are; both have the Text pattern. The field is an edit.
        GiveNumber(pane->Editable() ? uia::kEditControlType : uia::kDocumentControlType, out);
        return S_OK;
      case uia::kNameProperty: {
        // Always ours, empty too: the window's own name would be its text (WM_GETTEXT).
        const std::wstring name = pane->ReaderName();
        out->vt = VT_BSTR;
        out->bstrVal = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
        return out->bstrVal != nullptr ? S_OK : E_OUTOFMEMORY;
      }
      case uia::kAutomationIdProperty: {
        const std::wstring name = ComponentName(pane->Handle());
        if (name.empty()) return S_OK;
        out->vt = VT_BSTR;
        out->bstrVal = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
        return out->bstrVal != nullptr ? S_OK : E_OUTOFMEMORY;
      }
      case uia::kIsKeyboardFocusableProperty: GiveBool(true, out); return S_OK;
      default: return S_OK;  // the host provider's answer
    }
  }
  HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    Win32TextWindow* pane = Reach(pane_);
    if (pane == nullptr) return uia::kElementNotAvailable;
    return uia_->HostProviderFromHwnd(pane->Handle(), out);
  }

  // ITextProvider
  HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    Win32TextWindow* pane = Reach(pane_);
    if (pane == nullptr) return uia::kElementNotAvailable;
    const std::size_t anchor = pane->ReaderAnchor();
    const std::size_t caret = pane->ReaderCaret();
    return GiveRange(std::min(anchor, caret), std::max(anchor, caret), out);
  }
  HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    Win32TextWindow* pane = Reach(pane_);
    if (pane == nullptr) return uia::kElementNotAvailable;
    const auto [start, end] = pane->VisibleText();
    const std::size_t size = pane->ReaderText().size();
    return GiveRange(std::min(start, size), std::min(end, size), out);
  }
  HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple*, ITextRangeProvider** out) override {
    if (out != nullptr) *out = nullptr;
    return E_INVALIDARG;  // the text has no embedded objects
  }
  HRESULT STDMETHODCALLTYPE RangeFromPoint(uia::UiaPoint point, ITextRangeProvider** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    Win32TextWindow* pane = Reach(pane_);
    if (pane == nullptr) return uia::kElementNotAvailable;
    POINT at{static_cast<LONG>(point.x), static_cast<LONG>(point.y)};
    ScreenToClient(pane->Handle(), &at);
    const std::size_t offset = std::min(pane->OffsetAt(at), pane->ReaderText().size());
    *out = MakeRange(offset, offset);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_DocumentRange(ITextRangeProvider** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    Win32TextWindow* pane = Reach(pane_);
    if (pane == nullptr) return uia::kElementNotAvailable;
    *out = MakeRange(0, pane->ReaderText().size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(uia::SupportedTextSelection* out) override {
    if (out == nullptr) return E_POINTER;
    *out = uia::SupportedTextSelection_Single;
    return S_OK;
  }

  // ITextProvider2
  HRESULT STDMETHODCALLTYPE RangeFromAnnotation(IRawElementProviderSimple*, ITextRangeProvider** out) override {
    if (out != nullptr) *out = nullptr;
    return E_INVALIDARG;  // no annotations
  }
  HRESULT STDMETHODCALLTYPE GetCaretRange(BOOL* is_active, ITextRangeProvider** out) override {
    if (is_active == nullptr || out == nullptr) return E_POINTER;
    *is_active = FALSE;
    *out = nullptr;
    Win32TextWindow* pane = Reach(pane_);
    if (pane == nullptr) return uia::kElementNotAvailable;
    *is_active = GetFocus() == pane->Handle();
    *out = MakeRange(pane->ReaderCaret(), pane->ReaderCaret());
    return S_OK;
  }

  // IValueProvider
  HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) override {
    Win32TextWindow* pane = Reach(pane_);
    if (pane == nullptr) return uia::kElementNotAvailable;
    if (pane->Editable() && !IsWindowEnabled(pane->Handle())) return uia::kElementNotEnabled;
    const std::u16string_view text = value ? std::u16string_view(reinterpret_cast<const char16_t*>(value)) : u"";
    return pane->ReplaceText(text) ? S_OK : E_ACCESSDENIED;  // the pane is read-only
  }
  HRESULT STDMETHODCALLTYPE get_Value(BSTR* out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    Win32TextWindow* pane = Reach(pane_);
    if (pane == nullptr) return uia::kElementNotAvailable;
    return GiveText(pane->ReaderText(), out);
  }
  HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* out) override {
    if (out == nullptr) return E_POINTER;
    Win32TextWindow* pane = Reach(pane_);
    if (pane == nullptr) return uia::kElementNotAvailable;
    *out = !pane->Editable();
    return S_OK;
  }

 private:
  ~ElementProvider() override = default;

  void* FindInterface(REFIID riid) override {
    if (riid == __uuidof(IRawElementProviderSimple)) return static_cast<IRawElementProviderSimple*>(this);
    if (IsOneOf(riid, {uia::kTextProviderId, uia::kTextProvider2Id})) return static_cast<uia::ITextProvider2*>(this);
    if (riid == uia::kValueProviderId) return static_cast<uia::IValueProvider*>(this);
    return nullptr;
  }

  HRESULT GiveRange(std::size_t start, std::size_t end, SAFEARRAY** out) {
    ITextRangeProvider* range = MakeRange(start, end);
    const HRESULT result = GiveObjects({range}, out);
    range->Release();
    return result;
  }

  TextLink pane_;
  const uia::Functions* uia_;
};

// A stretch of the pane's text between two offsets.
class TextRange final : public ComObject<ITextRangeProvider> {
 public:
  TextRange(ElementProvider* element, std::size_t start, std::size_t end)
      : element_(element), start_(start), end_(end) {
    element_->AddRef();
  }

  // ITextRangeProvider
  HRESULT STDMETHODCALLTYPE Clone(ITextRangeProvider** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (Pane() == nullptr) return uia::kElementNotAvailable;
    *out = element_->MakeRange(start_, end_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Compare(ITextRangeProvider* range, BOOL* out) override {
    if (out == nullptr) return E_POINTER;
    *out = FALSE;
    if (Pane() == nullptr) return uia::kElementNotAvailable;
    TextRange* other = Own(range);
    if (other == nullptr) return E_INVALIDARG;
    other->Pane();
    *out = start_ == other->start_ && end_ == other->end_;
    other->Release();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CompareEndpoints(TextPatternRangeEndpoint endpoint, ITextRangeProvider* target,
                                             TextPatternRangeEndpoint target_endpoint, int* out) override {
    if (out == nullptr) return E_POINTER;
    *out = 0;
    if (Pane() == nullptr) return uia::kElementNotAvailable;
    TextRange* other = Own(target);
    if (other == nullptr) return E_INVALIDARG;
    other->Pane();
    const std::size_t mine = Endpoint(endpoint);
    const std::size_t theirs = other->Endpoint(target_endpoint);
    other->Release();
    *out = mine < theirs ? -1 : mine > theirs ? 1 : 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(TextUnit unit) override {
    Win32TextWindow* pane = Pane();
    if (pane == nullptr) return uia::kElementNotAvailable;
    std::tie(start_, end_) = UnitAt(*pane, start_, unit);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID attribute, VARIANT value, BOOL,
                                          ITextRangeProvider** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    Win32TextWindow* pane = Pane();
    if (pane == nullptr) return uia::kElementNotAvailable;
    // All of the text looks alike: the whole range has the value, or none of it.
    VARIANT ours;
    VariantInit(&ours);
    GetAttributeValue(attribute, &ours);
    const bool same = start_ < end_ && ours.vt == value.vt && VarCmp(&ours, &value, LOCALE_INVARIANT, 0) == VARCMP_EQ;
    VariantClear(&ours);
    if (same) *out = element_->MakeRange(start_, end_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignore_case, ITextRangeProvider** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    Win32TextWindow* pane = Pane();
    if (pane == nullptr) return uia::kElementNotAvailable;
    if (text == nullptr || SysStringLen(text) == 0) return E_INVALIDARG;
    std::u16string haystack(pane->ReaderText().substr(start_, end_ - start_));
    std::u16string needle(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
    if (ignore_case) {
      // Letter for letter, so that offsets stay where they were.
      for (std::u16string* part : {&haystack, &needle}) {
        CharUpperBuffW(reinterpret_cast<wchar_t*>(part->data()), static_cast<DWORD>(part->size()));
      }
    }
    const std::size_t found = backward ? haystack.rfind(needle) : haystack.find(needle);
    if (found != std::u16string::npos) *out = element_->MakeRange(start_ + found, start_ + found + needle.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attribute, VARIANT* out) override {
    if (out == nullptr) return E_POINTER;
    VariantInit(out);
    Win32TextWindow* pane = Pane();
    if (pane == nullptr) return uia::kElementNotAvailable;
    switch (attribute) {
      case uia::kIsReadOnlyAttribute: GiveBool(!pane->Editable(), out); return S_OK;
      case uia::kFontWeightAttribute: GiveNumber(pane->FontWeight(), out); return S_OK;
      case uia::kForegroundColorAttribute: GiveNumber(static_cast<long>(pane->TextColor()), out); return S_OK;
      default: {
        IUnknown* not_supported = nullptr;
        const HRESULT result = element_->Functions().GetReservedNotSupportedValue(&not_supported);
        if (FAILED(result)) return result;
        out->vt = VT_UNKNOWN;
        out->punkVal = not_supported;
        return S_OK;
      }
    }
  }
  HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    Win32TextWindow* pane = Pane();
    if (pane == nullptr) return uia::kElementNotAvailable;
    std::vector<RECT> boxes = pane->TextBoxes(start_, end_);
    // Left, top, width and height of each, on the screen.
    *out = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(boxes.size() * 4));
    if (*out == nullptr) return E_OUTOFMEMORY;
    LONG index = 0;
    for (RECT& box : boxes) {
      MapWindowPoints(pane->Handle(), nullptr, reinterpret_cast<POINT*>(&box), 2);
      for (const LONG value : {box.left, box.top, box.right - box.left, box.bottom - box.top}) {
        double number = value;
        SafeArrayPutElement(*out, &index, &number);
        ++index;
      }
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (Pane() == nullptr) return uia::kElementNotAvailable;
    *out = static_cast<IRawElementProviderSimple*>(element_);
    element_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetText(int max_length, BSTR* out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    Win32TextWindow* pane = Pane();
    if (pane == nullptr) return uia::kElementNotAvailable;
    if (max_length < -1) return E_INVALIDARG;
    std::u16string_view text = pane->ReaderText().substr(start_, end_ - start_);
    if (max_length >= 0 && text.size() > static_cast<std::size_t>(max_length)) {
      std::size_t length = static_cast<std::size_t>(max_length);
      // Never half a surrogate pair.
      if (length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
      text = text.substr(0, length);
    }
    return GiveText(text, out);
  }
  HRESULT STDMETHODCALLTYPE Move(TextUnit unit, int count, int* moved) override {
    if (moved == nullptr) return E_POINTER;
    *moved = 0;
    Win32TextWindow* pane = Pane();
    if (pane == nullptr) return uia::kElementNotAvailable;
    if (start_ == end_) {
      *moved = MoveBy(*pane, &start_, unit, count, true);
      end_ = start_;
      return S_OK;
    }
    // A range of units moves from the start of the unit it begins in, and spans one unit.
    std::size_t at = UnitAt(*pane, start_, unit).first;
    *moved = MoveBy(*pane, &at, unit, count, false);
    if (*moved != 0) std::tie(start_, end_) = UnitAt(*pane, at, unit);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(TextPatternRangeEndpoint endpoint, TextUnit unit, int count,
                                               int* moved) override {
    if (moved == nullptr) return E_POINTER;
    *moved = 0;
    Win32TextWindow* pane = Pane();
    if (pane == nullptr) return uia::kElementNotAvailable;
    std::size_t at = Endpoint(endpoint);
    *moved = MoveBy(*pane, &at, unit, count, true);
    SetEndpoint(endpoint, at);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveEndpointByRange(TextPatternRangeEndpoint endpoint, ITextRangeProvider* target,
                                                TextPatternRangeEndpoint target_endpoint) override {
    if (Pane() == nullptr) return uia::kElementNotAvailable;
    TextRange* other = Own(target);
    if (other == nullptr) return E_INVALIDARG;
    other->Pane();
    SetEndpoint(endpoint, other->Endpoint(target_endpoint));
    other->Release();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Select() override {
    Win32TextWindow* pane = Pane();
    if (pane == nullptr) return uia::kElementNotAvailable;
    pane->Select(start_, end_);
    return S_OK;
  }
  // One selection only.
  HRESULT STDMETHODCALLTYPE AddToSelection() override {
    return Pane() != nullptr ? uia::kInvalidOperation : uia::kElementNotAvailable;
  }
  HRESULT STDMETHODCALLTYPE RemoveFromSelection() override {
    return Pane() != nullptr ? uia::kInvalidOperation : uia::kElementNotAvailable;
  }
  HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL align_to_top) override {
    Win32TextWindow* pane = Pane();
    if (pane == nullptr) return uia::kElementNotAvailable;
    // The end shown first, then the start, which wins where both do not fit; or the
    // other way round.
    pane->Show(align_to_top ? end_ : start_);
    pane->Show(align_to_top ? start_ : end_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (Pane() == nullptr) return uia::kElementNotAvailable;
    return GiveObjects({}, out);
  }

 private:
  ~TextRange() override { element_->Release(); }

  void* FindInterface(REFIID riid) override {
    if (IsOneOf(riid, {uia::kTextRangeProviderId, kOwnRangeId})) return static_cast<ITextRangeProvider*>(this);
    return nullptr;
  }

  // The pane, with the ends clamped into its text as told; null when it has gone.
  Win32TextWindow* Pane() {
    Win32TextWindow* pane = Reach(element_->Pane());
    if (pane != nullptr) {
      const std::size_t size = pane->ReaderText().size();
      start_ = std::min(start_, size);
      end_ = std::min(end_, size);
    }
    return pane;
  }
  std::size_t Endpoint(TextPatternRangeEndpoint endpoint) const {
    return endpoint == uia::TextPatternRangeEndpoint_Start ? start_ : end_;
  }
  // Moves one end; the other follows where it would be crossed.
  void SetEndpoint(TextPatternRangeEndpoint endpoint, std::size_t at) {
    if (endpoint == uia::TextPatternRangeEndpoint_Start) {
      start_ = at;
      end_ = std::max(end_, at);
    } else {
      end_ = at;
      start_ = std::min(start_, at);
    }
  }
  // A range of this element's, with a reference; null for anything else.
  TextRange* Own(ITextRangeProvider* range) const {
    void* own = nullptr;
    if (range == nullptr || FAILED(range->QueryInterface(kOwnRangeId, &own))) return nullptr;
    auto* other = static_cast<TextRange*>(static_cast<ITextRangeProvider*>(own));
    if (other->element_ != element_) {
      other->Release();
      return nullptr;
    }
    return other;
  }

  ElementProvider* element_;
  std::size_t start_;
  std::size_t end_;
};

ITextRangeProvider* ElementProvider::MakeRange(std::size_t start, std::size_t end) {
  return new TextRange(this, start, end);
}

}  // namespace

TextAutomation::TextAutomation(TextLink pane, const uia::Functions* functions)
    : pane_(std::move(pane)), uia_(functions) {}

TextAutomation::~TextAutomation() {
  Disconnect();
}

IRawElementProviderSimple* TextAutomation::Element() {
  if (uia_ == nullptr || Reach(pane_) == nullptr) return nullptr;
  if (element_ == nullptr) element_ = new ElementProvider(pane_, uia_);
  element_->AddRef();
  return element_;
}

std::optional<LRESULT> TextAutomation::Serve(WPARAM wparam, LPARAM lparam) {
  if (static_cast<DWORD>(lparam) != static_cast<DWORD>(uia::kRootObjectId)) return std::nullopt;
  IRawElementProviderSimple* element = Element();
  if (element == nullptr) return std::nullopt;
  const LRESULT result = uia_->ReturnRawElementProvider((*pane_)->Handle(), wparam, lparam, element);
  element->Release();
  return result;
}

void TextAutomation::TextChanged() { Raise(uia::kTextChangedEvent); }

void TextAutomation::SelectionChanged() { Raise(uia::kTextSelectionChangedEvent); }

void TextAutomation::Raise(EVENTID event) {
  // Asked first: an event nobody hears costs a tick nothing more.
  if (uia_ == nullptr || !uia_->ClientsAreListening()) return;
  if (IRawElementProviderSimple* element = Element()) {
    uia_->RaiseAutomationEvent(element, event);
    element->Release();
  }
}

void TextAutomation::Disconnect() {
  if (element_ != nullptr) {
    // As UI Automation asks of a window that goes: no provider for it any more, and
    // clients let go of the one they hold.
    HWND hwnd = *pane_ != nullptr ? (*pane_)->Handle() : nullptr;
    if (uia_ != nullptr && hwnd != nullptr) uia_->ReturnRawElementProvider(hwnd, 0, 0, nullptr);
    if (uia_ != nullptr && uia_->DisconnectProvider != nullptr) uia_->DisconnectProvider(element_);
    element_->Release();
    element_ = nullptr;
  }
}

}  // namespace win32set
