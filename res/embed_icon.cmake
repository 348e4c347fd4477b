# Turns marquill.ico into a C++ source that defines res::MainIconPieces().
#
# Run at build time:
#   cmake -DICON=<path/to/marquill.ico> -DOUTPUT=<generated.cpp> -P embed_icon.cmake
#
# The icon is registered in six pieces, joined in this order; their sizes
# must add up to the size of the .ico.

set(_piece_sizes 1879 1850 1672 1544 1847 870)
set(_icon_size 9662)
set(_bytes_per_line 24)

if(NOT DEFINED ICON OR NOT DEFINED OUTPUT)
  message(FATAL_ERROR "embed_icon.cmake: pass -DICON=<file.ico> -DOUTPUT=<file.cpp>")
endif()
if(NOT EXISTS "${ICON}")
  message(FATAL_ERROR "embed_icon.cmake: ${ICON} does not exist")
endif()

set(_sum 0)
foreach(_size IN LISTS _piece_sizes)
  math(EXPR _sum "${_sum} + ${_size}")
endforeach()
if(NOT _sum EQUAL _icon_size)
  message(FATAL_ERROR "embed_icon.cmake: piece sizes add up to ${_sum}, not ${_icon_size}")
endif()

file(SIZE "${ICON}" _actual_size)
if(NOT _actual_size EQUAL _icon_size)
  message(FATAL_ERROR
    "embed_icon.cmake: ${ICON} is ${_actual_size} bytes; the icon must be "
    "exactly ${_icon_size} bytes (one 48x48 32-bit image). "
    "Regenerate it with res/make_icon.py.")
endif()

file(READ "${ICON}" _hex HEX)
string(TOLOWER "${_hex}" _hex)

# ICONDIR: reserved 0, type 1 (icon), one image.
string(SUBSTRING "${_hex}" 0 12 _icondir)
if(NOT _icondir STREQUAL "000001000100")
  message(FATAL_ERROR "embed_icon.cmake: ${ICON} is not a single-image .ico")
endif()

set(_code
"// Generated from marquill.ico by res/embed_icon.cmake; do not edit.

#include \"res/icon.h\"

#include <cstddef>

namespace res {
namespace {
")

set(_offset 0)
set(_index 0)
foreach(_size IN LISTS _piece_sizes)
  string(APPEND _code "\nconstexpr char kPiece${_index}[] =\n")
  math(EXPR _end "${_offset} + ${_size}")
  set(_pos ${_offset})
  while(_pos LESS _end)
    math(EXPR _count "${_end} - ${_pos}")
    if(_count GREATER _bytes_per_line)
      set(_count ${_bytes_per_line})
    endif()
    math(EXPR _hex_pos "${_pos} * 2")
    math(EXPR _hex_len "${_count} * 2")
    string(SUBSTRING "${_hex}" ${_hex_pos} ${_hex_len} _line)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" _line "${_line}")
    string(APPEND _code "    \"${_line}\"\n")
    math(EXPR _pos "${_pos} + ${_count}")
  endwhile()
  string(APPEND _code "    ;\n")
  string(APPEND _code
    "static_assert(sizeof(kPiece${_index}) == std::size_t{${_size}} + 1);\n")
  set(_offset ${_end})
  math(EXPR _index "${_index} + 1")
endforeach()

string(APPEND _code "\nconstexpr std::string_view kPieces[] = {\n")
set(_index 0)
foreach(_size IN LISTS _piece_sizes)
  string(APPEND _code "    {kPiece${_index}, ${_size}},\n")
  math(EXPR _index "${_index} + 1")
endforeach()
string(APPEND _code
"};

}  // namespace

std::span<const std::string_view> MainIconPieces() { return kPieces; }

}  // namespace res
")

# Write through a temporary file so an interrupted run leaves no half file.
file(WRITE "${OUTPUT}.tmp" "${_code}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
