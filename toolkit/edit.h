// A single-line edit field the user types into. Its text is read from the native
// control on every read: the user may have changed it at any moment.
#pragma once

#include <memory>
#include <string>

#include "toolkit/control.h"

namespace toolkit {

class TEdit : public TControl {
 public:
  static const ClassInfo& Info();
  TEdit() = default;
  const ClassInfo& Class() const override { return Info(); }
  NativeControl* Native() const override { return native_.get(); }

  std::string Text() const;
  void SetText(const std::string& text);

 protected:
  void CreateNative(NativeControl& parent) override;
  void InitializeNative() override;

 private:
  std::unique_ptr<NativeEdit> native_;
  std::string text_;  // until the native control exists
};

}  // namespace toolkit
