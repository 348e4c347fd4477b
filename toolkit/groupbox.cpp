/*
 * Keeps the caption of a group box in step with its native control, holding it in caption_ until
 * that control exists.
 */
#include "toolkit/groupbox.h"

#include "toolkit/application.h"
#include "toolkit/published.h"

namespace toolkit {

namespace {
const PropertyInfo kGroupBoxProperties[] = {
    {"Caption", Set<&TGroupBox::SetCaption>},
};
}  // namespace

const ClassInfo& TGroupBox::Info() {
  static const ClassInfo info("TGroupBox", &TWinControl::Info(),
                              [] { return std::unique_ptr<Component>(new TGroupBox); },
                              {.properties = kGroupBoxProperties});
  return info;
}

TGroupBox::~TGroupBox() = default;

void TGroupBox::CreateNative(NativeControl& parent) { native_ = App().Widgets().CreateGroupBox(Name(), parent); }

void TGroupBox::InitializeNative() {
  TControl::InitializeNative();
  // Hands over a caption set before the native control existed; CreateNative must have run first,
  // as native_ is used unchecked.
  native_->SetCaption(caption_);
}

void TGroupBox::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  if (native_) native_->SetCaption(caption_);
}

}  // namespace toolkit
