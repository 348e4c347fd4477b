// Marquill's characters in UTF-16 text, for the pane's model and the shapers: code points
// (a lone surrogate is one of its own, one unit long), extended grapheme clusters by
// utf8proc (the rule that makes one character a tick, and the caret's stops), and the
// classes the word stops go by.
#pragma once

#include <cstddef>
#include <string_view>

namespace pane {

// The halves of a code point above U+FFFF.
inline bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code point that begins at `at`, and how many units it takes.
char32_t CodePointAt(std::u16string_view text, std::size_t at, std::size_t* length);
// Where the character that begins at `from` ends, at most at `limit`.
std::size_t ClusterEnd(std::u16string_view text, std::size_t from, std::size_t limit);

// What the word keys and a double click treat alike: letters, digits and marks make
// words (utf8proc's categories); spaces and tabs are spaces; every other sign is other.
// The word keys stop at the start of each run of words or of other signs.
enum class WordClass { Word, Space, Other };
// The class of the character that begins at `at` (that of its first code point).
WordClass WordClassAt(std::u16string_view text, std::size_t at);

}  // namespace pane
