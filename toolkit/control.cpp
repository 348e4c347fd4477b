#include "toolkit/control.h"

#include <algorithm>

#include "toolkit/exceptions.h"

namespace toolkit {

namespace {

Color ColorFromIdentifier(const DescriptionValue& value) {
  const std::string& name = value.AsIdentifier();
  if (SameText(name, "clDefault")) return clDefault;
  if (SameText(name, "clBtnFace")) return clBtnFace;
  if (SameText(name, "clWindowFrame")) return clWindowFrame;
  if (SameText(name, "clLime")) return clLime;
  if (SameText(name, "clBlack")) return clBlack;
  value.Fail("unknown colour '" + name + "'");
}

template <typename Edit>
void EditFont(Component& component, Edit edit) {
  auto& control = static_cast<TControl&>(component);
  Font font = control.GetFont();
  edit(font);
  control.SetFont(font);
}

const PropertyInfo kControlProperties[] = {
    {"Left", [](Component& c, const DescriptionValue& v) { static_cast<TControl&>(c).SetLeft(v.AsInt()); }},
    {"Top", [](Component& c, const DescriptionValue& v) { static_cast<TControl&>(c).SetTop(v.AsInt()); }},
    {"Width", [](Component& c, const DescriptionValue& v) { static_cast<TControl&>(c).SetWidth(v.AsInt()); }},
    {"Height", [](Component& c, const DescriptionValue& v) { static_cast<TControl&>(c).SetHeight(v.AsInt()); }},
    {"Enabled", [](Component& c, const DescriptionValue& v) { static_cast<TControl&>(c).SetEnabled(v.AsBool()); }},
    {"Visible", [](Component& c, const DescriptionValue& v) { static_cast<TControl&>(c).SetVisible(v.AsBool()); }},
    {"TabOrder", [](Component& c, const DescriptionValue& v) { static_cast<TControl&>(c).SetTabOrder(v.AsInt()); }},
    {"TabStop", [](Component& c, const DescriptionValue& v) { static_cast<TControl&>(c).SetTabStop(v.AsBool()); }},
    {"Color",
     [](Component& c, const DescriptionValue& v) { static_cast<TControl&>(c).SetColor(ColorFromIdentifier(v)); }},
    {"ParentFont",
     [](Component& c, const DescriptionValue& v) { static_cast<TControl&>(c).SetParentFont(v.AsBool()); }},
    {"Font.Name", [](Component& c, const DescriptionValue& v) { EditFont(c, [&](Font& f) { f.name = v.AsString(); }); }},
    {"Font.Height", [](Component& c, const DescriptionValue& v) { EditFont(c, [&](Font& f) { f.height = v.AsInt(); }); }},
    {"Font.Color",
     [](Component& c, const DescriptionValue& v) { EditFont(c, [&](Font& f) { f.color = ColorFromIdentifier(v); }); }},
    {"Font.Style",
     [](Component& c, const DescriptionValue& v) {
       EditFont(c, [&](Font& f) {
         f.bold = false;
         for (const std::string& style : v.AsSet()) {
           if (SameText(style, "fsBold")) {
             f.bold = true;
           } else if (!SameText(style, "fsItalic") && !SameText(style, "fsUnderline") &&
                      !SameText(style, "fsStrikeOut")) {
             v.Fail("unknown font style '" + style + "'");
           }
         }
       });
     }},
    {"Font.Pitch",
     [](Component& c, const DescriptionValue& v) {
       EditFont(c, [&](Font& f) {
         const std::string& pitch = v.AsIdentifier();
         if (SameText(pitch, "fpDefault")) f.pitch = FontPitch::Default;
         else if (SameText(pitch, "fpFixed")) f.pitch = FontPitch::Fixed;
         else if (SameText(pitch, "fpVariable")) f.pitch = FontPitch::Variable;
         else v.Fail("unknown font pitch '" + pitch + "'");
       });
     }},
    {"Font.Quality",
     [](Component& c, const DescriptionValue& v) {
       EditFont(c, [&](Font& f) {
         const std::string& quality = v.AsIdentifier();
         if (SameText(quality, "fqDefault")) f.quality = FontQuality::Default;
         else if (SameText(quality, "fqAntialiased")) f.quality = FontQuality::Antialiased;
         else if (SameText(quality, "fqCleartype")) f.quality = FontQuality::Cleartype;
         else v.Fail("unknown font quality '" + quality + "'");
       });
     }},
    {"Font.CharSet",
     [](Component& c, const DescriptionValue& v) {
       EditFont(c, [&](Font& f) {
         const std::string& charset = v.AsIdentifier();
         if (SameText(charset, "ANSI_CHARSET")) f.charset = 0;
         else if (SameText(charset, "DEFAULT_CHARSET")) f.charset = 1;
         else v.Fail("unknown character set '" + charset + "'");
       });
     }},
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

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_ != nullptr || parent == nullptr || parent->Native() == nullptr) {
    throw Exception("Control '" + Name() + "' can only be placed once, on a control that exists");
  }
  CreateNative(*parent->Native());
  parent_ = parent;
  parent->children_.push_back(this);
  if (parent_font_) font_ = parent->GetFont();
  InitializeNative();
}

void TControl::InitializeNative() {
  NativeControl* native = Native();
  native->SetBounds(bounds_);
  native->SetEnabled(enabled_);
  native->SetVisible(visible_);
  native->SetColor(color_);
  native->SetFont(font_);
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

void TControl::SetFont(const Font& font) {
  parent_font_ = false;
  if (font == font_) return;
  font_ = font;
  if (Native()) Native()->SetFont(font_);
}

void TControl::SetParentFont(bool parent_font) {
  if (parent_font == parent_font_) return;
  parent_font_ = parent_font;
  if (parent_font_ && parent_) {
    SetFont(parent_->GetFont());
    parent_font_ = true;
  }
}

TWinControl::~TWinControl() {
  for (TControl* child : children_) child->parent_ = nullptr;
}

void TWinControl::CollectTabSequence(std::vector<TControl*>& sequence) const {
  std::vector<TControl*> ordered = children_;
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const TControl* a, const TControl* b) { return a->TabOrder() < b->TabOrder(); });
  for (TControl* child : ordered) {
    if (auto* container = dynamic_cast<TWinControl*>(child)) {
      container->CollectTabSequence(sequence);
    } else if (child->TabStop()) {
      sequence.push_back(child);
    }
  }
}

}  // namespace toolkit
