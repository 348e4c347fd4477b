/*
 * Parses in a single left-to-right pass over blanks, sign, base prefix and digits. The value
 * builds up as an unsigned magnitude and takes its sign only at the end. Every rejection goes
 * through Invalid, which quotes the whole input, not just the part still unread.
 */
#include "convert/text_to_integer.h"

#include <string>
#include <utility>

namespace convert {

namespace {

constexpr std::size_t kMaxLength = 255;
constexpr std::uint32_t kMaxMagnitude = 0xFFFFFFFFu;
constexpr std::uint32_t kMaxDecimal = 2147483647u;
constexpr std::uint32_t kMaxNegativeDecimal = 2147483648u;
constexpr std::uint32_t kNoDigit = 0xFFu;

[[noreturn]] void Invalid(std::string_view text) {
  std::string message;
  message.reserve(text.size() + 24);
  message += '"';
  message += text;
  message += "\" is an invalid integer";
  throw EConvertError(std::move(message));
}

std::uint32_t DigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  return kNoDigit;
}

}  // namespace

std::int32_t TextToInteger(std::string_view text) {
  if (text.size() > kMaxLength) Invalid(text);

  // Without a NUL, find gives npos and substr keeps the whole text.
  std::string_view rest = text.substr(0, text.find('\0'));

  std::size_t pos = 0;
  while (pos < rest.size() && (rest[pos] == ' ' || rest[pos] == '\t')) ++pos;

  bool minus = false;
  if (pos < rest.size() && (rest[pos] == '+' || rest[pos] == '-')) {
    minus = rest[pos] == '-';
    ++pos;
  }

  std::uint32_t base = 10;
  if (pos < rest.size()) {
    const char c = rest[pos];
    if (c == '$' || c == 'x' || c == 'X') {
      base = 16;
      ++pos;
    } else if (c == '0' && pos + 1 < rest.size() && (rest[pos + 1] == 'x' || rest[pos + 1] == 'X')) {
      base = 16;
      pos += 2;
    } else if (c == '%') {
      base = 2;
      ++pos;
    } else if (c == '&') {
      base = 8;
      ++pos;
    }
  }

  // Rejects blanks only, a lone sign or a bare "0x", which would otherwise skip the loop and read
  // as 0.
  if (pos >= rest.size()) Invalid(text);

  const std::uint32_t limit =
      base != 10 ? kMaxMagnitude : (minus ? kMaxNegativeDecimal : kMaxDecimal);
  std::uint32_t magnitude = 0;
  for (; pos < rest.size(); ++pos) {
    const std::uint32_t digit = DigitValue(rest[pos]);
    // kNoDigit is above every base, so one test catches both non-digits and digits too large, such
    // as "8" in octal.
    if (digit >= base) Invalid(text);
    // Tested before multiplying, because unsigned overflow would wrap unnoticed.
    if (magnitude > kMaxMagnitude / base) Invalid(text);
    magnitude *= base;
    // For "2147483648" the last step has 2147483640 against 2147483647 - 8 and fails; with "-" the
    // limit is one higher and it passes.
    if (magnitude > limit - digit) Invalid(text);
    magnitude += digit;
  }

  // Decimal magnitudes already fit their sign; other bases wrap modulo 2^32, and the
  // conversion to signed reads the pattern as two's complement.
  const std::uint32_t pattern = minus ? 0u - magnitude : magnitude;
  return static_cast<std::int32_t>(pattern);
}

}  // namespace convert
