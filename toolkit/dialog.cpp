/*
 * Holds a message dialog's content and focus, and turns keys into focus moves or an answer. An
 * empty result from PressKey means the dialog stays up.
 */
#include "toolkit/dialog.h"

#include <stdexcept>

namespace toolkit {

std::string KindName(DialogKind kind) {
  switch (kind) {
    case DialogKind::Error:
      return "Error";
  }
  return {};
}

MessageDialog::MessageDialog(DialogKind kind, std::string caption, std::string text, std::vector<Button> buttons,
                             std::size_t default_button)
    : kind_(kind),
      caption_(std::move(caption)),
      text_(std::move(text)),
      buttons_(std::move(buttons)),
      default_button_(default_button),
      focused_(default_button) {
  // Tests the members, since the parameters have been moved from. A non-empty list also keeps the
  // modulo operations below from dividing by zero.
  if (buttons_.empty() || default_button_ >= buttons_.size()) {
    throw std::invalid_argument("a message dialog needs its default button among its buttons");
  }
}

void MessageDialog::FocusButton(std::size_t index) { focused_ = index % buttons_.size(); }

std::optional<DialogAnswer> MessageDialog::PressKey(Key key) {
  const std::size_t count = buttons_.size();
  switch (key) {
    case Key::Right:
    case Key::Tab:
      focused_ = (focused_ + 1) % count;
      return std::nullopt;
    case Key::Left:
    case Key::ShiftTab:
      // Adding count first keeps the unsigned value from wrapping below zero: with three buttons,
      // 0 goes to 2.
      focused_ = (focused_ + count - 1) % count;
      return std::nullopt;
    case Key::Enter:
    case Key::Space:
      return buttons_[focused_].answer;
    case Key::Escape:
    case Key::AltF4:
      return kClosed;
  }
  return std::nullopt;
}

}  // namespace toolkit
