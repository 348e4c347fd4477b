// The text field's model and editor on the fake shaper (no display, so what is measured
// is the field's own work: cutting, estimating, shaping the view, moving pieces, the
// history), in a field 300 pixels wide, for two long texts: 500,000 units of plain prose
// ("Marquill types " again and again) and 50,000 family emoji (U+1F468 U+200D U+1F469
// U+200D U+1F467, 400,000 units).
//
// BM_Paste: the text pasted into an empty field; counter units_shaped (what the shaper
// was given to shape).
// BM_Keystroke: a letter typed at the end, or in the middle, of the pasted text, 2,000
// times in a row.
// BM_Backspace: Backspace at the end, or in the middle, 2,000 times in a row.
// BM_LaidOutWhole: for comparison, the same text given to a model with paragraphs, as
// the pane lays it out: every piece shaped.
// BM_UndoPaste: the paste undone (the field empty again).
// BM_BytesPerUnit: what the model and the editor hold (text, pieces, the shapes' records,
// the history with the paste in it), counted by their containers' capacities, per UTF-16
// unit held, after the paste and a keystroke; counters bytes_per_unit, text_bytes_per_unit
// (the text's own share) and shapes_kept (the fake shaper's shapes alive: what is inside
// them is the shaper's).
//   field_bench [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true]
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "tests/support/fake_shaper.h"
#include "widgetsets/pane/editor.h"
#include "widgetsets/pane/pane_model.h"

namespace {

enum class Text { Prose, Families };
const char* const kTextNames[] = {"prose 500K", "families 50K"};

const std::u16string& TextOf(Text which) {
  static const std::u16string prose = [] {
    std::u16string text;
    while (text.size() < 500000) text += u"Marquill types ";
    return text.substr(0, 500000);
  }();
  static const std::u16string families = [] {
    std::u16string text;
    for (int i = 0; i < 50000; ++i) text += u"\U0001F468\u200D\U0001F469\u200D\U0001F467";
    return text;
  }();
  return which == Text::Prose ? prose : families;
}

// A field with its model and editor, as a platform's field holds them.
struct Field {
  pane::FakeShaper shaper;
  pane::Model model{shaper};
  pane::Editor editor{model};
  Field() { model.SetView(300, 20); }
};

Text TextArg(const benchmark::State& state) { return static_cast<Text>(state.range(0)); }

void BM_Paste(benchmark::State& state) {
  const std::u16string& text = TextOf(TextArg(state));
  for (auto _ : state) {
    state.PauseTiming();
    auto field = std::make_unique<Field>();
    state.ResumeTiming();
    field->editor.Paste(text);
    benchmark::DoNotOptimize(field->model.ContentWidth());
    state.PauseTiming();
    state.counters["units_shaped"] = static_cast<double>(field->shaper.units_shaped);
    field.reset();
    state.ResumeTiming();
  }
  state.SetLabel(kTextNames[state.range(0)]);
}

// The caret put at the end, or in the middle, of the pasted text.
std::unique_ptr<Field> Pasted(Text which, bool middle) {
  auto field = std::make_unique<Field>();
  field->editor.Paste(TextOf(which));
  const std::size_t at = middle ? field->model.Boundary(field->model.Text().size() / 2) : field->model.Text().size();
  field->model.SetSelection(at, at);
  field->model.Show(at);
  return field;
}

void BM_Keystroke(benchmark::State& state) {
  const auto field = Pasted(TextArg(state), state.range(1) != 0);
  for (auto _ : state) field->editor.Type(u"x");
  state.SetLabel(std::string(kTextNames[state.range(0)]) + (state.range(1) ? ", in the middle" : ", at the end"));
}

void BM_Backspace(benchmark::State& state) {
  const auto field = Pasted(TextArg(state), state.range(1) != 0);
  for (auto _ : state) field->editor.KeyDown(pane::Key::Backspace, {});
  state.SetLabel(std::string(kTextNames[state.range(0)]) + (state.range(1) ? ", in the middle" : ", at the end"));
}

// For comparison: the same text laid out as the pane lays it out, every piece shaped.
void BM_LaidOutWhole(benchmark::State& state) {
  const std::u16string& text = TextOf(TextArg(state));
  for (auto _ : state) {
    state.PauseTiming();
    pane::FakeShaper shaper;
    auto model = std::make_unique<pane::Model>(shaper);
    model->SetWordWrap(false);
    model->SetView(300, 20);
    state.ResumeTiming();
    model->SetText(text);
    benchmark::DoNotOptimize(model->ContentWidth());
    state.PauseTiming();
    state.counters["units_shaped"] = static_cast<double>(shaper.units_shaped);
    model.reset();
    state.ResumeTiming();
  }
  state.SetLabel(kTextNames[state.range(0)]);
}

void BM_UndoPaste(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto field = std::make_unique<Field>();
    field->editor.Paste(TextOf(TextArg(state)));
    state.ResumeTiming();
    field->editor.KeyDown(pane::Key::Z, {false, true});
    state.PauseTiming();
    field.reset();
    state.ResumeTiming();
  }
  state.SetLabel(kTextNames[state.range(0)]);
}

void BM_BytesPerUnit(benchmark::State& state) {
  double bytes_per_unit = 0;
  double shapes = 0;
  double text_bytes = 0;
  for (auto _ : state) {
    const auto field = Pasted(TextArg(state), false);
    field->editor.Type(u"x");
    bytes_per_unit = static_cast<double>(field->model.MemoryBytes() + field->editor.MemoryBytes()) /
                     static_cast<double>(field->model.Text().size());
    shapes = static_cast<double>(field->shaper.shapes_alive);
    text_bytes = static_cast<double>(field->model.Text().capacity() * sizeof(char16_t)) /
                 static_cast<double>(field->model.Text().size());
  }
  state.counters["bytes_per_unit"] = bytes_per_unit;
  state.counters["text_bytes_per_unit"] = text_bytes;
  state.counters["shapes_kept"] = shapes;
  state.SetLabel(kTextNames[state.range(0)]);
}

BENCHMARK(BM_Paste)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
// A fixed count, far below what the text holds, so that Backspace never empties it.
BENCHMARK(BM_Keystroke)->ArgsProduct({{0, 1}, {0, 1}})->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Backspace)->ArgsProduct({{0, 1}, {0, 1}})->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LaidOutWhole)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoPaste)->DenseRange(0, 1)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BytesPerUnit)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
