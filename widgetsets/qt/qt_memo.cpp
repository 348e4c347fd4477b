#include "widgetsets/qt/qt_memo.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace qtset {

namespace {

std::size_t CountLineBreakPairs(QStringView text) {
  std::size_t pairs = 0;
  for (qsizetype i = 1; i < text.size(); ++i) {
    if (text[i] == u'\n' && text[i - 1] == u'\r') ++pairs;
  }
  return pairs;
}

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QtMemo::QtMemo(std::string_view name, QWidget& parent)
    : QtControl(new QPlainTextEdit(&parent), name, QPalette::Base, QPalette::Text) {
  QPlainTextEdit* editor = Editor();
  // Text arrives one character at a time for as long as the program runs: an undo step
  // per character would only grow.
  editor->setUndoRedoEnabled(false);
  editor->setTabChangesFocus(true);
  editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  editor->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  editor->setFocusPolicy(Qt::StrongFocus);
  SetWordWrap(true);
  SetReadOnly(false);
}

void QtMemo::SetFont(const toolkit::Font& font) {
  QtControl::SetFont(font);
  if (QPlainTextEdit* editor = Editor()) {
    // The pane lays its whole paragraph out again for every character written, and
    // shaping is most of that work; scripts that need shaping still get it.
    QFont unshaped = editor->font();
    unshaped.setStyleStrategy(QFont::StyleStrategy(unshaped.styleStrategy() | QFont::PreferNoShaping));
    editor->setFont(unshaped);
  }
}

void QtMemo::SetText(const std::string& text) {
  const std::size_t caret = Caret();
  content_ = FromUtf8(text);
  crlf_pairs_ = CountLineBreakPairs(content_);
  QPlainTextEdit* editor = Editor();
  if (editor == nullptr) return;
  QTextCursor whole(editor->document());
  whole.select(QTextCursor::Document);
  whole.insertText(content_);
  PlaceCaret(std::min(caret, static_cast<std::size_t>(content_.size())));
}

void QtMemo::AppendText(std::string_view tail) {
  if (tail.empty()) return;
  const QString added = FromUtf8(tail);
  // A "\r" already broke the line: the "\n" that completes the pair adds nothing to see.
  const bool completes_pair = content_.endsWith(u'\r') && added.startsWith(u'\n');
  const std::size_t caret = Caret();
  content_ += added;
  crlf_pairs_ += CountLineBreakPairs(added) + (completes_pair ? 1 : 0);
  QPlainTextEdit* editor = Editor();
  if (editor == nullptr) return;
  const QStringView shown = completes_pair ? QStringView(added).mid(1) : QStringView(added);
  if (shown.isEmpty()) return;
  QTextCursor end(editor->document());
  end.movePosition(QTextCursor::End);
  end.insertText(shown.toString());
  // The caret stays at its offset; a caret placed by SetCaret already does (it keeps its
  // position on inserts), one the user moved to the end would have moved along.
  if (ContentOffset(editor->textCursor().position()) != caret) PlaceCaret(caret);
}

void QtMemo::SetCaret(std::size_t offset) {
  PlaceCaret(std::min(offset, static_cast<std::size_t>(content_.size())));
  if (QPlainTextEdit* editor = Editor()) editor->ensureCursorVisible();
}

void QtMemo::PlaceCaret(std::size_t offset) {
  QPlainTextEdit* editor = Editor();
  if (editor == nullptr) return;
  QTextCursor caret = editor->textCursor();
  caret.setPosition(DocumentPosition(offset));
  caret.setKeepPositionOnInsert(true);
  editor->setTextCursor(caret);
}

std::size_t QtMemo::Caret() const {
  QPlainTextEdit* editor = Editor();
  return editor ? ContentOffset(editor->textCursor().position()) : 0;
}

int QtMemo::DocumentPosition(std::size_t offset) const {
  const auto end = static_cast<qsizetype>(std::min(offset, static_cast<std::size_t>(content_.size())));
  qsizetype pairs_before = 0;
  if (crlf_pairs_ > 0) {
    for (qsizetype i = 1; i < end; ++i) {
      if (content_[i] == u'\n' && content_[i - 1] == u'\r') ++pairs_before;
    }
  }
  return static_cast<int>(end - pairs_before);
}

std::size_t QtMemo::ContentOffset(int position) const {
  if (position <= 0) return 0;
  if (crlf_pairs_ == 0) return std::min(static_cast<std::size_t>(position), static_cast<std::size_t>(content_.size()));
  qsizetype offset = 0;
  for (int step = 0; step < position && offset < content_.size(); ++step) {
    const bool pair = content_[offset] == u'\r' && offset + 1 < content_.size() && content_[offset + 1] == u'\n';
    offset += pair ? 2 : 1;
  }
  return static_cast<std::size_t>(offset);
}

void QtMemo::SetWordWrap(bool wrap) {
  if (QPlainTextEdit* editor = Editor()) {
    editor->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  }
}

void QtMemo::SetReadOnly(bool read_only) {
  QPlainTextEdit* editor = Editor();
  if (editor == nullptr) return;
  editor->setReadOnly(read_only);
  // Read-only still lets the user select and copy, with the mouse and the keyboard.
  editor->setTextInteractionFlags(read_only ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                            : Qt::TextEditorInteraction);
}

}  // namespace qtset
