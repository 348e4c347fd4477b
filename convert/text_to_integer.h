// Reading a whole number typed by the user or found in a window description.
#pragma once

#include <cstdint>
#include <string_view>

#include "toolkit/exceptions.h"

namespace convert {

// Raised for a text that is not a whole number; the message quotes the text.
class EConvertError : public toolkit::Exception {
 public:
  using toolkit::Exception::Exception;
};

// Reads a 32-bit whole number. The text is taken as bytes:
//  - at most 255 bytes in all; a NUL ends it early;
//  - any spaces and tabs first, then an optional "+" or "-";
//  - then an optional base prefix: "$", "x", "X", "0x" or "0X" for hexadecimal,
//    "%" for binary, "&" for octal; decimal otherwise;
//  - then one or more digits of that base and nothing more.
// Decimal numbers span -2147483648..2147483647. Binary, octal and hexadecimal numbers
// give a 32-bit pattern (up to $FFFFFFFF) read as signed, so $FFFFFFFF is -1; a "-"
// negates the pattern first.
// Raises EConvertError ("<text>" is an invalid integer) for anything else.
std::int32_t TextToInteger(std::string_view text);

}  // namespace convert
