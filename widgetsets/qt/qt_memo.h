// The Qt memo: a QPlainTextEdit that keeps the content exactly as written.
//
// QTextDocument cannot hold every text as it is: it turns "\r\n", "\r", "\n" and U+2029
// into paragraph breaks, and toPlainText() gives back "\n" for each break and for U+2028,
// and a space for U+00A0. So the memo keeps the exact content (UTF-16, as the toolkit
// counts it) beside the document, and the document shows it with each "\r\n" as one
// line break. Offsets in the content and positions in the document differ only by the
// "\r\n" pairs before them.
//
// FIXME: every write lays the paragraph it touches out again from its start
// (QPlainTextEdit has no incremental layout), and Marquill's text is one long paragraph:
// a tick costs time in proportion to the text already in the pane, about 0.4 to 0.6 µs a
// byte here (bench/memo_tick_bench). A pane that lays out only the lines in view would
// make a tick cost the same at any length.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

#include "widgetsets/qt/qt_control.h"

namespace qtset {

class QtMemo final : public QtControl<toolkit::NativeMemo> {
 public:
  QtMemo(std::string_view name, QWidget& parent);

  void SetFont(const toolkit::Font& font) override;
  void SetText(const std::string& text) override;
  // Inserts the tail at the end of the document; the rest of it is left alone.
  void AppendText(std::string_view tail) override;
  void SetCaret(std::size_t offset) override;
  void SetWordWrap(bool wrap) override;
  void SetReadOnly(bool read_only) override;

  // The content exactly as written.
  const QString& Content() const { return content_; }
  // The caret's offset in the content, in UTF-16 units.
  std::size_t Caret() const;

 private:
  QPlainTextEdit* Editor() const { return static_cast<QPlainTextEdit*>(Widget()); }
  int DocumentPosition(std::size_t offset) const;
  std::size_t ContentOffset(int position) const;
  // Puts the editor's caret at the content offset, with an empty selection.
  void PlaceCaret(std::size_t offset);

  QString content_;
  std::size_t crlf_pairs_ = 0;  // how many "\r\n" the content holds
};

}  // namespace qtset
