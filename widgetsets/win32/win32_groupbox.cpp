#include "widgetsets/win32/win32_groupbox.h"

#include <algorithm>

#include "widgetsets/win32/win32_accessible.h"
#include "widgetsets/win32/win32_edit.h"

namespace win32set {

// The window that holds a group box's controls.
class Win32ClientArea final : public Win32Native {
 public:
  explicit Win32ClientArea(HWND frame)
      : Win32Native(CreateWindowExW(WS_EX_CONTROLPARENT, kClientAreaClass, L"",
                                    WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0, frame,
                                    nullptr, GetModuleHandleW(nullptr), nullptr),
                    "") {}

 private:
  std::optional<LRESULT> HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override {
    return ForwardToChild(message, wparam, lparam);
  }
};

Win32GroupBox::Win32GroupBox(std::string_view name, HWND parent)
    : Win32Control(CreateWindowExW(WS_EX_CONTROLPARENT, WC_BUTTONW, L"",
                                   WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | BS_GROUPBOX, 0, 0, 0, 0, parent, nullptr,
                                   GetModuleHandleW(nullptr), nullptr),
                   name),
      client_(std::make_unique<Win32ClientArea>(Handle())) {}

Win32GroupBox::~Win32GroupBox() = default;

void Win32GroupBox::SetBounds(const toolkit::Rect& bounds) {
  Win32Control::SetBounds(bounds);
  PlaceChild(client_->Handle(),
             {kClientLeft, kClientTop, std::max(bounds.width - kClientLeft - kClientRight, 0),
              std::max(bounds.height - kClientTop - kClientBottom, 0)});
}

void Win32GroupBox::SetCaption(const std::string& caption) {
  if (HWND hwnd = Handle()) SetWindowTextW(hwnd, Widen(caption).c_str());
  // The fields inside are named by the caption.
  for (HWND child = GetWindow(ClientArea(), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (auto* field = dynamic_cast<Win32Edit*>(Win32Native::FromHandle(child))) field->NameChanged();
  }
}

std::optional<LRESULT> Win32GroupBox::HandleMessage(UINT message, WPARAM wparam, LPARAM) {
  if (message != WM_ERASEBKGND) return std::nullopt;
  // A BS_GROUPBOX draws only its frame and caption, and its parent leaves it out when
  // it paints: inside the frame, the face would show whatever was on the screen.
  RECT face;
  GetClientRect(Handle(), &face);
  FillRect(reinterpret_cast<HDC>(wparam), &face, GetSysColorBrush(COLOR_BTNFACE));
  return 1;
}

HWND Win32GroupBox::ClientArea() const { return client_->Handle(); }

std::optional<std::wstring> FrameCaption(HWND control) {
  HWND area = control ? GetParent(control) : nullptr;
  HWND frame = area ? GetParent(area) : nullptr;
  const auto* box = dynamic_cast<const Win32GroupBox*>(Win32Native::FromHandle(frame));
  if (box == nullptr || box->ClientArea() != area) return std::nullopt;
  return SpokenCaption(frame);
}

}  // namespace win32set
