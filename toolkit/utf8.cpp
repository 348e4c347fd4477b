/*
 * Converts text between UTF-8 and UTF-16 and repairs bytes that are not valid UTF-8. Both
 * repairing functions run the same scan, which hands on whole valid sequences and single bad
 * bytes, and they differ only in what becomes of a sequence cut off at the end. Functions that
 * take valid UTF-8 expect that repair to have been done already.
 */
#include "toolkit/utf8.h"

#include <utf8proc.h>

namespace toolkit {

namespace {

// The length of the valid UTF-8 sequence at the start of `rest`, or 0 if there is none.
std::size_t ValidSequenceLength(std::string_view rest) {
  // `rest` must not be empty. ASCII is answered without a call to the library, which reports an
  // invalid sequence as a negative length.
  const auto first = static_cast<unsigned char>(rest[0]);
  if (first < 0x80) return 1;
  utf8proc_int32_t code_point = 0;
  const auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(rest.data()),
                                       static_cast<utf8proc_ssize_t>(rest.size()), &code_point);
  return length > 0 ? static_cast<std::size_t>(length) : 0;
}

// Goes by the range of the lead byte alone, so C0 and F5, which valid UTF-8 never uses, get a
// length too; 1 means that no multi-byte sequence starts here.
std::size_t ExpectedLength(unsigned char lead) {
  if (lead >= 0xC0 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  return 1;
}

bool IsContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// Whether `rest` is the beginning of a sequence cut off by the end of the text: a lead
// byte and only continuation bytes after it, fewer than it calls for.
bool IsTruncatedAtEnd(std::string_view rest) {
  const std::size_t expected = ExpectedLength(static_cast<unsigned char>(rest[0]));
  // E2 82 at the end counts as cut off, with two of three bytes present; E2 41 does not, because
  // 41 is no continuation byte.
  if (expected == 1 || rest.size() >= expected) return false;
  for (std::size_t i = 1; i < rest.size(); ++i) {
    if (!IsContinuation(static_cast<unsigned char>(rest[i]))) return false;
  }
  return true;
}

// Each round moves on by at least one byte, so the scan ends. After a bad byte it resumes at the
// very next one: E2 82 41 gives two bad bytes and then a valid A.
template <typename Sink>
void Convert(std::string_view bytes, bool drop_truncated_end, Sink&& sink) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::string_view rest = bytes.substr(pos);
    if (std::size_t length = ValidSequenceLength(rest)) {
      sink(rest.substr(0, length), true);
      pos += length;
    } else if (drop_truncated_end && IsTruncatedAtEnd(rest)) {
      return;
    } else {
      sink(rest.substr(0, 1), false);
      ++pos;
    }
  }
}

}  // namespace

std::string ToControlText(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  Convert(bytes, true, [&](std::string_view piece, bool valid) { text += valid ? piece : kReplacementCharacter; });
  return text;
}

std::string ReplaceInvalidUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  Convert(bytes, false, [&](std::string_view piece, bool valid) { text += valid ? piece : kReplacementCharacter; });
  return text;
}

std::size_t Utf16Length(std::string_view valid_utf8) {
  // U+1F600 is F0 9F 98 80: the lead byte counts twice and the other three not at all, which gives
  // 2.
  std::size_t units = 0;
  for (unsigned char byte : valid_utf8) {
    if (!IsContinuation(byte)) ++units;  // one unit per code point...
    if (byte >= 0xF0) ++units;           // ...and a second for one beyond the BMP
  }
  return units;
}

void AppendUtf8(std::string& out, char32_t code_point) {
  utf8proc_uint8_t bytes[4];
  const auto length = utf8proc_encode_char(static_cast<utf8proc_int32_t>(code_point), bytes);
  out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

void AppendUtf16(std::u16string& out, std::string_view valid_utf8) {
  std::size_t pos = 0;
  while (pos < valid_utf8.size()) {
    utf8proc_int32_t cp = 0;
    const auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(valid_utf8.data() + pos),
                                         static_cast<utf8proc_ssize_t>(valid_utf8.size() - pos), &cp);
    if (length <= 0) {
      // Not reached for the text controls hold; a stray byte still shows as something.
      cp = 0xFFFD;
      ++pos;
    } else {
      pos += static_cast<std::size_t>(length);
    }
    // A code point beyond the BMP becomes a surrogate pair: U+1F600 less 10000 is F600, whose
    // upper bits 3D give D83D and whose lower ten bits 200 give DE00.
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    const bool high = cp >= 0xD800 && cp <= 0xDBFF;
    // Two units are joined only when the second is there and is a low surrogate; the index then
    // steps over it. D83D DE00 gives 10000 + F400 + 200 = 1F600.
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

#ifdef _WIN32
std::wstring Widen(std::string_view bytes) {
  std::u16string utf16;
  AppendUtf16(utf16, ReplaceInvalidUtf8(bytes));
  // A wchar_t has 16 bits on Windows, so the units are copied one for one.
  return std::wstring(utf16.begin(), utf16.end());
}

std::string Narrow(std::wstring_view utf16) { return Utf16ToUtf8(std::u16string(utf16.begin(), utf16.end())); }
#endif

// Tests the structure only: C0 80 passes here, although ToControlText replaces both of its bytes.
bool HasMalformedSequence(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    if (lead < 0xC0 || lead > 0xF7) continue;
    const std::size_t expected = ExpectedLength(lead);
    if (pos + expected > bytes.size()) return true;
    for (std::size_t i = 1; i < expected; ++i) {
      if (!IsContinuation(static_cast<unsigned char>(bytes[pos + i]))) return true;
    }
    // Skips the continuation bytes just checked; the loop's own step accounts for the lead byte.
    pos += expected - 1;
  }
  return false;
}

}  // namespace toolkit
