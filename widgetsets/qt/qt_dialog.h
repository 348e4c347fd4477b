// The message dialog on Qt: a fixed-size modal QDialog drawn from a toolkit
// MessageDialog, with a close box only: it cannot be minimised or maximised, not even by
// the compositor (WindowStateKeeper). Where the program draws the title bar itself
// (OwnTitleBars), that bar has the close button only. It is a transient child of the
// window it blocks. The icon of its kind sits
// at the top left, the text to its right, shown as written ("&" is a plain character)
// with each "\r" starting a new line and wrapped to at most half the screen's width; the
// buttons sit in one centred row below.
//
// The keys that move the focus or answer go through MessageDialog::PressKey, so the
// rules are the toolkit's and the same on every widget set; this class only mirrors the
// model's focus onto the buttons. Up and Down count as Left and Right, as on buttons
// elsewhere in Qt.
#pragma once

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <optional>
#include <utility>
#include <vector>

#include "toolkit/dialog.h"

namespace qtset {

class MessageDialogWindow final : public QDialog {
 public:
  MessageDialogWindow(toolkit::MessageDialog& model, QWidget* parent);

  // Set once the user has answered.
  std::optional<toolkit::DialogAnswer> Answer() const { return answer_; }
  // Whether the dialog was taken down unanswered to be shown again, once: its modal loop
  // then runs again.
  bool TakeRenewal() { return std::exchange(renewing_, false); }
  // Takes the dialog down unanswered, so that its modal loop shows it again on a new
  // surface: above the window it blocks, once that window has a new one, and with the
  // keyboard.
  void Renew();
  const std::vector<QPushButton*>& Buttons() const { return buttons_; }

  // The text as the dialog shows it.
  static QString ShownText(const std::string& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The close box, the system menu and Alt+F4.
  void closeEvent(QCloseEvent* event) override;
  // What QDialog does for Escape when no button has the focus.
  void reject() override;

 private:
  // Runs the key through the model; false if the model has no use for it.
  bool PressKey(const QKeyEvent& event);
  void Finish(toolkit::DialogAnswer answer);
  void ShowModelFocus();

  toolkit::MessageDialog& model_;
  std::vector<QPushButton*> buttons_;  // children of this dialog
  std::optional<toolkit::DialogAnswer> answer_;
  bool renewing_ = false;
};

}  // namespace qtset
