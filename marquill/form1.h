// Marquill's main window: the text field, the interval field, the pane the text is
// typed into, and the four handlers of a typing run.
//
// A run's state is what the Enabled flags say: Idle (timer off, inputs enabled) or
// Typing (timer on, the five inputs Edit1, Edit2, Start, Clean and CheckBox1 disabled).
#pragma once

#include <cstddef>

#include "marquill/characters.h"
#include "toolkit/button.h"
#include "toolkit/checkbox.h"
#include "toolkit/edit.h"
#include "toolkit/form.h"
#include "toolkit/groupbox.h"
#include "toolkit/memo.h"
#include "toolkit/modules.h"
#include "toolkit/timer.h"

namespace marquill {

class TForm1 : public toolkit::TForm {
 public:
  static const toolkit::ClassInfo& Info();
  const toolkit::ClassInfo& Class() const override { return Info(); }

  toolkit::TButton* Clean = nullptr;
  toolkit::TCheckBox* CheckBox1 = nullptr;
  toolkit::TButton* Start = nullptr;
  toolkit::TButton* Stop = nullptr;
  toolkit::TEdit* Edit1 = nullptr;
  toolkit::TEdit* Edit2 = nullptr;
  toolkit::TGroupBox* GroupBox1 = nullptr;
  toolkit::TGroupBox* GroupBox2 = nullptr;
  toolkit::TMemo* Memo1 = nullptr;
  toolkit::TTimer* Timer1 = nullptr;

  void StartClick(toolkit::Component* Sender);
  void StopClick(toolkit::Component* Sender);
  void CleanClick(toolkit::Component* Sender);
  void Timer1Timer(toolkit::Component* Sender);
};

// The main window, set as soon as its creation begins.
extern TForm1* Form1;
// The text of the current or latest run, copied from Edit1 when Start was clicked.
extern CharacterText TextToWrite;
// The characters the current run has written, and the position of the latest one.
extern std::size_t WritePos;

// The main window's module: empties TextToWrite and registers the window's description
// at start-up; releases TextToWrite at the end.
toolkit::Module MainWindowModule();

}  // namespace marquill
