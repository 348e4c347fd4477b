/*
 * Holds a check box's caption and state until the native control exists, then hands both over in
 * InitializeNative. After that the caption is still answered from the stored copy, but the checked
 * state comes from the native control.
 */
#include "toolkit/checkbox.h"

#include "toolkit/application.h"
#include "toolkit/published.h"

namespace toolkit {

namespace {
const PropertyInfo kCheckBoxProperties[] = {
    {"Caption", Set<&TCheckBox::SetCaption>},
    {"Checked", Set<&TCheckBox::SetChecked>},
    // The box's size follows its caption on every platform here; the flag is accepted.
    {"AutoSize", Accept<bool>},
};
const EventInfo kCheckBoxEvents[] = {
    {"OnClick", Bind<&TCheckBox::SetOnClick>},
};
}  // namespace

const ClassInfo& TCheckBox::Info() {
  static const ClassInfo info("TCheckBox", &TControl::Info(),
                              [] { return std::unique_ptr<Component>(new TCheckBox); },
                              {.properties = kCheckBoxProperties, .events = kCheckBoxEvents});
  return info;
}

void TCheckBox::CreateNative(NativeControl& parent) {
  native_ = App().Widgets().CreateCheckBox(Name(), parent, *this);
}

void TCheckBox::InitializeNative() {
  TControl::InitializeNative();
  native_->SetCaption(caption_);
  native_->SetChecked(checked_);
}

void TCheckBox::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  if (native_) native_->SetCaption(caption_);
}

// A user's toggle does not update checked_: after SetChecked(true) and a click that clears the
// box, checked_ is still true while this returns false.
bool TCheckBox::Checked() const { return native_ ? native_->Checked() : checked_; }

void TCheckBox::SetChecked(bool checked) {
  // No early return on an equal value, unlike SetCaption: checked_ may lag behind the user, and
  // comparing with it could drop a real change.
  checked_ = checked;
  if (native_) native_->SetChecked(checked);
}

}  // namespace toolkit
