// The pane's shaper on Qt's text engine: each piece a QTextLayout of one line, in its
// paragraph's direction, which the model keeps for painting and for placing carets.
#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>
#include <memory>

#include "widgetsets/pane/shaper.h"

class QPaintDevice;

namespace qtset {

class QtShaper final : public pane::Shaper {
 public:
  explicit QtShaper(QPaintDevice* device) : device_(device) {}

  // A new font: the model is to lay the text out again, with shapes in it.
  void SetFont(const QFont& font);
  double Ascent() const { return ascent_; }

  double RowHeight() const override { return row_height_; }
  std::unique_ptr<pane::ShapedPiece> Shape(std::u16string_view text, pane::Direction direction) override;
  std::size_t RowBreak(std::u16string_view text, double width, pane::Direction direction, bool anywhere) override;
  double CaretX(const pane::ShapedPiece& piece, std::size_t offset) override;
  std::size_t OffsetAt(const pane::ShapedPiece& piece, double x) override;
  std::pair<double, double> CharacterSpan(const pane::ShapedPiece& piece, std::size_t from, std::size_t to) override;

  // A piece this shaper shaped, on the row's baseline, to draw.
  static const QTextLayout& Layout(const pane::ShapedPiece& piece);

 private:
  QTextOption Option(pane::Direction direction, QTextOption::WrapMode wrap) const;

  QPaintDevice* device_;
  QFont font_;
  double row_height_ = 1;
  double ascent_ = 0;
};

}  // namespace qtset
