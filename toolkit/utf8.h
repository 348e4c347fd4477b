// UTF-8 as the controls see it. Controls hold UTF-16 text, so every write to one is a
// conversion: a byte that is not part of valid UTF-8 becomes U+FFFD, and an incomplete
// multi-byte sequence at the very end is dropped (a write that ends in a lone lead byte
// gives the same content as one without it).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace toolkit {

// The text a control holds after the bytes are written to it, back as UTF-8.
std::string ToControlText(std::string_view bytes);
// The length in UTF-16 code units of valid UTF-8.
std::size_t Utf16Length(std::string_view valid_utf8);
// Every byte that is not part of valid UTF-8 replaced with U+FFFD, nothing dropped.
std::string ReplaceInvalidUtf8(std::string_view bytes);
// Whether the bytes hold a lead byte (C0 to F7) without the continuation bytes it
// calls for, also one whose sequence runs past the end. Stray continuation bytes and
// F8 to FF do not count.
bool HasMalformedSequence(std::string_view bytes);

// Appends one code point (at most U+10FFFF, no surrogate) as UTF-8.
void AppendUtf8(std::string& out, char32_t code_point);
// Appends valid UTF-8 as UTF-16.
void AppendUtf16(std::u16string& out, std::string_view valid_utf8);
// UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

#ifdef _WIN32
// Windows' wide strings, which are UTF-16 (the arguments, the environment, every "W"
// function). Widen: a byte that is not part of valid UTF-8 becomes U+FFFD. Narrow: a
// lone surrogate becomes U+FFFD.
std::wstring Widen(std::string_view bytes);
std::string Narrow(std::wstring_view utf16);
#endif

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

}  // namespace toolkit
