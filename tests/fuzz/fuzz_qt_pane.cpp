// The Qt pane itself (offscreen), slower than fuzz_pane on the model alone, with Qt's
// shaping: the fuzz bytes are read as writes (any Unicode, bytes that are not UTF-8, lone surrogates, control characters, very long lines), clears,
// word wrap switches, resizes, font changes, selections (the program's, told with the
// next batch, or at once), keys, clicks, paints and passes of the event loop. After every
// step the pane holds exactly what was written, its caret and anchor lie within the text,
// and the selection is the text between them; a screen reader's copy of the text, kept
// from the pane's events alone, is the text it reads back, which begins what was written;
// at the end its rows are those of a pane that was given the whole text at once. With
// FUZZ_QT_PANE_ROWS=1 in the environment, the text and both panes' rows are printed, to
// see where they part.
#include <fuzzer/FuzzedDataProvider.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "widgetsets/qt/qt_pane.h"
#include "widgetsets/qt/qt_pane_accessible.h"

namespace {

constexpr int kMaxSteps = 64;

QApplication* application = nullptr;

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_qt_pane: %s\n", what);
  std::abort();
}

QString TextFrom(FuzzedDataProvider& data) {
  switch (data.ConsumeIntegralInRange(0, 3)) {
    case 0: {  // bytes as UTF-8, broken or not
      const std::string bytes = data.ConsumeRandomLengthString(64);
      return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    case 1: {  // UTF-16 units as they come: lone surrogates too
      QString units;
      const int count = data.ConsumeIntegralInRange(0, 32);
      for (int i = 0; i < count; ++i) units += QChar(data.ConsumeIntegral<char16_t>());
      return units;
    }
    case 2: {  // a very long line: one short piece many times
      const std::string piece = data.ConsumeRandomLengthString(8);
      return QString::fromUtf8(piece.data(), static_cast<qsizetype>(piece.size()))
          .repeated(data.ConsumeIntegralInRange(1, 3000));
    }
    default: {  // one of the characters that are easy to get wrong
      static constexpr std::u16string_view kHard[] = {
          u"\r", u"\n", u"\r\n", u"\u2028", u"\u2029", u"\t", u" ", u"\u0301", u"\u200D",
          u"\U0001F468\u200D\U0001F469", u"\U0001F1EB\U0001F1F7", u"\u0645\u0631\u062D\u0628\u0627",
          u"\u0928\u092E\u0938\u094D\u0924\u0947", u"\xD800", u"\xDC00", std::u16string_view(u"\0", 1)};
      const std::u16string_view hard = kHard[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kHard) - 1)];
      return QString(reinterpret_cast<const QChar*>(hard.data()), static_cast<qsizetype>(hard.size()));
    }
  }
}

// A screen reader's copy of the pane's text, in code points, kept from its events. A
// copy cannot follow a lone surrogate that a later write joins into a pair (the program
// never writes one: the toolkit makes every write valid UTF-8), so it is kept only while
// none was written.
const QObject* listened = nullptr;
QList<uint> heard;
bool copy_holds = true;

// Compared by hand: QList's own comparison hands memcmp a null pointer for empty lists.
bool Same(const QList<uint>& a, const QList<uint>& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

void Hear(QAccessibleEvent& event) {
  if (event.object() != listened) return;
  if (event.type() == QAccessible::TextInserted) {
    const auto& inserted = static_cast<QAccessibleTextInsertEvent&>(event);
    const qsizetype at = inserted.changePosition();
    Require(at >= 0 && at <= heard.size(), "an insertion outside the text a reader knows");
    const QList<uint> points = inserted.textInserted().toUcs4();
    heard = heard.mid(0, at) + points + heard.mid(at);
  } else if (event.type() == QAccessible::TextUpdated) {
    const auto& updated = static_cast<QAccessibleTextUpdateEvent&>(event);
    Require(Same(updated.textRemoved().toUcs4(), heard), "an update takes away other text than a reader knows");
    heard = updated.textInserted().toUcs4();
  }
}

void Check(const qtset::QtPane& pane, const QString& written) {
  Require(pane.Text() == written, "the pane does not hold what was written");
  Require(pane.Caret() >= 0 && pane.Caret() <= written.size(), "caret outside the text");
  Require(pane.Anchor() >= 0 && pane.Anchor() <= written.size(), "anchor outside the text");
  const qsizetype from = std::min(pane.Anchor(), pane.Caret());
  Require(pane.SelectedText() == written.mid(from, std::abs(pane.Caret() - pane.Anchor())),
          "the selection is not the text between anchor and caret");
  Require(pane.RowCount() >= 1, "no rows");
  QAccessibleTextInterface* reader = QAccessible::queryAccessibleInterface(const_cast<qtset::QtPane*>(&pane))
                                         ->textInterface();
  const QString read = reader->text(0, -1);
  Require(QStringView(written).left(read.size()) == read, "a reader reads what was not written");
  if (!written.isValidUtf16()) copy_holds = false;
  if (copy_holds) {
    Require(Same(read.toUcs4(), heard), "a reader reads other text than its events brought");
    Require(reader->characterCount() == heard.size(), "a reader counts other characters than its events brought");
  }
  Require(reader->cursorPosition() >= 0 && reader->cursorPosition() <= reader->characterCount(),
          "a reader's caret outside its text");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  application = new QApplication(*argc, *argv);
  qtset::SetPaneEventObserver(&Hear);
  // Fontconfig fills caches of its own on the first lookups of each script's fonts, which
  // a leak check made right after one input would take for leaks: look them all up once.
  QWidget window;
  auto* pane = new qtset::QtPane(&window);
  pane->resize(382, 136);
  window.show();
  pane->SetText(QString::fromUtf16(u"Hi \U0001F468\u200D\U0001F469 \U0001F1EB\U0001F1F7 \u0645\u0631\u062D\u0628\u0627 "
                                   u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0301 \uFFFD"));
  QImage image(pane->size(), QImage::Format_RGB32);
  pane->render(&image);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  QWidget window;
  auto* pane = new qtset::QtPane(&window);
  listened = pane;
  heard.clear();
  copy_holds = true;
  pane->setGeometry(0, 0, 382, 136);
  // Shown, so that a resize reaches the pane at once (a hidden one gets it when shown).
  window.show();
  QString written;
  for (int step = 0; step < kMaxSteps && data.remaining_bytes() > 0; ++step) {
    switch (data.ConsumeIntegralInRange(0, 10)) {
      case 0:
      case 1: {
        const QString tail = TextFrom(data);
        written += tail;
        pane->Append(tail);
        break;
      }
      case 2:
        written = data.ConsumeBool() ? QString() : TextFrom(data);
        pane->SetText(written);
        break;
      case 3:
        pane->SetWordWrap(!pane->WordWrap());
        break;
      case 4:
        pane->resize(data.ConsumeIntegralInRange(0, 600), data.ConsumeIntegralInRange(0, 300));
        break;
      case 5: {
        QFont font = pane->font();
        font.setPixelSize(data.ConsumeIntegralInRange(1, 40));
        font.setBold(data.ConsumeBool());
        pane->setFont(font);
        break;
      }
      case 6: {
        const auto anchor = static_cast<qsizetype>(data.ConsumeIntegralInRange<int>(-2, int(written.size()) + 2));
        const auto caret = static_cast<qsizetype>(data.ConsumeIntegralInRange<int>(-2, int(written.size()) + 2));
        pane->SetSelection(anchor, caret,
                           data.ConsumeBool() ? qtset::QtPane::Telling::Now : qtset::QtPane::Telling::WithTheWrites);
        pane->EnsureCaretVisible();
        break;
      }
      case 7: {
        static const int kKeys[] = {Qt::Key_Left,     Qt::Key_Right,  Qt::Key_Up, Qt::Key_Down, Qt::Key_Home,
                                    Qt::Key_End,      Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_A,  Qt::Key_C,
                                    Qt::Key_Backspace, Qt::Key_X};
        const int key = kKeys[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kKeys) - 1)];
        const auto modifiers = Qt::KeyboardModifiers::fromInt(data.ConsumeIntegralInRange(0, 3) << 25);
        QKeyEvent press(QEvent::KeyPress, key, modifiers, key == Qt::Key_X ? QStringLiteral("x") : QString());
        QApplication::sendEvent(pane, &press);
        break;
      }
      case 8: {
        const QPointF at(data.ConsumeIntegralInRange(-50, 650), data.ConsumeIntegralInRange(-50, 350));
        const auto type = data.ConsumeBool() ? QEvent::MouseButtonPress : QEvent::MouseButtonDblClick;
        QMouseEvent click(type, at, pane->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          data.ConsumeBool() ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::sendEvent(pane, &click);
        QMouseEvent release(QEvent::MouseButtonRelease, at, pane->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(pane, &release);
        break;
      }
      case 9:
        // A batch goes out as the loop comes round (the first of a series) or its period ends.
        QApplication::processEvents();
        break;
      default: {
        QImage image(pane->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        pane->render(&image);
        break;
      }
    }
    Check(*pane, written);
  }
  // Laid out a piece at a time, the text takes the rows it takes when laid out whole.
  auto* whole = new qtset::QtPane(&window);
  whole->show();  // made after the window was shown: hidden, and a resize would wait for its showing
  whole->setFont(pane->font());
  whole->resize(pane->size());
  whole->SetWordWrap(pane->WordWrap());
  whole->SetText(written);
  if (std::getenv("FUZZ_QT_PANE_ROWS") != nullptr) {
    std::fprintf(stderr, "wrap %d, %dx%d, %lld units\n", pane->WordWrap(), pane->width(), pane->height(),
                 static_cast<long long>(written.size()));
    for (const QChar unit : written) std::fprintf(stderr, " %04x", unit.unicode());
    std::fprintf(stderr, "\n");
    for (const qtset::QtPane* shown : {pane, whole}) {
      for (int row = 0; row < shown->RowCount(); ++row) {
        std::fprintf(stderr, " [%lld,%lld)", static_cast<long long>(shown->RowRange(row).first),
                     static_cast<long long>(shown->RowRange(row).second));
      }
      std::fprintf(stderr, "\n");
    }
  }
  Require(whole->RowCount() == pane->RowCount(), "appending made other rows than writing whole");
  for (int row = 0; row < whole->RowCount(); ++row) {
    Require(whole->RowRange(row) == pane->RowRange(row), "appending broke rows elsewhere than writing whole");
  }
  return 0;
}
