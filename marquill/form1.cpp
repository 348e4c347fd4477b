#include "marquill/form1.h"

#include <cstdint>

#include "convert/text_to_integer.h"
#include "toolkit/application.h"
#include "toolkit/published.h"

namespace marquill {

extern const std::string_view kForm1Description;

TForm1* Form1 = nullptr;
CharacterText TextToWrite;
std::size_t WritePos = 0;

namespace {

// The five inputs are always switched together, in this order.
void SetInputsEnabled(bool enabled) {
  Form1->Edit1->SetEnabled(enabled);
  Form1->Edit2->SetEnabled(enabled);
  Form1->Start->SetEnabled(enabled);
  Form1->Clean->SetEnabled(enabled);
  Form1->CheckBox1->SetEnabled(enabled);
}

using toolkit::Assign;
using toolkit::Call;

const toolkit::FieldInfo kFields[] = {
    {"Clean", Assign<&TForm1::Clean>},
    {"CheckBox1", Assign<&TForm1::CheckBox1>},
    {"Start", Assign<&TForm1::Start>},
    {"Stop", Assign<&TForm1::Stop>},
    {"Edit1", Assign<&TForm1::Edit1>},
    {"Edit2", Assign<&TForm1::Edit2>},
    {"GroupBox1", Assign<&TForm1::GroupBox1>},
    {"GroupBox2", Assign<&TForm1::GroupBox2>},
    {"Memo1", Assign<&TForm1::Memo1>},
    {"Timer1", Assign<&TForm1::Timer1>},
};

const toolkit::MethodInfo kMethods[] = {
    {"StartClick", Call<&TForm1::StartClick>},
    {"StopClick", Call<&TForm1::StopClick>},
    {"CleanClick", Call<&TForm1::CleanClick>},
    {"Timer1Timer", Call<&TForm1::Timer1Timer>},
};

void StartMainWindowModule() {
  TextToWrite = CharacterText();
  toolkit::ClassRegistry::Register(TForm1::Info());
  toolkit::App().Resources().Add("TForm1", "FORMDATA", kForm1Description);
}

void EndMainWindowModule() {
  TextToWrite = CharacterText();
  Form1 = nullptr;  // destroyed with the application's components by now
}

}  // namespace

const toolkit::ClassInfo& TForm1::Info() {
  static const toolkit::ClassInfo info("TForm1", &toolkit::TForm::Info(), nullptr,
                                       {.methods = kMethods, .fields = kFields});
  return info;
}

toolkit::Module MainWindowModule() { return {"marquill", &StartMainWindowModule, &EndMainWindowModule}; }

void TForm1::StartClick(toolkit::Component*) {
  TextToWrite = CharacterText(Form1->Edit1->Text());
  WritePos = 0;
  const std::int32_t interval = convert::TextToInteger(Form1->Edit2->Text());
  // The 32 bits are taken as they are: -1 becomes 4294967295, which no timer accepts.
  Form1->Timer1->SetInterval(static_cast<std::uint32_t>(interval));
  Form1->Timer1->SetEnabled(true);
  SetInputsEnabled(false);
  // Wrapping, once on, stays on: nothing ever switches it off.
  if (Form1->CheckBox1->Checked()) Form1->Memo1->SetWordWrap(true);
}

void TForm1::Timer1Timer(toolkit::Component*) {
  ++WritePos;
  if (WritePos >= TextToWrite.Length()) {
    // Nothing is left to write after this tick, also when there was nothing at all.
    Form1->Timer1->SetEnabled(false);
    SetInputsEnabled(true);
  }
  if (WritePos <= TextToWrite.Length()) {
    Form1->Memo1->SetText(Form1->Memo1->Text() + TextToWrite.At(WritePos));
    // The caret follows the text, so the newest character stays in view.
    Form1->Memo1->SetSelStart(Form1->Memo1->TextLength());
  }
}

void TForm1::StopClick(toolkit::Component*) {
  Form1->Timer1->SetEnabled(false);
  SetInputsEnabled(true);
}

void TForm1::CleanClick(toolkit::Component*) { Form1->Memo1->Lines().Clear(); }

}  // namespace marquill
