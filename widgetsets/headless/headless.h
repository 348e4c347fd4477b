// The headless widget set: in-memory controls, a virtual clock, and a user that is a
// script. It implements:
//   WidgetSet       Initialize and SetIcon (nothing to do), VirtualDesktop (from the
//                   configuration), Create* for every control kind, CreateTimer,
//                   RunLoop, Quit, RunModal, CancelMouseCapture (there is never a
//                   capture), EndOfProcess (none: the end unwinds to the entry point)
//   NativeControl   name (found by it), bounds, enabled, visible, colour, font
//   NativeWindow    caption, style, Tab sequence, focus, outer position
//   NativeMemo      UTF-16 content, caret in UTF-16 units, word wrap; it takes no input
//   NativeEdit      any bytes, valid UTF-8 or not, NULs included
//   NativeTimer     by the rules of toolkit::NativeTimer, each tick exactly at its due
//                   time on the virtual clock; it fails only when told to (FailTimers)
//   NativeButton, NativeCheckBox, NativeGroupBox
// Time is virtual: it advances only in Wait() and Stall(), and every tick falls exactly
// at its due time. The same script gives the same results on every machine.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/dialog.h"
#include "toolkit/widgetset.h"

namespace headless {

class HeadlessWidgetSet;

// The one who acts on the program: performs the next action and returns true, or
// returns false when there is nothing more to do.
class User {
 public:
  virtual ~User() = default;
  virtual bool Act(HeadlessWidgetSet& widgets) = 0;
};

struct Configuration {
  toolkit::Size desktop{1024, 768};
  User* user = nullptr;
};
// What an entry point hands to the program: makes a headless widget set with this
// configuration.
toolkit::WidgetSetFactory Factory(Configuration configuration);

class Node;
class Window;
class Timer;

class HeadlessWidgetSet : public toolkit::WidgetSet {
 public:
  explicit HeadlessWidgetSet(const Configuration& configuration);
  ~HeadlessWidgetSet() override;

  // toolkit::WidgetSet
  void Initialize() override {}
  // There is no window frame or taskbar to show an icon on.
  void SetIcon(std::string_view) override {}
  toolkit::Size VirtualDesktop() const override { return desktop_; }
  std::unique_ptr<toolkit::NativeWindow> CreateWindow(std::string_view name,
                                                      toolkit::NativeListener& listener) override;
  std::unique_ptr<toolkit::NativeMemo> CreateMemo(std::string_view name, toolkit::NativeControl& parent) override;
  std::unique_ptr<toolkit::NativeEdit> CreateEdit(std::string_view name, toolkit::NativeControl& parent) override;
  std::unique_ptr<toolkit::NativeButton> CreateButton(std::string_view name, toolkit::NativeControl& parent,
                                                      toolkit::NativeListener& listener) override;
  std::unique_ptr<toolkit::NativeCheckBox> CreateCheckBox(std::string_view name, toolkit::NativeControl& parent,
                                                          toolkit::NativeListener& listener) override;
  std::unique_ptr<toolkit::NativeGroupBox> CreateGroupBox(std::string_view name,
                                                          toolkit::NativeControl& parent) override;
  std::unique_ptr<toolkit::NativeTimer> CreateTimer(std::uint32_t period_ms,
                                                    toolkit::TimerListener& listener) override;
  void RunLoop() override;
  void Quit() override { quit_ = true; }
  toolkit::DialogAnswer RunModal(toolkit::MessageDialog& dialog) override;
  void CancelMouseCapture() override {}

  // What the user does. Input to a disabled control, or to the main window while the
  // dialog is up, goes nowhere.
  enum class Target { Control, DialogButton, Nowhere };
  // Replaces an edit field's whole text.
  void Type(std::string_view edit_name, std::string_view bytes);
  // Clicks a button or check box of the main window, or a button of the dialog by its
  // caption without the access key marker ("OK", "Cancel").
  void Click(std::string_view name);
  void PressKey(toolkit::Key key);
  // The close box: of the dialog while it is up, else of the main window.
  void Close();
  // Lets the milliseconds pass, delivering every tick that falls due, in the order of
  // their due times; at the same time the older timer goes first.
  void Wait(std::uint64_t ms);
  // The program is busy for the milliseconds, as a slow handler keeps it: time passes and
  // nothing is delivered.
  void Stall(std::uint64_t ms);
  // The system takes back every timer running now, as a real one's wait may fail: at its
  // next due time each tells its listener so instead of ticking.
  void FailTimers();

  // What the user sees.
  std::uint64_t Now() const { return now_; }
  const Window* MainWindow() const { return windows_.empty() ? nullptr : windows_.front(); }
  const Node* Find(std::string_view name) const;
  // The name of the focused control of the main window; none while the dialog has the focus.
  std::optional<std::string> FocusName() const;
  const toolkit::MessageDialog* Dialog() const { return dialog_; }

 private:
  friend class Node;
  friend class Window;
  friend class Timer;
  void Register(Node& node);
  void Unregister(Node& node);

  toolkit::Size desktop_;
  User* user_;
  std::map<std::string, Node*, std::less<>> nodes_;
  std::vector<Window*> windows_;
  std::vector<Timer*> timers_;
  std::uint64_t now_ = 0;
  std::uint64_t next_timer_sequence_ = 0;
  bool quit_ = false;
  toolkit::MessageDialog* dialog_ = nullptr;
  std::optional<toolkit::DialogAnswer> answer_;
};

// The state every headless control shares.
class Node {
 public:
  enum class Kind { Window, Memo, Edit, Button, CheckBox, GroupBox };
  Node(HeadlessWidgetSet& widgets, Kind kind, std::string_view name, Node* parent);
  virtual ~Node();

  Kind GetKind() const { return kind_; }
  const std::string& Name() const { return name_; }
  const toolkit::Rect& Bounds() const { return bounds_; }
  bool Enabled() const { return enabled_; }
  toolkit::Color GetColor() const { return color_; }
  const toolkit::Font& GetFont() const { return font_; }
  // Enabled and visible, and so are all the controls it lies on.
  bool TakesInput() const;
  Window* GetWindow();

 protected:
  void SetNodeBounds(const toolkit::Rect& bounds) { bounds_ = bounds; }
  void SetNodeEnabled(bool enabled);
  void SetNodeVisible(bool visible) { visible_ = visible; }
  void SetNodeColor(toolkit::Color color) { color_ = color; }
  void SetNodeFont(const toolkit::Font& font) { font_ = font; }
  // Found by the new name from now on.
  void Rename(std::string_view name);
  HeadlessWidgetSet& widgets_;

 private:
  Kind kind_;
  std::string name_;
  Node* parent_;
  toolkit::Rect bounds_;
  bool enabled_ = true;
  bool visible_ = true;
  toolkit::Color color_;
  toolkit::Font font_;
};

// What every native control does alike, on top of its Node.
template <typename Interface>
class Native : public Interface, public Node {
 public:
  using Node::Node;
  void SetName(std::string_view name) override { Rename(name); }
  void SetBounds(const toolkit::Rect& bounds) override { SetNodeBounds(bounds); }
  void SetEnabled(bool enabled) override { SetNodeEnabled(enabled); }
  void SetVisible(bool visible) override { SetNodeVisible(visible); }
  void SetColor(toolkit::Color color) override { SetNodeColor(color); }
  void SetFont(const toolkit::Font& font) override { SetNodeFont(font); }
};

class Window final : public Native<toolkit::NativeWindow> {
 public:
  Window(HeadlessWidgetSet& widgets, std::string_view name, toolkit::NativeListener& listener);
  ~Window() override;
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  void SetStyle(const toolkit::WindowStyle& style) override { style_ = style; }
  void SetTabSequence(const std::vector<toolkit::NativeControl*>& controls) override;
  void Show() override;

  const std::string& Caption() const { return caption_; }
  const toolkit::WindowStyle& Style() const { return style_; }
  bool Shown() const { return shown_; }
  Node* Focus() const { return focus_; }
  void SetFocus(Node* node) { focus_ = node; }
  // The next (or previous) control in Tab order that takes input, wrapping around.
  Node* NextInTabOrder(Node* from, bool forward) const;
  // A control that loses its place for input gives the focus to the next one.
  void FocusLost(Node& node);
  toolkit::NativeListener& Listener() { return listener_; }

 private:
  toolkit::NativeListener& listener_;
  std::string caption_;
  toolkit::WindowStyle style_;
  std::vector<Node*> tab_sequence_;
  Node* focus_ = nullptr;
  bool shown_ = false;
};

class Memo final : public Native<toolkit::NativeMemo> {
 public:
  Memo(HeadlessWidgetSet& widgets, std::string_view name, Node* parent) : Native(widgets, Kind::Memo, name, parent) {}
  void SetText(const std::string& text) override;
  void AppendText(std::string_view tail) override;
  void SetCaret(std::size_t offset) override { caret_ = std::min(offset, text_.size()); }
  void SetWordWrap(bool wrap) override { word_wrap_ = wrap; }

  const std::u16string& Text() const { return text_; }
  std::size_t Caret() const { return caret_; }
  bool WordWrap() const { return word_wrap_; }

 private:
  std::u16string text_;
  std::size_t caret_ = 0;
  bool word_wrap_ = true;
};

class Edit final : public Native<toolkit::NativeEdit> {
 public:
  Edit(HeadlessWidgetSet& widgets, std::string_view name, Node* parent) : Native(widgets, Kind::Edit, name, parent) {}
  std::string Text() const override { return text_; }
  void SetText(const std::string& text) override { text_ = text; }

 private:
  std::string text_;
};

class Button final : public Native<toolkit::NativeButton> {
 public:
  Button(HeadlessWidgetSet& widgets, std::string_view name, Node* parent, toolkit::NativeListener& listener)
      : Native(widgets, Kind::Button, name, parent), listener_(listener) {}
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  const std::string& Caption() const { return caption_; }
  toolkit::NativeListener& Listener() { return listener_; }

 private:
  toolkit::NativeListener& listener_;
  std::string caption_;
};

class CheckBox final : public Native<toolkit::NativeCheckBox> {
 public:
  CheckBox(HeadlessWidgetSet& widgets, std::string_view name, Node* parent, toolkit::NativeListener& listener)
      : Native(widgets, Kind::CheckBox, name, parent), listener_(listener) {}
  void SetCaption(const std::string& caption) override { caption_ = caption; }
  bool Checked() const override { return checked_; }
  void SetChecked(bool checked) override { checked_ = checked; }
  const std::string& Caption() const { return caption_; }
  toolkit::NativeListener& Listener() { return listener_; }

 private:
  toolkit::NativeListener& listener_;
  std::string caption_;
  bool checked_ = false;
};

class GroupBox final : public Native<toolkit::NativeGroupBox> {
 public:
  GroupBox(HeadlessWidgetSet& widgets, std::string_view name, Node* parent)
      : Native(widgets, Kind::GroupBox, name, parent) {}
  void SetCaption(const std::string& caption) override { caption_ = caption; }

 private:
  std::string caption_;
};

class Timer final : public toolkit::NativeTimer {
 public:
  Timer(HeadlessWidgetSet& widgets, std::uint32_t period, toolkit::TimerListener& listener);
  ~Timer() override;

 private:
  friend class HeadlessWidgetSet;
  HeadlessWidgetSet& widgets_;
  std::uint64_t period_;
  std::uint64_t due_;
  std::uint64_t sequence_;
  toolkit::TimerListener& listener_;
  bool ticking_ = false;
  bool failing_ = false;  // told to fail at its next due time
  bool failed_ = false;   // has told its listener, and is over
};

}  // namespace headless
