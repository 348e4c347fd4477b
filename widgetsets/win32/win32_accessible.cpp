#include "widgetsets/win32/win32_accessible.h"

#include <oleacc.h>

namespace win32set {

namespace {

// mingw-w64's oleacc.h declares the service's ids without a library that defines all of
// them; these are the values Windows registers.
constexpr CLSID kPropertyService = {0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr IID kPropertyServiceInterface = {
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
constexpr MSAAPROPID kAccessibleName = {0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};

// Calls `use` with the service, COM started on this thread for as long as that takes
// (a thread that had started it already keeps it). The call's result, or why there was
// no service to call.
template <typename Use>
HRESULT WithPropertyService(Use use) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IAccPropServices* service = nullptr;
  HRESULT result = CoCreateInstance(kPropertyService, nullptr, CLSCTX_INPROC_SERVER, kPropertyServiceInterface,
                                    reinterpret_cast<void**>(&service));
  if (SUCCEEDED(result)) {
    result = use(*service);
    service->Release();
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return result;
}

}  // namespace

bool SetAccessibleName(HWND window, const std::wstring& name) {
  if (window == nullptr) return false;
  return SUCCEEDED(WithPropertyService([&](IAccPropServices& service) {
    return service.SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, kAccessibleName,
                                  name.c_str());
  }));
}

void ClearAccessibleName(HWND window) {
  if (window == nullptr) return;
  WithPropertyService([&](IAccPropServices& service) {
    MSAAPROPID properties[] = {kAccessibleName};
    return service.ClearHwndProps(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, properties, 1);
  });
}

}  // namespace win32set
