/*
 * Keeps a push button's caption and click handler, and mirrors the caption to the native button
 * once CreateNative has made one. A caption set earlier is only stored, and InitializeNative hands
 * it over, so CreateNative has to come first.
 */
#include "toolkit/button.h"

#include "toolkit/application.h"
#include "toolkit/published.h"

namespace toolkit {

namespace {
const PropertyInfo kButtonProperties[] = {
    {"Caption", Set<&TButton::SetCaption>},
    // No button of ours is a window's default or cancel button; the flags are accepted
    // only with their default value.
    {"Default", [](Component&, const DescriptionValue& v) { if (v.AsBool()) v.Fail("default buttons are not supported"); }},
    {"Cancel", [](Component&, const DescriptionValue& v) { if (v.AsBool()) v.Fail("cancel buttons are not supported"); }},
};
const EventInfo kButtonEvents[] = {
    {"OnClick", Bind<&TButton::SetOnClick>},
};
}  // namespace

const ClassInfo& TButton::Info() {
  // Built on the first call, which runs the parent's Info() first, so no start-up order between
  // source files matters.
  static const ClassInfo info("TButton", &TControl::Info(), [] { return std::unique_ptr<Component>(new TButton); },
                              {.properties = kButtonProperties, .events = kButtonEvents});
  return info;
}

void TButton::CreateNative(NativeControl& parent) {
  // The button passes itself as the listener, which brings native clicks back through OnClicked to
  // Click.
  native_ = App().Widgets().CreateButton(Name(), parent, *this);
}

void TButton::InitializeNative() {
  TControl::InitializeNative();
  native_->SetCaption(caption_);
}

void TButton::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  if (native_) native_->SetCaption(caption_);
}

void TButton::Click() {
  if (on_click_) on_click_(this);
}

}  // namespace toolkit
