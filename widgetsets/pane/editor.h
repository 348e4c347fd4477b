// The text field without a widget: what typing, the editing keys, the clipboard, undo and
// redo, the context menu and input methods do to a one-row model (Model::SetSingleLine).
// Qt's field and Win32's field turn their platform's events into these calls and carry
// out what they answer, as the panes do with the Controller (pane_controller.h), which the
// editor hands moves, selection by keys and the pointer.
//
// Deleting goes by characters as Marquill counts them (characters.h): Delete removes the
// character after the caret; Backspace the one before it, but where that character ends
// in a combining mark (general category Mn or Me), only its last code point, as the
// platforms' own fields do. A surrogate pair or "\r\n" is never split. Ctrl+Backspace and
// Ctrl+Delete delete to the previous and next word start. With a selection, each deletes
// the selection.
//
// Undo restores the text and the selection as they were before the step, redo as they
// were after it. Typing that follows typing is one step, until the caret is moved
// otherwise, a word ends (a space typed after it closes the step), or another edit comes.
// A step that inserted text holds only where and how much; the text it removed is held
// until it is undone (then the text it inserted is held for redo instead), so a paste of
// a long text costs the history nothing but its place.
//
// An input method's composition is shown in the model's text, where it is laid out and
// drawn like the rest, but it is not the program's text (Text() leaves it out) and it
// never enters the history. Every edit, undo or redo drops a composition first.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "widgetsets/pane/pane_controller.h"
#include "widgetsets/pane/pane_model.h"

namespace pane {

class Editor {
 public:
  // The model is the field's: the editor makes it one row (Model::SetSingleLine(true)).
  explicit Editor(Model& model);

  // Editing keys first (Backspace, Delete, Ctrl+Backspace/Delete by word, Ctrl+X/C/V,
  // Shift+Delete cut, Ctrl+Insert copy, Shift+Insert paste, Ctrl+Z undo, Ctrl+Y and
  // Ctrl+Shift+Z redo, Shift+F10/Menu menu); moves and selection by the pane's
  // Controller (Left/Right/Home/End, word moves, Ctrl+A); Up/Down/Page keys not handled.
  // A menu opened from the keys offers Paste: the platform, which knows its clipboard,
  // clears can_paste where the clipboard holds no text.
  Response KeyDown(Key key, Modifiers modifiers);
  // Text typed (a key's text, an input method's commit outside a composition): replaces
  // the selection.
  Response Type(std::u16string_view text);
  // The clipboard's text, as the platform trimmed it, replaces the selection; one undo step.
  Response Paste(std::u16string_view text);
  // Middle click (X11): pastes at the point, leaving the selection elsewhere alone (not
  // replaced); the caret ends after what was pasted.
  Response PasteAt(Point at, std::u16string_view text);
  Response Choose(Command command);
  // The menu offers what can be done now; `clipboard_has_text` is the platform's answer.
  Response ContextMenu(std::optional<Point> at, bool clipboard_has_text);

  // The pointer and the wheel, as the pane takes them (click, drag, autoscroll, double
  // click word, triple click all of the single row): the pane's Controller.
  Controller& Pointer() { return controller_; }

  // Input methods. A composition replaces the selection at the caret (the selection is
  // deleted as an edit of its own) and is shown in the model's text. `caret` is within
  // `preedit`; an empty preedit ends the composition.
  Response Compose(std::u16string_view preedit, std::size_t caret);
  Response Commit(std::u16string_view text);  // ends any composition; inserts as typed
  Response CancelComposition();
  // The composition's range in the model's text, while there is one (to underline it and
  // place the candidate window at Model::CaretBox).
  std::optional<std::pair<std::size_t, std::size_t>> Composition() const;

  // What the program reads and writes. Text() leaves any composition out: one copy.
  std::u16string Text() const;
  // Clears undo and redo and any composition; the caret goes to the end.
  Response SetText(std::u16string text);

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }

  // What the editor holds beside the model, in bytes: its history and the text cut.
  std::size_t MemoryBytes() const;

 private:
  struct Selection {
    std::size_t anchor;
    std::size_t caret;
  };
  // One step of the history: text[at, at + length) was put where `held` stood (on the
  // undo list) or `held` was put back where text[at, at + length) stood (on the redo list).
  struct Step {
    std::size_t at;
    std::size_t length;
    std::u16string held;
    Selection before;
    Selection after;
  };
  enum class Kind { Typing, Other };

  // Replaces text[from, to) with `text` as one step of the history (or part of the typing
  // step), the caret after it; answers what changed. The callers answer what moved.
  std::optional<TextEdit> Edit(std::size_t from, std::size_t to, std::u16string_view text, Kind kind);
  // Drops any composition, then `text`, where there is any, replaces the selection.
  Response ReplaceSelection(std::u16string_view text, Kind kind);
  // Edit of the selection to nothing.
  std::optional<TextEdit> EditSelection();
  Response DeleteSelection();
  Response Backspace(bool word);
  Response Delete(bool word);
  Response Cut();
  Response Undo();
  Response Redo();
  // Moves a step from one list to the other, applying it.
  Response Apply(std::vector<Step>& from, std::vector<Step>& to, bool undoing);
  // Drops a composition (its text leaves the model); the change it made, if any.
  std::optional<TextEdit> DropComposition();
  std::pair<std::size_t, std::size_t> SelectionRange() const;

  Model& model_;
  Controller controller_;
  std::vector<Step> undo_;
  std::vector<Step> redo_;
  bool typing_open_ = false;  // the last undo step is typing that more typing joins
  std::u16string cut_;        // what Cut put on the clipboard, kept until the next edit
  std::optional<std::pair<std::size_t, std::size_t>> composition_;  // start, length
};

}  // namespace pane
