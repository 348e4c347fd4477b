/*
 * Reads a window's control type, name, automation id and keyboard focusability through UI
 * Automation's client functions, looked up in the DLL at run time; a missing DLL or function, or
 * no node, returns the view as constructed.
 */
#include "tests/win32/uia_client.h"

#include "widgetsets/win32/pane/win32_uia.h"

namespace wintest {

namespace {

namespace uia = win32set::uia;
using Node = void*;  // HUIANODE

template <typename Function>
Function Find(HMODULE dll, const char* name) {
  // An export the DLL lacks comes back as null, so the caller tests each pointer before its first
  // call.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

}  // namespace

AutomationView ReadAutomation(HWND hwnd) {
  struct Com {
    // S_FALSE, COM already started on this thread, counts as success and needs its own
    // CoUninitialize; RPC_E_CHANGED_MODE fails and must not get one.
    const bool started = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    ~Com() {
      if (started) CoUninitialize();
    }
  } com;
  AutomationView view;
  HMODULE dll = LoadLibraryW(L"UIAutomationCore.dll");
  if (dll == nullptr) return view;
  const auto node_from_handle = Find<HRESULT(WINAPI*)(HWND, Node*)>(dll, "UiaNodeFromHandle");
  const auto property_value = Find<HRESULT(WINAPI*)(Node, PROPERTYID, VARIANT*)>(dll, "UiaGetPropertyValue");
  const auto release = Find<BOOL(WINAPI*)(Node)>(dll, "UiaNodeRelease");
  Node node = nullptr;
  if (node_from_handle && property_value && release && SUCCEEDED(node_from_handle(hwnd, &node)) && node != nullptr) {
    view.found = true;
    VARIANT value;
    const auto read = [&](PROPERTYID property) {
      // VariantInit frees nothing, so the last value has to be cleared before the next read or its
      // string leaks.
      VariantInit(&value);
      return SUCCEEDED(property_value(node, property, &value));
    };
    if (read(uia::kControlTypeProperty) && value.vt == VT_I4) view.control_type = value.lVal;
    VariantClear(&value);
    if (read(uia::kNameProperty) && value.vt == VT_BSTR) view.name = value.bstrVal;
    VariantClear(&value);
    if (read(uia::kAutomationIdProperty) && value.vt == VT_BSTR) view.automation_id = value.bstrVal;
    VariantClear(&value);
    if (read(uia::kIsKeyboardFocusableProperty) && value.vt == VT_BOOL) view.keyboard_focusable = value.boolVal != 0;
    VariantClear(&value);
    release(node);
  }
  FreeLibrary(dll);
  return view;
}

}  // namespace wintest
