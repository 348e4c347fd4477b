/*
 * Forwards text, caret and wrap calls to the pane, turning UTF-8 into QString on the way in.
 * Without a pane, the setters do nothing and the getters return an empty string or 0.
 */
#include "widgetsets/qt/qt_memo.h"

#include <algorithm>

namespace qtset {

namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QtMemo::QtMemo(std::string_view name, QWidget& parent)
    : QtControl(new QtPane(&parent), name, QPalette::Base, QPalette::Text) {}

void QtMemo::SetText(const std::string& text) {
  if (QtPane* pane = Pane()) pane->SetText(FromUtf8(text));
}

void QtMemo::AppendText(std::string_view tail) {
  if (QtPane* pane = Pane()) pane->Append(FromUtf8(tail));
}

void QtMemo::SetCaret(std::size_t offset) {
  QtPane* pane = Pane();
  if (pane == nullptr) return;
  // The offset counts UTF-16 units, not UTF-8 bytes. With 12 units of text, 50 becomes 12;
  // clamping before the cast keeps a huge offset from turning negative.
  pane->FollowWrites(static_cast<qsizetype>(std::min(offset, static_cast<std::size_t>(pane->Text().size()))));
}

void QtMemo::SetWordWrap(bool wrap) {
  if (QtPane* pane = Pane()) pane->SetWordWrap(wrap);
}

QString QtMemo::Content() const {
  const QtPane* pane = Pane();
  return pane ? pane->Text().toString() : QString();
}

std::size_t QtMemo::Caret() const {
  const QtPane* pane = Pane();
  return pane ? static_cast<std::size_t>(pane->Caret()) : 0;
}

}  // namespace qtset
