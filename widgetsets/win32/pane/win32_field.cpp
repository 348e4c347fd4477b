#include "widgetsets/win32/pane/win32_field.h"

#include <algorithm>
#include <climits>
#include <utility>

#include <imm.h>

namespace win32set {

namespace {

// Room between the client edge and the text, as an EDIT leaves it.
constexpr int kFieldMargin = 1;

// What a one-line EDIT keeps of a paste: up to the first line feed, and without the
// carriage return just before it; a lone carriage return stays.
std::u16string_view FirstLine(std::u16string_view text) {
  const std::size_t feed = text.find(u'\n');
  if (feed == std::u16string_view::npos) return text;
  return text.substr(0, feed > 0 && text[feed - 1] == u'\r' ? feed - 1 : feed);
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

void RegisterFieldClass() { RegisterTextWindowClass(kFieldClass); }

CompositionReader ImmCompositionReader() {
  return {.text =
              [](HWND hwnd, DWORD kind) {
                std::u16string text;
                HIMC context = ImmGetContext(hwnd);
                if (context == nullptr) return text;
                const LONG bytes = ImmGetCompositionStringW(context, kind, nullptr, 0);
                if (bytes > 0) {
                  text.resize(static_cast<std::size_t>(bytes) / sizeof(char16_t));
                  const LONG got = ImmGetCompositionStringW(context, kind, text.data(), static_cast<DWORD>(bytes));
                  text.resize(got > 0 ? static_cast<std::size_t>(got) / sizeof(char16_t) : 0);
                }
                ImmReleaseContext(hwnd, context);
                return text;
              },
          .cursor = [](HWND hwnd) -> std::size_t {
            HIMC context = ImmGetContext(hwnd);
            if (context == nullptr) return 0;
            const LONG at = ImmGetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0);
            ImmReleaseContext(hwnd, context);
            return at > 0 ? static_cast<std::size_t>(at) : 0;
          }};
}

Win32Field::Win32Field(HWND hwnd, std::function<std::wstring()> name, const uia::Functions* automation)
    : Win32TextWindow(hwnd, kFieldMargin, automation),
      editor_(model_),
      name_(std::move(name)),
      composition_(ImmCompositionReader()) {
  // One row, never laid out whole again: what shaping ahead learns would not be met.
  shaper_.SetKeeping(false);
}

Win32Field::~Win32Field() { LetReadersGo(); }

void Win32Field::SetText(std::u16string text) {
  Apply(editor_.SetText(std::move(text)));
  Apply(editor_.Pointer().SetSelection(0, 0));
  Show(0);
  // Readers read it all again, whether or not the editor counted it an edit.
  RaiseValueChanged(hwnd_);
  Automation().TextChanged();
  InvalidateAll();
}

void Win32Field::SetSelection(std::size_t anchor, std::size_t caret) {
  const std::size_t size = model_.Text().size();
  Apply(editor_.Pointer().SetSelection(std::min(anchor, size), std::min(caret, size)));
}

void Win32Field::Show(std::size_t offset) { Apply(editor_.Pointer().Show(offset)); }

bool Win32Field::ReplaceText(std::u16string_view text) {
  if (hwnd_ == nullptr || !IsWindowEnabled(hwnd_)) return false;
  Apply(editor_.Choose(pane::Command::SelectAll));
  Apply(editor_.Paste(text));
  return true;
}

void Win32Field::NameChanged() {
  if (hwnd_) NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd_, OBJID_CLIENT, CHILDID_SELF);
}

pane::Response Win32Field::ContextMenu(std::optional<pane::Point> at) {
  return editor_.ContextMenu(at, ClipboardHasText());
}

void Win32Field::Apply(const pane::Response& response) {
  if (response.edit) {
    // One row: what an edit changes is the row from the edit on, which is all there is in
    // view. Painted with the next paint, not a frame later: edits come at the user's pace.
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
    RaiseValueChanged(hwnd_);
    Automation().TextChanged();
  }
  if (response.change.CaretMoved()) RaiseCaretMoved(hwnd_);
  if (response.change.SelectionMoved() || response.edit) Automation().SelectionChanged();
  if (response.menu && response.menu->can_paste && !ClipboardHasText()) {
    // A menu from the keys offers Paste whatever the clipboard holds.
    pane::Response offered = response;
    offered.menu->can_paste = false;
    Carry(offered);
  } else {
    Carry(response);
  }
  if (editor_.Composition()) PlaceInputMethod();
  if (response.paste) {
    if (const std::optional<std::u16string> pasted = ClipboardText()) {
      const std::u16string_view line = FirstLine(*pasted);
      // Nothing before the first line break still takes the selection's place, as in an EDIT.
      if (line.empty() && model_.HasSelection()) {
        Apply(editor_.Choose(pane::Command::Delete));
      } else {
        Apply(editor_.Paste(line));
      }
    }
  }
}

// ---- Typing and input methods ----

void Win32Field::Typed(WPARAM wparam) {
  const auto unit = static_cast<char16_t>(wparam);
  if (IsHighSurrogate(unit)) {
    high_surrogate_ = unit;
    return;
  }
  const std::optional<char16_t> high = std::exchange(high_surrogate_, std::nullopt);
  if (IsLowSurrogate(unit)) {
    if (!high) return;  // half a character: nothing to type
    const char16_t pair[] = {*high, unit};
    Apply(editor_.Type(std::u16string_view(pair, 2)));
    return;
  }
  // Control characters (Backspace, Enter, Tab, Escape, Ctrl+letters) are the keys' own.
  if (unit < 0x20 || unit == 0x7F) return;
  Apply(editor_.Type(std::u16string_view(&unit, 1)));
}

void Win32Field::Composed(LPARAM changed) {
  if (changed & GCS_RESULTSTR) Apply(editor_.Commit(composition_.text(hwnd_, GCS_RESULTSTR)));
  if (changed & GCS_COMPSTR) {
    const std::u16string preedit = composition_.text(hwnd_, GCS_COMPSTR);
    const std::size_t caret = (changed & GCS_CURSORPOS) ? composition_.cursor(hwnd_) : preedit.size();
    if (preedit.empty()) {
      if (editor_.Composition()) Apply(editor_.CancelComposition());
    } else {
      Apply(editor_.Compose(preedit, std::min(caret, preedit.size())));
    }
  }
}

void Win32Field::EndComposition() {
  if (editor_.Composition()) Apply(editor_.CancelComposition());
}

void Win32Field::PlaceInputMethod() {
  if (hwnd_ == nullptr) return;
  HIMC context = ImmGetContext(hwnd_);
  if (context == nullptr) return;
  const RECT caret = CaretRect();
  COMPOSITIONFORM composition{};
  composition.dwStyle = CFS_POINT;
  composition.ptCurrentPos = {caret.left, caret.top};
  ImmSetCompositionWindow(context, &composition);
  // The candidates below the caret, never over it.
  CANDIDATEFORM candidates{};
  candidates.dwIndex = 0;
  candidates.dwStyle = CFS_EXCLUDE;
  candidates.ptCurrentPos = {caret.left, caret.bottom};
  candidates.rcArea = caret;
  ImmSetCandidateWindow(context, &candidates);
  LOGFONTW font{};
  if (font_ && GetObjectW(font_, sizeof font, &font) == sizeof font) ImmSetCompositionFontW(context, &font);
  ImmReleaseContext(hwnd_, context);
}

// ---- The window's messages ----

std::optional<LRESULT> Win32Field::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (hwnd_ == nullptr) return std::nullopt;
  switch (message) {
    case WM_SETFOCUS:
      MakeCaret();
      if (model_.HasSelection()) InvalidateAll();
      return 0;
    case WM_KILLFOCUS: {
      // An input method finishes what it composes where the focus goes away, as it does in an EDIT.
      if (editor_.Composition()) {
        if (HIMC context = ImmGetContext(hwnd_)) {
          ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
          ImmReleaseContext(hwnd_, context);
        }
        EndComposition();
      }
      DropCaret();
      EndDrag();
      high_surrogate_.reset();
      if (model_.HasSelection()) InvalidateAll();
      return 0;
    }
    case WM_ENABLE:
      if (!wparam) {
        DropCaret();
        EndDrag();
      }
      break;
    case WM_KEYDOWN: {
      const pane::Response response = editor_.KeyDown(KeyOf(wparam), HeldModifiers());
      if (!response.handled) return std::nullopt;
      Apply(response);
      return 0;
    }
    case WM_CHAR: Typed(wparam); return 0;
    case WM_IME_SETCONTEXT:
      // The composition is drawn in the field, not in the input method's own window.
      return DefWindowProcW(hwnd_, message, wparam, lparam & ~static_cast<LPARAM>(ISC_SHOWUICOMPOSITIONWINDOW));
    case WM_IME_STARTCOMPOSITION: PlaceInputMethod(); return 0;
    case WM_IME_COMPOSITION: Composed(lparam); return 0;
    case WM_IME_ENDCOMPOSITION: EndComposition(); return 0;
    case WM_IME_CHAR: return 0;  // what a composition gives comes with GCS_RESULTSTR
    // The edit commands other programs send an EDIT.
    case WM_CUT: Apply(editor_.Choose(pane::Command::Cut)); return 0;
    case WM_COPY: Apply(editor_.Choose(pane::Command::Copy)); return 0;
    case WM_PASTE: Apply(editor_.Choose(pane::Command::Paste)); return 0;
    case WM_CLEAR: Apply(editor_.Choose(pane::Command::Delete)); return 0;
    case WM_UNDO:
    case EM_UNDO: {
      const bool could = editor_.CanUndo();
      Apply(editor_.Choose(pane::Command::Undo));
      return could;
    }
    case EM_CANUNDO: return editor_.CanUndo();
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const char16_t*>(lparam);
      SetText(text ? std::u16string(text) : std::u16string());
      return TRUE;
    }
    default: break;
  }
  return HandleShared(message, wparam, lparam);
}

}  // namespace win32set
