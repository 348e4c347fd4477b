// A push button. A click runs OnClick with the button as the sender.
#pragma once

#include <memory>
#include <string>

#include "toolkit/control.h"

namespace toolkit {

class TButton : public TControl, private NativeListener {
 public:
  static const ClassInfo& Info();
  TButton() = default;
  const ClassInfo& Class() const override { return Info(); }
  NativeControl* Native() const override { return native_.get(); }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  void SetOnClick(NotifyEvent handler) { on_click_ = std::move(handler); }
  // What a click does; the native button calls it through the catch point.
  void Click();

 protected:
  void CreateNative(NativeControl& parent) override;
  void InitializeNative() override;

 private:
  void OnClicked() override { Click(); }

  std::unique_ptr<NativeButton> native_;
  std::string caption_;
  NotifyEvent on_click_;
};

}  // namespace toolkit
