// What the Qt pane (qt_pane.h) and the Qt field (qt_field.h) share, both on the pane's
// model: Qt's input as the pane's controller takes it, where the model's boxes stand in
// the widget, the pieces in view painted with their selection, the caret's blink, and the
// clipboard.
#pragma once

#include <QBasicTimer>
#include <QClipboard>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <algorithm>
#include <climits>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "widgetsets/pane/pane_controller.h"
#include "widgetsets/pane/pane_model.h"

class QObject;
class QPainter;
class QPalette;
class QTimerEvent;

namespace qtset {

class QtShaper;

// An offset or a length for Qt's int-taking calls, the largest int past it.
inline int ToInt(std::size_t value) { return static_cast<int>(std::min<std::size_t>(value, INT_MAX)); }

QString ToQString(std::u16string_view text);
inline std::u16string_view ToU16(QStringView text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

pane::Modifiers ModifiersOf(Qt::KeyboardModifiers modifiers);
// How often a drag past the edge scrolls on.
inline constexpr int kDragScrollMs = 40;

// The key as the controller knows it; Key::Other for the rest.
pane::Key KeyOf(int key);
// How clicks count on, as the platform sets it.
pane::ClickRules ClickRules();

// Where a widget shows the model's text, its view's top left corner at `view` in the
// widget's coordinates: between the model's text coordinates and the widget's, and the
// caret's box before an offset and the character's box at it (none at or past the end).
QPointF ToWidget(const pane::Model& model, QPointF view, double x, double y);
QPointF ToText(const pane::Model& model, QPointF view, QPointF point);
QRectF CaretRect(const pane::Model& model, QPointF view, std::size_t offset);
QRectF CharacterRect(const pane::Model& model, QPointF view, qsizetype offset);

// Puts text on the clipboard or the X11 primary selection (where the platform has one);
// nothing for no text.
void ToClipboard(std::u16string_view text, QClipboard::Mode mode);

// What the painted pieces show besides the text, in offsets of the model's text.
struct PieceMarks {
  std::optional<std::pair<std::size_t, std::size_t>> underline;  // an input method's composition
};

// Paints the pieces of the model that meet `area` (text coordinates) in the palette's text
// colour, the model's selection in its highlight colours (of its current group), the
// text's (0, 0) at `origin` in the painter's coordinates. `painted`, where given, is the
// region the painter clips to (painter's coordinates): of the pieces, and of the glyphs of
// a piece that reaches out of its bounds, only those that meet one of its rectangles are
// drawn. Of them only what lies at or after the unit `from`: of a piece that holds it, the
// glyphs from there on, which the painter must draw apart (QtShaper::Painting::DrawsApart).
void PaintPieces(QPainter& painter, QtShaper& shaper, const pane::Model& model, const QRectF& area, QPointF origin,
                 const QPalette& palette, const PieceMarks& marks, const QRegion& painted = {}, std::size_t from = 0);

// The caret's blink at the platform's rate (QApplication::cursorFlashTime; none where it is 0).
class CaretBlink {
 public:
  // The caret shown anew, and blinking from now on while `on`; `owner` gets the timer's events.
  void Restart(QObject* owner, bool on);
  // Whether the event is this blink's: the caret then turned, and is to be painted again.
  bool Turned(const QTimerEvent& event);
  bool Shown() const { return shown_; }

 private:
  QBasicTimer timer_;
  bool shown_ = true;
};

}  // namespace qtset
