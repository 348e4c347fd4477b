// Marquill's characters in UTF-16 text, for the pane's model and the shapers: code points
// (a lone surrogate is one of its own, one unit long) and extended grapheme clusters by
// utf8proc, the rule that makes one character a tick.
#pragma once

#include <cstddef>
#include <string_view>

namespace pane {

// The code point that begins at `at`, and how many units it takes.
char32_t CodePointAt(std::u16string_view text, std::size_t at, std::size_t* length);
// Where the character that begins at `from` ends, at most at `limit`.
std::size_t ClusterEnd(std::u16string_view text, std::size_t from, std::size_t limit);

}  // namespace pane
