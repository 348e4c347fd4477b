#pragma once

#include <span>
#include <string_view>

namespace res {

// The program icon (res/marquill.ico: one 48x48 32-bit image, 9,662 bytes),
// split into the six pieces it is registered in. Joined in order, the
// pieces are the .ico file byte for byte. The views point at static data.
std::span<const std::string_view> MainIconPieces();

}  // namespace res
