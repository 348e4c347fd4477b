#include "widgetsets/qt/qt_edit.h"

#include <limits>

#include "widgetsets/qt/qt_groupbox.h"

namespace qtset {

QtEdit::QtEdit(std::string_view name, QWidget& parent)
    : QtControl(new QLineEdit(&parent), name, QPalette::Base, QPalette::Text) {
  auto* edit = static_cast<QLineEdit*>(Widget());
  // QLineEdit would cut a longer paste or text to 32,767 units without a word.
  edit->setMaxLength(std::numeric_limits<int>::max());
  NameAfterFrame(*edit);
}

std::string QtEdit::Text() const {
  const QLineEdit* edit = static_cast<QLineEdit*>(Widget());
  return edit ? edit->text().toStdString() : std::string();
}

void QtEdit::SetText(const std::string& text) {
  if (auto* edit = static_cast<QLineEdit*>(Widget())) edit->setText(QString::fromStdString(text));
}

}  // namespace qtset
