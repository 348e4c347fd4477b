#include "widgetsets/win32/pane/win32_uia.h"

#include <string>

namespace win32set::uia {

namespace {

template <typename Function>
bool Find(HMODULE dll, const char* name, Function* function) {
  // GetProcAddress hands out every function as the same type.
  *function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
  return *function != nullptr;
}

}  // namespace

const Functions* Uia() {
  static const Functions* const loaded = []() -> const Functions* {
    // From the system's folder only; kept loaded for the rest of the process, as the
    // providers handed out call into it.
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    HMODULE dll = LoadLibraryW((std::wstring(folder, length) + L"\\UIAutomationCore.dll").c_str());
    if (dll == nullptr) return nullptr;
    static Functions functions{};
    const bool complete = Find(dll, "UiaReturnRawElementProvider", &functions.ReturnRawElementProvider) &&
                          Find(dll, "UiaHostProviderFromHwnd", &functions.HostProviderFromHwnd) &&
                          Find(dll, "UiaRaiseAutomationEvent", &functions.RaiseAutomationEvent) &&
                          Find(dll, "UiaGetReservedNotSupportedValue", &functions.GetReservedNotSupportedValue) &&
                          Find(dll, "UiaClientsAreListening", &functions.ClientsAreListening);
    if (!complete) return nullptr;
    Find(dll, "UiaDisconnectProvider", &functions.DisconnectProvider);
    return &functions;
  }();
  return loaded;
}

}  // namespace win32set::uia
