// The message dialog on Win32: a window of our own class with the system's error icon,
// the text, and one push button per answer, run by the widget set's modal loop. The
// keys go through the toolkit's dialog model, so they answer as on every widget set.
// Screen readers meet a dialog named by its caption, its message as static text and as
// the dialog's description, the icon named after the dialog's kind ("Error"), and push
// buttons (win32_accessible.h).
#pragma once

#include <optional>
#include <vector>

#include "toolkit/dialog.h"
#include "widgetsets/win32/win32_control.h"

namespace win32set {

class MessageDialogWindow final : public Win32Native {
 public:
  // Made hidden; `owner` may be null.
  MessageDialogWindow(toolkit::MessageDialog& dialog, HWND owner);

  void Show();
  // The answer, once the user has given one.
  std::optional<toolkit::DialogAnswer> Answer() const { return answer_; }
  // A key for the dialog, taken before it reaches a control: true when it was.
  bool HandleKey(const MSG& message);

  // The text as the STATIC control shows it: each lone carriage return as a line break.
  static std::wstring ShownText(const std::string& text);

 private:
  std::optional<LRESULT> HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void Layout();
  void FocusModelButton();
  void AnswerWithAccessKey(wchar_t key);

  toolkit::MessageDialog& dialog_;
  HWND icon_ = nullptr;
  HWND text_ = nullptr;
  std::vector<HWND> buttons_;
  std::optional<toolkit::DialogAnswer> answer_;
};

}  // namespace win32set
