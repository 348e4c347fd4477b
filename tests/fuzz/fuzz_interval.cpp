// convert::TextToInteger against a second reading of the same rules, written here from
// scratch: the digits are gathered into an unbounded natural number first, and only
// then compared with the limits, so no 32- or 64-bit overflow can hide a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/printable.h"
#include "convert/text_to_integer.h"

namespace {

// A natural number as 32-bit limbs, least significant first, with no leading zero limb.
class Natural {
 public:
  // Zero is stored as no limbs at all, which keeps the rule that the top limb is never zero.
  explicit Natural(std::uint64_t value = 0) {
    while (value != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(value));
      value >>= 32;
    }
  }

  // this = this * factor + addend
  void MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : limbs_) {
      // Cannot overflow 64 bits: the largest limb times the largest factor plus the largest carry
      // is (2^32 - 1) * 2^32.
      const std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    // For a number that is still zero the loop above does nothing, so the addend itself becomes
    // the first limb; a leading '0' digit adds no limb.
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

  // Comparing limb counts first is right only because neither number has a leading zero limb;
  // equal counts are settled by the highest limb that differs.
  bool GreaterThan(const Natural& other) const {
    if (limbs_.size() != other.limbs_.size()) return limbs_.size() > other.limbs_.size();
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      if (limbs_[i] != other.limbs_[i]) return limbs_[i] > other.limbs_[i];
    }
    return false;
  }

  // Only called once the number is known to fit.
  std::uint32_t Low32() const { return limbs_.empty() ? 0 : limbs_[0]; }

 private:
  std::vector<std::uint32_t> limbs_;
};

// Takes hexadecimal letters whatever the base, so the caller must still compare the result with
// its base; -1 means no digit at all.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::int32_t> Reference(std::string_view text) {
  // The length is checked before the cut at the first NUL, so 256 bytes are invalid even when a
  // NUL comes early.
  if (text.size() > 255) return std::nullopt;
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);

  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::string_view rest = text.substr(i);
  std::uint32_t base = 10;
  std::size_t prefix = 0;
  // The two-character prefix needs both characters, so a plain "0" stays decimal.
  if (rest.starts_with("0x") || rest.starts_with("0X")) {
    base = 16;
    prefix = 2;
  } else if (rest.starts_with("$") || rest.starts_with("x") || rest.starts_with("X")) {
    base = 16;
    prefix = 1;
  } else if (rest.starts_with("%")) {
    base = 2;
    prefix = 1;
  } else if (rest.starts_with("&")) {
    base = 8;
    prefix = 1;
  }
  const std::string_view digits = rest.substr(prefix);
  // Catches empty text, a lone sign and a bare prefix such as "0x" or "-$".
  if (digits.empty()) return std::nullopt;

  Natural magnitude;
  for (char c : digits) {
    const int digit = DigitValue(c);
    // Trailing blanks, a second sign and digits too big for the base, such as '8' after "&", all
    // end here.
    if (digit < 0 || static_cast<std::uint32_t>(digit) >= base) return std::nullopt;
    magnitude.MultiplyAdd(base, static_cast<std::uint32_t>(digit));
  }

  if (base == 10) {
    const Natural limit(negative ? 2147483648u : 2147483647u);
    if (magnitude.GreaterThan(limit)) return std::nullopt;
    // Widened to 64 bits because 2147483648 has to be negated before it fits an int32.
    const std::int64_t value = static_cast<std::int64_t>(magnitude.Low32());
    return static_cast<std::int32_t>(negative ? -value : value);
  }
  // With a prefix, the full 32-bit pattern is allowed: "$80000000" gives -2147483648, and
  // "-$FFFFFFFF" wraps round to 1.
  if (magnitude.GreaterThan(Natural(0xFFFFFFFFu))) return std::nullopt;
  const std::uint32_t pattern = negative ? 0u - magnitude.Low32() : magnitude.Low32();
  return static_cast<std::int32_t>(pattern);  // two's complement, as C++20 defines it
}

[[noreturn]] void Broken(std::string_view text, const std::string& what) {
  std::fprintf(stderr, "fuzz_interval: TextToInteger(\"%s\"): %s\n", Printable(text).c_str(), what.c_str());
  std::abort();
}

std::string Describe(std::optional<std::int32_t> value) {
  return value ? std::to_string(*value) : std::string("invalid");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::int32_t> expected = Reference(text);
  std::optional<std::int32_t> actual;
  try {
    actual = convert::TextToInteger(text);
  } catch (const convert::EConvertError& error) {
    // Quotes the whole input, including what follows a NUL, though the number is read only up to
    // there.
    const std::string message = "\"" + std::string(text) + "\" is an invalid integer";
    if (error.Message() != message) Broken(text, "message \"" + Printable(error.Message()) + "\"");
  } catch (...) {
    Broken(text, "raised something other than EConvertError");
  }
  // After an EConvertError `actual` is still empty, so this one comparison covers wrong values as
  // well as text that only one side accepts.
  if (actual != expected) Broken(text, "gave " + Describe(actual) + ", expected " + Describe(expected));
  return 0;
}
