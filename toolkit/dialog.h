// The modal message dialog as a model: what it shows and where its focus is. A widget
// set runs it with its own modal loop and draws it; the keyboard rules live here so that
// every widget set answers the same keys the same way.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "toolkit/widgetset.h"

namespace toolkit {

enum class DialogKind { Error };

// What a dialog's icon of the kind is called: its name for a screen reader.
std::string KindName(DialogKind kind);

enum class Key { Tab, ShiftTab, Left, Right, Enter, Space, Escape, AltF4 };

class MessageDialog {
 public:
  struct Button {
    std::string caption;  // may hold an access key marker: "&OK"
    DialogAnswer answer;
  };

  MessageDialog(DialogKind kind, std::string caption, std::string text, std::vector<Button> buttons,
                std::size_t default_button);

  DialogKind Kind() const { return kind_; }
  const std::string& Caption() const { return caption_; }
  const std::string& Text() const { return text_; }
  const std::vector<Button>& Buttons() const { return buttons_; }
  std::size_t DefaultButton() const { return default_button_; }
  std::size_t FocusedButton() const { return focused_; }
  void FocusButton(std::size_t index);

  // What a key does while the dialog is up: moves the focus, or answers it.
  std::optional<DialogAnswer> PressKey(Key key);
  DialogAnswer PressButton(std::size_t index) const { return buttons_.at(index).answer; }
  // The close box, the system menu and Alt+F4.
  static constexpr DialogAnswer kClosed = DialogAnswer::Cancel;

 private:
  DialogKind kind_;
  std::string caption_;
  std::string text_;
  std::vector<Button> buttons_;
  std::size_t default_button_;
  std::size_t focused_;
};

}  // namespace toolkit
