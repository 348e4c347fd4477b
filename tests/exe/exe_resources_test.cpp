// Checks the resources in a built marquill.exe by reading the file itself, so that a
// Linux machine can tell whether the cross-compiled program carries its icon, manifest
// and version information:
//
//   marquill_exe_resources_test [gtest flags] path/to/marquill.exe
//
// (or MARQUILL_EXE=path/to/marquill.exe). The readers and the manifest checks are also
// tested here on small made-up inputs; those need no .exe. The version expected is the
// project's (MARQUILL_VERSION_QUAD, from CMake).
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "tests/exe/pe_resources.h"

namespace {

using pe::Resource;
using pe::ResourceId;
using pe::VersionBlock;

constexpr std::uint16_t kRtIcon = 3;
constexpr std::uint16_t kRtGroupIcon = 14;
constexpr std::uint16_t kRtVersion = 16;
constexpr std::uint16_t kRtManifest = 24;
// 1033 is 0x0409, the same language that opens the string table key 040904B0 further down.
constexpr std::uint16_t kUsEnglish = 1033;

std::string g_exe_path;

// The stream-buffer iterators deliver raw bytes; an ordinary istream_iterator would skip those
// that look like white space. A file that cannot be opened throws, which fails the test that asked
// for it.
std::vector<std::byte> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot open " + path);
  }
  std::vector<std::byte> bytes;
  std::transform(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(),
                 std::back_inserter(bytes), [](char c) { return static_cast<std::byte>(c); });
  return bytes;
}

// Reads a little-endian number by starting at its last byte. The bytes 09 04 with width 2 give
// 0x04 first, then 0x0409 = 1033. The offset is not checked here, so callers compare it with the
// size beforehand.
std::uint32_t Field(std::span<const std::byte> bytes, std::size_t offset, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) {
    value = value << 8 | std::to_integer<std::uint32_t>(bytes[offset + i]);
  }
  return value;
}

// One expected number in a binary header: offset and width are in bytes, and the name appears in
// the failure message.
struct HeaderField {
  const char* name;
  std::size_t offset;
  int width;
  std::uint32_t value;
};

void ExpectFields(std::span<const std::byte> bytes, const std::vector<HeaderField>& fields) {
  for (const HeaderField& field : fields) {
    // A field past the end stops this helper, because Field would read outside the span. ASSERT
    // returns from the helper alone, so the calling test carries on; the fields after it go
    // unchecked.
    ASSERT_LE(field.offset + field.width, bytes.size()) << field.name;
    EXPECT_EQ(Field(bytes, field.offset, field.width), field.value) << field.name;
  }
}

// ---- The manifest ----

std::string_view LocalName(std::string_view name) {
  // Takes the part after the prefix: "asmv3:trustInfo" becomes "trustInfo", and a name without a
  // colon comes back unchanged.
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Manifests may put elements in a namespace under a prefix (asmv3:trustInfo), so
// elements are matched by their local name.
pugi::xml_node Child(pugi::xml_node parent, std::string_view name) {
  // Gives the first match, or a null node if there is none. A null pugixml node has no children
  // and empty attributes, so calls can be nested along a path without a test at each step.
  for (pugi::xml_node child : parent.children()) {
    if (child.type() == pugi::node_element && LocalName(child.name()) == name) {
      return child;
    }
  }
  return {};
}

void ExpectAttribute(std::vector<std::string>& problems, pugi::xml_node element, std::string_view where,
                     const char* attribute, std::string_view expected) {
  // A missing attribute, or one of a missing element, reads as an empty string and is reported as
  // is "".
  const std::string_view actual = element.attribute(attribute).as_string();
  if (actual != expected) {
    problems.push_back(std::string(where) + ": " + attribute + " is \"" + std::string(actual) +
                       "\", not \"" + std::string(expected) + "\"");
  }
}

// Goes through the whole tree, so the setting is found at whatever depth and under whatever prefix
// it stands. The problem text quotes the name with its prefix, which is what the ws2:dpiAwareness
// case looks for.
void FindDpiAwareness(pugi::xml_node node, std::vector<std::string>& problems) {
  for (pugi::xml_node child : node.children()) {
    const std::string_view name = LocalName(child.name());
    if (child.type() == pugi::node_element && (name == "dpiAware" || name == "dpiAwareness")) {
      problems.push_back("declares DPI awareness: <" + std::string(child.name()) + ">");
    }
    FindDpiAwareness(child, problems);
  }
}

// What is wrong with the manifest text: the program runs as whoever starts it, with
// version 6 of the common controls, and leaves DPI scaling to Windows. Empty when right.
std::vector<std::string> ManifestProblems(std::string_view text) {
  std::vector<std::string> problems;
  pugi::xml_document document;
  // pugixml's default options drop the XML declaration, so parse_declaration is needed for the
  // encoding check below. The text is decoded as UTF-8 whatever the declaration says, so a wrong
  // encoding is reported there and not as a parse error.
  const pugi::xml_parse_result parsed = document.load_buffer(
      text.data(), text.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
  if (!parsed) {
    // Nothing else is checked after a parse error, since the tree may be cut off and would add
    // misleading problems.
    return {std::string("not well-formed XML: ") + parsed.description() + " at offset " +
            std::to_string(parsed.offset)};
  }
  const pugi::xml_node declaration = document.first_child();
  if (declaration.type() != pugi::node_declaration ||
      std::string_view(declaration.attribute("encoding").as_string()) != "UTF-8") {
    problems.push_back("does not begin with an XML declaration of encoding \"UTF-8\"");
  }

  const pugi::xml_node assembly = document.document_element();
  if (LocalName(assembly.name()) != "assembly") {
    problems.push_back("the root element is <" + std::string(assembly.name()) + ">, not <assembly>");
    // The remaining checks look for elements below the assembly, so under another root they would
    // just repeat that everything is missing.
    return problems;
  }
  ExpectAttribute(problems, assembly, "assembly", "manifestVersion", "1.0");

  const pugi::xml_node identity = Child(assembly, "assemblyIdentity");
  ExpectAttribute(problems, identity, "assemblyIdentity", "version", MARQUILL_VERSION_QUAD);
  ExpectAttribute(problems, identity, "assemblyIdentity", "processorArchitecture", "*");
  ExpectAttribute(problems, identity, "assemblyIdentity", "type", "win32");
  if (std::string_view(identity.attribute("name").as_string()).empty()) {
    problems.push_back("assemblyIdentity has no name");
  }
  if (std::string_view(Child(assembly, "description").text().as_string()).empty()) {
    problems.push_back("no description");
  }

  // Stays null unless a dependency names the common controls. If several do, the last one is the
  // one checked.
  pugi::xml_node controls;
  for (pugi::xml_node dependency : assembly.children()) {
    const pugi::xml_node candidate = Child(Child(dependency, "dependentAssembly"), "assemblyIdentity");
    if (LocalName(dependency.name()) == "dependency" &&
        std::string_view(candidate.attribute("name").as_string()) == "Microsoft.Windows.Common-Controls") {
      controls = candidate;
    }
  }
  if (!controls) {
    problems.push_back("no dependency on Microsoft.Windows.Common-Controls");
  } else {
    constexpr std::string_view where = "the Common-Controls dependency";
    ExpectAttribute(problems, controls, where, "version", "6.0.0.0");
    ExpectAttribute(problems, controls, where, "type", "win32");
    ExpectAttribute(problems, controls, where, "processorArchitecture", "*");
    ExpectAttribute(problems, controls, where, "language", "*");
    ExpectAttribute(problems, controls, where, "publicKeyToken", "6595b64144ccf1df");
  }

  const pugi::xml_node level = Child(
      Child(Child(Child(assembly, "trustInfo"), "security"), "requestedPrivileges"), "requestedExecutionLevel");
  if (!level) {
    problems.push_back("no trustInfo/security/requestedPrivileges/requestedExecutionLevel");
  } else {
    ExpectAttribute(problems, level, "requestedExecutionLevel", "level", "asInvoker");
    ExpectAttribute(problems, level, "requestedExecutionLevel", "uiAccess", "false");
  }

  // Searches from the document node, so a setting outside the usual windowsSettings place is found
  // as well.
  FindDpiAwareness(document, problems);
  return problems;
}

// No problems give an empty string, so tests can compare the result with "" and have gtest print
// the whole list when they differ.
std::string Joined(const std::vector<std::string>& problems) {
  std::string text;
  for (const std::string& problem : problems) {
    text += "\n  " + problem;
  }
  return text;
}

TEST(ManifestCheck, AcceptsTheProjectsManifest) {
  const std::vector<std::byte> bytes = ReadFile(MARQUILL_MANIFEST);
  EXPECT_EQ(Joined(ManifestProblems({reinterpret_cast<const char*>(bytes.data()), bytes.size()})), "");
}

// A single edit to a good manifest, with a piece of the problem text it has to cause.
struct ManifestFault {
  const char* what;
  std::string_view from;  // replaced in the project's manifest...
  std::string_view to;    // ...by this
  std::string_view problem;
};

TEST(ManifestCheck, CatchesEachFault) {
  const std::vector<std::byte> bytes = ReadFile(MARQUILL_MANIFEST);
  const std::string good(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // A placeholder left between @ signs would mean the test runs on the template instead of the
  // finished manifest.
  ASSERT_EQ(good.find('@'), std::string::npos) << "the manifest's template is not filled in";
  const std::vector<ManifestFault> faults = {
      {"runs elevated", "\"asInvoker\"", "\"requireAdministrator\"", "level is \"requireAdministrator\""},
      {"asks for UI access", "uiAccess=\"false\"", "uiAccess=\"true\"", "uiAccess is \"true\""},
      {"declares dpiAware", "</assembly>",
       "<application xmlns=\"urn:schemas-microsoft-com:asm.v3\"><windowsSettings>"
       "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true</dpiAware>"
       "</windowsSettings></application></assembly>",
       "<dpiAware>"},
      {"declares dpiAwareness under a prefix", "</assembly>",
       "<asmv3:application xmlns:asmv3=\"urn:schemas-microsoft-com:asm.v3\"><asmv3:windowsSettings>"
       "<ws2:dpiAwareness xmlns:ws2=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2"
       "</ws2:dpiAwareness></asmv3:windowsSettings></asmv3:application></assembly>",
       "<ws2:dpiAwareness>"},
      {"old common controls", "version=\"6.0.0.0\"", "version=\"5.82.0.0\"", "version is \"5.82.0.0\""},
      {"wrong public key", "6595b64144ccf1df", "0000000000000000", "publicKeyToken"},
      {"no common controls", "Microsoft.Windows.Common-Controls", "Microsoft.Windows.GdiPlus",
       "no dependency on Microsoft.Windows.Common-Controls"},
      {"cut short", "</assembly>", "", "not well-formed XML"},
      {"encoding not UTF-8", "encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"", "UTF-8"},
  };
  for (const ManifestFault& fault : faults) {
    SCOPED_TRACE(fault.what);
    // A fresh copy for each case, so that one fault cannot hide or cause the next one's problem.
    std::string manifest = good;
    const auto at = manifest.find(fault.from);
    // Without this, a manifest that had changed its wording would make replace throw on npos
    // instead of saying which text is gone.
    ASSERT_NE(at, std::string::npos) << fault.from << " is no longer in the manifest";
    manifest.replace(at, fault.from.size(), fault.to);
    const std::string problems = Joined(ManifestProblems(manifest));
    EXPECT_NE(problems.find(fault.problem), std::string::npos) << "problems found:" << problems;
  }
}

// ---- The reader, on a small made-up image ----

void Put(std::vector<std::byte>& file, std::size_t offset, std::uint32_t value, int width) {
  // Writes the low byte first: 0x5A4D with width 2 puts 0x4D and then 0x5A, the letters "MZ". The
  // at() call throws if a test writes past the end of the data.
  for (int i = 0; i < width; ++i) {
    file.at(offset + i) = static_cast<std::byte>(value >> (8 * i));
  }
}

// Where things are in SmallImage().
constexpr std::size_t kPeHeader = 0x40;
// The PE signature takes 4 bytes and the COFF header 20, so the optional header begins at 0x40 +
// 24 = 0x58.
constexpr std::size_t kOptionalHeader = kPeHeader + 24;
// In PE32+ the data directories start 112 bytes into the optional header and take 8 bytes each;
// the resource directory has index 2. That makes 0x58 + 112 + 16 = 0xD8.
constexpr std::size_t kResourceDirectory = kOptionalHeader + 112 + 2 * 8;
// 240 is the optional header's size: 112 bytes and 16 directories of 8. The section header thus
// starts at 0x148 and its 40 bytes end at 0x170, short of the section data at 0x200.
constexpr std::size_t kSectionHeader = kOptionalHeader + 240;
constexpr std::size_t kSection = 0x200;         // file offset of .rsrc
constexpr std::uint32_t kSectionRva = 0x1000;
// The offsets from here on follow from the sizes of the parts. A directory header has 16 bytes and
// an entry 8, so the type entry is at 0x10 and the next directory at 0x18; the two directories of
// 24 bytes then end at 0x48. The data entry takes 16 bytes, up to 0x58, and the name string 10, up
// to 0x62. Changing one part moves those behind it.
constexpr std::size_t kTypeEntry = 0x10;        // in .rsrc, like all below
constexpr std::size_t kNameDirectory = 0x18;
constexpr std::size_t kLanguageDirectory = 0x30;
constexpr std::size_t kDataEntry = 0x48;
constexpr std::size_t kNameString = 0x58;
constexpr std::size_t kData = 0x68;
constexpr std::size_t kSectionSize = 0x70;

// A PE32+ image with a single section holding one resource: RT_RCDATA "DATA", US
// English, the bytes "hello".
std::vector<std::byte> SmallImage() {
  // The vector starts zeroed, so the fields not written below read as 0.
  std::vector<std::byte> file(kSection + kSectionSize);
  Put(file, 0, 0x5A4D, 2);
  // Offset 0x3C of the DOS header holds the file offset of the PE header.
  Put(file, 0x3C, kPeHeader, 4);
  Put(file, kPeHeader, 0x00004550, 4);
  Put(file, kPeHeader + 4, 0x8664, 2);       // machine
  Put(file, kPeHeader + 6, 1, 2);            // sections
  Put(file, kPeHeader + 20, 240, 2);         // optional header size
  Put(file, kOptionalHeader, 0x20B, 2);      // PE32+
  Put(file, kOptionalHeader + 108, 16, 4);   // data directories
  // The directory is given by its RVA, which a reader has to map through the section header: RVA
  // 0x1000 is file offset 0x200.
  Put(file, kResourceDirectory, kSectionRva, 4);
  Put(file, kResourceDirectory + 4, kSectionSize, 4);
  Put(file, kSectionHeader + 8, kSectionSize, 4);
  Put(file, kSectionHeader + 12, kSectionRva, 4);
  Put(file, kSectionHeader + 16, kSectionSize, 4);
  Put(file, kSectionHeader + 20, kSection, 4);

  const auto put = [&file](std::size_t offset, std::uint32_t value, int width) {
    Put(file, kSection + offset, value, width);
  };
  // A directory header counts its named entries at offset 12 and its numbered ones at offset 14.
  put(14, 1, 2);  // one numbered type
  put(kTypeEntry, 10, 4);
  // The high bit says that the offset leads to another directory. The offset counts from the start
  // of the resource section, not of the file.
  put(kTypeEntry + 4, 0x80000000 | kNameDirectory, 4);
  put(kNameDirectory + 12, 1, 2);  // one named name
  // In the name field the high bit marks the offset of a string; without it, the field is a number
  // such as the type 10 above.
  put(kNameDirectory + 16, 0x80000000 | kNameString, 4);
  put(kNameDirectory + 20, 0x80000000 | kLanguageDirectory, 4);
  put(kLanguageDirectory + 14, 1, 2);
  put(kLanguageDirectory + 16, kUsEnglish, 4);
  // No high bit here, so the entry leads to a data entry and the tree ends.
  put(kLanguageDirectory + 20, kDataEntry, 4);
  // Unlike the offsets in the directories, this one is an RVA: 0x1000 + 0x68 = 0x1068.
  put(kDataEntry, kSectionRva + kData, 4);
  put(kDataEntry + 4, 5, 4);
  // The string starts with its length in UTF-16 units and has no NUL at its end, so "DATA" takes 2
  // + 4 * 2 = 10 bytes.
  put(kNameString, 4, 2);
  for (std::size_t i = 0; i < 4; ++i) {
    put(kNameString + 2 + 2 * i, static_cast<unsigned char>("DATA"[i]), 2);
  }
  for (std::size_t i = 0; i < 5; ++i) {
    put(kData + i, static_cast<unsigned char>("hello"[i]), 1);
  }
  return file;
}

TEST(PeResourceReader, ReadsTheResourceOfASmallImage) {
  const std::vector<Resource> resources = pe::ReadResources(SmallImage());
  ASSERT_EQ(resources.size(), 1u);
  // The type comes back as a number and the name as a string, the two forms a resource ID can
  // take. The cast to uint16_t picks the numeric one.
  EXPECT_EQ(resources[0].type, ResourceId(std::uint16_t{10}));
  EXPECT_EQ(resources[0].name, ResourceId(u"DATA"));
  EXPECT_EQ(resources[0].language, kUsEnglish);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(resources[0].bytes.data()), resources[0].bytes.size()),
            "hello");
}

// One way to damage good data, with a piece of the error text expected for it. The image tests and
// the version block tests both use it.
struct Corruption {
  const char* what;
  std::function<void(std::vector<std::byte>&)> apply;
  std::string_view message;
};

// That reading fails with an error whose text holds `message`.
void ExpectRejected(const std::function<void()>& read, std::string_view message) {
  // Catches std::runtime_error and what derives from it. Another exception passes through and
  // gtest reports it as a failure of the test, so a stray std::out_of_range does not pass for a
  // proper rejection.
  try {
    read();
    ADD_FAILURE() << "read without complaint";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string_view(error.what()).find(message), std::string_view::npos) << error.what();
  }
}

TEST(PeResourceReader, RejectsMalformedImages) {
  // The returned function copies offset and value, since it runs long after this call has
  // returned. It writes 4 bytes, so at a directory's offset 12 it sets both 16-bit counts.
  const auto in_section = [](std::size_t offset, std::uint32_t value) {
    return [=](std::vector<std::byte>& file) { Put(file, kSection + offset, value, 4); };
  };
  // Each damage is meant to pass the checks before the one it names. For example, 0x00FF00FF sets
  // both counts of the type directory to 255, and 510 entries of 8 bytes need 4080 bytes where the
  // section has 0x70. The directory loop makes the name directory's entry lead back to the name
  // directory itself, which a reader without a record of visited directories would follow without
  // end.
  const std::vector<Corruption> corruptions = {
      {"empty file", [](auto& file) { file.clear(); }, "DOS header"},
      {"not MZ", [](auto& file) { Put(file, 0, 0x4D5A, 2); }, "no MZ signature"},
      {"PE header offset far past the end", [](auto& file) { Put(file, 0x3C, 0xFFFFFFF0, 4); }, "PE signature"},
      {"PE header cut short", [](auto& file) { file.resize(kPeHeader + 10); }, "COFF header"},
      {"optional header cut short", [](auto& file) { file.resize(kOptionalHeader + 100); }, "optional header"},
      {"section table past the end", [](auto& file) { Put(file, kPeHeader + 6, 200, 2); }, "section header"},
      {"section data past the end", [](auto& file) { Put(file, kSectionHeader + 20, 0x10000, 4); },
       "the data of section header 0"},
      {"resource directory outside every section", [](auto& file) { Put(file, kResourceDirectory, 0x5000, 4); },
       "outside every section"},
      {"type directory counts more entries than fit", in_section(12, 0x00FF00FF), "the type directory entries"},
      {"subdirectory past the end", in_section(kTypeEntry + 4, 0x8000FFF0), "a name directory header"},
      {"name string past the end", in_section(kNameString, 0x7FFF), "entry name"},
      {"data entry past the end", in_section(kLanguageDirectory + 20, 0x7FFFFF00), "resource data entry"},
      {"resource data past the end", in_section(kDataEntry + 4, 0x1000), "a resource's data"},
      {"resource data RVA outside every section", in_section(kDataEntry, 0xFFFFFFFF), "outside every section"},
      {"directory loop", in_section(kNameDirectory + 20, 0x80000000 | kNameDirectory), "reached twice"},
      {"type entry leading to data", in_section(kTypeEntry + 4, kDataEntry), "needs a directory"},
  };
  for (const Corruption& corruption : corruptions) {
    SCOPED_TRACE(corruption.what);
    // Built anew for each case, because some corruptions shorten or empty the file.
    std::vector<std::byte> file = SmallImage();
    corruption.apply(file);
    ExpectRejected([&file] { pe::ReadResources(file); }, corruption.message);
  }
}

// ---- The version resource's blocks, on made-up data ----

void PutUtf16(std::vector<std::byte>& out, std::u16string_view text) {
  // Writes UTF-16 little-endian and ends with a NUL unit, which both block keys and text values
  // need.
  for (char16_t unit : text) {
    out.push_back(static_cast<std::byte>(unit & 0xFF));
    out.push_back(static_cast<std::byte>(unit >> 8));
  }
  out.push_back(std::byte{0});
  out.push_back(std::byte{0});
}

void PadTo4(std::vector<std::byte>& out) {
  while (out.size() % 4 != 0) out.push_back(std::byte{0});
}

// A version block as Windows lays it out: length, value length (UTF-16 units for text,
// bytes otherwise), type, the key with its NUL, padding, the value, padding, the children.
std::vector<std::byte> EncodeBlock(const VersionBlock& block) {
  // Leaves room for the three 16-bit header fields. They are filled in last, when the block's
  // length is known.
  std::vector<std::byte> out(6);
  PutUtf16(out, block.key);
  PadTo4(out);
  out.insert(out.end(), block.value.begin(), block.value.end());
  for (const VersionBlock& child : block.children) {
    // Padding before a child belongs to the parent's length, not to the child's. It also starts
    // the child at a multiple of 4, so padding worked out from the child's own start is right in
    // the whole as well.
    PadTo4(out);
    const std::vector<std::byte> encoded = EncodeBlock(child);
    out.insert(out.end(), encoded.begin(), encoded.end());
  }
  Put(out, 0, static_cast<std::uint32_t>(out.size()), 2);
  // For text the length counts UTF-16 units with the NUL: "Marquill" takes 18 bytes and is given
  // as 9. An empty string still has length 1.
  Put(out, 2, static_cast<std::uint32_t>(block.text ? block.value.size() / 2 : block.value.size()), 2);
  Put(out, 4, block.text ? 1 : 0, 2);
  return out;
}

VersionBlock TextBlock(std::u16string key, std::u16string_view value) {
  VersionBlock block{std::move(key), true, {}, {}};
  PutUtf16(block.value, value);
  return block;
}

// The shape of a real version resource, small.
VersionBlock SmallVersionInfo() {
  // The tree is built from the inside out, since a block holds its children by value and a later
  // change to table would not reach strings.
  VersionBlock table{u"040904B0", true, {}, {TextBlock(u"ProductName", u"Marquill"), TextBlock(u"Empty", u"")}};
  VersionBlock strings{u"StringFileInfo", true, {}, {table}};
  // Two little-endian 16-bit numbers: 0x0409, US English, and 0x04B0 = 1200, the code page of
  // Unicode. Together they spell the table's key, 040904B0.
  VersionBlock translation{u"Translation", false, {std::byte{0x09}, std::byte{0x04}, std::byte{0xB0}, std::byte{0x04}}, {}};
  VersionBlock vars{u"VarFileInfo", true, {}, {translation}};
  // 52 bytes is the size of VS_FIXEDFILEINFO. The filler is not a real one; the test just wants
  // the same bytes back.
  return {u"VS_VERSION_INFO", false, std::vector<std::byte>(52, std::byte{0x5A}), {strings, vars}};
}

TEST(VersionInfoReader, ReadsEveryBlockBack) {
  const VersionBlock read = pe::ReadVersionInfo(EncodeBlock(SmallVersionInfo()));
  EXPECT_EQ(read.key, u"VS_VERSION_INFO");
  EXPECT_FALSE(read.text);
  EXPECT_EQ(read.value, std::vector<std::byte>(52, std::byte{0x5A}));
  ASSERT_EQ(read.children.size(), 2u);
  // Tests the outer block before asking it for a child, so a missing block fails the assertion
  // below instead of crashing the test program.
  const VersionBlock* table = read.Child(u"StringFileInfo") ? read.Child(u"StringFileInfo")->Child(u"040904B0") : nullptr;
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->children.size(), 2u);
  EXPECT_EQ(table->Child(u"ProductName")->Text(), u"Marquill");
  // The stored value is a lone NUL, which must not show up in the text.
  EXPECT_EQ(table->Child(u"Empty")->Text(), u"");
  const VersionBlock* translation = read.Child(u"VarFileInfo") ? read.Child(u"VarFileInfo")->Child(u"Translation") : nullptr;
  ASSERT_NE(translation, nullptr);
  EXPECT_EQ(translation->value.size(), 4u);
}

TEST(VersionInfoReader, RejectsMalformedBlocks) {
  const std::vector<std::byte> good = EncodeBlock(SmallVersionInfo());
  // Where the first string table's first string starts: root header and key (40 bytes
  // with padding), the 52-byte value, the StringFileInfo header and key (36), the table's (24).
  constexpr std::size_t kString = 40 + 52 + 36 + 24;
  // Writes 2 bytes, the width of a block's header fields: the length is at offset 0 of a block,
  // the value length at 2 and the type at 4.
  const auto at = [](std::size_t offset, std::uint32_t value) {
    return [=](std::vector<std::byte>& bytes) { Put(bytes, offset, value, 2); };
  };
  // The last case cuts the data to 20 bytes, which leaves 7 units of the root's key and no NUL. It
  // also sets the root's length to 20, as otherwise the reader would stop at the length and not
  // get as far as the key.
  const std::vector<Corruption> corruptions = {
      {"empty", [](auto& bytes) { bytes.clear(); }, "version block at offset 0x0"},
      {"root longer than the data", at(0, 0xFFF0), "runs past the block that holds it"},
      {"root shorter than its header", at(0, 4), "shorter than its header"},
      {"child longer than its parent", at(kString, 0x7000), "runs past the block that holds it"},
      {"child of length zero", at(kString, 0), "shorter than its header"},
      {"text value past its block", at(kString + 2, 0x4000), "the value of"},
      {"unknown type", at(kString + 4, 7), "neither binary (0) nor text (1)"},
      {"key without its end", [](auto& bytes) { bytes.resize(20); Put(bytes, 0, 20, 2); }, "the key of"},
  };
  for (const Corruption& corruption : corruptions) {
    SCOPED_TRACE(corruption.what);
    std::vector<std::byte> bytes = good;
    corruption.apply(bytes);
    ExpectRejected([&bytes] { pe::ReadVersionInfo(bytes); }, corruption.message);
  }

  // Blocks nested ever deeper, each the last child of the one before.
  VersionBlock deep{u"leaf", false, {}, {}};
  // Wraps the block 40 times, which makes 41 levels. A level adds 12 bytes, so the lengths still
  // fit their 16 bits and the depth alone is at fault.
  for (int i = 0; i < 40; ++i) deep = VersionBlock{u"b", false, {}, {deep}};
  ExpectRejected([&deep] { pe::ReadVersionInfo(EncodeBlock(deep)); }, "nest deeper");
}

// ---- The built program ----

class BuiltExe : public ::testing::Test {
 protected:
  // Runs before each test of this fixture, so the file is read afresh every time. A failed
  // assertion or an exception here makes gtest skip the test's body.
  void SetUp() override {
    ASSERT_FALSE(g_exe_path.empty()) << "give the .exe's path as the first argument or in MARQUILL_EXE";
    resources_ = pe::ReadResources(ReadFile(g_exe_path));
  }

  // The pointers lead into resources_, so they hold as long as the fixture lives and the vector is
  // left alone.
  std::vector<const Resource*> OfType(std::uint16_t type) const {
    std::vector<const Resource*> found;
    for (const Resource& resource : resources_) {
      if (resource.type == ResourceId(type)) {
        found.push_back(&resource);
      }
    }
    return found;
  }

  std::vector<Resource> resources_;
};

TEST_F(BuiltExe, HasTheMainIconGroupWithOne48x48Image) {
  const std::vector<const Resource*> groups = OfType(kRtGroupIcon);
  // Fatal, because the lines below use groups[0]. The other tests of the built program guard their
  // first element in the same way.
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0]->name, ResourceId(u"MAINICON"));
  EXPECT_EQ(groups[0]->language, kUsEnglish);
  // A 6-byte header and one 14-byte entry. An entry in an .ico file has 16 bytes, as it ends with
  // a 4-byte file offset where the resource has a 2-byte icon ID.
  EXPECT_EQ(groups[0]->bytes.size(), 6u + 14u);
  // The byte size is the .ico file's 9662 bytes less its 6-byte header and 16-byte entry: 9640.
  // The icon ID 1 is the name under which the next test expects the image.
  ExpectFields(groups[0]->bytes, {
                                     {"reserved", 0, 2, 0},
                                     {"type (icon)", 2, 2, 1},
                                     {"image count", 4, 2, 1},
                                     {"width", 6, 1, 48},
                                     {"height", 7, 1, 48},
                                     {"colour count", 8, 1, 0},
                                     {"entry reserved", 9, 1, 0},
                                     {"planes", 10, 2, 1},
                                     {"bits per pixel", 12, 2, 32},
                                     {"byte size", 14, 4, 9640},
                                     {"icon id", 18, 2, 1},
                                 });
}

TEST_F(BuiltExe, IconImageIsTheImageInMarquillIco) {
  const std::vector<const Resource*> icons = OfType(kRtIcon);
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0]->name, ResourceId(std::uint16_t{1}));
  EXPECT_EQ(icons[0]->language, kUsEnglish);

  const std::vector<std::byte> ico = ReadFile(MARQUILL_ICO);
  // 22 bytes are the .ico header and its first entry, so the two reads below stay inside the file.
  ASSERT_GE(ico.size(), 22u);
  const std::uint32_t size = Field(ico, 6 + 8, 4);
  const std::uint32_t offset = Field(ico, 6 + 12, 4);
  // Added in 64 bits, so that a huge offset cannot wrap round and pass. The subspan below relies
  // on this check.
  ASSERT_LE(std::uint64_t{offset} + size, ico.size());
  EXPECT_TRUE(std::ranges::equal(icons[0]->bytes, std::span(ico).subspan(offset, size)))
      << "RT_ICON 1 differs from the image in " << MARQUILL_ICO;

  // A BITMAPINFOHEADER twice as tall as the icon: the colour rows, then the 1-bit mask,
  // whose 6-byte rows are padded to 8.
  EXPECT_EQ(icons[0]->bytes.size(), 40u + 48 * 48 * 4 + 48 * 8);
  ExpectFields(icons[0]->bytes, {
                                    {"header size", 0, 4, 40},
                                    {"width", 4, 4, 48},
                                    {"height", 8, 4, 96},
                                    {"planes", 12, 2, 1},
                                    {"bits per pixel", 14, 2, 32},
                                });
}

TEST_F(BuiltExe, HasOneManifestThatPassesTheChecks) {
  const std::vector<const Resource*> manifests = OfType(kRtManifest);
  ASSERT_EQ(manifests.size(), 1u);
  EXPECT_EQ(manifests[0]->name, ResourceId(std::uint16_t{1}));
  EXPECT_EQ(manifests[0]->language, kUsEnglish);
  // A view of the resource's own bytes with an explicit length, since a manifest does not end with
  // a NUL.
  const std::string_view text(reinterpret_cast<const char*>(manifests[0]->bytes.data()), manifests[0]->bytes.size());
  EXPECT_EQ(Joined(ManifestProblems(text)), "");
}

std::string Narrow(std::u16string_view text) {
  std::string narrow;
  for (char16_t unit : text) narrow.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
  return narrow;
}

// VS_FIXEDFILEINFO holds the version as two 32-bit halves, major.minor and patch.build.
std::uint32_t VersionHigh() { return std::uint32_t{MARQUILL_VERSION_MAJOR} << 16 | MARQUILL_VERSION_MINOR; }
// The lower 16 bits are the build number and stay 0: a patch number of 3 gives 0x00030000.
std::uint32_t VersionLow() { return std::uint32_t{MARQUILL_VERSION_PATCH} << 16; }

TEST_F(BuiltExe, HasTheVersionInformationOfTheProject) {
  const std::vector<const Resource*> versions = OfType(kRtVersion);
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions[0]->name, ResourceId(std::uint16_t{1}));
  EXPECT_EQ(versions[0]->language, kUsEnglish);
  const VersionBlock root = pe::ReadVersionInfo(versions[0]->bytes);
  EXPECT_EQ(Narrow(root.key), "VS_VERSION_INFO");
  ASSERT_EQ(root.value.size(), 52u) << "VS_FIXEDFILEINFO";
  // The 4 bytes at offset 24 and those from offset 40 on are not compared.
  ExpectFields(root.value, {
                               {"signature", 0, 4, 0xFEEF04BD},
                               {"structure version", 4, 4, 0x00010000},
                               {"file version, high", 8, 4, VersionHigh()},
                               {"file version, low", 12, 4, VersionLow()},
                               {"product version, high", 16, 4, VersionHigh()},
                               {"product version, low", 20, 4, VersionLow()},
                               {"flags", 28, 4, 0},
                               {"operating system (VOS_NT_WINDOWS32)", 32, 4, 0x00040004},
                               {"file type (VFT_APP)", 36, 4, 1},
                           });

  const VersionBlock* strings = root.Child(u"StringFileInfo");
  ASSERT_NE(strings, nullptr);
  // The key is the language and code page in hexadecimal: 0409 is 1033 and 04B0 is 1200. The
  // Translation value at the end of this test has to name the same pair.
  const VersionBlock* table = strings->Child(u"040904B0");  // US English, Unicode
  ASSERT_NE(table, nullptr) << "no string table for US English in Unicode";
  struct Expected {
    std::u16string_view key;
    std::string value;
  };
  const std::vector<Expected> expected = {
      {u"CompanyName", "The Marquill developers"},
      {u"FileDescription", "Marquill"},
      {u"FileVersion", MARQUILL_VERSION_QUAD},
      {u"LegalCopyright", "Copyright (c) 2026 The Marquill developers"},
      {u"OriginalFilename", "marquill.exe"},
      {u"ProductName", "Marquill"},
      {u"ProductVersion", MARQUILL_VERSION_QUAD},
  };
  // A missing string is noted and the loop goes on, so one run shows all that are missing or
  // wrong. Strings in the table beyond those listed are not reported.
  for (const Expected& string : expected) {
    const VersionBlock* value = table->Child(string.key);
    if (value == nullptr) {
      ADD_FAILURE() << "no " << Narrow(string.key);
      continue;
    }
    EXPECT_TRUE(value->text) << Narrow(string.key);
    EXPECT_EQ(Narrow(value->Text()), string.value) << Narrow(string.key);
  }

  const VersionBlock* vars = root.Child(u"VarFileInfo");
  const VersionBlock* translation = vars ? vars->Child(u"Translation") : nullptr;
  ASSERT_NE(translation, nullptr);
  ASSERT_EQ(translation->value.size(), 4u);
  // The size was asserted to be 4, so a single pair is allowed: 09 04 reads as 1033 and B0 04 as
  // 1200.
  ExpectFields(translation->value, {{"language", 0, 2, kUsEnglish}, {"code page (Unicode)", 2, 2, 1200}});
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest has taken its own flags out of argv by now, so what is left in argv[1] is the
  // path. It wins over the environment variable. With neither, the path stays empty and the
  // BuiltExe tests fail in SetUp, while the tests on made-up data still run.
  if (argc > 1) {
    g_exe_path = argv[1];
  } else if (const char* exe = std::getenv("MARQUILL_EXE")) {
    g_exe_path = exe;
  }
  return RUN_ALL_TESTS();
}
