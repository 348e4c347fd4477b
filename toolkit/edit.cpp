#include "toolkit/edit.h"

#include "toolkit/application.h"
#include "toolkit/published.h"

namespace toolkit {

namespace {
const PropertyInfo kEditProperties[] = {
    {"Text", Set<&TEdit::SetText>},
    // No field of ours is read-only; the flag is accepted only with its default value.
    {"ReadOnly", [](Component&, const DescriptionValue& v) { if (v.AsBool()) v.Fail("read-only edit fields are not supported"); }},
    // The field's height follows its font on every platform here; the flag is accepted.
    {"AutoSize", Accept<bool>},
};
}  // namespace

const ClassInfo& TEdit::Info() {
  static const ClassInfo info("TEdit", &TControl::Info(), [] { return std::unique_ptr<Component>(new TEdit); },
                              {.properties = kEditProperties});
  return info;
}

void TEdit::CreateNative(NativeControl& parent) { native_ = App().Widgets().CreateEdit(Name(), parent); }

void TEdit::InitializeNative() {
  TControl::InitializeNative();
  native_->SetText(text_);
}

std::string TEdit::Text() const { return native_ ? native_->Text() : text_; }

void TEdit::SetText(const std::string& text) {
  text_ = text;
  if (native_) native_->SetText(text_);
}

}  // namespace toolkit
