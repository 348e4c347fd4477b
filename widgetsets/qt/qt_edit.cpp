#include "widgetsets/qt/qt_edit.h"

#include <QByteArray>
#include <QString>
#include <cstddef>

#include "toolkit/utf8.h"
#include "widgetsets/qt/qt_groupbox.h"

namespace qtset {

QtEdit::QtEdit(std::string_view name, QWidget& parent)
    : QtControl(new QtField(&parent), name, QPalette::Base, QPalette::Text) {
  NameAfterFrame(*Widget());
}

namespace {

bool HasLoneSurrogate(QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!text[i].isSurrogate()) continue;
    if (!text[i].isHighSurrogate() || i + 1 == text.size() || !text[i + 1].isLowSurrogate()) return true;
    ++i;
  }
  return false;
}

// A lone surrogate becomes U+FFFD, as on every widget set. Qt's own conversion, which is
// vectorised, would make it "?": it converts the rest.
std::string ToUtf8(QStringView text) {
  if (HasLoneSurrogate(text)) return toolkit::Utf16ToUtf8(ToU16(text));
  const QByteArray utf8 = text.toUtf8();
  return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

}  // namespace

std::string QtEdit::Text() const {
  const QtField* field = Field();
  if (field == nullptr) return {};
  // Without a composition the shown text is the program's: converted where it lies.
  if (!field->Composing()) return ToUtf8(field->Shown());
  const std::u16string text = field->Text();
  return ToUtf8(QStringView(text.data(), static_cast<qsizetype>(text.size())));
}

void QtEdit::SetText(const std::string& text) {
  QtField* field = Field();
  if (field == nullptr) return;
  const QString converted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  field->SetText(std::u16string(ToU16(converted)));
}

}  // namespace qtset
