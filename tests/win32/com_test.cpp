// The reference counting and QueryInterface that the accessible objects, UI Automation's
// provider and its ranges share (win32_com.h), on an object of two interfaces.
#include <gtest/gtest.h>

#include <ocidl.h>
#include <oleidl.h>

#include "widgetsets/win32/win32_com.h"

namespace {

// Exercises a COM object with two separate interface bases, so its IPersist and IOleWindow
// pointers hold different addresses while sharing one count and one identity. FindInterface
// supplies only these two pointers, and the base class answers for IUnknown and does the counting.
// The destructor sets a flag that the test owns, so the deletion can be seen without touching the
// freed object.
class TwoInterfaces final : public win32set::ComObject<IPersist, IOleWindow> {
 public:
  explicit TwoInterfaces(bool* gone) : gone_(gone) {}

  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* out) override {
    *out = CLSID_NULL;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    *out = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

 private:
  ~TwoInterfaces() override { *gone_ = true; }
  void* FindInterface(REFIID riid) override {
    // The cast picks the right base subobject before the pointer turns into void*; a bare `this`
    // could not be the right address for both interfaces.
    if (riid == __uuidof(IPersist)) return static_cast<IPersist*>(this);
    if (riid == __uuidof(IOleWindow)) return static_cast<IOleWindow*>(this);
    return nullptr;
  }

  bool* gone_;
};

TEST(ComObjectTest, EachInterfaceIsFoundWithAReferenceAndTheLastReleaseDeletes) {
  bool gone = false;
  auto* object = new TwoInterfaces(&gone);
  IPersist* persist = object;
  IOleWindow* window = object;

  void* found = nullptr;
  ASSERT_EQ(window->QueryInterface(__uuidof(IPersist), &found), S_OK);
  EXPECT_EQ(found, persist);
  void* unknown_from_persist = nullptr;
  void* unknown_from_window = nullptr;
  ASSERT_EQ(persist->QueryInterface(__uuidof(IUnknown), &unknown_from_persist), S_OK);
  ASSERT_EQ(window->QueryInterface(__uuidof(IUnknown), &unknown_from_window), S_OK);
  EXPECT_EQ(unknown_from_persist, unknown_from_window) << "one identity, from whichever interface is asked";
  ASSERT_EQ(persist->QueryInterface(__uuidof(IOleWindow), &found), S_OK);
  EXPECT_EQ(found, window);

  // Starts non-null, so the check after the call shows that a miss writes null.
  found = window;
  EXPECT_EQ(persist->QueryInterface(__uuidof(IDispatch), &found), E_NOINTERFACE);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(persist->QueryInterface(__uuidof(IPersist), nullptr), E_POINTER);

  // One reference from the maker and one for each of the four found, none for a miss.
  EXPECT_EQ(persist->AddRef(), 6u);
  // From 6, five releases through the other interface return 5, 4, 3, 2 and 1, and the object
  // lives on.
  for (ULONG left = 5; left > 0; --left) {
    EXPECT_EQ(window->Release(), left);
    EXPECT_FALSE(gone);
  }
  EXPECT_EQ(persist->Release(), 0u);
  EXPECT_TRUE(gone);
}

}  // namespace
