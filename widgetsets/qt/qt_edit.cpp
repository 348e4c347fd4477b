#include "widgetsets/qt/qt_edit.h"

#include <QString>

#include "toolkit/utf8.h"
#include "widgetsets/qt/qt_groupbox.h"

namespace qtset {

QtEdit::QtEdit(std::string_view name, QWidget& parent)
    : QtControl(new QtField(&parent), name, QPalette::Base, QPalette::Text) {
  NameAfterFrame(*Widget());
}

std::string QtEdit::Text() const {
  const QtField* field = Field();
  if (field == nullptr) return {};
  // Without a composition the shown text is the program's: converted where it lies.
  if (!field->Composing()) return toolkit::Utf16ToUtf8(ToU16(field->Shown()));
  return toolkit::Utf16ToUtf8(field->Text());
}

void QtEdit::SetText(const std::string& text) {
  QtField* field = Field();
  if (field == nullptr) return;
  const QString converted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  field->SetText(std::u16string(ToU16(converted)));
}

}  // namespace qtset
