#include "toolkit/form.h"

#include <cstdint>

#include "toolkit/application.h"
#include "toolkit/description_loader.h"
#include "toolkit/exceptions.h"

namespace toolkit {

namespace {

BorderStyle BorderStyleFrom(const DescriptionValue& v) {
  const std::string& name = v.AsIdentifier();
  if (SameText(name, "bsNone")) return BorderStyle::None;
  if (SameText(name, "bsSingle")) return BorderStyle::Single;
  if (SameText(name, "bsSizeable")) return BorderStyle::Sizeable;
  if (SameText(name, "bsDialog")) return BorderStyle::Dialog;
  v.Fail("unknown border style '" + name + "'");
}

BorderIcons BorderIconsFrom(const DescriptionValue& v) {
  BorderIcons icons{false, false, false};
  for (const std::string& name : v.AsSet()) {
    if (SameText(name, "biSystemMenu")) icons.system_menu = true;
    else if (SameText(name, "biMinimize")) icons.minimize = true;
    else if (SameText(name, "biMaximize")) icons.maximize = true;
    else v.Fail("unknown border icon '" + name + "'");
  }
  return icons;
}

Position PositionFrom(const DescriptionValue& v) {
  const std::string& name = v.AsIdentifier();
  if (SameText(name, "poDesigned")) return Position::Designed;
  if (SameText(name, "poDesktopCenter")) return Position::DesktopCenter;
  v.Fail("unknown position '" + name + "'");
}

const PropertyInfo kFormProperties[] = {
    {"Caption", [](Component& c, const DescriptionValue& v) { static_cast<TForm&>(c).SetCaption(v.AsString()); }},
    {"BorderStyle",
     [](Component& c, const DescriptionValue& v) { static_cast<TForm&>(c).SetBorderStyle(BorderStyleFrom(v)); }},
    {"BorderIcons",
     [](Component& c, const DescriptionValue& v) { static_cast<TForm&>(c).SetBorderIcons(BorderIconsFrom(v)); }},
    {"Position", [](Component& c, const DescriptionValue& v) { static_cast<TForm&>(c).SetPosition(PositionFrom(v)); }},
    // Our windows are sized by their client area, so these say the same as Width and Height.
    {"ClientWidth", [](Component& c, const DescriptionValue& v) { static_cast<TForm&>(c).SetWidth(v.AsInt()); }},
    {"ClientHeight", [](Component& c, const DescriptionValue& v) { static_cast<TForm&>(c).SetHeight(v.AsInt()); }},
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
