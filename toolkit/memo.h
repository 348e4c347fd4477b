// A multi-line edit control. Its text lives in the control as UTF-16; the memo keeps the
// same text as UTF-8 beside it, so reading it back costs no conversion and no copy. The
// user cannot change it: every memo is read-only, and a description that says otherwise
// is refused.
#pragma once

#include <memory>
#include <string>

#include "toolkit/control.h"
#include "toolkit/shared_string.h"

namespace toolkit {

class TMemo;

// The memo's lines, as far as the program uses them.
class TMemoLines {
 public:
  explicit TMemoLines(TMemo& memo) : memo_(memo) {}
  void Clear();

 private:
  TMemo& memo_;
};

class TMemo : public TControl {
 public:
  static const ClassInfo& Info();
  TMemo() = default;
  const ClassInfo& Class() const override { return Info(); }
  NativeControl* Native() const override { return native_.get(); }

  // The whole content, exactly as the control holds it.
  const SharedString& Text() const { return text_; }
  // Replaces the whole content. A value equal to the content does nothing; otherwise the
  // value is converted as every write to a control is (see utf8.h). A value that only
  // extends the content is appended to the control instead of replacing it.
  void SetText(const SharedString& value);
  // The content's length in the control's characters (UTF-16 units).
  std::size_t TextLength() const { return text_length_; }

  // Puts the caret at the offset, in the control's characters, clamped to the end, and
  // scrolls it into view.
  void SetSelStart(std::size_t offset);
  std::size_t SelStart() const { return sel_start_; }

  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool word_wrap);

  TMemoLines& Lines() { return lines_; }

 protected:
  void CreateNative(NativeControl& parent) override;
  void InitializeNative() override;

 private:
  std::unique_ptr<NativeMemo> native_;
  SharedString text_;
  std::size_t text_length_ = 0;
  std::size_t sel_start_ = 0;
  bool word_wrap_ = true;
  TMemoLines lines_{*this};
};

}  // namespace toolkit
