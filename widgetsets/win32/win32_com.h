// What every COM object of ours shares (the accessible objects, UI Automation's provider
// and its text ranges): IUnknown once for all the interfaces an object implements. The
// reference count is atomic, as COM may call AddRef and Release from any thread; an
// object starts with the one reference its maker holds and deletes itself with the last.
#pragma once

// clang-format off: the system's headers first.
#include "widgetsets/win32/win32_api.h"
#include <unknwn.h>
// clang-format on

#include <atomic>
#include <initializer_list>

namespace win32set {

// Whether an interface identifier is one of those given.
inline bool IsOneOf(REFIID riid, std::initializer_list<IID> ids) {
  for (const IID& id : ids) {
    if (riid == id) return true;
  }
  return false;
}

// The interfaces' IUnknown. IUnknown itself is answered with the first interface, always
// the same pointer, as COM asks of an object's identity; the others with FindInterface.
template <typename First, typename... Rest>
class ComObject : public First, public Rest... {
 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) final {
    if (out == nullptr) return E_POINTER;
    *out = riid == __uuidof(IUnknown) ? static_cast<First*>(this) : FindInterface(riid);
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() final { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() final {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  // Only Release deletes an object.
  virtual ~ComObject() = default;
  // The object as the interface asked for (a pointer of that interface's type, static_cast
  // from this); null for an interface it does not have.
  virtual void* FindInterface(REFIID riid) = 0;

 private:
  std::atomic<ULONG> references_{1};
};

}  // namespace win32set
