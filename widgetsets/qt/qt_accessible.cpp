#include "widgetsets/qt/qt_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace qtset {

namespace {

constexpr char kKindProperty[] = "marquillAccessibleKind";

// A dialog: modal as long as it blocks input to other windows.
class AlertAccessible final : public QAccessibleWidget {
 public:
  explicit AlertAccessible(QWidget* dialog) : QAccessibleWidget(dialog, QAccessible::AlertMessage) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.modal = widget()->isModal();
    return state;
  }
};

// A label read as static text: its text is its name, and can be read by character,
// word or line like any text.
class ReadableTextAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ReadableTextAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

  QString text(QAccessible::Text which) const override {
    if (which == QAccessible::Name && widget()->accessibleName().isEmpty()) return Label().text();
    return QAccessibleWidget::text(which);
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  // Static text: nothing selected, the caret at its start, nothing to move.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

  QString text(int start, int end) const override {
    const QString all = Label().text();
    start = std::clamp(start, 0, static_cast<int>(all.size()));
    end = std::clamp(end, start, static_cast<int>(all.size()));
    return all.mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(Label().text().size()); }
  // FIXME: no places of single characters: QLabel does not lay out its text where we
  // can ask. A magnifier follows the label as a whole.
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }

 private:
  const QLabel& Label() const { return *static_cast<const QLabel*>(widget()); }
};

QAccessibleInterface* CreateInterface(const QString&, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  const QVariant mark = object->property(kKindProperty);
  if (!mark.isValid()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  switch (static_cast<AccessibleKind>(mark.toInt())) {
    case AccessibleKind::Frame:
      // Qt's Window is what desktops' accessibility buses call a frame.
      return new QAccessibleWidget(widget, QAccessible::Window);
    case AccessibleKind::Alert:
      return new AlertAccessible(widget);
    case AccessibleKind::ReadableText:
      if (auto* label = qobject_cast<QLabel*>(widget)) return new ReadableTextAccessible(label);
      return nullptr;
  }
  return nullptr;
}

}  // namespace

void SetAccessibleKind(QWidget& widget, AccessibleKind kind) {
  static const bool installed = (QAccessible::installFactory(&CreateInterface), true);
  static_cast<void>(installed);
  widget.setProperty(kKindProperty, static_cast<int>(kind));
}

}  // namespace qtset
