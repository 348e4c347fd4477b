// The pane's shaper on Qt's text engine: each piece a QTextLayout of one line, in its
// paragraph's direction, kept for painting and for placing carets until the model lets it
// go or the cache starts afresh.
#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>
#include <map>
#include <memory>

#include "widgetsets/pane/shaper.h"

class QPaintDevice;

namespace qtset {

class QtShaper final : public pane::Shaper {
 public:
  explicit QtShaper(QPaintDevice* device) : device_(device) {}

  // A new font: every layout goes; the model is to lay the text out again.
  void SetFont(const QFont& font);
  double Ascent() const { return ascent_; }

  double RowHeight() const override { return row_height_; }
  double Measure(std::size_t piece, std::u16string_view text, pane::Direction direction) override;
  std::size_t RowBreak(std::u16string_view text, double width, pane::Direction direction, bool anywhere) override;
  double CaretX(std::size_t piece, std::u16string_view text, pane::Direction direction, std::size_t offset) override;
  std::size_t OffsetAt(std::size_t piece, std::u16string_view text, pane::Direction direction, double x) override;
  std::pair<double, double> CharacterSpan(std::size_t piece, std::u16string_view text, pane::Direction direction,
                                          std::size_t from, std::size_t to) override;
  void Forget(std::size_t first) override;

  // The piece shaped, on the row's baseline: from the cache, or made again.
  QTextLayout& Layout(std::size_t piece, std::u16string_view text, pane::Direction direction);

 private:
  QTextOption Option(pane::Direction direction, QTextOption::WrapMode wrap) const;

  QPaintDevice* device_;
  QFont font_;
  double row_height_ = 1;
  double ascent_ = 0;
  std::map<std::size_t, std::unique_ptr<QTextLayout>> layouts_;
};

}  // namespace qtset
