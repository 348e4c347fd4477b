/*
 * Simulates a platform in memory: controls are nodes looked up by name, time is a counter, and a
 * scripted user stands in for the event source. RunLoop and RunModal call the user's Act over and
 * over, handing it the widget set, whose Type, Click, PressKey, Wait and Close change the nodes
 * and call the toolkit's listeners. Nodes, windows and timers put plain pointers to themselves in
 * the widget set's lists and take them out when destroyed, so the widget set must outlive them.
 * While a dialog is up, clicks, keys and closing go to it alone, but timers still tick.
 */
#include "widgetsets/headless/headless.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "toolkit/caption.h"
#include "toolkit/utf8.h"

namespace headless {

namespace {

// Tests against the maximum less b, which cannot wrap. A sum that wrapped would put a due time in
// the past and make its timer tick at once.
std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// The test for zero guards the division; a zero b then gives the plain product, 0.
std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b) {
  return b != 0 && a > std::numeric_limits<std::uint64_t>::max() / b ? std::numeric_limits<std::uint64_t>::max() : a * b;
}

}  // namespace

toolkit::WidgetSetFactory Factory(Configuration configuration) {
  return [configuration] { return std::make_unique<HeadlessWidgetSet>(configuration); };
}

// --- Node -------------------------------------------------------------------------

Node::Node(HeadlessWidgetSet& widgets, Kind kind, std::string_view name, Node* parent)
    : widgets_(widgets), kind_(kind), name_(name), parent_(parent) {
  widgets_.Register(*this);
}

// A control must be destroyed before its parent, since GetWindow walks the parent chain. The focus
// is cleared so that the window keeps no pointer to a dead node; no successor is sought.
Node::~Node() {
  // A window is no longer a Window here, only a Node: only its controls look it up.
  if (parent_ != nullptr) {
    if (Window* window = GetWindow(); window && window->Focus() == this) window->SetFocus(nullptr);
  }
  widgets_.Unregister(*this);
}

// Unregister looks the node up by its present name, so it must run before the name changes, or the
// old entry would stay behind.
void Node::Rename(std::string_view name) {
  widgets_.Unregister(*this);
  name_ = name;
  widgets_.Register(*this);
}

// Walks from the node up to its window: a button that is itself enabled and visible still takes no
// input inside a disabled or hidden group box.
bool Node::TakesInput() const {
  for (const Node* node = this; node; node = node->parent_) {
    if (!node->enabled_ || !node->visible_) return false;
  }
  return true;
}

Window* Node::GetWindow() {
  Node* node = this;
  while (node->parent_) node = node->parent_;
  return node->kind_ == Kind::Window ? static_cast<Window*>(node) : nullptr;
}

void Node::SetNodeEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // The flag is already off here, so the search for a new focus passes this node over.
  if (!enabled) {
    if (Window* window = GetWindow(); window && window != this) window->FocusLost(*this);
  }
}

// --- Window -----------------------------------------------------------------------

Window::Window(HeadlessWidgetSet& widgets, std::string_view name, toolkit::NativeListener& listener)
    : Native(widgets, Kind::Window, name, nullptr), listener_(listener) {
  // Windows stand in the order they were made; keys, Close and FocusName address the front one,
  // the oldest still alive.
  widgets_.windows_.push_back(this);
}

Window::~Window() { std::erase(widgets_.windows_, this); }

void Window::SetTabSequence(const std::vector<toolkit::NativeControl*>& controls) {
  tab_sequence_.clear();
  for (toolkit::NativeControl* control : controls) {
    // A control that is no Node of this widget set is left out.
    if (auto* node = dynamic_cast<Node*>(control)) tab_sequence_.push_back(node);
  }
}

void Window::Show() {
  shown_ = true;
  // Needs the Tab sequence set beforehand; a focus that is already placed stays.
  if (focus_ == nullptr) focus_ = NextInTabOrder(nullptr, true);
}

Node* Window::NextInTabOrder(Node* from, bool forward) const {
  const std::size_t count = tab_sequence_.size();
  if (count == 0) return nullptr;
  auto at = std::find(tab_sequence_.begin(), tab_sequence_.end(), from);
  // With no starting point, the first control in Tab order is the next one.
  std::size_t start = at == tab_sequence_.end() ? (forward ? count - 1 : 0)
                                                : static_cast<std::size_t>(at - tab_sequence_.begin());
  // With three controls and no starting point, forward starts at 2 and tries (2 + 1) % 3 = 0
  // first; backward starts at 0 and tries (0 + 3 - 1) % 3 = 2 first. Adding count before
  // subtracting keeps the unsigned index from wrapping. The last step comes back to the start, so
  // a lone control can be its own successor.
  for (std::size_t step = 1; step <= count; ++step) {
    const std::size_t index = forward ? (start + step) % count : (start + count - step) % count;
    if (tab_sequence_[index]->TakesInput()) return tab_sequence_[index];
  }
  return nullptr;
}

// Does nothing unless the node holds the focus. When no other control takes input, the window is
// left without a focus.
void Window::FocusLost(Node& node) {
  if (focus_ != &node) return;
  Node* next = NextInTabOrder(&node, true);
  focus_ = next == &node ? nullptr : next;
}

// --- Memo -------------------------------------------------------------------------

void Memo::SetText(const std::string& text) {
  text_.clear();
  toolkit::AppendUtf16(text_, text);
  // A caret at 10 moves to 4 when the new text has 4 units.
  caret_ = std::min(caret_, text_.size());
}

// The text only grows, so the caret stays valid without clamping.
void Memo::AppendText(std::string_view tail) { toolkit::AppendUtf16(text_, tail); }

// --- Timer ------------------------------------------------------------------------

Timer::Timer(HeadlessWidgetSet& widgets, std::uint32_t period, toolkit::TimerListener& listener)
    : widgets_(widgets),
      period_(period),
      due_(SaturatingAdd(widgets.now_, period)),
      sequence_(widgets.next_timer_sequence_++),
      listener_(listener) {
  // From here on Wait can find the timer. Its sequence number settles which of two timers due at
  // the same moment ticks first: the one made earlier.
  widgets_.timers_.push_back(this);
}

Timer::~Timer() { std::erase(widgets_.timers_, this); }

// --- HeadlessWidgetSet -------------------------------------------------------------

HeadlessWidgetSet::HeadlessWidgetSet(const Configuration& configuration)
    : desktop_(configuration.desktop), user_(configuration.user) {}

HeadlessWidgetSet::~HeadlessWidgetSet() = default;

// A node without a name cannot be found; of two nodes with one name, the later is found.
void HeadlessWidgetSet::Register(Node& node) {
  if (!node.Name().empty()) nodes_.insert_or_assign(node.Name(), &node);
}

void HeadlessWidgetSet::Unregister(Node& node) {
  auto it = nodes_.find(node.Name());
  // The entry may belong to a later node that took over the name; that one must stay findable.
  if (it != nodes_.end() && it->second == &node) nodes_.erase(it);
}

const Node* HeadlessWidgetSet::Find(std::string_view name) const {
  auto it = nodes_.find(name);
  return it == nodes_.end() ? nullptr : it->second;
}

std::unique_ptr<toolkit::NativeWindow> HeadlessWidgetSet::CreateWindow(std::string_view name,
                                                                       toolkit::NativeListener& listener) {
  return std::make_unique<Window>(*this, name, listener);
}

// The parent is cast to its Node side, here and for the other controls. For a parent that is no
// Node the result is null, and the control then belongs to no window.
std::unique_ptr<toolkit::NativeMemo> HeadlessWidgetSet::CreateMemo(std::string_view name,
                                                                   toolkit::NativeControl& parent) {
  return std::make_unique<Memo>(*this, name, dynamic_cast<Node*>(&parent));
}

std::unique_ptr<toolkit::NativeEdit> HeadlessWidgetSet::CreateEdit(std::string_view name,
                                                                   toolkit::NativeControl& parent) {
  return std::make_unique<Edit>(*this, name, dynamic_cast<Node*>(&parent));
}

std::unique_ptr<toolkit::NativeButton> HeadlessWidgetSet::CreateButton(std::string_view name,
                                                                       toolkit::NativeControl& parent,
                                                                       toolkit::NativeListener& listener) {
  return std::make_unique<Button>(*this, name, dynamic_cast<Node*>(&parent), listener);
}

std::unique_ptr<toolkit::NativeCheckBox> HeadlessWidgetSet::CreateCheckBox(std::string_view name,
                                                                           toolkit::NativeControl& parent,
                                                                           toolkit::NativeListener& listener) {
  return std::make_unique<CheckBox>(*this, name, dynamic_cast<Node*>(&parent), listener);
}

std::unique_ptr<toolkit::NativeGroupBox> HeadlessWidgetSet::CreateGroupBox(std::string_view name,
                                                                           toolkit::NativeControl& parent) {
  return std::make_unique<GroupBox>(*this, name, dynamic_cast<Node*>(&parent));
}

// The period must be at least 1, because Wait divides by it.
std::unique_ptr<toolkit::NativeTimer> HeadlessWidgetSet::CreateTimer(std::uint32_t period_ms,
                                                                     toolkit::TimerListener& listener) {
  return std::make_unique<Timer>(*this, period_ms, listener);
}

void HeadlessWidgetSet::RunLoop() {
  if (user_ == nullptr) throw std::logic_error("the headless widget set has no user to run");
  // Cleared so that the loop can run again after an earlier Quit.
  quit_ = false;
  while (!quit_) {
    // Closing is only a request: if the window's handler does not lead to Quit, the user is asked
    // again on the next pass.
    if (!user_->Act(*this)) Close();
  }
}

// Click, PressKey and Close see dialog_ and set answer_, which ends this loop. It can run inside a
// handler called from an outer Act, so Act must bear being entered again.
toolkit::DialogAnswer HeadlessWidgetSet::RunModal(toolkit::MessageDialog& dialog) {
  if (dialog_ != nullptr) throw std::logic_error("a second dialog while one is up");
  dialog_ = &dialog;
  answer_.reset();
  while (!answer_) {
    if (!user_->Act(*this)) answer_ = toolkit::MessageDialog::kClosed;
  }
  dialog_ = nullptr;
  return *answer_;
}

// Replaces the whole text of the edit rather than adding to it. Input that a real user could not
// give, such as to a disabled edit or behind a dialog, is ignored silently.
void HeadlessWidgetSet::Type(std::string_view edit_name, std::string_view bytes) {
  if (dialog_ != nullptr) return;
  auto it = nodes_.find(edit_name);
  if (it == nodes_.end() || it->second->GetKind() != Node::Kind::Edit || !it->second->TakesInput()) return;
  auto* edit = static_cast<Edit*>(it->second);
  if (Window* window = edit->GetWindow()) window->SetFocus(edit);
  edit->SetText(std::string(bytes));
}

// With a dialog up, the name is a button's caption without its access key, and one that matches no
// button is dropped; otherwise it is a control's name.
void HeadlessWidgetSet::Click(std::string_view name) {
  if (dialog_ != nullptr) {
    const auto& buttons = dialog_->Buttons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      if (toolkit::WithoutAccessKey(buttons[i].caption) == name) {
        answer_ = dialog_->PressButton(i);
        return;
      }
    }
    return;
  }
  auto it = nodes_.find(name);
  if (it == nodes_.end() || !it->second->TakesInput()) return;
  Node* node = it->second;
  if (Window* window = node->GetWindow()) window->SetFocus(node);
  if (node->GetKind() == Node::Kind::Button) {
    static_cast<Button*>(node)->Listener().Clicked();
  } else if (node->GetKind() == Node::Kind::CheckBox) {
    auto* box = static_cast<CheckBox*>(node);
    // Toggled before the listener is told, so that the handler reads the new state. The box is not
    // touched afterwards, since a handler may destroy it.
    box->SetChecked(!box->Checked());
    box->Listener().Clicked();
  }
}

void HeadlessWidgetSet::PressKey(toolkit::Key key) {
  if (dialog_ != nullptr) {
    // A key the dialog has no answer for leaves it open.
    if (auto answer = dialog_->PressKey(key)) answer_ = answer;
    return;
  }
  Window* window = windows_.empty() ? nullptr : windows_.front();
  if (window == nullptr || !window->Shown()) return;
  Node* focus = window->Focus();
  switch (key) {
    case toolkit::Key::Tab:
    case toolkit::Key::ShiftTab:
      // Without a focus, Tab goes to the first control that takes input and Shift+Tab to the last.
      if (Node* next = window->NextInTabOrder(focus, key == toolkit::Key::Tab)) window->SetFocus(next);
      return;
    case toolkit::Key::AltF4:
      window->Listener().CloseRequested();
      return;
    case toolkit::Key::Space:
    case toolkit::Key::Enter:
      // Disabling a group box does not move the focus from a control inside it, so the focused
      // control is checked again.
      if (focus == nullptr || !focus->TakesInput()) return;
      if (focus->GetKind() == Node::Kind::Button) {
        static_cast<Button*>(focus)->Listener().Clicked();
      } else if (focus->GetKind() == Node::Kind::CheckBox && key == toolkit::Key::Space) {
        auto* box = static_cast<CheckBox*>(focus);
        box->SetChecked(!box->Checked());
        box->Listener().Clicked();
      }
      return;
    case toolkit::Key::Left:
    case toolkit::Key::Right:
    case toolkit::Key::Escape:
      // Nothing on this window answers them: the pane is read-only, the fields move
      // their caret, and the window has no cancel button.
      return;
  }
}

// Answers the dialog if one is up, else asks the front window to close. With no window left it
// ends the loop, which would otherwise never stop.
void HeadlessWidgetSet::Close() {
  if (dialog_ != nullptr) {
    answer_ = toolkit::MessageDialog::kClosed;
    return;
  }
  if (!windows_.empty()) {
    windows_.front()->Listener().CloseRequested();
  } else {
    quit_ = true;
  }
}

void HeadlessWidgetSet::Wait(std::uint64_t ms) {
  const std::uint64_t target = SaturatingAdd(now_, ms);
  // Each pass scans afresh, since a tick may make or destroy timers. With a period of 100 from
  // time 0, Wait(250) ticks at 100 and 200 and leaves the clock at 250.
  for (;;) {
    Timer* next = nullptr;
    for (Timer* timer : timers_) {
      // A timer whose tick is running (this Wait is inside it, in a dialog's loop) waits.
      if (!timer->ticking_ && !timer->failed_ && timer->due_ <= target &&
          (next == nullptr || timer->due_ < next->due_ ||
           (timer->due_ == next->due_ && timer->sequence_ < next->sequence_))) {
        next = timer;
      }
    }
    if (next == nullptr) break;
    // A timer held back by its own running tick is late now: the periods it missed make
    // this one tick, and the next falls on its grid again.
    now_ = std::max(now_, next->due_);
    // After a stall to 350, a timer due at 100 with period 100 has missed (350 - 100) / 100 = 2
    // further ticks; its due time becomes 100 + 3 * 100 = 400, and one tick is delivered.
    const std::uint64_t missed = (now_ - next->due_) / next->period_;
    next->due_ = SaturatingAdd(next->due_, SaturatingMultiply(missed + 1, next->period_));
    if (next->failing_) {
      // Set before the call, so that the failure is told once; the listener may destroy the timer,
      // which is not touched again.
      next->failed_ = true;
      next->listener_.Failed();
      continue;
    }
    // Kept as a number, not a pointer: a timer made during the tick could get the address of one
    // destroyed in it.
    const std::uint64_t ticking = next->sequence_;
    next->ticking_ = true;
    // The tick may destroy the timer, or end the program: the timer is looked up again after.
    next->listener_.Ticked();
    for (Timer* timer : timers_) {
      if (timer->sequence_ == ticking) timer->ticking_ = false;
    }
  }
  // A tick may have waited longer still, from inside a dialog's loop: time never goes back.
  now_ = std::max(now_, target);
}

// Moves the clock without ticking, as a busy program would; what fell due comes with the next
// Wait, even Wait(0).
void HeadlessWidgetSet::Stall(std::uint64_t ms) { now_ = SaturatingAdd(now_, ms); }

// Takes effect at each timer's next due time, in place of its tick; timers made later are not
// affected.
void HeadlessWidgetSet::FailTimers() {
  for (Timer* timer : timers_) timer->failing_ = true;
}

// A focused control without a name gives an empty string, which differs from no focus at all.
std::optional<std::string> HeadlessWidgetSet::FocusName() const {
  if (dialog_ != nullptr || windows_.empty()) return std::nullopt;
  const Node* focus = windows_.front()->Focus();
  if (focus == nullptr) return std::nullopt;
  return focus->Name();
}

}  // namespace headless
