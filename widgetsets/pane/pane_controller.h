// What the user's input does to the pane, without a platform. Each pane turns its
// platform's events into these calls and carries out what they answer: it repaints what
// changed, tells screen readers, puts text on the clipboard, opens the context menu,
// runs the drag's timer. Which key does what, how clicks count, how a drag past the edge
// scrolls on, what the wheel scrolls and what the menu offers are decided here once, for
// every pane.
//
// Points are in the view: from the top left corner of the area text is drawn in, as the
// user sees it (the controller adds the scroll). Times are a platform's milliseconds,
// compared by their difference, so that a clock that wraps around does no harm.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "widgetsets/pane/pane_model.h"

namespace pane {

struct Point {
  double x = 0;
  double y = 0;
};

struct Modifiers {
  bool shift = false;
  bool control = false;
};

// The keys the pane answers, by what is printed on them.
// The pane answers the editing keys (Backspace to Y) not handled; the field's editor
// (editor.h) takes them.
enum class Key : unsigned char {
  Left, Right, Up, Down, PageUp, PageDown, Home, End, A, C, Insert, F10, Menu, Backspace, Delete, X, V, Z, Y, Other
};

// What moved: the selection (anchor and caret) and the view, before and after.
struct Change {
  std::size_t old_anchor = 0;
  std::size_t old_caret = 0;
  std::size_t anchor = 0;
  std::size_t caret = 0;
  bool scrolled = false;
  bool relaid = false;  // laid out again: everything is drawn anew

  bool CaretMoved() const { return old_caret != caret; }
  bool SelectionMoved() const { return old_anchor != anchor || old_caret != caret; }
  // A selection is shown now or was before, and it moved: the highlight changed.
  bool HighlightMoved() const { return SelectionMoved() && (old_anchor != old_caret || anchor != caret); }
  bool Any() const { return SelectionMoved() || scrolled || relaid; }
  // What has to be drawn again: all of the view, or only the caret where it was and is.
  bool RepaintsAll() const { return scrolled || relaid || HighlightMoved(); }
};

// Where the context menu opens and what it offers.
struct Menu {
  Point at;  // in the view
  bool can_copy = false;
  bool can_select_all = false;
  // The field's (editor.h); the pane offers Copy and Select All only.
  bool can_undo = false;
  bool can_redo = false;
  bool can_cut = false;
  bool can_paste = false;
  bool can_delete = false;
};

enum class Command : unsigned char { Copy, SelectAll, Undo, Redo, Cut, Paste, Delete };

// Where the text changed, in UTF-16 units: `removed` units at `at` of the text before
// gave way to `inserted` units of the text after.
struct TextEdit {
  std::size_t at;
  std::size_t removed;
  std::size_t inserted;
};

// How near in time and place a click must follow the last to count on from it, as the
// platform sets it.
struct ClickRules {
  std::uint32_t interval_ms = 500;
  double slop_x = 4;  // how far it may lie either way
  double slop_y = 4;
};

// What an input asks of the pane.
struct Response {
  bool handled = true;  // false: the key is not the pane's (Tab, letters): the platform's own
  Change change;
  // Text for the clipboard: the selection as held (valid until the text next changes).
  std::optional<std::u16string_view> copy;
  // The text changed there: repaint its row, tell screen readers (removed, then inserted).
  std::optional<TextEdit> edit;
  // The platform reads its clipboard's text (trimmed as its own field trims it) and hands
  // it to Editor::Paste.
  bool paste = false;
  // The selection is offered to the X11 primary selection, where a platform has one.
  bool offer_selection = false;
  std::optional<Menu> menu;
  // The pointer is held past the edge of the view while a drag goes on: call DragOn soon,
  // and on, until a response says otherwise.
  bool drag_on = false;

  // The key left to the platform.
  static Response NotHandled() {
    Response response;
    response.handled = false;
    return response;
  }
};

// Runs `act` on the model and answers what it moved: the selection and the view, and the
// text changed where `act` answers that.
template <typename Act>
Response Tracked(const Model& model, Act&& act) {
  Response response;
  Change& change = response.change;
  change.old_anchor = model.Anchor();
  change.old_caret = model.Caret();
  const double x = model.ScrollX();
  const double y = model.ScrollY();
  if constexpr (std::is_void_v<std::invoke_result_t<Act&>>) {
    act();
  } else {
    response.edit = act();
  }
  change.anchor = model.Anchor();
  change.caret = model.Caret();
  change.scrolled = x != model.ScrollX() || y != model.ScrollY();
  return response;
}

class Controller {
 public:
  explicit Controller(Model& model) : model_(model) {}

  Response KeyDown(Key key, Modifiers modifiers);
  // A press of the main button: one click places the caret (Shift extends), a second soon
  // after near it takes a word, a third the line, a fourth begins again. A platform that
  // tells double clicks itself says so: that press is a second click at least.
  Response Press(Point at, Modifiers modifiers, std::uint32_t time_ms, const ClickRules& rules,
                 bool double_click = false);
  // The pointer moved with the button held; DragOn drags again to where it last was (the
  // view has scrolled under it).
  Response DragTo(Point at);
  Response DragOn();
  Response Release();
  // The drag ends without a release: the platform took the pointer away.
  void CancelDrag() { dragging_ = false; }
  bool Dragging() const { return dragging_; }
  // The wheel: notches (a fraction for a fine wheel) of `lines` rows each, positive
  // towards the text's start; Shift turns it sideways where the rows do not wrap.
  Response Wheel(double notches_x, double notches_y, Modifiers modifiers, double lines);
  // The same in pixels, for a touchpad.
  Response ScrollBy(double dx, double dy, Modifiers modifiers);
  // The context menu: at a point of the pointer's, or from the keyboard, at the caret.
  Response ContextMenu(std::optional<Point> at);
  Response Choose(Command command);

  // The program's caret after a write, to follow the end of the text: placed and shown
  // while the pane follows the writes. It does so until the user leaves the caret
  // elsewhere or selects; the user's caret and selection then stay, however many writes
  // come, until the user brings the caret back to the end with nothing selected, the
  // program replaces the text, or the focus moves on to another control of the window
  // while nothing is selected.
  Response FollowWrites(std::size_t caret);
  bool FollowsWrites() const { return following_; }
  // The program replaced the text (the model has clamped the selection to it).
  void TextReplaced();
  // The focus went to another control of the pane's window, not to another window or a menu.
  void FocusMovedOn();

  // What the user does to the selection through a screen reader, and the program's own
  // selection.
  Response SetSelection(std::size_t anchor, std::size_t caret);
  Response Show(std::size_t offset);
  Response SelectAll();
  Response SetWordWrap(bool wrap);

 private:
  Point ToText(Point at) const { return {at.x + model_.ScrollX(), at.y + model_.ScrollY()}; }
  bool InView(Point at) const;
  Response Copy() const;
  Response PressedKey(Key key, Modifiers modifiers);
  // After the user's input: where it moved the caret or the selection, the pane follows
  // the writes if they were left at the end.
  Response ByUser(Response response);
  bool CaretAtEnd() const { return !model_.HasSelection() && model_.Caret() == model_.Text().size(); }

  Model& model_;
  bool dragging_ = false;
  Point drag_point_;
  int clicks_ = 0;
  std::uint32_t last_click_time_ = 0;
  Point last_click_;
  bool following_ = true;
};

}  // namespace pane
