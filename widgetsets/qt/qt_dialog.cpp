/*
 * Shows a toolkit message dialog as an application-modal Qt window, leaving keyboard focus and the
 * meaning of keys to the model. The constructor builds icon, text and buttons from the model;
 * afterwards key presses go through PressKey, which either finishes the dialog or moves Qt's focus
 * to where the model has it. Clicks, keys and closing all end in answer_, where the first answer
 * stays. Renew hides the window without an answer, so an empty answer_ there does not mean it was
 * closed.
 */
#include "widgetsets/qt/qt_dialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "widgetsets/qt/qt_accessible.h"
#include "widgetsets/qt/qt_title_bar.h"
#include "widgetsets/qt/qt_window.h"

namespace qtset {

namespace {

// Keypad Enter carries the keypad modifier, so that one is dropped first. Tab is looked at before
// the general modifier test because Shift has a meaning there; Ctrl+Tab gives nullopt, which
// leaves the key to Qt.
std::optional<toolkit::Key> ToolkitKey(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  switch (event.key()) {
    case Qt::Key_Tab:
      if (modifiers == Qt::NoModifier) return toolkit::Key::Tab;
      if (modifiers == Qt::ShiftModifier) return toolkit::Key::ShiftTab;
      return std::nullopt;
    case Qt::Key_Backtab:
      // Qt usually reports Shift+Tab as Backtab with Shift still set, so Shift is allowed here and
      // Ctrl+Shift+Tab is not.
      return modifiers & ~Qt::ShiftModifier ? std::nullopt : std::optional(toolkit::Key::ShiftTab);
    default:
      break;
  }
  if (modifiers != Qt::NoModifier) return std::nullopt;
  switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      return toolkit::Key::Left;
    case Qt::Key_Right:
    case Qt::Key_Down:
      return toolkit::Key::Right;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return toolkit::Key::Enter;
    case Qt::Key_Space:
      return toolkit::Key::Space;
    case Qt::Key_Escape:
      return toolkit::Key::Escape;
    default:
      return std::nullopt;
  }
}

QPixmap KindIcon(toolkit::DialogKind kind, const QWidget& dialog) {
  QStyle* style = dialog.style();
  const int size = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dialog);
  switch (kind) {
    case toolkit::DialogKind::Error:
      return style->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, &dialog).pixmap(size, size);
  }
  // A kind without a case gets a null pixmap, and the icon label stays empty.
  return {};
}

}  // namespace

QString MessageDialogWindow::ShownText(const std::string& text) {
  QString shown = QString::fromStdString(text);
  // Pairs go first: replacing lone "\r" before them would turn "a\r\nb" into two line breaks
  // instead of one.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(u'\r', u'\n');
  return shown;
}

namespace {
constexpr Qt::WindowFlags kDialogHints =
    Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}  // namespace

MessageDialogWindow::MessageDialogWindow(toolkit::MessageDialog& model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | (OwnTitleBars() ? Qt::CustomizeWindowHint | Qt::FramelessWindowHint : kDialogHints)),
      model_(model) {
  setObjectName(QStringLiteral("MessageDialog"));
  setWindowTitle(QString::fromStdString(model.Caption()));
  setWindowModality(Qt::ApplicationModal);
  SetAccessibleKind(*this, AccessibleKind::Alert);
  // Hidden, the dialog ends its modal loop, which shows it again on a new surface.
  new WindowStateKeeper(*this, [this] { Renew(); });

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("icon"));
  icon->setPixmap(KindIcon(model.Kind(), *this));
  icon->setAccessibleName(QString::fromStdString(toolkit::KindName(model.Kind())));
  icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* text = new QLabel(this);
  text->setObjectName(QStringLiteral("text"));
  SetAccessibleKind(*text, AccessibleKind::ReadableText);
  // Left to itself, QLabel guesses the format, and a message holding tags would be drawn as rich
  // text.
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  text->setText(ShownText(model.Text()));
  // As wide as the longest line, but no wider than half the screen: longer lines wrap.
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  const int widest = std::max(1, (screen ? screen->availableGeometry().width() : 800) / 2);
  // The height is practically unbounded, so only the width limits the wrapping. On a 1920 pixel
  // screen widest is 960: a text measured at 300 gets 301, the spare pixel keeping its longest
  // line from wrapping, and one measured at 960 stays at 960.
  const QRect needed =
      QFontMetrics(text->font()).boundingRect(QRect(0, 0, widest, INT_MAX / 2), Qt::TextWordWrap, text->text());
  text->setFixedWidth(std::min(widest, needed.width() + 1));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (std::size_t i = 0; i < model.Buttons().size(); ++i) {
    // "&" marks the access key in a button's caption.
    auto* button = new QPushButton(QString::fromStdString(model.Buttons()[i].caption), this);
    button->setObjectName(QStringLiteral("button%1").arg(i));
    // The focused button is the one Enter presses, and is drawn as such.
    button->setAutoDefault(true);
    button->setDefault(i == model.DefaultButton());
    button->installEventFilter(this);
    // The index is captured by value and is the model's own. An exception cannot pass through Qt's
    // signal code from here: noexcept ends the program instead.
    connect(button, &QPushButton::clicked, this, [this, i]() noexcept { Finish(model_.PressButton(i)); });
    buttons->addWidget(button);
    buttons_.push_back(button);
  }
  buttons->addStretch(1);

  auto* message = new QHBoxLayout;
  message->addWidget(icon, 0, Qt::AlignTop);
  message->addSpacing(style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this));
  message->addWidget(text, 1, Qt::AlignTop);

  // Where the program draws the title bar, the dialog's client area is a widget of its
  // own below it, at the size it has elsewhere.
  QWidget* client = this;
  if (OwnTitleBars()) {
    const TitleBarFrame framed = FrameWithTitleBar(*this);
    framed.bar->SetHints(kDialogHints);
    // Both layouts need the constraint: the inner one fixes the client area to its contents, this
    // one the dialog around it.
    framed.frame->setSizeConstraint(QLayout::SetFixedSize);
    client = framed.client;
  }
  auto* layout = new QVBoxLayout(client);
  layout->addLayout(message);
  layout->addSpacing(style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, this));
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Must come after the loop, since it looks the button up in buttons_.
  ShowModelFocus();
}

// Returning true keeps the key from the button, which would otherwise act on it as well. Focus set
// by ShowModelFocus also arrives here and just tells the model what it already holds.
bool MessageDialogWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    // Before the button sees it: Tab, arrows, Enter and Space all follow the model.
    if (PressKey(*static_cast<QKeyEvent*>(event))) return true;
  } else if (event->type() == QEvent::FocusIn) {
    // A button the user clicked took the focus: the model follows.
    const auto it = std::find(buttons_.begin(), buttons_.end(), watched);
    if (it != buttons_.end()) model_.FocusButton(static_cast<std::size_t>(it - buttons_.begin()));
  }
  return QDialog::eventFilter(watched, event);
}

void MessageDialogWindow::keyPressEvent(QKeyEvent* event) {
  if (PressKey(*event)) return;
  QDialog::keyPressEvent(event);
}

// True for every key the toolkit knows, even if the model does nothing with it, so that Qt does
// not act on it too.
bool MessageDialogWindow::PressKey(const QKeyEvent& event) {
  const std::optional<toolkit::Key> key = ToolkitKey(event);
  if (!key) return false;
  if (const std::optional<toolkit::DialogAnswer> answer = model_.PressKey(*key)) {
    Finish(*answer);
  } else {
    ShowModelFocus();
  }
  return true;
}

// An answer already given is kept; otherwise closing the window counts as kClosed.
void MessageDialogWindow::closeEvent(QCloseEvent* event) {
  if (!answer_) answer_ = toolkit::MessageDialog::kClosed;
  QDialog::closeEvent(event);
}

void MessageDialogWindow::reject() {
  if (!answer_) answer_ = toolkit::MessageDialog::kClosed;
  QDialog::reject();
}

// Does nothing once answered or while hidden. The flag is set before hide(), so it already stands
// when the modal loop ends.
void MessageDialogWindow::Renew() {
  if (answer_ || !isVisible()) return;
  renewing_ = true;
  hide();
}

// The answer is stored before done() ends the loop. Qt's result code only tells Ok from the rest;
// answer_ holds which one it was.
void MessageDialogWindow::Finish(toolkit::DialogAnswer answer) {
  if (answer_) return;
  answer_ = answer;
  done(answer == toolkit::DialogAnswer::Ok ? QDialog::Accepted : QDialog::Rejected);
}

// An index beyond the buttons, as with a dialog that has none, leaves the focus alone. The Tab
// reason makes Qt treat this as keyboard focus, which some styles require before they draw a focus
// frame.
void MessageDialogWindow::ShowModelFocus() {
  const std::size_t focused = model_.FocusedButton();
  if (focused < buttons_.size()) buttons_[focused]->setFocus(Qt::TabFocusReason);
}

}  // namespace qtset
