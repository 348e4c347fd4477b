// The window description reader: the lexer, the parser and the loader together, as a
// form is built from its registered description.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "marquill/form1.h"
#include "tests/unit/toolkit_fixture.h"
#include "toolkit/exceptions.h"
#include "toolkit/timer.h"

namespace unit {
namespace {

using toolkit::App;

class DescriptionTest : public ToolkitTest {
 protected:
  // Registers the form class on top of the base's set-up, so that the table of broken descriptions
  // can show a known class being refused as a component.
  void SetUp() override {
    ToolkitTest::SetUp();
    // Found by name, yet no description can make one: it has no factory.
    toolkit::ClassRegistry::Register(TTestForm::Info());
  }

  // Builds a TTestForm from the description; the form is the test's own.
  static std::unique_ptr<TTestForm> Build(const std::string& description) {
    // The description must be there before Load, which looks it up by the form's class name. When
    // Load throws, the unique_ptr destroys the half-built form.
    App().Resources().Add("TTestForm", "FORMDATA", description);
    auto form = std::make_unique<TTestForm>();
    form->Load();
    return form;
  }
};

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Loads the program's own main window instead of a TTestForm, then checks in turn its components,
// its members, a few properties, the Tab key and one short run. The run comes last because it
// changes a field and the pane.
TEST_F(DescriptionTest, MainWindowLoadsWithItsMembersEventsAndTabSequence) {
  toolkit::Modules::StartAll({marquill::MainWindowModule()});
  App().Initialize();
  App().CreateForm(marquill::Form1);
  marquill::TForm1& form = *marquill::Form1;
  ASSERT_EQ(App().MainForm(), &form);

  std::vector<std::string> names;
  for (const auto& component : form.Components()) names.push_back(component->Name());
  // The list is flat: Edit2 is listed beside GroupBox1, although GroupBox1 is its parent, as
  // checked below.
  EXPECT_EQ(names, (std::vector<std::string>{"Memo1", "Start", "GroupBox1", "Edit2", "GroupBox2", "Edit1", "Stop",
                                             "CheckBox1", "Clean", "Timer1"}));
  EXPECT_EQ(form.Name(), "Form1");
  // The window was made before the description named the form, and takes the name now.
  ASSERT_NE(Widgets().Find("Form1"), nullptr);
  EXPECT_EQ(Widgets().Find("Form1"), Widgets().MainWindow());
  EXPECT_EQ(form.Caption(), "Marquill");
  const std::vector<std::pair<toolkit::Component*, std::string>> members = {
      {form.Memo1, "Memo1"},         {form.Start, "Start"}, {form.GroupBox1, "GroupBox1"}, {form.Edit2, "Edit2"},
      {form.GroupBox2, "GroupBox2"}, {form.Edit1, "Edit1"}, {form.Stop, "Stop"},           {form.CheckBox1, "CheckBox1"},
      {form.Clean, "Clean"},         {form.Timer1, "Timer1"}};
  // Comparing pointers shows a member bound to the wrong component, such as Start and Stop
  // swapped, which a check for null would miss.
  for (const auto& [member, name] : members) EXPECT_EQ(member, form.FindComponent(name)) << name;
  EXPECT_EQ(form.Edit2->Parent(), form.GroupBox1);
  EXPECT_EQ(form.Edit1->Text(), "Testing Testing Testing");
  EXPECT_FALSE(form.Memo1->WordWrap());
  EXPECT_FALSE(form.Timer1->Enabled());
  EXPECT_EQ(form.Memo1->GetFont().height, -13);
  EXPECT_TRUE(form.Memo1->GetFont().bold);

  form.Show();
  // Eight names in all: the control focused at the start and one after each of the seven Tabs. The
  // window has seven stops, so the last Tab comes round to Memo1 again.
  std::vector<std::string> tab_sequence{*Widgets().FocusName()};
  for (int i = 0; i < 7; ++i) {
    Widgets().PressKey(toolkit::Key::Tab);
    tab_sequence.push_back(Widgets().FocusName().value_or("(none)"));
  }
  EXPECT_EQ(tab_sequence,
            (std::vector<std::string>{"Memo1", "Start", "Edit2", "Edit1", "Stop", "CheckBox1", "Clean", "Memo1"}));

  // Every handler is bound: Start runs the timer, whose tick writes; Stop and Clean act.
  Widgets().Type("Edit2", "10");
  Widgets().Click("Start");
  EXPECT_TRUE(form.Timer1->Running());
  // With 10 in Edit2, a wait of 10 brings one tick, which writes T, the first character of Edit1's
  // text.
  Widgets().Wait(10);
  EXPECT_EQ(form.Memo1->Text(), "T");
  Widgets().Click("Stop");
  EXPECT_FALSE(form.Timer1->Enabled());
  Widgets().Click("Clean");
  EXPECT_EQ(form.Memo1->Text(), "");
}

TEST_F(DescriptionTest, BindsEventsToTheFormsHandlersAndStartsTimersOnlyOnceLoaded) {
  const auto form = Build(Lines({
      "object Form: TTestForm",
      "  object Button1: TButton",
      "    onclick = button1click",  // names are read without regard to case
      "  end",
      "  object Timer1: TTimer",
      "    Interval = 25",
      "    OnTimer = Tick",
      "    Enabled = True",
      "  end",
      "end",
  }));
  ASSERT_NE(form->Button1, nullptr);
  form->Button1->Click();
  EXPECT_EQ(form->clicks, std::vector<toolkit::Component*>{form->Button1});
  Widgets().Wait(60);
  // With an interval of 25, a wait of 60 brings ticks at 25 and 50; the next would be due at 75.
  EXPECT_EQ(form->ticks, (std::vector<std::uint64_t>{25, 50}));
}

// TabOrder counts among the children of one parent. On the form Memo1 is 0, Box 1 and Button1 2;
// inside Box, Inner1 is 0 and Inner2 1, and both take Box's place in the sequence. Box itself is
// not listed, and TabStop = False keeps Skipped out.
TEST_F(DescriptionTest, TabOrderNotTheWrittenOrderMakesTheTabSequence) {
  const auto form = Build(Lines({
      "object Form: TTestForm",
      "  object Button1: TButton",
      "    TabOrder = 2",
      "  end",
      "  object Box: TGroupBox",
      "    TabOrder = 1",
      "    object Inner2: TButton",
      "      TabOrder = 1",
      "    end",
      "    object Inner1: TEdit",
      "      TabOrder = 0",
      "    end",
      "  end",
      "  object Memo1: TMemo",
      "    TabOrder = 0",
      "  end",
      "  object Skipped: TButton",
      "    TabStop = False",
      "  end",
      "end",
  }));
  std::vector<toolkit::TControl*> sequence;
  form->CollectTabSequence(sequence);
  std::vector<std::string> names;
  for (const toolkit::TControl* control : sequence) names.push_back(control->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Memo1", "Inner1", "Inner2", "Button1"}));
}

struct FontCase {
  const char* what;
  std::vector<std::string> memo_lines;
  int height;  // of the font the pane shows: the form's is -20
  bool parent_font;
};

// The pane's own font and ParentFont give the same whichever is written first; font
// fields alone give the pane a font of its own.
TEST_F(DescriptionTest, FontAndParentFontGiveTheSameInEitherOrder) {
  // A written ParentFont decides whatever the order: with True the -13 has no effect and the pane
  // shows the form's -20. ParentFont = False alone gives the pane a font of its own that still has
  // the form's height, hence -20 with parent_font false.
  const std::vector<FontCase> cases = {
      {"nothing written", {}, -20, true},
      {"a font field alone", {"Font.Height = -13"}, -13, false},
      {"a font field, then ParentFont = False", {"Font.Height = -13", "ParentFont = False"}, -13, false},
      {"ParentFont = False, then a font field", {"ParentFont = False", "Font.Height = -13"}, -13, false},
      {"a font field, then ParentFont = True", {"Font.Height = -13", "ParentFont = True"}, -20, true},
      {"ParentFont = True, then a font field", {"ParentFont = True", "Font.Height = -13"}, -20, true},
      {"ParentFont = False alone", {"ParentFont = False"}, -20, false},
  };
  for (const FontCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = {"object Form: TTestForm", "  Font.Height = -20", "  object Memo1: TMemo"};
    for (const std::string& line : c.memo_lines) lines.push_back("    " + line);
    lines.insert(lines.end(), {"  end", "end"});
    const auto form = Build(Lines(lines));
    EXPECT_EQ(form->Memo1->GetFont().height, c.height);
    EXPECT_EQ(form->Memo1->ParentFont(), c.parent_font);
    // The component and its native control are asked separately, so a font set on one but not
    // passed to the other shows.
    EXPECT_EQ(Widgets().Find("Memo1")->GetFont().height, c.height) << "the native control shows another font";
  }
}

struct StringCase {
  const char* written;
  std::string decoded;
};

// Quoted runs and # codes written side by side make one string. Inside quotes a doubled quote is
// one quote, so '''' reads as a single quote while '' is empty. A code is a Unicode code point,
// written out as UTF-8: #233 is U+00E9, bytes C3 A9, and #128512 is U+1F600, bytes F0 9F 98 80.
TEST_F(DescriptionTest, DecodesQuotesAndCharacterCodesInStrings) {
  const std::vector<StringCase> cases = {
      {"'It''s'", "It's"},
      {"''''", "'"},
      {"''", ""},
      {"'a'#13#10'b'", "a\r\nb"},
      {"#65#66", "AB"},
      {"'caf'#233", "caf\xC3\xA9"},
      {"#128512'!'", "\xF0\x9F\x98\x80!"},
      {"'na\xC3\xAFve // not a comment'", "na\xC3\xAFve // not a comment"},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.written);
    const auto form = Build(Lines({"object Form: TTestForm", std::string("  Caption = ") + c.written, "end"}));
    EXPECT_EQ(form->Caption(), c.decoded);
  }
}

struct BrokenCase {
  const char* fault;
  std::vector<std::string> lines;
  // Line and column count from 1. In the unknown class case, nine characters stand before Button1
  // and "Button1: " adds nine more, so TFancyButton is at column 19.
  int line;
  int column;
  std::string message;
};

// A wrong word or value is reported where it starts, but a set at its opening bracket, even when a
// later word is at fault: biHelp gives column 17. An unterminated string is reported just past its
// last character, column 18 for 'Test. A duplicate name, a refused timer and an object inside a
// button are reported at the word object.
TEST_F(DescriptionTest, BrokenDescriptionsNameTheLineAndColumnOfTheFault) {
  // Left refuses 2147483648, one more than a signed 32-bit integer holds, at the number itself.
  // Interval takes 3000000000, and the fault appears only when the timer is started after loading,
  // so the message names Timer1 and the position is that of its object. Names compare without
  // regard to case and the form's own name counts too, which makes BUTTON1 and form duplicates.
  const std::vector<BrokenCase> cases = {
      {"unknown class",
       {"object Form: TTestForm", "  object Button1: TFancyButton", "  end", "end"},
       2, 19, "unknown class 'TFancyButton'"},
      {"a form class is not a component class",
       {"object Form: TTestForm", "  object Inner: TTestForm", "  end", "end"},
       2, 17, "unknown class 'TTestForm'"},
      {"unknown property",
       {"object Form: TTestForm", "  object Button1: TButton", "    Colour = clLime", "  end", "end"},
       3, 5, "unknown property 'Colour' of class 'TButton'"},
      {"unknown property of the form",
       {"object Form: TTestForm", "  Text = 'x'", "end"},
       2, 3, "unknown property 'Text' of class 'TTestForm'"},
      {"unknown handler",
       {"object Form: TTestForm", "  object Button1: TButton", "    OnClick = Missing", "  end", "end"},
       3, 15, "unknown handler 'Missing' of class 'TTestForm'"},
      {"handler as a string",
       {"object Form: TTestForm", "  object Button1: TButton", "    OnClick = 'Button1Click'", "  end", "end"},
       3, 15, "expected an identifier, found a string"},
      {"string for an integer",
       {"object Form: TTestForm", "  object Button1: TButton", "    Left = '8'", "  end", "end"},
       3, 12, "expected an integer, found a string"},
      {"integer for a flag",
       {"object Form: TTestForm", "  object Button1: TButton", "    Enabled = 1", "  end", "end"},
       3, 15, "expected True or False"},
      {"integer beyond a property",
       {"object Form: TTestForm", "  object Button1: TButton", "    Left = 2147483648", "  end", "end"},
       3, 12, "integer out of range"},
      {"unknown enumeration value",
       {"object Form: TTestForm", "  BorderStyle = bsRound", "end"},
       2, 17, "unknown border style 'bsRound'"},
      {"unknown colour",
       {"object Form: TTestForm", "  object Memo1: TMemo", "    Font.Color = clPurple", "  end", "end"},
       3, 18, "unknown colour 'clPurple'"},
      {"unknown character set",
       {"object Form: TTestForm", "  object Memo1: TMemo", "    Font.CharSet = OEM_CHARSET", "  end", "end"},
       3, 20, "unknown character set 'OEM_CHARSET'"},
      {"unknown word in a set",
       {"object Form: TTestForm", "  BorderIcons = [biSystemMenu, biHelp]", "end"},
       2, 17, "unknown border icon 'biHelp'"},
      {"unknown font style",
       {"object Form: TTestForm", "  object Memo1: TMemo", "    Font.Style = [fsBold, fsBlink]", "  end", "end"},
       3, 18, "unknown font style 'fsBlink'"},
      {"read-only edit field",
       {"object Form: TTestForm", "  object Field: TEdit", "    ReadOnly = True", "  end", "end"},
       3, 16, "read-only edit fields are not supported"},
      {"editable memo",
       {"object Form: TTestForm", "  object Memo1: TMemo", "    ReadOnly = False", "  end", "end"},
       3, 16, "editable memos are not supported"},
      {"identifier for a set",
       {"object Form: TTestForm", "  BorderIcons = biMinimize", "end"},
       2, 17, "expected a set, found an identifier"},
      {"unterminated string",
       {"object Form: TTestForm", "  Caption = 'Test", "end"},
       2, 18, "unterminated string"},
      {"unexpected character",
       {"object Form: TTestForm", "  object Button1: TButton", "    Left = @8", "  end", "end"},
       3, 12, "unexpected '@'"},
      {"typographic quote outside a string",
       {"object Form: TTestForm", "  Caption = \xE2\x80\x98Test\xE2\x80\x99", "end"},
       2, 13, "unexpected byte 0xE2"},
      {"missing end",
       {"object Form: TTestForm", "  object Button1: TButton", "  end"},
       4, 1, "expected a property, 'object' or 'end', found the end of the description"},
      {"text after the last end",
       {"object Form: TTestForm", "end", "end"},
       3, 1, "expected the end of the description, found 'end'"},
      {"object inside a button",
       {"object Form: TTestForm", "  object Button1: TButton", "    object Memo1: TMemo", "    end", "  end", "end"},
       3, 5, "'Button1' of class 'TButton' cannot hold components"},
      {"duplicate name",
       {"object Form: TTestForm", "  object Button1: TButton", "  end", "  object Button1: TButton", "  end", "end"},
       4, 3, "duplicate name 'Button1'"},
      {"duplicate name in another case",
       {"object Form: TTestForm", "  object Button1: TButton", "  end", "  object BUTTON1: TButton", "  end", "end"},
       4, 3, "duplicate name 'BUTTON1'"},
      {"timer the system refuses once loaded",
       {"object Form: TTestForm", "  object Timer1: TTimer", "    Interval = 3000000000", "    Enabled = True",
        "    OnTimer = Tick", "  end", "end"},
       2, 3, "'Timer1': No timers available"},
      {"name of the form",
       {"object Form: TTestForm", "  object form: TButton", "  end", "end"},
       2, 3, "duplicate name 'form'"},
      {"member of another class",
       {"object Form: TTestForm", "  object Button1: TMemo", "  end", "end"},
       2, 19, "'Button1' is not of class 'TMemo' in the form"},
      {"root of the wrong class",
       {"object Form1: TForm1", "end"},
       1, 15, "the description is of class 'TForm1', not 'TTestForm'"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.fault);
    try {
      Build(Lines(c.lines));
      ADD_FAILURE() << "the description was read";
    } catch (const toolkit::EReadError& error) {
      // Only EReadError is caught: another type would leave the loop and end the test, with the
      // remaining cases not run.
      EXPECT_EQ(error.Line(), c.line);
      EXPECT_EQ(error.Column(), c.column);
      EXPECT_EQ(error.Message(),
                "line " + std::to_string(c.line) + ", column " + std::to_string(c.column) + ": " + c.message);
    }
  }
}

TEST_F(DescriptionTest, FormWithoutADescriptionIsAnError) {
  auto form = std::make_unique<TTestForm>();
  try {
    form->Load();
    ADD_FAILURE() << "the form was built";
  } catch (const toolkit::EReadError&) {
    // This handler must stand before the one for toolkit::Exception, which would otherwise take
    // read errors too and compare only their message.
    ADD_FAILURE() << "not a read error: there is nothing to read";
  } catch (const toolkit::Exception& error) {
    EXPECT_EQ(error.Message(), "Form resource TTestForm not found");
  }
}

// The fault is in the last property, a string for the integer Left, after Memo1 has been read.
// Creation therefore fails with a component already made, and the checks show that it is taken
// down again, native control included.
TEST_F(DescriptionTest, FailedCreationLeavesNoFormBehind) {
  App().Resources().Add("TTestForm", "FORMDATA",
                        Lines({"object Form: TTestForm", "  object Memo1: TMemo", "  end", "  Left = 'x'", "end"}));
  TTestForm* form = nullptr;
  EXPECT_THROW(App().CreateForm(form), toolkit::EReadError);
  // form was null before, so CreateForm must either leave it alone or set it back when it fails; a
  // pointer to the destroyed form must not remain.
  EXPECT_EQ(form, nullptr);
  EXPECT_EQ(App().MainForm(), nullptr);
  EXPECT_TRUE(App().Components().empty());
  EXPECT_EQ(Widgets().Find("Memo1"), nullptr);
}

}  // namespace
}  // namespace unit
