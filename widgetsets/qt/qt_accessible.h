// What a screen reader meets in the Qt widget set beyond Qt's own accessible interfaces:
// the main window as a frame named by its title, the message dialog as a modal alert
// named by its caption, and its message as text that can be read, not only a name.
//
// Qt picks a widget's accessible interface through factories, by class name; our widgets
// have no meta-objects of their own, so they carry a mark instead, and our factory
// answers for the marked ones and leaves every other widget to Qt.
#pragma once

class QWidget;

namespace qtset {

enum class AccessibleKind {
  Frame,         // a top-level window: the role of a frame, its title as its name
  Alert,         // a message dialog: an alert, modal while it is, its caption as its name
  ReadableText,  // a QLabel whose text a screen reader reads as text
};

// Marks the widget, before anything has asked for its accessible interface. The first
// call installs the factory.
void SetAccessibleKind(QWidget& widget, AccessibleKind kind);

}  // namespace qtset
