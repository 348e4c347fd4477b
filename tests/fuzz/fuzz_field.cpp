// The text field's model and editor on the fake shaper. The fuzz bytes choose one of two
// runs:
// - the one-row model edited anywhere (Model::Replace at any offsets, inside characters
//   and surrogate pairs too), with views, scrolls, keys, clicks and selections between:
//   after every step the checks of pane_checks.h hold;
// - the editor driven as a user would (typing, pasting, middle clicks, every key with
//   every modifier, the menu's commands, compositions, SetText, the pointer, the wheel):
//   after every step the edit each answer tells, applied to the text as it was, gives the
//   model's text, the program's text is the model's without the composition, and the
//   checks hold; at the end, undoing everything gives the text last set, and redoing as
//   many steps the text before.
// Either way, at the end the row, shaped whole, is drawn as a model given the whole text
// at once draws it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/pane_checks.h"
#include "tests/support/fake_shaper.h"
#include "widgetsets/pane/editor.h"
#include "widgetsets/pane/pane_model.h"

namespace {

using pane_checks::Check;
using pane_checks::Layout;
using pane_checks::Require;
using pane_checks::TextFrom;

constexpr int kMaxSteps = 48;

pane::Modifiers ModifiersFrom(FuzzedDataProvider& data) {
  pane::Modifiers modifiers;
  modifiers.shift = data.ConsumeBool();
  modifiers.control = data.ConsumeBool();
  return modifiers;
}

pane::Point PointFrom(FuzzedDataProvider& data) {
  return {data.ConsumeFloatingPointInRange(-50.0, 700.0), data.ConsumeFloatingPointInRange(-10.0, 40.0)};
}

// One step of a run on the model alone; `written` follows what the model should hold.
void ModelStep(FuzzedDataProvider& data, pane::Model& model, std::u16string& written) {
  switch (data.ConsumeIntegralInRange(0, 7)) {
    case 0:
    case 1:
    case 2: {
      std::size_t from = data.ConsumeIntegralInRange<std::size_t>(0, written.size());
      std::size_t to = data.ConsumeIntegralInRange<std::size_t>(0, written.size());
      if (from > to) std::swap(from, to);
      const std::u16string text = data.ConsumeBool() ? std::u16string() : TextFrom(data);
      written.replace(from, to - from, text);
      model.Replace(from, to, text);
      break;
    }
    case 3:
      written = TextFrom(data);
      model.SetText(written);
      break;
    case 4:
      model.SetView(data.ConsumeIntegralInRange(1, 600), data.ConsumeIntegralInRange(1, 60));
      break;
    case 5:
      model.Key(static_cast<pane::Move>(data.ConsumeIntegralInRange(0, static_cast<int>(pane::Move::TextEnd))),
                data.ConsumeBool());
      break;
    case 6: {
      const pane::Point at = PointFrom(data);
      model.Press(at.x + model.ScrollX(), at.y, static_cast<pane::Unit>(data.ConsumeIntegralInRange(0, 2)),
                  data.ConsumeBool());
      break;
    }
    default:
      model.ScrollTo(data.ConsumeFloatingPointInRange(-1e5, 1e5), 0);
      break;
  }
}

// One step of a run on the editor: its answer.
pane::Response EditorStep(FuzzedDataProvider& data, pane::Editor& editor, pane::Model& model, std::uint32_t& time) {
  switch (data.ConsumeIntegralInRange(0, 12)) {
    case 0:
    case 1:
      return editor.Type(TextFrom(data));
    case 2:
      return editor.Paste(TextFrom(data));
    case 3: {
      const pane::Point at = PointFrom(data);
      return editor.PasteAt(at, TextFrom(data));
    }
    case 4:
    case 5: {
      const auto key = static_cast<pane::Key>(data.ConsumeIntegralInRange(0, static_cast<int>(pane::Key::Other)));
      return editor.KeyDown(key, ModifiersFrom(data));
    }
    case 6:
      return editor.Choose(
          static_cast<pane::Command>(data.ConsumeIntegralInRange(0, static_cast<int>(pane::Command::Delete))));
    case 7: {
      const std::u16string preedit = data.ConsumeBool() ? std::u16string() : TextFrom(data);
      return editor.Compose(preedit, data.ConsumeIntegralInRange<std::size_t>(0, preedit.size() + 2));
    }
    case 8:
      if (data.ConsumeBool()) return editor.CancelComposition();
      return editor.Commit(TextFrom(data));
    case 9:
      return editor.SetText(TextFrom(data));
    case 10: {
      time += data.ConsumeIntegralInRange<std::uint32_t>(0, 1000);
      pane::Response response =
          editor.Pointer().Press(PointFrom(data), ModifiersFrom(data), time, pane::ClickRules{});
      if (data.ConsumeBool()) response = editor.Pointer().DragTo(PointFrom(data));
      editor.Pointer().Release();
      return response;
    }
    case 11:
      return editor.Pointer().ScrollBy(data.ConsumeFloatingPointInRange(-500.0, 500.0), 0, ModifiersFrom(data));
    default:
      model.SetView(data.ConsumeIntegralInRange(1, 600), data.ConsumeIntegralInRange(1, 60));
      return {};
  }
}

// The row shaped whole, as drawn, against a model given the whole text at once.
void CompareWithWhole(pane::Model& model) {
  model.SetView(1e7, model.ViewHeight());
  pane::FakeShaper whole_shaper;
  pane::Model whole(whole_shaper);
  whole.SetSingleLine(true);
  whole.SetView(model.ViewWidth(), model.ViewHeight());
  whole.SetText(model.Text());
  const std::string edited = Layout(model);
  const std::string laid = Layout(whole);
  if (edited != laid && std::getenv("FUZZ_PANE_ROWS") != nullptr) {
    std::fprintf(stderr, "text:");
    for (const char16_t unit : model.Text()) std::fprintf(stderr, " %04x", static_cast<unsigned>(unit));
    std::fprintf(stderr, "\nedited:\n%s\nwhole:\n%s\n", edited.c_str(), laid.c_str());
  }
  Require(edited == laid, "the edited row is laid out otherwise than the whole text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  pane::FakeShaper shaper;
  pane::Model model(shaper);
  if (data.ConsumeBool()) {
    model.SetSingleLine(true);
    model.SetView(data.ConsumeIntegralInRange(1, 600), data.ConsumeIntegralInRange(1, 60));
    std::u16string written;
    for (int step = 0; step < kMaxSteps && data.remaining_bytes() > 0; ++step) {
      ModelStep(data, model, written);
      Check(model, written);
      Require(model.RowCount() == 1, "more than one row");
    }
    CompareWithWhole(model);
    return 0;
  }

  pane::Editor editor(model);
  model.SetView(data.ConsumeIntegralInRange(1, 600), data.ConsumeIntegralInRange(1, 60));
  std::u16string shown;      // the model's text, followed by the edits the answers tell
  std::u16string last_set;   // the text last set, where undoing everything comes back to
  std::uint32_t time = 0;
  for (int step = 0; step < kMaxSteps && data.remaining_bytes() > 0; ++step) {
    const pane::Response response = EditorStep(data, editor, model, time);
    if (response.edit) {
      const pane::TextEdit& edit = *response.edit;
      Require(edit.at + edit.removed <= shown.size() && edit.at + edit.inserted <= model.Text().size(),
              "an edit outside the text");
      shown.replace(edit.at, edit.removed, model.Text().substr(edit.at, edit.inserted));
    }
    Require(shown == model.Text(), "the text changed where no answer told");
    if (response.change.relaid && !editor.CanUndo()) last_set = model.Text();
    const std::u16string text = editor.Text();
    if (const auto composition = editor.Composition()) {
      Require(composition->first <= composition->second && composition->second <= model.Text().size(),
              "the composition lies outside the text");
      Require(text == model.Text().substr(0, composition->first) + model.Text().substr(composition->second),
              "the program's text is not the model's without the composition");
    } else {
      Require(text == model.Text(), "the program's text is not the model's");
    }
    Check(model, model.Text());
    Require(model.RowCount() == 1, "more than one row");
  }
  editor.CancelComposition();
  const std::u16string before = editor.Text();
  int undone = 0;
  for (; editor.CanUndo(); ++undone) editor.KeyDown(pane::Key::Z, {false, true});
  Require(editor.Text() == last_set, "undoing everything does not give the text last set");
  for (; undone > 0; --undone) editor.KeyDown(pane::Key::Y, {false, true});
  Require(editor.Text() == before, "redoing what was undone does not give the text before");
  Check(model, model.Text());
  CompareWithWhole(model);
  return 0;
}
