// UI Automation as the widget set uses it, with what mingw-w64's headers lack: the Text
// and Value patterns' provider interfaces (ITextProvider, ITextProvider2,
// ITextRangeProvider, IValueProvider), their enumerations and identifiers, and the
// functions' types, as Microsoft documents them (mingw-w64's uiautomationcoreapi.h names
// a parameter "new" and cannot be included in C++). Their interface identifiers are
// constants of our own: mingw-w64's libuuid has none of them (IRawElementProviderSimple's
// header gives __uuidof its id).
//
// mingw-w64 has no import library for UIAutomationCore.dll either: its functions are
// looked up once, at run time (Uia). Without the DLL, or without one of the functions a
// provider cannot do without, Uia() is null and the widget set serves MSAA alone, as on
// systems before UI Automation (Windows XP without its update).
#pragma once

// clang-format off: the system's headers first.
#include "widgetsets/win32/win32_api.h"
#include <oleauto.h>
#include <uiautomationcore.h>
// clang-format on

namespace win32set::uia {

// The object UI Automation asks a window for with WM_GETOBJECT.
inline constexpr LONG kRootObjectId = -25;
inline constexpr HRESULT kElementNotAvailable = static_cast<HRESULT>(0x80040201);
inline constexpr HRESULT kElementNotEnabled = static_cast<HRESULT>(0x80040200);
inline constexpr HRESULT kInvalidOperation = static_cast<HRESULT>(0x80131509);

// The identifiers a provider answers with.
inline constexpr PATTERNID kValuePattern = 10002;
inline constexpr PATTERNID kTextPattern = 10014;
inline constexpr PATTERNID kTextPattern2 = 10024;
inline constexpr EVENTID kTextSelectionChangedEvent = 20014;
inline constexpr EVENTID kTextChangedEvent = 20015;
inline constexpr PROPERTYID kControlTypeProperty = 30003;
inline constexpr PROPERTYID kNameProperty = 30005;
inline constexpr PROPERTYID kIsKeyboardFocusableProperty = 30009;
inline constexpr PROPERTYID kAutomationIdProperty = 30011;
inline constexpr PROPERTYID kIsTextPatternAvailableProperty = 30040;
inline constexpr PROPERTYID kIsValuePatternAvailableProperty = 30043;
inline constexpr PROPERTYID kValueProperty = 30045;
inline constexpr PROPERTYID kValueIsReadOnlyProperty = 30046;
inline constexpr PROPERTYID kIsTextPattern2AvailableProperty = 30119;
inline constexpr TEXTATTRIBUTEID kFontWeightAttribute = 40007;
inline constexpr TEXTATTRIBUTEID kForegroundColorAttribute = 40008;
inline constexpr TEXTATTRIBUTEID kIsReadOnlyAttribute = 40015;
inline constexpr CONTROLTYPEID kEditControlType = 50004;
inline constexpr CONTROLTYPEID kDocumentControlType = 50030;

enum TextUnit { TextUnit_Character, TextUnit_Format, TextUnit_Word, TextUnit_Line, TextUnit_Paragraph, TextUnit_Page, TextUnit_Document };
enum TextPatternRangeEndpoint { TextPatternRangeEndpoint_Start, TextPatternRangeEndpoint_End };
enum SupportedTextSelection { SupportedTextSelection_None, SupportedTextSelection_Single, SupportedTextSelection_Multiple };
struct UiaPoint {
  double x;
  double y;
};

inline constexpr GUID kTextRangeProviderId = {0x5347ad7b, 0xc355, 0x46f8, {0xaf, 0xf5, 0x90, 0x90, 0x33, 0x58, 0x2f, 0x63}};
inline constexpr GUID kTextProviderId = {0x3589c92c, 0x63f3, 0x4367, {0x99, 0xbb, 0xad, 0xa6, 0x53, 0xb7, 0x7c, 0xf2}};
inline constexpr GUID kTextProvider2Id = {0x0dc5e6ed, 0x3e16, 0x4bf1, {0x8f, 0x9a, 0xa9, 0x79, 0x87, 0x8b, 0xc1, 0x95}};
inline constexpr GUID kValueProviderId = {0xc7935180, 0x6fb3, 0x4201, {0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a}};

class ITextRangeProvider : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE Clone(ITextRangeProvider** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE Compare(ITextRangeProvider* range, BOOL* out) = 0;
  virtual HRESULT STDMETHODCALLTYPE CompareEndpoints(TextPatternRangeEndpoint endpoint, ITextRangeProvider* target,
                                                     TextPatternRangeEndpoint target_endpoint, int* out) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(TextUnit unit) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID attribute, VARIANT value, BOOL backward,
                                                  ITextRangeProvider** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignore_case, ITextRangeProvider** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attribute, VARIANT* out) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetText(int max_length, BSTR* out) = 0;
  virtual HRESULT STDMETHODCALLTYPE Move(TextUnit unit, int count, int* moved) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(TextPatternRangeEndpoint endpoint, TextUnit unit, int count,
                                                       int* moved) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveEndpointByRange(TextPatternRangeEndpoint endpoint, ITextRangeProvider* target,
                                                        TextPatternRangeEndpoint target_endpoint) = 0;
  virtual HRESULT STDMETHODCALLTYPE Select() = 0;
  virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
  virtual HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL align_to_top) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** out) = 0;
};

class ITextProvider : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple* child, ITextRangeProvider** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE RangeFromPoint(UiaPoint point, ITextRangeProvider** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DocumentRange(ITextRangeProvider** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(SupportedTextSelection* out) = 0;
};

class ITextProvider2 : public ITextProvider {
 public:
  virtual HRESULT STDMETHODCALLTYPE RangeFromAnnotation(IRawElementProviderSimple* annotation,
                                                        ITextRangeProvider** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCaretRange(BOOL* is_active, ITextRangeProvider** out) = 0;
};

class IValueProvider : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR* out) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* out) = 0;
};

// The functions of UIAutomationCore.dll a provider uses.
struct Functions {
  LRESULT(WINAPI* ReturnRawElementProvider)(HWND hwnd, WPARAM wparam, LPARAM lparam,
                                            IRawElementProviderSimple* provider);
  HRESULT(WINAPI* HostProviderFromHwnd)(HWND hwnd, IRawElementProviderSimple** provider);
  HRESULT(WINAPI* RaiseAutomationEvent)(IRawElementProviderSimple* provider, EVENTID event);
  HRESULT(WINAPI* GetReservedNotSupportedValue)(IUnknown** value);
  BOOL(WINAPI* ClientsAreListening)();
  // Windows 8 on; null before.
  HRESULT(WINAPI* DisconnectProvider)(IRawElementProviderSimple* provider);
};

// Loaded on the first call; null where UI Automation is not there to serve.
const Functions* Uia();

}  // namespace win32set::uia
