// The pane's model on the fake shaper, thousands of inputs a second: the fuzz bytes are
// read as writes (any Unicode, lone surrogates, line breaks of every kind split across
// writes, right-to-left runs, very long lines), replacements, word wrap switches, view
// sizes, keys, clicks, drags, selections and scrolls. After every step the model holds
// exactly what was written, caret and anchor are character boundaries within the text,
// the selection is the text between them, and the text rebuilt from the pieces drawn,
// row by row with the line breaks between paragraphs, is the text written. At the end its
// rows, and the stretches of text drawn in them, are those of a model given the whole
// text at once. With FUZZ_PANE_ROWS=1 in the environment, both layouts are printed, to
// see where they part.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/pane_checks.h"
#include "tests/support/fake_shaper.h"
#include "widgetsets/pane/pane_model.h"

namespace {

using pane_checks::Check;
using pane_checks::Layout;
using pane_checks::Require;
using pane_checks::TextFrom;

constexpr int kMaxSteps = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  pane::FakeShaper shaper;
  pane::Model model(shaper);
  model.SetWordWrap(data.ConsumeBool());
  model.SetView(data.ConsumeIntegralInRange(1, 600), data.ConsumeIntegralInRange(1, 300));
  std::u16string written;
  for (int step = 0; step < kMaxSteps && data.remaining_bytes() > 0; ++step) {
    switch (data.ConsumeIntegralInRange(0, 9)) {
      case 0:
      case 1:
      case 2: {
        const std::u16string tail = TextFrom(data);
        written += tail;
        model.Append(tail);
        break;
      }
      case 3:
        written = TextFrom(data);
        model.SetText(written);
        break;
      case 4:
        model.SetWordWrap(!model.WordWrap());
        break;
      case 5:
        model.SetView(data.ConsumeIntegralInRange(1, 600), data.ConsumeIntegralInRange(1, 300));
        break;
      case 6:
        model.Key(static_cast<pane::Move>(data.ConsumeIntegralInRange(0, static_cast<int>(pane::Move::TextEnd))),
                  data.ConsumeBool());
        break;
      case 7: {
        const double x = data.ConsumeFloatingPointInRange(-100.0, 5000.0);
        const double y = data.ConsumeFloatingPointInRange(-100.0, 2000.0);
        if (data.ConsumeBool()) {
          model.Press(x, y, static_cast<pane::Unit>(data.ConsumeIntegralInRange(0, 2)), data.ConsumeBool());
        } else {
          model.DragTo(x, y);
        }
        break;
      }
      case 8:
        model.SetSelection(data.ConsumeIntegralInRange<std::size_t>(0, written.size() + 4),
                           data.ConsumeIntegralInRange<std::size_t>(0, written.size() + 4));
        break;
      default:
        model.ScrollTo(data.ConsumeFloatingPointInRange(-1e6, 1e6), data.ConsumeFloatingPointInRange(-1e6, 1e6));
        break;
    }
    Check(model, written);
  }
  pane::FakeShaper whole_shaper;
  pane::Model whole(whole_shaper);
  whole.SetWordWrap(model.WordWrap());
  whole.SetView(model.ViewWidth(), model.ViewHeight());
  whole.SetText(written);
  const std::string typed = Layout(model);
  const std::string laid = Layout(whole);
  if (typed != laid && std::getenv("FUZZ_PANE_ROWS") != nullptr) {
    std::fprintf(stderr, "text:");
    for (const char16_t unit : written) std::fprintf(stderr, " %04x", static_cast<unsigned>(unit));
    std::fprintf(stderr, "\nappended:\n%s\nwhole:\n%s\n", typed.c_str(), laid.c_str());
  }
  Require(typed == laid, "appended text is laid out otherwise than the whole text");
  return 0;
}
