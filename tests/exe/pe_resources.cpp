#include "tests/exe/pe_resources.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace pe {
namespace {

using Bytes = std::span<const std::byte>;

constexpr std::uint32_t kHighBit = 0x80000000;
constexpr std::size_t kResourceDataDirectory = 2;

[[noreturn]] void Fail(const std::string& message) {
  throw std::runtime_error("malformed PE file: " + message);
}

std::string Hex(std::uint64_t value) {
  std::ostringstream text;
  text << "0x" << std::hex << value;
  return text.str();
}

// The `length` bytes at `offset` of `bytes`; fails naming `what` when they are not all there.
Bytes Slice(Bytes bytes, std::uint64_t offset, std::uint64_t length, std::string_view what) {
  if (offset > bytes.size() || length > bytes.size() - offset) {
    Fail(std::string(what) + " (" + std::to_string(length) + " bytes at offset " + Hex(offset) +
         ") runs past the end of its data (" + std::to_string(bytes.size()) + " bytes)");
  }
  return bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

std::uint16_t U16(Bytes bytes, std::uint64_t offset, std::string_view what) {
  const Bytes field = Slice(bytes, offset, 2, what);
  return static_cast<std::uint16_t>(std::to_integer<unsigned>(field[0]) |
                                    std::to_integer<unsigned>(field[1]) << 8);
}

std::uint32_t U32(Bytes bytes, std::uint64_t offset, std::string_view what) {
  return U16(bytes, offset, what) | static_cast<std::uint32_t>(U16(bytes, offset + 2, what)) << 16;
}

struct Section {
  std::uint32_t virtual_address;
  Bytes data;  // what the file holds of the section
};

// Finds where in the file the image would hold a given address once loaded.
class AddressMap {
 public:
  AddressMap(Bytes file, std::uint64_t table_offset, std::uint16_t count) {
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::string what = "section header " + std::to_string(i);
      const Bytes header = Slice(file, table_offset + 40ULL * i, 40, what);
      const std::uint32_t virtual_size = U32(header, 8, what);
      const std::uint32_t raw_size = U32(header, 16, what);
      // Past its raw data a section is zero-filled in memory, not stored: only the
      // smaller of the two sizes is in the file. A zero virtual size means the raw size.
      const std::uint32_t stored = virtual_size == 0 ? raw_size : std::min(virtual_size, raw_size);
      sections_.push_back({U32(header, 12, what),
                           Slice(file, U32(header, 20, what), stored, "the data of " + what)});
    }
  }

  // The stored bytes from `rva` to the end of its section.
  Bytes From(std::uint32_t rva, std::string_view what) const {
    for (const Section& section : sections_) {
      if (rva >= section.virtual_address && rva - section.virtual_address < section.data.size()) {
        return section.data.subspan(rva - section.virtual_address);
      }
    }
    Fail(std::string(what) + " at RVA " + Hex(rva) + " lies outside every section's data in the file");
  }

 private:
  std::vector<Section> sections_;
};

ResourceId ReadId(Bytes tree, std::uint32_t name_field, std::string_view what) {
  if ((name_field & kHighBit) == 0) {
    return static_cast<std::uint16_t>(name_field);
  }
  // A counted UTF-16 string, not terminated, at an offset into the resource tree.
  const std::uint32_t offset = name_field & ~kHighBit;
  const std::uint16_t length = U16(tree, offset, what);
  const Bytes units = Slice(tree, offset + 2ULL, 2ULL * length, what);
  std::u16string name;
  for (std::uint16_t i = 0; i < length; ++i) {
    name.push_back(static_cast<char16_t>(U16(units, 2ULL * i, what)));
  }
  return name;
}

class TreeReader {
 public:
  TreeReader(Bytes tree, const AddressMap& addresses) : tree_(tree), addresses_(addresses) {}

  std::vector<Resource> Read() {
    std::vector<Resource> resources;
    for (const auto& [type, type_entry] : Entries(0, "the type directory")) {
      for (const auto& [name, name_entry] : Entries(Subdirectory(type_entry, "a type"), "a name directory")) {
        for (const auto& [language, language_entry] :
             Entries(Subdirectory(name_entry, "a name"), "a language directory")) {
          if (!std::holds_alternative<std::uint16_t>(language)) {
            Fail("a resource's language is a string, not a language id");
          }
          resources.push_back({type, name, std::get<std::uint16_t>(language), Data(language_entry)});
        }
      }
    }
    return resources;
  }

 private:
  // A directory is 16 bytes, then its named entries, then its numbered ones, 8 bytes each:
  // the name or id, then the offset of what the entry leads to.
  std::vector<std::pair<ResourceId, std::uint32_t>> Entries(std::uint32_t offset, std::string_view what) {
    // A valid tree never shares a directory, so one reached twice is a loop (or a
    // way to make a small file list a huge number of resources).
    if (!visited_.insert(offset).second) {
      Fail(std::string(what) + " at resource offset " + Hex(offset) + " is reached twice");
    }
    const std::string header = std::string(what) + " header";
    const std::uint32_t count = U16(tree_, offset + 12ULL, header) + U16(tree_, offset + 14ULL, header);
    const Bytes entries = Slice(tree_, offset + 16ULL, 8ULL * count, std::string(what) + " entries");
    std::vector<std::pair<ResourceId, std::uint32_t>> result;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::string entry = "an entry name of " + std::string(what);
      result.emplace_back(ReadId(tree_, U32(entries, 8ULL * i, entry), entry), U32(entries, 8ULL * i + 4, entry));
    }
    return result;
  }

  static std::uint32_t Subdirectory(std::uint32_t entry, std::string_view what) {
    if ((entry & kHighBit) == 0) {
      Fail(std::string(what) + " entry leads to data where the tree needs a directory");
    }
    return entry & ~kHighBit;
  }

  std::vector<std::byte> Data(std::uint32_t entry) const {
    if ((entry & kHighBit) != 0) {
      Fail("a language entry leads to a directory where the tree needs a resource's data");
    }
    const Bytes data_entry = Slice(tree_, entry, 16, "a resource data entry");
    // The data's place is an RVA, not an offset into the tree.
    const Bytes data = addresses_.From(U32(data_entry, 0, "a resource data entry"), "a resource's data");
    const Bytes bytes = Slice(data, 0, U32(data_entry, 4, "a resource data entry"), "a resource's data");
    return {bytes.begin(), bytes.end()};
  }

  Bytes tree_;
  const AddressMap& addresses_;
  std::set<std::uint32_t> visited_;
};

// A version resource's blocks start on 4-byte boundaries of the resource, as do a
// block's value and its first child.
std::uint64_t Aligned(std::uint64_t offset) { return (offset + 3) & ~std::uint64_t{3}; }

// Real version resources nest three deep; this keeps a made-up one from nesting
// thousands of blocks deep.
constexpr int kMaxVersionDepth = 16;

// The block at `offset`, which must end by `limit` (the end of the block holding it).
VersionBlock ReadVersionBlock(Bytes data, std::uint64_t offset, std::uint64_t limit, int depth) {
  if (depth > kMaxVersionDepth) {
    Fail("version blocks nest deeper than " + std::to_string(kMaxVersionDepth));
  }
  const std::string what = "the version block at offset " + Hex(offset);
  const Bytes header = Slice(data, offset, 6, what);
  const std::uint16_t length = U16(header, 0, what);
  const std::uint16_t value_length = U16(header, 2, what);
  const std::uint16_t type = U16(header, 4, what);
  if (length < 6) {
    Fail(what + " is " + std::to_string(length) + " bytes long, shorter than its header");
  }
  if (offset + length > limit) {
    Fail(what + " (" + std::to_string(length) + " bytes) runs past the block that holds it, which ends at " +
         Hex(limit));
  }
  if (type > 1) {
    Fail(what + " has the type " + std::to_string(type) + ", neither binary (0) nor text (1)");
  }
  const Bytes block = Slice(data, 0, offset + length, what);

  VersionBlock result;
  result.text = type == 1;
  std::uint64_t at = offset + 6;
  for (;; at += 2) {
    const std::uint16_t unit = U16(block, at, "the key of " + what);
    if (unit == 0) break;
    result.key.push_back(static_cast<char16_t>(unit));
  }
  at = Aligned(at + 2);
  // A text value's length counts UTF-16 units, a binary one's bytes.
  const std::uint64_t value_bytes = result.text ? 2ULL * value_length : value_length;
  const Bytes value = Slice(block, std::min<std::uint64_t>(at, block.size()), value_bytes, "the value of " + what);
  result.value.assign(value.begin(), value.end());
  for (at = Aligned(at + value_bytes); at < offset + length;) {
    result.children.push_back(ReadVersionBlock(data, at, offset + length, depth + 1));
    at = Aligned(at + U16(data, at, what));
  }
  return result;
}

}  // namespace

const VersionBlock* VersionBlock::Child(std::u16string_view child_key) const {
  for (const VersionBlock& child : children) {
    if (child.key == child_key) return &child;
  }
  return nullptr;
}

std::u16string VersionBlock::Text() const {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
    text.push_back(static_cast<char16_t>(std::to_integer<unsigned>(value[i]) |
                                         std::to_integer<unsigned>(value[i + 1]) << 8));
  }
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return text;
}

VersionBlock ReadVersionInfo(std::span<const std::byte> bytes) {
  return ReadVersionBlock(bytes, 0, bytes.size(), 0);
}

std::vector<Resource> ReadResources(std::span<const std::byte> file) {
  const Bytes dos_header = Slice(file, 0, 64, "the DOS header");
  if (U16(dos_header, 0, "the DOS header") != 0x5A4D) {  // "MZ"
    Fail("no MZ signature at the start");
  }
  const std::uint64_t pe_header = U32(dos_header, 0x3C, "the DOS header");
  if (U32(file, pe_header, "the PE signature") != 0x00004550) {  // "PE\0\0"
    Fail("no PE signature at offset " + Hex(pe_header));
  }
  const std::uint64_t coff_header = pe_header + 4;
  const std::uint16_t section_count = U16(file, coff_header + 2, "the COFF header");
  const std::uint16_t optional_size = U16(file, coff_header + 16, "the COFF header");

  const std::uint64_t optional_offset = coff_header + 20;
  const Bytes optional_header = Slice(file, optional_offset, optional_size, "the optional header");
  const std::uint16_t magic = U16(optional_header, 0, "the optional header");
  if (magic != 0x20B && magic != 0x10B) {
    Fail("the optional header's magic " + Hex(magic) + " is neither PE32+ nor PE32");
  }
  // PE32+ has 64-bit image base and stack sizes, which move the data directories.
  const std::uint64_t directories = magic == 0x20B ? 112 : 96;
  const std::uint32_t directory_count = U32(optional_header, directories - 4, "the optional header");
  if (directory_count <= kResourceDataDirectory) {
    return {};
  }
  const std::uint32_t resource_rva =
      U32(optional_header, directories + 8 * kResourceDataDirectory, "the resource data directory");
  if (resource_rva == 0) {
    return {};
  }
  const AddressMap addresses(file, optional_offset + optional_size, section_count);
  return TreeReader(addresses.From(resource_rva, "the resource directory"), addresses).Read();
}

}  // namespace pe
