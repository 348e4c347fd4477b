#include "toolkit/memo.h"

#include "toolkit/application.h"
#include "toolkit/published.h"
#include "toolkit/utf8.h"

namespace toolkit {

namespace {
const PropertyInfo kMemoProperties[] = {
    // Every memo is read-only, because nothing reads its text back from the control; the
    // flag is accepted only with that value.
    {"ReadOnly", [](Component&, const DescriptionValue& v) { if (!v.AsBool()) v.Fail("editable memos are not supported"); }},
    {"WordWrap", Set<&TMemo::SetWordWrap>},
    {"Text", Set<&TMemo::SetText>},
};
}  // namespace

const ClassInfo& TMemo::Info() {
  static const ClassInfo info("TMemo", &TControl::Info(), [] { return std::unique_ptr<Component>(new TMemo); },
                              {.properties = kMemoProperties});
  return info;
}

void TMemoLines::Clear() { memo_.SetText(SharedString()); }

void TMemo::CreateNative(NativeControl& parent) { native_ = App().Widgets().CreateMemo(Name(), parent); }

void TMemo::InitializeNative() {
  TControl::InitializeNative();
  native_->SetWordWrap(word_wrap_);
  native_->SetText(text_.str());
  native_->SetCaret(sel_start_);
}

void TMemo::SetText(const SharedString& value) {
  if (value == text_) return;
  const bool extends = value.GrewFrom(text_) || (value.size() > text_.size() && value.View().starts_with(text_.View()));
  if (extends) {
    // The held text ends on a whole character, so converting only the new tail gives
    // what converting the whole value would.
    const std::string_view raw_tail = value.View().substr(text_.size());
    const std::string tail = ToControlText(raw_tail);
    if (tail.empty()) return;
    text_ = tail == raw_tail ? value : text_ + tail;
    text_length_ += Utf16Length(tail);
    if (native_) native_->AppendText(tail);
  } else {
    SharedString held = ToControlText(value.View());
    if (held == text_) return;
    text_ = std::move(held);
    text_length_ = Utf16Length(text_.View());
    if (native_) native_->SetText(text_.str());
  }
  // A control keeps its caret inside its text.
  if (sel_start_ > text_length_) sel_start_ = text_length_;
}

void TMemo::SetSelStart(std::size_t offset) {
  sel_start_ = std::min(offset, text_length_);
  if (native_) native_->SetCaret(sel_start_);
}

void TMemo::SetWordWrap(bool word_wrap) {
  if (word_wrap == word_wrap_) return;
  // The flag follows the native control: a control that cannot switch keeps both as they were.
  if (native_) native_->SetWordWrap(word_wrap);
  word_wrap_ = word_wrap;
}

}  // namespace toolkit
