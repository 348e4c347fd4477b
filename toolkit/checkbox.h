// A check box. The user toggles it on the native control; Checked reads it from there.
#pragma once

#include <memory>
#include <string>

#include "toolkit/control.h"

namespace toolkit {

class TCheckBox : public TControl, private NativeListener {
 public:
  static const ClassInfo& Info();
  TCheckBox() = default;
  const ClassInfo& Class() const override { return Info(); }
  NativeControl* Native() const override { return native_.get(); }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool Checked() const;
  void SetChecked(bool checked);
  void SetOnClick(NotifyEvent handler) { on_click_ = std::move(handler); }

 protected:
  void CreateNative(NativeControl& parent) override;
  void InitializeNative() override;

 private:
  void OnClicked() override {
    if (on_click_) on_click_(this);
  }

  std::unique_ptr<NativeCheckBox> native_;
  std::string caption_;
  bool checked_ = false;  // until the native control exists
  NotifyEvent on_click_;
};

}  // namespace toolkit
