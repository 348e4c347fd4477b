/*
 * Carries Qt's input into the pane model's terms and the model's geometry and pieces back onto a
 * Qt widget. Going to the widget the scroll is subtracted and coming back it is added, so the two
 * conversions must stay exact inverses. In painting, the model hands over each piece near the
 * area, and one lambda decides whether to draw its tail, skip it, draw some of its glyphs, or draw
 * it whole with underline and selection. Only the caret's blink keeps state between calls.
 */
#include "widgetsets/qt/qt_pane_parts.h"

#include <QApplication>
#include <QList>
#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <QStyleHints>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTimerEvent>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "widgetsets/qt/qt_shaper.h"

namespace qtset {

namespace {

// The part of [low, high) that lies in the piece, in the piece's own offsets.
std::optional<std::pair<int, int>> InPiece(std::size_t low, std::size_t high, const pane::PlacedPiece& piece) {
  // For a piece [10, 20) and a range [15, 30) this gives (5, 5): a start and a length, not an end.
  // The subtractions come after the empty test, so the unsigned offsets cannot wrap.
  low = std::max(low, piece.start);
  high = std::min(high, piece.end);
  if (low >= high) return std::nullopt;
  return std::pair(ToInt(low - piece.start), ToInt(high - low));
}

}  // namespace

QString ToQString(std::u16string_view text) {
  // QString copies the units, so the result may outlive the view.
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

pane::Modifiers ModifiersOf(Qt::KeyboardModifiers modifiers) {
  pane::Modifiers held;
  held.shift = (modifiers & Qt::ShiftModifier) != 0;
  held.control = (modifiers & Qt::ControlModifier) != 0;
  return held;
}

// Qt gives the same code for a letter with or without Shift, so the modifiers must come from
// ModifiersOf.
pane::Key KeyOf(int key) {
  switch (key) {
    case Qt::Key_Left: return pane::Key::Left;
    case Qt::Key_Right: return pane::Key::Right;
    case Qt::Key_Up: return pane::Key::Up;
    case Qt::Key_Down: return pane::Key::Down;
    case Qt::Key_PageUp: return pane::Key::PageUp;
    case Qt::Key_PageDown: return pane::Key::PageDown;
    case Qt::Key_Home: return pane::Key::Home;
    case Qt::Key_End: return pane::Key::End;
    case Qt::Key_A: return pane::Key::A;
    case Qt::Key_C: return pane::Key::C;
    case Qt::Key_X: return pane::Key::X;
    case Qt::Key_V: return pane::Key::V;
    case Qt::Key_Z: return pane::Key::Z;
    case Qt::Key_Y: return pane::Key::Y;
    case Qt::Key_Backspace: return pane::Key::Backspace;
    case Qt::Key_Delete: return pane::Key::Delete;
    case Qt::Key_Insert: return pane::Key::Insert;
    case Qt::Key_F10: return pane::Key::F10;
    case Qt::Key_Menu: return pane::Key::Menu;
    default: return pane::Key::Other;
  }
}

pane::ClickRules ClickRules() {
  const auto slop = static_cast<double>(QApplication::styleHints()->mouseDoubleClickDistance());
  // A negative interval is raised to 0 before the cast, which would otherwise turn it into a huge
  // unsigned one.
  return {static_cast<std::uint32_t>(std::max(0, QApplication::doubleClickInterval())), slop, slop};
}

QPointF ToWidget(const pane::Model& model, QPointF view, double x, double y) {
  // With the view at y 4 and a scroll of 100, text y 130 stands at widget y 34; ToText takes 34
  // back to 130.
  return view + QPointF(x - model.ScrollX(), y - model.ScrollY());
}

QPointF ToText(const pane::Model& model, QPointF view, QPointF point) {
  return point - view + QPointF(model.ScrollX(), model.ScrollY());
}

QRectF CaretRect(const pane::Model& model, QPointF view, std::size_t offset) {
  const pane::Box box = model.CaretBox(offset);
  return QRectF(ToWidget(model, view, box.left, box.top), QSizeF(box.width, box.height));
}

QRectF CharacterRect(const pane::Model& model, QPointF view, qsizetype offset) {
  // The negative test comes before the cast, so the model is only asked for an index inside its
  // text.
  if (offset < 0 || static_cast<std::size_t>(offset) >= model.Text().size()) return {};
  const pane::Box box = model.CharacterBox(static_cast<std::size_t>(offset));
  return QRectF(ToWidget(model, view, box.left, box.top), QSizeF(box.width, box.height));
}

void ToClipboard(std::u16string_view text, QClipboard::Mode mode) {
  QClipboard* clipboard = QApplication::clipboard();
  // Copying nothing leaves what the clipboard already holds.
  if (text.empty() || clipboard == nullptr) return;
  if (mode == QClipboard::Selection && !clipboard->supportsSelection()) return;
  clipboard->setText(ToQString(text), mode);
}

void PaintPieces(QPainter& painter, QtShaper& shaper, const pane::Model& model, const QRectF& area, QPointF origin,
                 const QPalette& palette, const PieceMarks& marks, const QRegion& painted, std::size_t from) {
  // Reads the painter's transform, opacity and composition mode once, so these must not change
  // until the last piece is drawn.
  QtShaper::Painting painting(shaper, painter);
  painter.setPen(palette.color(QPalette::Text));
  QTextCharFormat composed;
  composed.setFontUnderline(true);
  // A piece whose glyphs all fall outside what is painted is not drawn: pieces are asked
  // for from around the area, as far as any ink may reach.
  const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
  // Without a region given, the whole clip stands as the single part. On a painter that does not
  // clip, the list stays empty and the tests below are passed over.
  QList<QRectF> clip_parts;
  if (!clip.isEmpty()) {
    for (const QRect& part : painted) clip_parts.push_back(QRectF(part) & clip);
    if (clip_parts.isEmpty()) clip_parts.push_back(clip);
  }
  const auto meets_clip = [&](const QRectF& ink) {
    return ink.intersects(clip) &&
           std::any_of(clip_parts.begin(), clip_parts.end(), [&](const QRectF& part) { return ink.intersects(part); });
  };
  model.ForEachPieceIn({area.x(), area.y(), area.width(), area.height()}, [&](const pane::PlacedPiece& piece) {
    // With `from` at 12, a piece [8, 20) is drawn from its unit 4 on, and one ending at 12 or
    // before not at all. This path paints neither selection nor underline.
    if (piece.start < from) {
      // Of a piece that grew, only what it grew by.
      if (piece.end > from) {
        painting.DrawFrom(model.Shaped(piece), origin + QPointF(piece.left, piece.top), ToInt(from - piece.start));
      }
      return;
    }
    QList<QTextLayout::FormatRange> formats;
    if (marks.underline) {
      if (const auto part = InPiece(marks.underline->first, marks.underline->second, piece)) {
        formats.append({part->first, part->second, composed});
      }
    }
    // The selection is filled where the model places it and the text drawn again over it
    // in its colour: Qt's own selections end at its glyph clusters, where the caret inside
    // a ligature stands elsewhere.
    const std::vector<std::pair<double, double>> spans = model.SelectedSpans(piece);
    const pane::ShapedPiece& shaped = model.Shaped(piece);
    const QPointF at = origin + QPointF(piece.left, piece.top);
    // Selected or underlined pieces are never skipped by their ink: a selected space has none, yet
    // its highlight must be filled.
    if (spans.empty() && formats.isEmpty() && !clip.isEmpty() &&
        !meets_clip(shaper.Ink(shaped).translated(at).adjusted(-1, -1, 1, 1))) {
      return;
    }
    // A piece whose ink reaches out of what is painted, as a stack of marks reaches rows
    // up, or a row's pieces the edge of a strip meets: only the glyphs there are drawn.
    if (spans.empty() && formats.isEmpty() && !clip.isEmpty() &&
        !clip.contains(shaper.Ink(shaped).translated(at).adjusted(-1, -1, 1, 1)) &&
        painting.DrawMeeting(shaped, at, clip_parts)) {
      // A false answer comes before any glyph is drawn, so the piece can still be painted whole
      // below.
      return;
    }
    // Spans are already in text coordinates across, so piece.left is not added.
    const auto span_rect = [&](const std::pair<double, double>& span) {
      return QRectF(origin + QPointF(span.first, piece.top), QSizeF(span.second - span.first, model.RowHeight()));
    };
    for (const auto& span : spans) painter.fillRect(span_rect(span), palette.brush(QPalette::Highlight));
    painting.Draw(shaped, at, formats);
    if (spans.empty()) return;
    painter.save();
    painter.setPen(palette.color(QPalette::HighlightedText));
    for (const auto& span : spans) {
      // Each span's clip is undone before the next: intersected with one another, separate spans
      // would leave nothing to draw in. The outer save brings back the pen for the next piece.
      painter.save();
      painter.setClipRect(span_rect(span), Qt::IntersectClip);
      painting.Draw(shaped, at, formats);
      painter.restore();
    }
    painter.restore();
  });
}

void CaretBlink::Restart(QObject* owner, bool on) {
  shown_ = true;
  const int flash = QApplication::cursorFlashTime();
  if (on && flash > 0) {
    // The flash time covers a whole cycle, shown and hidden: 1000 ms turns the caret every 500.
    timer_.start(flash / 2, owner);
  } else {
    timer_.stop();
  }
}

bool CaretBlink::Turned(const QTimerEvent& event) {
  // The owner's other timers also arrive here, and a false answer leaves them to it.
  if (event.timerId() != timer_.timerId()) return false;
  shown_ = !shown_;
  return true;
}

}  // namespace qtset
