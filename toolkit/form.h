// A top-level window. A form class derived from TForm is built from the description
// registered in the resource list under its class name, type "FORMDATA".
#pragma once

#include <memory>
#include <string>

#include "toolkit/control.h"

namespace toolkit {

enum class BorderStyle { None, Single, Sizeable, Dialog };
enum class Position { Designed, DesktopCenter };

struct BorderIcons {
  bool system_menu = true;
  bool minimize = true;
  bool maximize = true;
};

class TForm : public TWinControl, private NativeListener {
 public:
  static const ClassInfo& Info();
  ~TForm() override;

  // Builds the form from its registered description: its properties, its components
  // with their parents, members and events. Faults are EReadError with line and column.
  void Load();

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  void SetBorderStyle(BorderStyle style);
  void SetBorderIcons(const BorderIcons& icons);
  void SetPosition(Position position) { position_ = position; }

  // Shows the window; a desktop-centred one is placed first.
  void Show();
  // Closes the window as its close box does; closing the main window ends the program.
  void Close();

 protected:
  TForm();
  void CreateNative(NativeControl&) override {}

 private:
  NativeControl* Native() const override { return native_.get(); }
  void OnCloseRequested() override { Close(); }
  void ApplyStyle();

  std::unique_ptr<NativeWindow> native_;
  std::string caption_;
  BorderStyle border_style_ = BorderStyle::Sizeable;
  BorderIcons border_icons_;
  Position position_ = Position::Designed;
};

}  // namespace toolkit
