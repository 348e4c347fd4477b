/*
 * Keeps each control's state in step with its native control and publishes that state as
 * properties for window descriptions. Setters store a value and push it only if a native control
 * exists, so values set earlier are delivered together when the parent is set. Fonts flow down the
 * tree: a control showing its parent's font looks it up on demand, and a change is passed on to
 * the children that show it. Parent and child hold plain pointers to each other, which both
 * destructors unlink.
 */
#include "toolkit/control.h"

#include <algorithm>

#include "toolkit/exceptions.h"
#include "toolkit/published.h"

namespace toolkit {

template <>
struct Words<Color> {
  static constexpr std::string_view kWhat = "colour";
  static constexpr Word<Color> kWords[] = {{"clDefault", clDefault}, {"clBtnFace", clBtnFace},
                                           {"clWindowFrame", clWindowFrame}, {"clLime", clLime},
                                           {"clBlack", clBlack}};
};
template <>
struct Words<FontPitch> {
  static constexpr std::string_view kWhat = "font pitch";
  static constexpr Word<FontPitch> kWords[] = {
      {"fpDefault", FontPitch::Default}, {"fpFixed", FontPitch::Fixed}, {"fpVariable", FontPitch::Variable}};
};
template <>
struct Words<FontQuality> {
  static constexpr std::string_view kWhat = "font quality";
  static constexpr Word<FontQuality> kWords[] = {{"fqDefault", FontQuality::Default},
                                                 {"fqAntialiased", FontQuality::Antialiased},
                                                 {"fqCleartype", FontQuality::Cleartype}};
};
template <>
struct Words<FontCharset> {
  static constexpr std::string_view kWhat = "character set";
  static constexpr Word<FontCharset> kWords[] = {{"ANSI_CHARSET", FontCharset::Ansi},
                                                 {"DEFAULT_CHARSET", FontCharset::Default}};
};
// Only bold is drawn; the other styles are accepted.
template <>
struct Flags<Font> {
  static constexpr std::string_view kWhat = "font style";
  static constexpr Word<bool Font::*> kWords[] = {
      {"fsBold", &Font::bold}, {"fsItalic", nullptr}, {"fsUnderline", nullptr}, {"fsStrikeOut", nullptr}};
};

namespace {

// A field of the control's own font, read as its type.
template <auto Field>
void SetFont(Component& component, const DescriptionValue& value) {
  auto& control = static_cast<TControl&>(component);
  // A description sets font fields one at a time, so the whole font is copied, one member replaced
  // and the result handed to SetFont. Starting from OwnFont() rather than GetFont() keeps fields
  // set earlier even while the parent's font is shown.
  Font font = control.OwnFont();
  font.*Field = Read<typename MemberOf<decltype(Field)>::Target>(value);
  control.SetFont(font);
}

void SetFontStyle(Component& component, const DescriptionValue& value) {
  auto& control = static_cast<TControl&>(component);
  Font font = control.OwnFont();
  ReadFlags(value, font);
  control.SetFont(font);
}

const PropertyInfo kControlProperties[] = {
    {"Left", Set<&TControl::SetLeft>},
    {"Top", Set<&TControl::SetTop>},
    {"Width", Set<&TControl::SetWidth>},
    {"Height", Set<&TControl::SetHeight>},
    {"Enabled", Set<&TControl::SetEnabled>},
    {"Visible", Set<&TControl::SetVisible>},
    {"TabOrder", Set<&TControl::SetTabOrder>},
    {"TabStop", Set<&TControl::SetTabStop>},
    {"Color", Set<&TControl::SetColor>},
    {"ParentFont", Set<&TControl::SetParentFont>},
    {"Font.Name", SetFont<&Font::name>},
    {"Font.Height", SetFont<&Font::height>},
    {"Font.Color", SetFont<&Font::color>},
    {"Font.Style", SetFontStyle},
    {"Font.Pitch", SetFont<&Font::pitch>},
    {"Font.Quality", SetFont<&Font::quality>},
    {"Font.CharSet", SetFont<&Font::charset>},
};

}  // namespace

const ClassInfo& TControl::Info() {
  static const ClassInfo info("TControl", nullptr, nullptr, {.properties = kControlProperties});
  return info;
}

const ClassInfo& TWinControl::Info() {
  static const ClassInfo info("TWinControl", &TControl::Info(), nullptr, {});
  return info;
}

TControl::~TControl() {
  if (parent_) std::erase(parent_->children_, this);
}

void TControl::SetName(std::string name) {
  Component::SetName(std::move(name));
  if (Native()) Native()->SetName(Name());
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_ != nullptr || parent == nullptr || parent->Native() == nullptr) {
    throw Exception("Control '" + Name() + "' can only be placed once, on a control that exists");
  }
  // Runs before the links are made, so a failure here leaves the control without a parent and
  // absent from the parent's list. InitializeNative() must come last, since GetFont() may read
  // through parent_.
  CreateNative(*parent->Native());
  parent_ = parent;
  parent->children_.push_back(this);
  // A font of its own starts as a copy of the parent's, and its fields change from there.
  if (!own_font_) font_ = parent->GetFont();
  InitializeNative();
}

void TControl::InitializeNative() {
  NativeControl* native = Native();
  native->SetBounds(bounds_);
  native->SetEnabled(enabled_);
  native->SetVisible(visible_);
  native->SetColor(color_);
  native->SetFont(GetFont());
}

void TControl::SetBounds(const Rect& bounds) {
  if (bounds == bounds_) return;
  bounds_ = bounds;
  if (Native()) Native()->SetBounds(bounds_);
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (Native()) Native()->SetEnabled(enabled_);
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (Native()) Native()->SetVisible(visible_);
}

void TControl::SetColor(Color color) {
  if (color == color_) return;
  color_ = color;
  if (Native()) Native()->SetColor(color_);
}

const Font& TControl::GetFont() const { return ParentFont() && parent_ ? parent_->GetFont() : font_; }

void TControl::SetFont(const Font& font) {
  // A copy, not a reference: GetFont() can return font_ itself, which the next line overwrites,
  // and the comparison below would then find no change.
  const Font shown = GetFont();
  font_ = font;
  // Unless ParentFont was set explicitly, this switches it off. With a parent height of 12 and an
  // own height of 16, the font shown goes from 12 to 16 and is pushed; with ParentFont set to true
  // it stays 12 and nothing is pushed.
  own_font_ = true;
  if (GetFont() != shown) ShowFont();
}

void TControl::SetParentFont(bool parent_font) {
  const Font shown = GetFont();
  parent_font_ = parent_font;
  if (GetFont() != shown) ShowFont();
}

void TControl::ShowFont() {
  if (Native()) Native()->SetFont(GetFont());
  if (const auto* container = dynamic_cast<const TWinControl*>(this)) {
    for (TControl* child : container->Children()) {
      // A child with a font of its own is skipped together with its subtree, as nothing below it
      // shows this font.
      if (child->ParentFont()) child->ShowFont();
    }
  }
}

TWinControl::~TWinControl() {
  // Children are not owned through this list and may outlive the container; clearing the pointer
  // keeps their destructors from reaching into a destroyed list.
  for (TControl* child : children_) child->parent_ = nullptr;
}

void TWinControl::CollectTabSequence(std::vector<TControl*>& sequence) const {
  std::vector<TControl*> ordered = children_;
  // Stable, so equal tab orders keep the order in which the children were placed: A, B, C with
  // orders 1, 0, 1 give B, A, C.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const TControl* a, const TControl* b) { return a->TabOrder() < b->TabOrder(); });
  for (TControl* child : ordered) {
    // A container's own TabStop is not consulted; only its contents enter the sequence.
    if (auto* container = dynamic_cast<TWinControl*>(child)) {
      container->CollectTabSequence(sequence);
    } else if (child->TabStop()) {
      sequence.push_back(child);
    }
  }
}

}  // namespace toolkit
