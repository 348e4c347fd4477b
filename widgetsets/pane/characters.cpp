/*
 * Decodes UTF-16 by hand and leaves the Unicode rules to utf8proc: the cluster and word class
 * functions both read through CodePointAt, and offsets stay in UTF-16 units throughout.
 */
#include "widgetsets/pane/characters.h"

#include <utf8proc.h>

namespace pane {

// `at` must be below text.size(): the first unit is read unchecked.
char32_t CodePointAt(std::u16string_view text, std::size_t at, std::size_t* length) {
  const char16_t unit = text[at];
  if (IsHighSurrogate(unit) && at + 1 < text.size()) {
    const char16_t low = text[at + 1];
    if (IsLowSurrogate(low)) {
      *length = 2;
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
    }
  }
  *length = 1;
  return unit;
}

std::size_t ClusterEnd(std::u16string_view text, std::size_t from, std::size_t limit) {
  if (from >= limit) return limit;
  std::size_t length = 0;
  char32_t previous = CodePointAt(text, from, &length);
  std::size_t at = from + length;
  // Carries what a pair alone cannot tell, so it starts at 0 for each cluster: of four regional
  // indicators in a row, the first two end as one flag.
  utf8proc_int32_t state = 0;
  while (at < limit) {
    const char32_t next = CodePointAt(text, at, &length);
    if (utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(previous), static_cast<utf8proc_int32_t>(next),
                                         &state)) {
      break;
    }
    previous = next;
    at += length;
  }
  return at;
}

WordClass WordClassAt(std::u16string_view text, std::size_t at) {
  std::size_t length = 0;
  const char32_t code_point = CodePointAt(text, at, &length);
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(code_point))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    // Connectors such as the underscore keep snake_case one word.
    case UTF8PROC_CATEGORY_PC:
      return WordClass::Word;
    case UTF8PROC_CATEGORY_ZS:
      return WordClass::Space;
    default:
      // A tab's category is control, not ZS, so it is picked out here; a line feed stays Other.
      return code_point == u'\t' ? WordClass::Space : WordClass::Other;
  }
}

}  // namespace pane
