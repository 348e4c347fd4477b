/*
 * Strips access-key marks in one pass.
 */
#include "toolkit/caption.h"

namespace toolkit {

std::string WithoutAccessKey(std::string_view caption) {
  std::string plain;
  plain.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // Skipping the mark copies the next character unexamined, so "a&&b" gives "a&b".
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    plain += caption[i];
  }
  return plain;
}

}  // namespace toolkit
