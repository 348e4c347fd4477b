// Reading the resources a Windows executable (PE32+ or PE32) carries, straight from
// its bytes, so that a Linux test can check what windres put into marquill.exe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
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

// One block of a version resource (RT_VERSION): VS_VERSIONINFO, and the blocks it holds
// (StringFileInfo, its string tables and their strings; VarFileInfo and Translation).
struct VersionBlock {
  std::u16string key;
  bool text = false;  // whether the value is UTF-16 text
  std::vector<std::byte> value;
  std::vector<VersionBlock> children;

  // The first child with the given key; null when there is none.
  const VersionBlock* Child(std::u16string_view child_key) const;
  // The value as text, without its terminating NULs.
  std::u16string Text() const;
};

// The tree of blocks in a version resource's bytes.
// Throws std::runtime_error saying what is wrong for a block whose lengths or key run
// past the block that holds it, or past the data; reads nothing outside the data.
VersionBlock ReadVersionInfo(std::span<const std::byte> bytes);

}  // namespace pe
