// Bytes shown readably in a fuzz target's report: printable ASCII as it is, the rest as
// \xHH (line feeds kept when asked, so that a description still reads as lines).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

inline std::string Printable(std::string_view text, bool keep_line_feeds = false) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 0x20 && byte < 0x7F && byte != '\\') || (keep_line_feeds && byte == '\n')) {
      out += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    }
  }
  return out;
}
