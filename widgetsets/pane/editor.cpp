/*
 * Turns keys, typed text, menu commands and preedits into changes of the model, made inside
 * callbacks given to Tracked, which hand back one TextEdit for what they changed. Edit records a
 * step on the undo list, and Apply moves steps between that list and the redo list. Compose and
 * DropComposition change the model directly, so a preedit leaves no step. Since the steps' offsets
 * count the text without a preedit, an edit first calls DropComposition and only then reads the
 * caret or selection, and Merge joins the two changes.
 */
#include "widgetsets/pane/editor.h"

#include <utf8proc.h>

#include <algorithm>

#include "widgetsets/pane/characters.h"

namespace pane {

namespace {

// The model is untouched here: the answer asks the platform for its clipboard's text, which comes
// in by a call of its own.
Response AskForPaste() {
  Response response;
  response.paste = true;
  return response;
}

// One edit that does what `first` and then `second` did.
std::optional<TextEdit> Merge(std::optional<TextEdit> first, std::optional<TextEdit> second) {
  if (!first) return second;
  if (!second) return first;
  // The offsets of `second` count the text as `first` left it, so the ends are compared in that
  // middle text and then carried back to the old text and forward to the new. Removing 3 units at
  // 2, then replacing 1 unit at 6 with 4, gives a middle end of 7, an old end of 10 and a new end
  // of 10: {2, 8, 8}.
  const std::size_t start = std::min(first->at, second->at);
  const std::size_t end_between = std::max(first->at + first->inserted, second->at + second->removed);
  const std::size_t end_before = end_between - first->inserted + first->removed;
  const std::size_t end_after = end_between - second->removed + second->inserted;
  return TextEdit{start, end_before - start, end_after - start};
}

// Spacing marks (Mc) are left out, so Backspace after one takes the whole character.
bool IsCombiningMark(char32_t code_point) {
  const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(code_point));
  return category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_ME;
}

}  // namespace

// The controller works on the same model, so caret moves it makes show up in the selection that
// Edit compares. The model is held by reference and must outlive the editor.
Editor::Editor(Model& model) : model_(model), controller_(model) { model_.SetSingleLine(true); }

// The anchor lies after the caret when the selection was made backwards; with no selection both
// ends are the caret.
std::pair<std::size_t, std::size_t> Editor::SelectionRange() const {
  return {std::min(model_.Anchor(), model_.Caret()), std::max(model_.Anchor(), model_.Caret())};
}

// ---- Keys ----

Response Editor::KeyDown(Key key, Modifiers modifiers) {
  const bool control = modifiers.control;
  const bool shift = modifiers.shift;
  switch (key) {
    case Key::Backspace: return Backspace(control);
    case Key::Delete:
      if (shift && !control) return Cut();
      return Delete(control);
    case Key::X:
      if (control) return Cut();
      return Response::NotHandled();
    case Key::V:
      if (control) return AskForPaste();
      return Response::NotHandled();
    case Key::Z:
      if (control) return shift ? Redo() : Undo();
      return Response::NotHandled();
    case Key::Y:
      if (control) return Redo();
      return Response::NotHandled();
    // Ctrl+Insert leaves the switch here and reaches the controller, as Ctrl+C does by the default
    // case.
    case Key::Insert:
      if (shift && !control) return AskForPaste();
      break;
    // Answered here so that the controller does not get them.
    case Key::Up:
    case Key::Down:
    case Key::PageUp:
    case Key::PageDown: return Response::NotHandled();
    case Key::F10:
      if (shift && !control) return ContextMenu(std::nullopt, true);
      return Response::NotHandled();
    case Key::Menu: return ContextMenu(std::nullopt, true);
    default: break;
  }
  Response response = controller_.KeyDown(key, modifiers);
  // A move or a selection by the keys ends the typing that more typing would join.
  if (response.handled) typing_open_ = false;
  return response;
}

// ---- Edits ----

Response Editor::Type(std::u16string_view text) {
  // Returns before the composition is dropped, unlike Commit, where empty text still ends the
  // composition.
  if (text.empty()) return {};
  return ReplaceSelection(text, Kind::Typing);
}

Response Editor::Paste(std::u16string_view text) {
  if (text.empty()) return {};
  return ReplaceSelection(text, Kind::Other);
}

Response Editor::ReplaceSelection(std::u16string_view text, Kind kind) {
  return Tracked(model_, [&] {
    const std::optional<TextEdit> dropped = DropComposition();
    if (text.empty()) return dropped;
    // Read after the drop, which may have moved the caret and shortened the text.
    const auto [from, to] = SelectionRange();
    return Merge(dropped, Edit(from, to, text, kind));
  });
}

Response Editor::PasteAt(Point at, std::u16string_view text) {
  if (text.empty()) return {};
  return Tracked(model_, [&] {
    const std::optional<TextEdit> dropped = DropComposition();
    // The point is relative to the view, so the scroll offsets are added to reach the laid-out
    // text. The composition is gone by now, so the offset fits the text Edit changes.
    const std::size_t offset = model_.OffsetAt(at.x + model_.ScrollX(), at.y + model_.ScrollY());
    return Merge(dropped, Edit(offset, offset, text, Kind::Other));
  });
}

std::optional<TextEdit> Editor::Edit(std::size_t from, std::size_t to, std::u16string_view text, Kind kind) {
  // A change of nothing makes no step and keeps the redo list, the cut text and the open typing
  // step.
  if (from == to && text.empty()) return std::nullopt;
  cut_.clear();
  const Selection before{model_.Anchor(), model_.Caret()};
  // The pointer moves the caret without clearing typing_open_, so the selection is compared too.
  // After a step at 4 of length 3, a letter joins only if it goes in at 7 with the selection still
  // as that step left it.
  const bool joins = kind == Kind::Typing && typing_open_ && !undo_.empty() && from == to &&
                     from == undo_.back().at + undo_.back().length && before.anchor == undo_.back().after.anchor &&
                     before.caret == undo_.back().after.caret;
  // Copied before Replace, which changes the text the view points into.
  std::u16string removed(std::u16string_view(model_.Text()).substr(from, to - from));
  model_.Replace(from, to, text);
  const std::size_t caret = from + text.size();
  model_.SetSelection(caret, caret);
  model_.Show(model_.Caret());
  const Selection after{model_.Anchor(), model_.Caret()};
  // Nothing was removed (from == to), so `held` and `before` stay those of the first keystroke,
  // and one undo brings back what that keystroke replaced.
  if (joins) {
    undo_.back().length += text.size();
    undo_.back().after = after;
  } else {
    undo_.push_back({from, text.size(), std::move(removed), before, after});
  }
  // The redo steps' offsets fit the text as it was before this edit.
  redo_.clear();
  typing_open_ = kind == Kind::Typing;
  // A space typed after a word ends the word's step.
  if (typing_open_ && caret > 0 && WordClassAt(model_.Text(), caret - 1) == WordClass::Space) {
    // After "cat" the space closes the step. A second space finds a space before it, so its new
    // step stays open and the next word joins it.
    const std::size_t space = model_.PreviousCharacter(caret);
    if (space > 0 && WordClassAt(model_.Text(), model_.PreviousCharacter(space)) == WordClass::Word) {
      typing_open_ = false;
    }
  }
  return TextEdit{from, to - from, text.size()};
}

std::optional<TextEdit> Editor::EditSelection() {
  const auto [from, to] = SelectionRange();
  return Edit(from, to, {}, Kind::Other);
}

Response Editor::DeleteSelection() {
  return Tracked(model_, [&] {
    const std::optional<TextEdit> dropped = DropComposition();
    return Merge(dropped, EditSelection());
  });
}

Response Editor::Backspace(bool word) {
  return Tracked(model_, [&] {
    const std::optional<TextEdit> dropped = DropComposition();
    if (model_.HasSelection()) return Merge(dropped, EditSelection());
    const std::size_t caret = model_.Caret();
    if (caret == 0) return dropped;
    std::size_t from = word ? model_.PreviousWordStart(caret) : model_.PreviousCharacter(caret);
    if (!word) {
      // Where the character ends in a combining mark, only that mark goes.
      const std::u16string_view text = model_.Text();
      // Finds the start of the last code point, stepping back over a surrogate pair. For "e" and
      // U+0301 with the caret at 2, `from` is 0 and `last` is 1, so only the accent goes. A
      // character of one code point has last == from and goes whole, even if it is a mark.
      std::size_t last = caret - 1;
      if (last > from && IsLowSurrogate(text[last]) && IsHighSurrogate(text[last - 1])) --last;
      std::size_t length = 0;
      if (last > from && IsCombiningMark(CodePointAt(text, last, &length))) from = last;
    }
    return Merge(dropped, Edit(from, caret, {}, Kind::Other));
  });
}

Response Editor::Delete(bool word) {
  return Tracked(model_, [&] {
    const std::optional<TextEdit> dropped = DropComposition();
    if (model_.HasSelection()) return Merge(dropped, EditSelection());
    const std::size_t caret = model_.Caret();
    const std::size_t to = word ? model_.NextWordStart(caret) : model_.NextCharacter(caret);
    return Merge(dropped, Edit(caret, to, {}, Kind::Other));
  });
}

Response Editor::Cut() {
  std::u16string text;
  Response response = Tracked(model_, [&] {
    const std::optional<TextEdit> dropped = DropComposition();
    // Taken after the drop, so no preedit is in it, and before the deletion empties the selection.
    text = model_.SelectedText();
    return Merge(dropped, EditSelection());
  });
  // With nothing selected `copy` stays unset, so no empty text is offered to the clipboard.
  if (text.empty()) return response;
  // Set after the deletion, because Edit clears cut_.
  cut_ = std::move(text);
  response.copy = cut_;
  return response;
}

// ---- Undo and redo ----

Response Editor::Undo() { return Apply(undo_, redo_, true); }
Response Editor::Redo() { return Apply(redo_, undo_, false); }

// Swaps the step's range with its held text and pushes the mirror image on the other list. Typing
// "abc" over "x" at 4 is {4, 3, "x"}; undoing it puts "x" back and leaves {4, 1, "abc"} for redo.
// `before` and `after` pass over unchanged, and `undoing` picks which one to restore.
Response Editor::Apply(std::vector<Step>& from, std::vector<Step>& to, bool undoing) {
  return Tracked(model_, [&] {
    std::optional<TextEdit> edit = DropComposition();
    typing_open_ = false;
    if (from.empty()) return edit;
    cut_.clear();
    Step step = std::move(from.back());
    from.pop_back();
    // Within the text, should it have been changed behind the editor's back.
    step.at = std::min(step.at, model_.Text().size());
    // Uses `at` as already limited, so the subtraction cannot wrap below zero.
    step.length = std::min(step.length, model_.Text().size() - step.at);
    std::u16string replaced(std::u16string_view(model_.Text()).substr(step.at, step.length));
    model_.Replace(step.at, step.at + step.length, step.held);
    const Selection selection = undoing ? step.before : step.after;
    model_.SetSelection(selection.anchor, selection.caret);
    model_.Show(model_.Caret());
    edit = Merge(edit, TextEdit{step.at, step.length, step.held.size()});
    to.push_back({step.at, step.held.size(), std::move(replaced), step.before, step.after});
    return edit;
  });
}

// ---- The menu ----

Response Editor::Choose(Command command) {
  switch (command) {
    case Command::Undo: return Undo();
    case Command::Redo: return Redo();
    case Command::Cut: return Cut();
    case Command::Paste: return AskForPaste();
    case Command::Delete:
      // Without a selection the command does nothing and a composition stays, whereas
      // DeleteSelection would drop it.
      if (model_.HasSelection()) return DeleteSelection();
      return {};
    case Command::Copy:
    case Command::SelectAll: return controller_.Choose(command);
  }
  return {};
}

Response Editor::ContextMenu(std::optional<Point> at, bool clipboard_has_text) {
  Response response = controller_.ContextMenu(at);
  // Relies on the controller filling in a menu with or without a point. The selection is asked for
  // after that call, so the entries fit what it left.
  Menu& menu = *response.menu;
  menu.can_undo = CanUndo();
  menu.can_redo = CanRedo();
  menu.can_cut = model_.HasSelection();
  menu.can_delete = model_.HasSelection();
  menu.can_paste = clipboard_has_text;
  return response;
}

// ---- Input methods ----

Response Editor::Compose(std::u16string_view preedit, std::size_t caret) {
  if (preedit.empty()) return CancelComposition();
  return Tracked(model_, [&] {
    std::optional<TextEdit> edit;
    if (!composition_) {
      // Only the first preedit deletes the selection, as a step that can be undone; later ones
      // replace the preedit before them.
      if (model_.HasSelection()) edit = EditSelection();
      // Text committed later starts a step of its own instead of joining what was typed before the
      // composition.
      typing_open_ = false;
      composition_ = {{model_.Caret(), 0}};
    }
    // These are copies, so `length` is still the old preedit's when the change is reported below,
    // after composition_ has been set anew.
    const auto [start, length] = *composition_;
    model_.Replace(start, start + length, preedit);
    composition_ = {{start, preedit.size()}};
    const std::size_t at = start + std::min(caret, preedit.size());
    model_.SetSelection(at, at);
    model_.Show(model_.Caret());
    return Merge(edit, TextEdit{start, length, preedit.size()});
  });
}

Response Editor::Commit(std::u16string_view text) { return ReplaceSelection(text, Kind::Typing); }

Response Editor::CancelComposition() {
  return Tracked(model_, [&] { return DropComposition(); });
}

std::optional<TextEdit> Editor::DropComposition() {
  if (!composition_) return std::nullopt;
  // Copied out before the reset, which would leave nothing to read.
  const auto [start, length] = *composition_;
  composition_.reset();
  // The selection moves with the text, as for any edit: a caret inside goes to its start.
  model_.Replace(start, start + length, {});
  model_.Show(model_.Caret());
  return TextEdit{start, length, 0};
}

std::optional<std::pair<std::size_t, std::size_t>> Editor::Composition() const {
  if (!composition_) return std::nullopt;
  return std::pair{composition_->first, composition_->first + composition_->second};
}

// ---- The program's text ----

std::u16string Editor::Text() const {
  const std::u16string_view text = model_.Text();
  if (!composition_) return std::u16string(text);
  // The limits keep substr within the text and `end` at or after `start`. With "abXYcd" and a
  // composition at 2 of length 2, the result is "abcd".
  const std::size_t start = std::min(composition_->first, text.size());
  const std::size_t end = std::min(start + composition_->second, text.size());
  std::u16string result;
  result.reserve(text.size() - (end - start));
  result.append(text.substr(0, start));
  result.append(text.substr(end));
  return result;
}

Response Editor::SetText(std::u16string text) {
  Response response = Tracked(model_, [&] {
    // Counts any preedit too, as the reported change replaces all the model held; so the
    // composition is just forgotten, not removed first.
    const std::size_t old_size = model_.Text().size();
    composition_.reset();
    undo_.clear();
    redo_.clear();
    typing_open_ = false;
    cut_.clear();
    // Read before the text is moved away.
    const std::size_t size = text.size();
    model_.SetText(std::move(text));
    model_.SetSelection(size, size);
    model_.Show(model_.Caret());
    return std::optional<TextEdit>(TextEdit{0, old_size, size});
  });
  response.change.relaid = true;
  return response;
}

std::size_t Editor::MemoryBytes() const {
  // Capacities are counted, not sizes, since spare room is held too. sizeof(Step) covers only the
  // string object, so the held characters are added below; the model, a reference, is not
  // included.
  std::size_t bytes = sizeof(*this) + (undo_.capacity() + redo_.capacity()) * sizeof(Step) +
                      cut_.capacity() * sizeof(char16_t);
  for (const std::vector<Step>* steps : {&undo_, &redo_}) {
    for (const Step& step : *steps) bytes += step.held.capacity() * sizeof(char16_t);
  }
  return bytes;
}

}  // namespace pane
