// Reading the resources a Windows executable (PE32+ or PE32) carries, straight from
// its bytes, so that a Linux test can check what windres put into marquill.exe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace pe {

// A resource type or name: Windows identifies each by a 16-bit number or by a
// UTF-16 string (e.g. RT_ICON is 3; the program icon group is named "MAINICON").
using ResourceId = std::variant<std::uint16_t, std::u16string>;

struct Resource {
  ResourceId type;
  ResourceId name;
  std::uint16_t language = 0;
  std::vector<std::byte> bytes;
};

// Every resource in the file, in the order of its resource tree (type, then name,
// then language). A file without a resource directory has none.
// Throws std::runtime_error saying what is wrong for a file that is not a PE image
// or whose headers or resource tree point outside the file; reads nothing outside it.
std::vector<Resource> ReadResources(std::span<const std::byte> file);

}  // namespace pe
