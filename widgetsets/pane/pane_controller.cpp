/*
 * Turns key, pointer, wheel and menu input into calls on the model, and answers what the platform
 * has to do next. Calls that may move the caret or the view run inside Tracked, which compares the
 * model before and after. Results of the user's input then pass through ByUser, which decides
 * whether later writes may move the caret. A press starts a drag that DragTo and DragOn continue
 * until Release or CancelDrag, and FollowWrites holds still meanwhile.
 */
#include "widgetsets/pane/pane_controller.h"

#include <algorithm>
#include <cmath>

namespace pane {

// The far edges count as outside: in a view 100 wide, x = 99.5 is in and x = 100 is out, so a drag
// held there scrolls on.
bool Controller::InView(Point at) const {
  return at.x >= 0 && at.y >= 0 && at.x < model_.ViewWidth() && at.y < model_.ViewHeight();
}

Response Controller::KeyDown(Key key, Modifiers modifiers) {
  return ByUser(PressedKey(key, modifiers));
}

// Keys that move the caret leave the switch for the shared call below it; all others return from
// inside it.
Response Controller::PressedKey(Key key, Modifiers modifiers) {
  const bool control = modifiers.control;
  Move move = Move::Left;
  switch (key) {
    case Key::Left: move = control ? Move::WordLeft : Move::Left; break;
    case Key::Right: move = control ? Move::WordRight : Move::Right; break;
    case Key::Up: move = Move::Up; break;
    case Key::Down: move = Move::Down; break;
    case Key::PageUp: move = Move::PageUp; break;
    case Key::PageDown: move = Move::PageDown; break;
    case Key::Home: move = control ? Move::TextStart : Move::RowStart; break;
    case Key::End: move = control ? Move::TextEnd : Move::RowEnd; break;
    case Key::A:
      if (control) return SelectAll();
      return Response::NotHandled();
    case Key::C:
      if (control) return Copy();
      return Response::NotHandled();
    case Key::Insert:  // Shift+Insert pastes elsewhere: nothing here
      if (control && !modifiers.shift) return Copy();
      return Response::NotHandled();
    case Key::F10:
      if (modifiers.shift && !control) return ContextMenu(std::nullopt);
      return Response::NotHandled();
    case Key::Menu: return ContextMenu(std::nullopt);
    case Key::Backspace:
    case Key::Delete:
    case Key::X:
    case Key::V:
    case Key::Z:
    case Key::Y:
    case Key::Other: return Response::NotHandled();
  }
  Response response = Tracked(model_, [&] { model_.Key(move, modifiers.shift); });
  // A selection made with the keys is offered to X11's middle button.
  response.offer_selection = modifiers.shift && model_.HasSelection();
  return response;
}

Response Controller::Press(Point at, Modifiers modifiers, std::uint32_t time_ms, const ClickRules& rules,
                           bool double_click) {
  // Unsigned subtraction survives a clock that wraps: from 0xFFFFFFF0 to 0x10 is 32 ms. The test
  // of `clicks_` keeps the first press from matching the initial zeros.
  const bool again = clicks_ > 0 && time_ms - last_click_time_ <= rules.interval_ms &&
                     std::abs(at.x - last_click_.x) <= rules.slop_x && std::abs(at.y - last_click_.y) <= rules.slop_y;
  // Counts 1, 2, 3, then 3 % 3 + 1 = 1 again.
  clicks_ = again ? clicks_ % 3 + 1 : 1;
  if (double_click && clicks_ == 1) clicks_ = 2;
  last_click_time_ = time_ms;
  last_click_ = at;
  const Unit unit = clicks_ == 1 ? Unit::Character : clicks_ == 2 ? Unit::Word : Unit::Line;
  dragging_ = true;
  drag_point_ = at;
  const Point text = ToText(at);
  return ByUser(Tracked(model_, [&] { model_.Press(text.x, text.y, unit, modifiers.shift); }));
}

Response Controller::DragTo(Point at) {
  // After a release or a cancelled drag this empty answer has `drag_on` false, which ends the
  // platform's timer.
  if (!dragging_) return {};
  // Kept in view coordinates, so that DragOn adds the scroll as it is by then and reaches further
  // into the text each time.
  drag_point_ = at;
  const Point text = ToText(at);
  Response response = Tracked(model_, [&] { model_.DragTo(text.x, text.y); });
  response.drag_on = !InView(at);
  return ByUser(response);
}

Response Controller::DragOn() { return DragTo(drag_point_); }

Response Controller::Release() {
  // Read before it is cleared: a release with no drag under way offers nothing.
  const bool dragged = dragging_;
  dragging_ = false;
  // The selection made is offered to X11's middle button once, not on every move.
  Response response;
  response.offer_selection = dragged && model_.HasSelection();
  return response;
}

Response Controller::Wheel(double notches_x, double notches_y, Modifiers modifiers, double lines) {
  const double step = lines * model_.RowHeight();
  return ScrollBy(notches_x * step, notches_y * step, modifiers);
}

Response Controller::ScrollBy(double dx, double dy, Modifiers modifiers) {
  // Shift turns the wheel sideways where the text may be wider than the pane.
  if (!model_.WordWrap() && modifiers.shift && dx == 0) std::swap(dx, dy);
  // Subtracted, as positive means towards the start: one notch of 3 rows, each 20 high, takes a
  // scroll of 100 to 40.
  return Tracked(model_, [&] { model_.ScrollTo(model_.ScrollX() - dx, model_.ScrollY() - dy); });
}

Response Controller::ContextMenu(std::optional<Point> at) {
  Menu menu;
  menu.can_copy = model_.HasSelection();
  menu.can_select_all = !model_.Text().empty();
  if (at) {
    menu.at = *at;
  } else {
    // From the keyboard: below the caret, inside the view.
    const Box caret = model_.CaretBox(model_.Caret());
    // A caret at 400, 20 high, under a scroll of 300 gives y = 120; one scrolled out of view gives
    // the nearest edge.
    menu.at = {std::clamp(caret.left - model_.ScrollX(), 0.0, model_.ViewWidth()),
               std::clamp(caret.top + caret.height - model_.ScrollY(), 0.0, model_.ViewHeight())};
  }
  Response response;
  response.menu = menu;
  return response;
}

Response Controller::Choose(Command command) {
  switch (command) {
    case Command::Copy: return Copy();
    case Command::SelectAll: return SelectAll();
    case Command::Undo:
    case Command::Redo:
    case Command::Cut:
    case Command::Paste:
    case Command::Delete: break;  // the field's, not the pane's
  }
  return {};
}

Response Controller::Copy() const {
  Response response;
  // With nothing selected `copy` stays unset rather than empty, yet the key still counts as
  // handled.
  if (model_.HasSelection()) response.copy = model_.SelectedText();
  return response;
}

Response Controller::ByUser(Response response) {
  // Scrolling or copying moves no selection and so leaves the following as it was.
  if (response.change.SelectionMoved()) following_ = CaretAtEnd();
  return response;
}

Response Controller::FollowWrites(std::size_t caret) {
  // A drag holds its anchor where the press put it.
  if (!following_ || dragging_) return {};
  // Not passed through ByUser: a caret the program places short of the end does not stop the
  // following.
  return Tracked(model_, [&] {
    model_.SetSelection(caret, caret);
    model_.Show(model_.Caret());
  });
}

// Can only turn the following on. A caret at 50 clamped to a new text of 30 now stands at its end,
// so it follows.
void Controller::TextReplaced() { following_ = following_ || CaretAtEnd(); }

void Controller::FocusMovedOn() {
  if (!model_.HasSelection()) following_ = true;
}

Response Controller::SetSelection(std::size_t anchor, std::size_t caret) {
  return ByUser(Tracked(model_, [&] { model_.SetSelection(anchor, caret); }));
}

Response Controller::Show(std::size_t offset) {
  return Tracked(model_, [&] { model_.Show(offset); });
}

Response Controller::SelectAll() {
  Response response = Tracked(model_, [&] {
    model_.SetSelection(0, model_.Text().size());
    model_.Show(model_.Caret());
  });
  // The caret is at the end, but with text selected CaretAtEnd is false, so ByUser stops the
  // following.
  response.offer_selection = model_.HasSelection();
  return ByUser(response);
}

Response Controller::SetWordWrap(bool wrap) {
  if (wrap == model_.WordWrap()) return {};
  Response response = Tracked(model_, [&] {
    model_.SetWordWrap(wrap);
    model_.Show(model_.Caret());
  });
  // Tracked sees only selection and scroll; without this, a new layout that moved neither would
  // not be repainted.
  response.change.relaid = true;
  return response;
}

}  // namespace pane
