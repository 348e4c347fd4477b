// A string whose copies share one buffer that only ever grows at its end. A copy costs
// nothing; appending to a copy that reaches the end of the buffer appends in place, and
// any other append copies first. What a copy shows never changes, since no byte before
// its end is ever rewritten.
//
// The memo's text is one: a tick reads the pane's text and writes it back one character
// longer, and with this that costs the character, not the pane.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace toolkit {

class SharedString {
 public:
  SharedString() = default;
  SharedString(std::string text) : buffer_(std::make_shared<std::string>(std::move(text))), length_(buffer_->size()) {}
  SharedString(std::string_view text) : SharedString(std::string(text)) {}
  SharedString(const char* text) : SharedString(std::string_view(text)) {}

  std::string_view View() const { return buffer_ ? std::string_view(*buffer_).substr(0, length_) : std::string_view(); }
  operator std::string_view() const { return View(); }
  std::string str() const { return std::string(View()); }
  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }

  SharedString& operator+=(std::string_view tail);
  friend SharedString operator+(SharedString text, std::string_view tail) {
    text += tail;
    return text;
  }
  friend bool operator==(const SharedString& a, const SharedString& b) {
    return (a.buffer_ == b.buffer_ && a.length_ == b.length_) || a.View() == b.View();
  }
  friend bool operator==(const SharedString& a, std::string_view b) { return a.View() == b; }
  friend bool operator==(const SharedString& a, const std::string& b) { return a.View() == b; }
  friend bool operator==(const SharedString& a, const char* b) { return a.View() == b; }

  // Whether this string begins with all of `prefix` because it grew from it: then the
  // bytes after prefix.size() are what was appended. Costs nothing.
  bool GrewFrom(const SharedString& prefix) const {
    return buffer_ != nullptr && buffer_ == prefix.buffer_ && length_ >= prefix.length_;
  }

 private:
  std::shared_ptr<std::string> buffer_;
  std::size_t length_ = 0;
};

inline SharedString& SharedString::operator+=(std::string_view tail) {
  if (tail.empty()) return *this;
  if (!buffer_ || buffer_->size() != length_) {
    // Someone else's bytes follow ours in the buffer (or there is none): start our own.
    auto own = std::make_shared<std::string>();
    own->reserve(length_ + tail.size());
    own->append(View());
    // The tail may lie in the old buffer, which goes once we let it go: take it first.
    own->append(tail);
    buffer_ = std::move(own);
  } else {
    buffer_->append(tail);
  }
  length_ += tail.size();
  return *this;
}

}  // namespace toolkit
