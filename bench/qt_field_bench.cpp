// The Qt field, ours against a plain QLineEdit, side by side in one run (offscreen, the
// real QtShaper), each as Marquill's window holds it (368 x 21 px) and holding 500,000
// plain characters or 50,000 family emoji (each five code points joined by ZWJ):
//   BM_Paste      Ctrl+V of the text into the empty field, and the pass of the event loop
//                 that shows it: how long the field takes to answer input again;
//   BM_Keystroke  one character typed at the end and shown, or Backspace and shown, in turn;
//   BM_Paint      the field painted again;
//   BM_Disable    disabled and painted, as Start does; BM_Enable, back, as Stop does;
//   BM_Text       the text read as UTF-8, as Start reads it.
//   qt_field_bench [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "widgetsets/qt/qt_edit.h"

namespace {

enum class Kind { Ours, LineEdit };
enum class Text { Plain, Family };
const char* const kKindNames[] = {"ours", "QLineEdit"};
const char* const kTextNames[] = {"500,000 plain characters", "50,000 family emoji"};

QString Filler(Text text) {
  const QString part = text == Text::Plain ? QStringLiteral("Testing Testing Testing ")
                                           : QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
  const int count = text == Text::Plain ? 500'000 : 50'000;
  QString filled;
  if (text == Text::Plain) {
    while (filled.size() < count) filled += part;
    filled.truncate(count);
  } else {
    filled.reserve(part.size() * count);
    for (int i = 0; i < count; ++i) filled += part;
  }
  return filled;
}

// A window as Marquill's, with one field in the place of the text to write.
class Window {
 public:
  explicit Window(Kind kind) {
    window_.resize(400, 270);
    if (kind == Kind::Ours) {
      ours_ = std::make_unique<qtset::QtEdit>("Edit1", window_);
      field_ = ours_->Widget();
    } else {
      auto* edit = new QLineEdit(&window_);
      edit->setMaxLength(std::numeric_limits<int>::max());
      theirs_ = edit;
      field_ = edit;
    }
    field_->setGeometry(16, 168, 368, 21);
    window_.show();
    field_->setFocus();
    QApplication::processEvents();
  }

  QWidget& Field() { return *field_; }
  // Only the window in use is shown: a QLineEdit's blink in another would be timed too.
  void Show(bool shown) {
    window_.setVisible(shown);
    if (shown) field_->setFocus();
    QApplication::processEvents();
  }
  void Clear() {
    if (ours_) {
      ours_->SetText("");
    } else {
      theirs_->clear();
    }
    QApplication::processEvents();
  }
  std::string Read() const { return ours_ ? ours_->Text() : theirs_->text().toStdString(); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(field_, key, modifiers);
    QApplication::processEvents();
  }
  void Type(const QString& text) {
    QTest::sendKeyEvent(QTest::Click, field_, Qt::Key_unknown, text, Qt::NoModifier);
    QApplication::processEvents();
  }
  void Paste(const QString& text) {
    QApplication::clipboard()->setText(text);
    Key(Qt::Key_V, Qt::ControlModifier);
  }

 private:
  QWidget window_;
  std::unique_ptr<qtset::QtEdit> ours_;
  QLineEdit* theirs_ = nullptr;
  QWidget* field_ = nullptr;
};

void Label(benchmark::State& state) {
  state.SetLabel(std::string(kKindNames[state.range(0)]) + ", " + kTextNames[state.range(1)]);
}

void BM_Paste(benchmark::State& state) {
  const QString text = Filler(static_cast<Text>(state.range(1)));
  Window window(static_cast<Kind>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    window.Clear();
    QApplication::clipboard()->setText(text);
    state.ResumeTiming();
    window.Key(Qt::Key_V, Qt::ControlModifier);
  }
  Label(state);
}

// The benchmarks below start from a field holding the text, the caret at its end, and
// leave it so: one window for each kind and text, filled once (a QLineEdit takes long).
std::map<std::pair<std::int64_t, std::int64_t>, std::unique_ptr<Window>> windows;

template <typename Act>
void Holding(benchmark::State& state, Act&& act) {
  std::unique_ptr<Window>& window = windows[{state.range(0), state.range(1)}];
  if (!window) {
    window = std::make_unique<Window>(static_cast<Kind>(state.range(0)));
    window->Paste(Filler(static_cast<Text>(state.range(1))));
  }
  window->Show(true);
  for (auto _ : state) act(*window);
  window->Show(false);
  Label(state);
}

void BM_Keystroke(benchmark::State& state) {
  bool typed = false;
  Holding(state, [&typed](Window& window) {
    if (typed) {
      window.Key(Qt::Key_Backspace);
    } else {
      window.Type(QStringLiteral("x"));
    }
    typed = !typed;
  });
}

void BM_Paint(benchmark::State& state) {
  Holding(state, [](Window& window) { window.Field().repaint(); });
}

void BM_Disable(benchmark::State& state) {
  Holding(state, [&state](Window& window) {
    window.Field().setEnabled(false);
    window.Field().repaint();
    state.PauseTiming();
    window.Field().setEnabled(true);
    QApplication::processEvents();
    state.ResumeTiming();
  });
}

void BM_Enable(benchmark::State& state) {
  Holding(state, [&state](Window& window) {
    state.PauseTiming();
    window.Field().setEnabled(false);
    QApplication::processEvents();
    state.ResumeTiming();
    window.Field().setEnabled(true);
    window.Field().repaint();
  });
}

void BM_Text(benchmark::State& state) {
  Holding(state, [](Window& window) { benchmark::DoNotOptimize(window.Read()); });
}

// Ours repeats often enough to be measured; a QLineEdit's keystroke with the emoji takes
// seconds, so one of each is its figure.
void Register(const char* name, void (*function)(benchmark::State&)) {
  for (const int text : {0, 1}) {
    for (const int kind : {0, 1}) {
      benchmark::RegisterBenchmark(name, function)
          ->Args({kind, text})
          ->ArgNames({"field", "text"})
          ->Iterations(kind == static_cast<int>(Kind::Ours) ? 20 : 1)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  Register("BM_Paste", BM_Paste);
  Register("BM_Keystroke", BM_Keystroke);
  Register("BM_Paint", BM_Paint);
  Register("BM_Disable", BM_Disable);
  Register("BM_Enable", BM_Enable);
  Register("BM_Text", BM_Text);
  benchmark::RunSpecifiedBenchmarks();
  windows.clear();  // while the application is there
  benchmark::Shutdown();
  return 0;
}
