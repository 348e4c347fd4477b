// The Qt widget set as a screen reader meets it, read through Qt's accessibility
// interfaces (what the desktop's accessibility bus is fed from), and the edit fields
// holding a long paste whole.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/gui/modal_dialog.h"
#include "toolkit/caption.h"
#include "toolkit/dialog.h"
#include "widgetsets/qt/qt_control.h"
#include "widgetsets/qt/qt_widgetset.h"

namespace {

constexpr int kWaitMs = 5000;

class NoListener final : public toolkit::NativeListener {};

QWidget* WidgetOf(const toolkit::NativeControl& control) {
  return dynamic_cast<const qtset::QtNative&>(control).Widget();
}

QAccessibleInterface& AccessibleOf(QObject* object) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
  if (accessible == nullptr) throw std::runtime_error("no accessible interface");
  return *accessible;
}

QString NameOf(QObject* object) { return AccessibleOf(object).text(QAccessible::Name); }

// The children of an accessible object, depth first.
void CollectDescendants(QAccessibleInterface& parent, std::vector<QAccessibleInterface*>& found) {
  for (int i = 0; i < parent.childCount(); ++i) {
    if (QAccessibleInterface* child = parent.child(i)) {
      found.push_back(child);
      CollectDescendants(*child, found);
    }
  }
}

class QtAccessibilityTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    widgets_ = new qtset::QtWidgetSet;
    widgets_->Initialize();
  }
  static void TearDownTestSuite() {
    delete widgets_;
    widgets_ = nullptr;
  }

  void SetUp() override {
    window_ = widgets_->CreateWindow("Form1", listener_);
    window_->SetBounds({10, 10, 400, 270});
    window_->SetCaption("Marquill");
    window_->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(WidgetOf(*window_), kWaitMs));
  }

  static qtset::QtWidgetSet* widgets_;
  NoListener listener_;
  std::unique_ptr<toolkit::NativeWindow> window_;
};

qtset::QtWidgetSet* QtAccessibilityTest::widgets_ = nullptr;

// A long paste (well past QLineEdit's 32,767 units, characters outside the BMP among
// them) lands whole in a field, in a group box or not, and the field takes more after it.
TEST_F(QtAccessibilityTest, FieldsHoldALongPasteWhole) {
  // 100,000 characters; every tenth word is an emoji, two UTF-16 units.
  std::string pasted;
  for (int characters = 0, i = 0; characters < 100'000; ++i) {
    pasted += i % 10 == 9 ? "\U0001F600 " : "Marquill ";
    characters += i % 10 == 9 ? 2 : 9;
  }
  const QString pasted_text = QString::fromStdString(pasted);
  ASSERT_GT(pasted_text.size(), 100'000);

  auto box = widgets_->CreateGroupBox("GroupBox2", *window_);
  box->SetBounds({8, 152, 382, 43});
  std::vector<std::unique_ptr<toolkit::NativeEdit>> fields;
  fields.push_back(widgets_->CreateEdit("Edit1", *box));
  fields.push_back(widgets_->CreateEdit("Edit2", *window_));
  for (const auto& field : fields) {
    SCOPED_TRACE(WidgetOf(*field)->objectName().toStdString());
    field->SetBounds({6, 0, 368, 21});
    field->SetText("");
    QWidget* edit = WidgetOf(*field);
    edit->setFocus();
    QGuiApplication::clipboard()->setText(pasted_text);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->Text().size(), pasted.size());
    EXPECT_TRUE(field->Text() == pasted) << "the pasted text comes back as it was";
    QTest::keyClick(edit, Qt::Key_Exclam);
    EXPECT_TRUE(field->Text() == pasted + "!") << "and the field takes more";

    field->SetText(pasted + pasted);
    EXPECT_EQ(field->Text().size(), 2 * pasted.size()) << "written by the program, too";
  }
}

// Each field has its group box's caption as its name, spoken without access key marks,
// whether the caption came before the field or after it, and through every change.
TEST_F(QtAccessibilityTest, FieldsAreNamedByTheirGroupBoxCaption) {
  auto early_box = widgets_->CreateGroupBox("GroupBox1", *window_);
  early_box->SetCaption("Interval");
  auto early_field = widgets_->CreateEdit("Edit2", *early_box);
  auto late_box = widgets_->CreateGroupBox("GroupBox2", *window_);
  auto late_field = widgets_->CreateEdit("Edit1", *late_box);
  late_box->SetCaption("Text to write");
  auto loose_field = widgets_->CreateEdit("Loose", *window_);

  EXPECT_EQ(NameOf(WidgetOf(*early_field)), QStringLiteral("Interval"));
  EXPECT_EQ(NameOf(WidgetOf(*late_field)), QStringLiteral("Text to write"));
  EXPECT_EQ(AccessibleOf(WidgetOf(*late_field)).role(), QAccessible::EditableText);
  EXPECT_EQ(NameOf(WidgetOf(*loose_field)), QString()) << "a field outside a group box has no caption to take";

  for (const char* caption : {"&Interval", "Interval (ms)", ""}) {
    SCOPED_TRACE(caption);
    early_box->SetCaption(caption);
    EXPECT_EQ(NameOf(WidgetOf(*early_field)), QString::fromStdString(toolkit::WithoutAccessKey(caption)));
  }
  EXPECT_EQ(NameOf(WidgetOf(*late_field)), QStringLiteral("Text to write")) << "another box's field keeps its name";
}

// The main window is a frame with its title as its name, and its fields are found in it.
TEST_F(QtAccessibilityTest, MainWindowIsAFrameNamedByItsTitle) {
  auto box = widgets_->CreateGroupBox("GroupBox2", *window_);
  box->SetCaption("Text to write");
  auto field = widgets_->CreateEdit("Edit1", *box);

  QAccessibleInterface& frame = AccessibleOf(WidgetOf(*window_));
  EXPECT_EQ(frame.role(), QAccessible::Window);  // the bus's "frame"
  EXPECT_EQ(frame.text(QAccessible::Name), QStringLiteral("Marquill"));
  window_->SetCaption("Marquill - running");
  EXPECT_EQ(frame.text(QAccessible::Name), QStringLiteral("Marquill - running"));

  std::vector<QAccessibleInterface*> inside;
  CollectDescendants(frame, inside);
  const bool field_found = std::any_of(inside.begin(), inside.end(), [](QAccessibleInterface* a) {
    return a->role() == QAccessible::EditableText && a->text(QAccessible::Name) == QStringLiteral("Text to write");
  });
  EXPECT_TRUE(field_found);
}

// The error dialog is a modal alert named by its caption; its icon is named after its
// kind, and its message can be read as text, by word as by the whole.
TEST_F(QtAccessibilityTest, ErrorDialogIsAModalAlertWithReadableMessage) {
  toolkit::MessageDialog model(toolkit::DialogKind::Error, "Marquill", "'abc' is not a valid integer value\rPress OK",
                               {{"&OK", toolkit::DialogAnswer::Ok}, {"Cancel", toolkit::DialogAnswer::Cancel}}, 0);
  bool looked = false;
  const auto look = [&](QDialog& shown) {
    QDialog* dialog = &shown;
    QAccessibleInterface& alert = AccessibleOf(dialog);
    EXPECT_EQ(alert.role(), QAccessible::AlertMessage);
    EXPECT_TRUE(alert.state().modal);
    EXPECT_EQ(alert.text(QAccessible::Name), QStringLiteral("Marquill"));

    std::vector<QAccessibleInterface*> inside;
    CollectDescendants(alert, inside);
    const auto with_role = [&](QAccessible::Role role) -> QAccessibleInterface* {
      const auto it = std::find_if(inside.begin(), inside.end(), [&](auto* a) { return a->role() == role; });
      return it == inside.end() ? nullptr : *it;
    };
    QAccessibleInterface* icon = with_role(QAccessible::Graphic);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->text(QAccessible::Name), QStringLiteral("Error"));

    QAccessibleInterface* message = with_role(QAccessible::StaticText);
    ASSERT_NE(message, nullptr);
    const QString shown_text = QStringLiteral("'abc' is not a valid integer value\nPress OK");
    EXPECT_EQ(message->text(QAccessible::Name), shown_text);
    QAccessibleTextInterface* text = message->textInterface();
    ASSERT_NE(text, nullptr) << "the message is readable as text";
    EXPECT_EQ(text->characterCount(), shown_text.size());
    EXPECT_EQ(text->text(0, text->characterCount()), shown_text);
    EXPECT_EQ(text->text(-5, 5), QStringLiteral("'abc'")) << "offsets out of range are clamped";
    EXPECT_EQ(text->text(39, 1000), QStringLiteral("s OK"));
    int start = -1;
    int end = -1;
    EXPECT_EQ(text->textAtOffset(6, QAccessible::WordBoundary, &start, &end).trimmed(), QStringLiteral("is"));
    EXPECT_EQ(text->textAtOffset(40, QAccessible::LineBoundary, &start, &end), QStringLiteral("Press OK"));
    EXPECT_EQ(text->selectionCount(), 0);

    QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
  };
  gui::WhenDialogIsUp(look, &looked, kWaitMs);
  EXPECT_EQ(widgets_->RunModal(model), toolkit::DialogAnswer::Cancel);
  EXPECT_TRUE(looked);
}

}  // namespace
