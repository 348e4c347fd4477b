#include "toolkit/form.h"

#include <cstdint>

#include "toolkit/application.h"
#include "toolkit/description_loader.h"
#include "toolkit/exceptions.h"
#include "toolkit/published.h"

namespace toolkit {

template <>
struct Words<BorderStyle> {
  static constexpr std::string_view kWhat = "border style";
  static constexpr Word<BorderStyle> kWords[] = {{"bsNone", BorderStyle::None},
                                                 {"bsSingle", BorderStyle::Single},
                                                 {"bsSizeable", BorderStyle::Sizeable},
                                                 {"bsDialog", BorderStyle::Dialog}};
};
template <>
struct Words<Position> {
  static constexpr std::string_view kWhat = "position";
  static constexpr Word<Position> kWords[] = {{"poDesigned", Position::Designed},
                                              {"poDesktopCenter", Position::DesktopCenter}};
};
template <>
struct Flags<BorderIcons> {
  static constexpr std::string_view kWhat = "border icon";
  static constexpr Word<bool BorderIcons::*> kWords[] = {{"biSystemMenu", &BorderIcons::system_menu},
                                                         {"biMinimize", &BorderIcons::minimize},
                                                         {"biMaximize", &BorderIcons::maximize}};
};

namespace {

const PropertyInfo kFormProperties[] = {
    {"Caption", Set<&TForm::SetCaption>},
    {"BorderStyle", Set<&TForm::SetBorderStyle>},
    {"BorderIcons", Set<&TForm::SetBorderIcons>},
    {"Position", Set<&TForm::SetPosition>},
    // Our windows are sized by their client area, so these say the same as Width and Height.
    {"ClientWidth", Set<&TForm::SetWidth>},
    {"ClientHeight", Set<&TForm::SetHeight>},
};

}  // namespace

const ClassInfo& TForm::Info() {
  static const ClassInfo info("TForm", &TWinControl::Info(), nullptr, {.properties = kFormProperties});
  return info;
}

TForm::TForm() { native_ = App().Widgets().CreateWindow(Name(), *this); }

TForm::~TForm() {
  // The components go first, while the window they live on still exists.
  DestroyComponents();
}

void TForm::Load() {
  const std::string class_name(Class().Name());
  const Resource* description = App().Resources().Find(class_name);
  if (description == nullptr || description->type != "FORMDATA") {
    throw Exception("Form resource " + class_name + " not found");
  }
  LoadDescription(*this, description->value);
  ApplyStyle();
}

void TForm::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  native_->SetCaption(caption_);
}

void TForm::SetBorderStyle(BorderStyle style) {
  border_style_ = style;
  ApplyStyle();
}

void TForm::SetBorderIcons(const BorderIcons& icons) {
  border_icons_ = icons;
  ApplyStyle();
}

void TForm::ApplyStyle() {
  const bool sizeable = border_style_ == BorderStyle::Sizeable;
  native_->SetStyle({.resizable = sizeable,
                     .minimize_box = border_icons_.system_menu && border_icons_.minimize,
                     .maximize_box = border_icons_.system_menu && border_icons_.maximize && sizeable});
}

void TForm::Show() {
  if (position_ == Position::DesktopCenter) {
    // The client size is used, not the outer one, and the desktop's own origin is not
    // added: the window sits a little right of and below the exact centre.
    const Size desktop = App().Widgets().VirtualDesktop();
    const Rect& bounds = Bounds();
    // In 64 bits: a description may give any int as a size, and the difference of two
    // ints need not be one; half of it always is.
    const auto centre = [](int outer, int inner) { return static_cast<int>((std::int64_t{outer} - inner) / 2); };
    SetBounds({centre(desktop.width, bounds.width), centre(desktop.height, bounds.height), bounds.width, bounds.height});
  }
  std::vector<TControl*> sequence;
  CollectTabSequence(sequence);
  std::vector<NativeControl*> natives;
  for (TControl* control : sequence) natives.push_back(control->Native());
  native_->SetTabSequence(natives);
  native_->Show();
}

void TForm::Close() {
  // Nothing asks whether the window may close: it always does.
  if (App().MainForm() == this) App().Terminate();
}

}  // namespace toolkit
