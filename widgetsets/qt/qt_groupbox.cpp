/*
 * Draws an etched frame with the caption set into its top edge, and keeps an inner client widget
 * fitted inside that frame. Bounds set on the box are passed on as the client's geometry. A new
 * caption goes to the box's title, which painting reads, and from there to the accessible names of
 * the fields directly in the client.
 */
#include "widgetsets/qt/qt_groupbox.h"

#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>
#include <algorithm>

#include "toolkit/caption.h"
#include "widgetsets/qt/qt_field.h"

namespace qtset {

void GroupBoxWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics metrics = fontMetrics();
  // An etched line, drawn here: styles' own group box frames leave room for a caption
  // above them.
  qDrawShadeRect(&painter, rect().adjusted(0, metrics.height() / 2, 0, 0), palette(), /*sunken=*/true,
                 /*lineWidth=*/1);

  const QString caption = title();
  if (caption.isEmpty()) return;
  int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
  // The ampersand is still left out of the text; only the underline goes. Measuring and drawing
  // share these flags, so the gap fits the text.
  if (!style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, this)) flags |= Qt::TextHideMnemonic;
  const QRect text = metrics.boundingRect(QRect(kCaptionLeft, 0, std::max(0, width() - 2 * kCaptionLeft),
                                                metrics.height()),
                                          flags, caption);
  // The caption cuts the frame's top edge.
  painter.fillRect(text.adjusted(-2, 0, 2, 0), palette().color(backgroundRole()));
  style()->drawItemText(&painter, text, flags, palette(), isEnabled(), caption, QPalette::WindowText);
}

void NameAfterFrame(QWidget& field) {
  // A field sits two levels below the box: its parent is the client, and the client's parent is
  // the box.
  QWidget* area = field.parentWidget();
  const auto* box = dynamic_cast<const GroupBoxWidget*>(area ? area->parentWidget() : nullptr);
  if (box != nullptr) field.setAccessibleName(QString::fromStdString(toolkit::WithoutAccessKey(box->title().toStdString())));
}

QtGroupBox::QtGroupBox(std::string_view name, QWidget& parent)
    : QtControl(new GroupBoxWidget(&parent), name, QPalette::Window, QPalette::WindowText) {
  QWidget* box = Widget();
  // Tab passes over the frame to the controls inside.
  box->setFocusPolicy(Qt::NoFocus);
  client_ = new QWidget(box);
  client_->setObjectName(box->objectName() + QStringLiteral(".client"));
}

void QtGroupBox::SetBounds(const toolkit::Rect& bounds) {
  QtControl::SetBounds(bounds);
  if (client_) {
    const QSize box = PlaceOf(bounds).size();
    // A 200 by 100 box gives a client of 196 by 82; a box 10 px high gives height 0, not -8.
    client_->setGeometry(kClientLeft, kClientTop, std::max(0, box.width() - kClientLeft - kClientRight),
                         std::max(0, box.height() - kClientTop - kClientBottom));
  }
}

void QtGroupBox::SetCaption(const std::string& caption) {
  auto* box = static_cast<QGroupBox*>(Widget());
  if (box == nullptr) return;
  // The title must be set before the loop, since NameAfterFrame reads the caption back from it.
  box->setTitle(QString::fromStdString(caption));
  if (client_) {
    for (QWidget* child : client_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (dynamic_cast<QtField*>(child) != nullptr) NameAfterFrame(*child);
    }
  }
}

}  // namespace qtset
