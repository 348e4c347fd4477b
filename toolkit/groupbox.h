// A captioned frame that holds controls. Its client area lies inside the frame and
// below the caption; Tab passes over the frame itself to the controls inside.
#pragma once

#include <memory>
#include <string>

#include "toolkit/control.h"

namespace toolkit {

class TGroupBox : public TWinControl {
 public:
  static const ClassInfo& Info();
  TGroupBox() : TWinControl(/*tab_stop=*/false) {}
  ~TGroupBox() override;
  const ClassInfo& Class() const override { return Info(); }
  NativeControl* Native() const override { return native_.get(); }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

 protected:
  void CreateNative(NativeControl& parent) override;
  void InitializeNative() override;

 private:
  std::unique_ptr<NativeGroupBox> native_;
  std::string caption_;
};

}  // namespace toolkit
