// Reads the resources back out of the built program and checks them against
// what the dialog code and Windows rely on. Run with the executable's path:
//   resource_check_test path/to/quorvel.exe

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "res/icon_art.h"
#include "res/pe_resources.h"
#include "res/resource.h"
#include "testing/hex_bytes.h"

namespace {

// Set by main before RUN_ALL_TESTS; resources() reads it on its first call only.
std::string checkedExePath;

// The numeric resource type ids the checks look up; resources with named types are never matched
// by resourceData.
constexpr std::uint16_t kTypeIcon = 3;
constexpr std::uint16_t kTypeDialog = 5;
constexpr std::uint16_t kTypeGroupIcon = 14;
constexpr std::uint16_t kTypeVersion = 16;
constexpr std::uint16_t kTypeManifest = 24;

// Latin-1 text as the UTF-16LE bytes Windows stores in resources.
std::string utf16le(const std::string& latin1) {
  // Each byte becomes one UTF-16 unit with a zero high byte, so "\xF1" gives F1 00. Only Latin-1
  // text maps correctly this way.
  std::string out;
  for (unsigned char c : latin1) {
    out.push_back(static_cast<char>(c));
    out.push_back('\0');
  }
  return out;
}

// loaded is true only when the file opened and its resource tree parsed, so image can be non-empty
// while loaded is false.
struct Resources {
  bool loaded = false;
  std::string error;
  std::string image;
  std::vector<PeResource> list;
};

const Resources& resources() {
  // The static initialiser runs once, on the first call from any test. The file is therefore read
  // and parsed a single time, and every test shares the result, including any failure held in
  // error.
  static Resources r = [] {
    Resources loaded;
    std::ifstream file(checkedExePath, std::ios::binary);
    if (!file) {
      loaded.error = "cannot open " + checkedExePath;
      return loaded;
    }
    // Reads the whole file as raw bytes; binary mode leaves every byte unchanged.
    loaded.image.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    loaded.loaded = peReadResources(loaded.image, loaded.list, loaded.error);
    return loaded;
  }();
  return r;
}

// The data of resource type/id, or nullptr (and a test failure) when absent.
const std::string* resourceData(std::uint16_t type, std::uint16_t id) {
  const Resources& r = resources();
  for (const PeResource& res : r.list) {
    // Only numbered types with numbered names match, and the first match in directory order wins.
    // The returned pointer stays valid because the list lives in the static Resources.
    if (res.typeId == type && res.typeName.empty() && res.nameId == id && res.name.empty()) return &res.data;
  }
  ADD_FAILURE() << "no resource of type " << type << " with id " << id << " in " << checkedExePath;
  return nullptr;
}

// Little-endian cursor over a resource's bytes; reading past the end sets `overrun`.
struct Cursor {
  // The cursor holds a reference, so the bytes must outlive it.
  const std::string& bytes;
  // at can be set at construction to start partway into the buffer, as parseVersionNode does.
  std::size_t at = 0;
  bool overrun = false;

  unsigned byte() {
    // Once past the end, every read yields 0 and overrun stays true, so a test can read a whole
    // structure and check overrun once at the end.
    if (at >= bytes.size()) {
      overrun = true;
      return 0;
    }
    return static_cast<unsigned char>(bytes[at++]);
  }
  std::uint16_t u16() {
    const unsigned low = byte();
    // The low byte is read in the statement before, so the two reads happen in order.
    return static_cast<std::uint16_t>(low | byte() << 8);
  }
  std::uint32_t u32() {
    const std::uint32_t low = u16();
    return low | static_cast<std::uint32_t>(u16()) << 16;
  }
  std::int16_t s16() { return static_cast<std::int16_t>(u16()); }
  // Rounds up to a multiple of 4, counted from the start of bytes: 13 becomes 16, and 16 stays 16.
  void alignTo4() { at = (at + 3) & ~static_cast<std::size_t>(3); }
  // A NUL-terminated UTF-16 string, returned as its raw bytes without the NUL.
  std::string utf16z() {
    std::string out;
    for (;;) {
      const std::uint16_t unit = u16();
      // On overrun, the units read so far are returned.
      if (unit == 0 || overrun) return out;
      out.push_back(static_cast<char>(unit & 0xFF));
      out.push_back(static_cast<char>(unit >> 8));
    }
  }
};

// A class/menu/text field of a dialog template: either 0xFFFF and an ordinal,
// or a string. Rendered as "#<ordinal>" or the string's UTF-16 bytes.
std::string stringOrOrdinal(Cursor& c) {
  const std::size_t start = c.at;
  // 0xFFFF in the first unit means an ordinal follows; e.g. FF FF 82 00 gives "#130". Otherwise
  // the cursor goes back and the field is read as a string, so a lone zero unit yields "".
  if (c.u16() == 0xFFFF) return "#" + std::to_string(c.u16());
  c.at = start;
  return c.utf16z();
}

TEST(Resources, EveryResourceIsStoredUnderAustrianGerman) {
  const Resources& r = resources();
  ASSERT_TRUE(r.loaded) << r.error;
  ASSERT_FALSE(r.list.empty());
  for (const PeResource& res : r.list) {
    char language[8];
    // Formatting as four hex digits makes a mismatch show in the same hex form as the expected
    // value.
    std::snprintf(language, sizeof language, "0x%04X", res.language);
    EXPECT_EQ(std::string(language), "0x0C07") << "type " << res.typeId << " id " << res.nameId;
  }
}

TEST(Resources, AreExactlyTheDialogIconVersionAndManifest) {
  const Resources& r = resources();
  ASSERT_TRUE(r.loaded) << r.error;
  std::vector<std::string> found;
  for (const PeResource& res : r.list) {
    // A named type or name shows as "named", which is never in expected, so any named entry fails
    // the comparison.
    found.push_back((res.typeName.empty() ? std::to_string(res.typeId) : "named") + "/" +
                    (res.name.empty() ? std::to_string(res.nameId) : "named"));
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> expected = {"14/1", "16/1", "24/1", "5/1000"};
  // The nine icon images are ids 1 to 9. Sorting both lists makes the comparison independent of
  // directory order; as strings, "3/1" sorts after "24/1".
  for (int id = 1; id <= 9; ++id) expected.push_back("3/" + std::to_string(id));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
}

TEST(MainDialog, HeaderIsTheExtendedTemplateWithCaptionAndFont) {
  const std::string* data = resourceData(kTypeDialog, IDD_MAIN);
  ASSERT_NE(data, nullptr);
  Cursor c{*data};
  EXPECT_EQ(c.u16(), 1);       // dlgVer
  EXPECT_EQ(c.u16(), 0xFFFF);  // signature of DLGTEMPLATEEX
  EXPECT_EQ(c.u32(), 0u);      // help id
  EXPECT_EQ(c.u32(), 0u);      // extended style
  // The dialog's style bits, compared as a whole.
  EXPECT_EQ(c.u32(), 0x10CA0840u);
  EXPECT_EQ(c.u16(), 8);  // controls
  // x, y, cx and cy follow, in dialog units.
  EXPECT_EQ(c.s16(), 6);
  EXPECT_EQ(c.s16(), 5);
  EXPECT_EQ(c.s16(), 205);
  EXPECT_EQ(c.s16(), 102);
  EXPECT_EQ(hexBytes(stringOrOrdinal(c)), "");  // no menu
  EXPECT_EQ(hexBytes(stringOrOrdinal(c)), "");  // the default dialog class
  // "Quorvel- Espa" U+00F1 "ol"
  EXPECT_EQ(hexBytes(c.utf16z()), hexBytes(utf16le("Quorvel- Espa\xF1ol")));
  EXPECT_EQ(c.u16(), 8);    // points
  EXPECT_EQ(c.u16(), 400);  // weight
  EXPECT_EQ(c.byte(), 0u);  // italic
  EXPECT_EQ(c.byte(), 0u);  // character set
  EXPECT_EQ(hexBytes(c.utf16z()), hexBytes(utf16le("MS Sans Serif")));
  // overrun false means every field above lay inside the resource.
  EXPECT_FALSE(c.overrun);
}

TEST(MainDialog, ControlsMatchTheLayoutInOrder) {
  struct Control {
    std::uint32_t id;
    std::string windowClass;  // "#<atom>"
    std::string text;
    std::uint32_t style;
    std::uint32_t exStyle;
    int x, y, cx, cy;
  };
  // Plain ASCII, so utf16le gives exactly the bytes stored in the template.
  const std::string description =
      "El Quorvel es una herramienta para los que posen el error \"Arbol de mapas roto\", impidiendo la "
      "apertura del proyecto. Esta herramienta regenera el arbol de mapas. Sin embargo, esta herramienta "
      "no puede rescatar el nombre de los mapas, ni el orden, las musicas predefinidas, los grupos de "
      "encuentro ni las aeras.";
  // Listed in template order. Style and extended style are compared bit for bit, and coordinates
  // are in dialog units.
  const std::vector<Control> expected = {
      {IDC_DESCRIPTION, "#130", description, 0x50000000, 0, 1, 1, 196, 49},
      {IDC_CREDITS, "#130", "Quorvel 1.0 - regenerador del arbol de mapas", 0x50000000, 0, 1, 51, 196, 10},
      {IDC_SEPARATOR, "#130", "", 0x50000010, 0, -3, 63, 210, 1},
      {IDC_PROJECT_LABEL, "#130", "Proyecto:", 0x50000000, 0, 1, 68, 31, 9},
      {IDC_PROJECT_PATH, "#129", "", 0x50000800, 0x200, 33, 67, 142, 13},
      {IDC_BROWSE, "#128", "...", 0x50010000, 0, 179, 67, 18, 13},
      {IDC_GENERATE, "#128", "Generar arbol", 0x50010000, 0, 102, 82, 49, 17},
      {IDC_EXIT, "#128", "Salir", 0x50010000, 0, 151, 82, 46, 16},
  };

  const std::string* data = resourceData(kTypeDialog, IDD_MAIN);
  ASSERT_NE(data, nullptr);
  Cursor c{*data};
  // 26 bytes are dlgVer and signature (2 + 2), help id, extended style and style (3 × 4), the
  // control count (2), and x, y, cx and cy (4 × 2).
  c.at = 26;  // past the fixed header fields
  stringOrOrdinal(c);
  stringOrOrdinal(c);
  c.utf16z();
  // Skips the point size and weight (2 bytes each) and the italic and character-set bytes that
  // come before the typeface.
  c.at += 6;
  c.utf16z();
  for (const Control& want : expected) {
    SCOPED_TRACE("control " + std::to_string(want.id));
    // Each control template starts on a 4-byte boundary.
    c.alignTo4();
    EXPECT_EQ(c.u32(), 0u);  // help id
    EXPECT_EQ(c.u32(), want.exStyle);
    EXPECT_EQ(c.u32(), want.style);
    EXPECT_EQ(c.s16(), want.x);
    EXPECT_EQ(c.s16(), want.y);
    EXPECT_EQ(c.s16(), want.cx);
    EXPECT_EQ(c.s16(), want.cy);
    // The control id is 32 bits wide in the extended template.
    EXPECT_EQ(c.u32(), want.id);
    EXPECT_EQ(stringOrOrdinal(c), want.windowClass);
    EXPECT_EQ(hexBytes(stringOrOrdinal(c)), hexBytes(utf16le(want.text)));
    EXPECT_EQ(c.u16(), 0);  // no creation data
  }
  EXPECT_FALSE(c.overrun);
  // The last control must end exactly at the resource's end, with no padding or extra data after
  // it.
  EXPECT_EQ(c.at, data->size()) << "bytes after the last control";
}

// The artwork's images, as the .ico file lists them.
struct IconImage {
  int width, height, colourCount, planes, bitCount;
  std::string bytes;
};

// Parses the .ico data returned by iconArtFile. The image count sits at offset 4, after two 16-bit
// fields, and is followed by 16-byte entries: width, height, colour count, a reserved byte,
// planes, bit count, byte size and file offset.
std::vector<IconImage> artworkImages() {
  const std::string file = iconArtFile();
  Cursor c{file};
  c.at = 4;
  const int count = c.u16();
  std::vector<IconImage> images;
  for (int i = 0; i < count; ++i) {
    IconImage image{};
    image.width = static_cast<int>(c.byte());
    image.height = static_cast<int>(c.byte());
    image.colourCount = static_cast<int>(c.byte());
    c.byte();
    image.planes = c.u16();
    image.bitCount = c.u16();
    const std::uint32_t size = c.u32();
    const std::uint32_t offset = c.u32();
    // Each image's bytes are cut from the file at its recorded offset and size.
    image.bytes = file.substr(offset, size);
    images.push_back(image);
  }
  return images;
}

TEST(AppIcon, GroupListsNineImagesAsIcons1To9) {
  struct Entry {
    int size, bitCount, colourCount;
  };
  // Three depths, each at 48, 32 and 16 pixels; only the 4-bit images record a colour count.
  const std::vector<Entry> expected = {
      {48, 4, 16}, {32, 4, 16}, {16, 4, 16}, {48, 8, 0}, {32, 8, 0},
      {16, 8, 0},  {48, 32, 0}, {32, 32, 0}, {16, 32, 0},
  };
  const std::string* group = resourceData(kTypeGroupIcon, IDI_APP);
  ASSERT_NE(group, nullptr);
  // The group header is a reserved word (0), the type, and the image count.
  Cursor c{*group};
  EXPECT_EQ(c.u16(), 0);
  EXPECT_EQ(c.u16(), 1);  // icons, not cursors
  ASSERT_EQ(c.u16(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("group entry " + std::to_string(i));
    // Width and height both equal the size, so every image is square.
    EXPECT_EQ(c.byte(), static_cast<unsigned>(expected[i].size));
    EXPECT_EQ(c.byte(), static_cast<unsigned>(expected[i].size));
    EXPECT_EQ(c.byte(), static_cast<unsigned>(expected[i].colourCount));
    EXPECT_EQ(c.byte(), 0u);
    EXPECT_EQ(c.u16(), 1);  // planes
    EXPECT_EQ(c.u16(), expected[i].bitCount);
    // A group entry is 14 bytes: the .ico entry's fields up to the byte count, then a 16-bit
    // resource id in place of the 32-bit file offset.
    const std::uint32_t bytes = c.u32();
    EXPECT_EQ(c.u16(), i + 1);  // the image's resource id
    const std::string* image = resourceData(kTypeIcon, static_cast<std::uint16_t>(i + 1));
    ASSERT_NE(image, nullptr);
    // The recorded byte count must equal the size of the icon resource it names.
    EXPECT_EQ(bytes, image->size());
  }
  EXPECT_FALSE(c.overrun);
  // Nothing may follow the ninth entry.
  EXPECT_EQ(c.at, group->size());
}

TEST(AppIcon, ImagesAreTheArtworkWithTheirSizesAndDepths) {
  const std::vector<IconImage> artwork = artworkImages();
  ASSERT_EQ(artwork.size(), 9u);
  // Icon i (counted from 0) has size sizes[i % 3] and depth depths[i / 3]. For example, icon 5 (i
  // = 4) is 32 pixels at 8 bits, matching the group's order.
  const int sizes[] = {48, 32, 16};
  const int depths[] = {4, 8, 32};
  for (std::size_t i = 0; i < artwork.size(); ++i) {
    SCOPED_TRACE("icon " + std::to_string(i + 1));
    const std::string* image = resourceData(kTypeIcon, static_cast<std::uint16_t>(i + 1));
    ASSERT_NE(image, nullptr);
    Cursor c{*image};
    EXPECT_EQ(c.u32(), 40u);  // BITMAPINFOHEADER
    EXPECT_EQ(c.u32(), static_cast<std::uint32_t>(sizes[i % 3]));
    // The height field covers both the colour rows and the mask rows, so a 48-pixel image records
    // 96.
    EXPECT_EQ(c.u32(), static_cast<std::uint32_t>(2 * sizes[i % 3]));  // colour and mask rows
    EXPECT_EQ(c.u16(), 1);
    EXPECT_EQ(c.u16(), depths[i / 3]);
    // Beyond the header fields, the whole icon resource must equal the .ico file's image byte for
    // byte.
    EXPECT_TRUE(*image == artwork[i].bytes) << "image differs from the artwork";
  }
}

// A node of the version record: key, value bytes and children.
struct VersionNode {
  // Raw UTF-16LE bytes without the terminating NUL, as Cursor::utf16z returns them.
  std::string key;  // UTF-16LE bytes
  // 1 marks a text value, 0 a binary one.
  std::uint16_t type = 0;
  // Counted in UTF-16 units for text and in bytes otherwise.
  std::uint16_t valueLength = 0;
  std::string value;
  std::vector<VersionNode> children;
};

// Reads the node at offset at: 16-bit total length, value length and type, then the key, padding
// to 4, the value, padding to 4, and child nodes until the total length is used up. length
// receives that total so the caller can step to the next sibling. The read fails past the end of
// data, on a length under 6, or when the node or its value runs past its bounds.
bool parseVersionNode(const std::string& data, std::size_t at, VersionNode& node, std::size_t& length) {
  Cursor c{data, at};
  length = c.u16();
  node.valueLength = c.u16();
  node.type = c.u16();
  node.key = c.utf16z();
  c.alignTo4();
  // A text value of 8 units, for example, takes 16 bytes.
  const std::size_t valueBytes = node.type == 1 ? 2u * node.valueLength : node.valueLength;
  if (c.overrun || length < 6 || at + length > data.size() || c.at + valueBytes > at + length) return false;
  node.value = data.substr(c.at, valueBytes);
  c.at += valueBytes;
  c.alignTo4();
  // Every node is at least 6 bytes long, so each child moves the cursor forward and the loop ends.
  while (c.at < at + length) {
    VersionNode child;
    std::size_t childLength = 0;
    if (!parseVersionNode(data, c.at, child, childLength)) return false;
    node.children.push_back(child);
    c.at += childLength;
    // Siblings start on 4-byte boundaries.
    c.alignTo4();
  }
  return true;
}

// Compares key, converted to UTF-16LE, with each child's key and returns the first match; a
// missing key records a failure and gives nullptr.
const VersionNode* child(const VersionNode& node, const std::string& key) {
  for (const VersionNode& c : node.children) {
    if (c.key == utf16le(key)) return &c;
  }
  ADD_FAILURE() << "no version node " << key;
  return nullptr;
}

// Returns an empty node when the version resource is missing, since resourceData has already
// recorded that failure. The root's length must cover the whole resource.
VersionNode versionRecord() {
  VersionNode root;
  const std::string* data = resourceData(kTypeVersion, 1);
  std::size_t length = 0;
  if (data == nullptr) return root;
  EXPECT_TRUE(parseVersionNode(*data, 0, root, length)) << hexBytes(*data);
  EXPECT_EQ(length, data->size());
  return root;
}

// The project's version (from CMake) as the version record writes it.
constexpr std::uint32_t kVersionHigh = (QUORVEL_VERSION_MAJOR << 16) | QUORVEL_VERSION_MINOR;
constexpr std::uint32_t kVersionLow = QUORVEL_VERSION_PATCH << 16;
const std::string kVersionText = std::to_string(QUORVEL_VERSION_MAJOR) + "." + std::to_string(QUORVEL_VERSION_MINOR) +
                                 "." + std::to_string(QUORVEL_VERSION_PATCH) + ".0";

TEST(VersionRecord, FixedPartHoldsTheProjectVersionAndWindows32) {
  const VersionNode root = versionRecord();
  EXPECT_EQ(hexBytes(root.key), hexBytes(utf16le("VS_VERSION_INFO")));
  // The fixed part is 13 fields of 32 bits, 52 bytes.
  ASSERT_EQ(root.value.size(), 52u);
  Cursor c{root.value};
  EXPECT_EQ(c.u32(), 0xFEEF04BDu);  // signature
  // The structure version and the flags mask are read only to move the cursor on.
  c.u32();                          // structure version
  EXPECT_EQ(c.u32(), kVersionHigh);  // file version major.minor
  EXPECT_EQ(c.u32(), kVersionLow);   // .patch.0
  EXPECT_EQ(c.u32(), kVersionHigh);  // product version
  EXPECT_EQ(c.u32(), kVersionLow);
  c.u32();                          // flags mask
  EXPECT_EQ(c.u32(), 0u);           // flags
  EXPECT_EQ(c.u32(), 0x4u);         // VOS__WINDOWS32
  EXPECT_EQ(c.u32(), 0u);           // file type
}

TEST(VersionRecord, StringTable04070000HoldsTheProgramsTexts) {
  const VersionNode root = versionRecord();
  const VersionNode* fileInfo = child(root, "StringFileInfo");
  ASSERT_NE(fileInfo, nullptr);
  // Exactly one string table, holding exactly the seven strings listed below.
  ASSERT_EQ(fileInfo->children.size(), 1u);
  const VersionNode* table = child(*fileInfo, "04070000");
  ASSERT_NE(table, nullptr);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"CompanyName", "Quorvel"},
      {"FileDescription", "Quorvel"},
      {"FileVersion", kVersionText},
      {"LegalCopyright", "Copyright (C) 2026 Quorvel"},
      {"OriginalFilename", "quorvel.exe"},
      {"ProductName", "Quorvel"},
      {"ProductVersion", kVersionText},
  };
  ASSERT_EQ(table->children.size(), expected.size());
  for (const auto& [key, text] : expected) {
    // child records a failure itself when key is absent.
    const VersionNode* value = child(*table, key);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, 1) << key;  // text
    // The value is the text and its terminating NUL, counted in UTF-16 units.
    EXPECT_EQ(hexBytes(value->value), hexBytes(utf16le(text) + std::string(2, '\0'))) << key;
  }
}

TEST(VersionRecord, TranslationIsGermanAustriaWithCodePage0) {
  const VersionNode root = versionRecord();
  const VersionNode* varInfo = child(root, "VarFileInfo");
  ASSERT_NE(varInfo, nullptr);
  const VersionNode* translation = child(*varInfo, "Translation");
  ASSERT_NE(translation, nullptr);
  EXPECT_EQ(translation->type, 0);  // binary
  // A little-endian 16-bit language 0x0407 followed by a 16-bit code page 0, matching the
  // "04070000" string table key.
  EXPECT_EQ(hexBytes(translation->value), hexBytes(std::string("\x07\x04\x00\x00", 4)));
}

// The text of the first element named `tag` (from "<tag" to its closing '>').
std::string element(const std::string& xml, const std::string& tag, std::size_t from = 0) {
  // Finds the first "<tag", which also matches a longer tag that begins with the same letters. The
  // result runs to the first '>' after it, attributes included.
  const std::size_t start = xml.find("<" + tag, from);
  if (start == std::string::npos) return "";
  return xml.substr(start, xml.find('>', start) + 1 - start);
}

TEST(Manifest, IsStandaloneUtf8AndIdentifiesTheProgram) {
  const std::string* data = resourceData(kTypeManifest, 1);
  ASSERT_NE(data, nullptr);
  const std::string& xml = *data;
  // rfind from position 0 only tests whether the text starts with the declaration.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", 0), 0u)
      << "no XML declaration at the start (or a byte order mark before it)";
  // Every byte must be below 0x80, so the text is ASCII and thereby valid UTF-8.
  EXPECT_TRUE(std::all_of(xml.begin(), xml.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
  const std::string assembly = element(xml, "assembly");
  EXPECT_NE(assembly.find("manifestVersion=\"1.0\""), std::string::npos) << assembly;
  const std::string identity = element(xml, "assemblyIdentity");
  for (const char* attribute : {"version=\"1.0.0.0\"", "processorArchitecture=\"X86\"",
                                "name=\"Company.Product.Name\"", "type=\"win32\""}) {
    EXPECT_NE(identity.find(attribute), std::string::npos) << attribute << " in " << identity;
  }
  // An empty description element must be present exactly as written.
  EXPECT_NE(xml.find("<description></description>"), std::string::npos);
}

TEST(Manifest, DependsOnCommonControls6) {
  const std::string* data = resourceData(kTypeManifest, 1);
  ASSERT_NE(data, nullptr);
  const std::size_t dependency = data->find("<dependentAssembly>");
  ASSERT_NE(dependency, std::string::npos);
  // Looks for a second "<dependency>" starting just after the first one.
  EXPECT_EQ(data->find("<dependency>", data->find("<dependency>") + 1), std::string::npos) << "more than one";
  // Searching from the dependentAssembly tag picks the dependency's identity rather than the
  // program's own, which the previous test finds first.
  const std::string identity = element(*data, "assemblyIdentity", dependency);
  for (const char* attribute :
       {"type=\"win32\"", "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
        "processorArchitecture=\"X86\"", "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\""}) {
    EXPECT_NE(identity.find(attribute), std::string::npos) << attribute << " in " << identity;
  }
}

TEST(Imports, AreOnlySystemDlls) {
  const Resources& r = resources();
  ASSERT_TRUE(r.loaded) << r.error;
  std::vector<std::string> dlls;
  std::string error;
  ASSERT_TRUE(peReadImportedDlls(r.image, dlls, error)) << error;
  EXPECT_FALSE(dlls.empty());
  const std::vector<std::string> system = {"kernel32.dll", "user32.dll", "comdlg32.dll", "msvcrt.dll",
                                           "gdi32.dll",    "advapi32.dll", "shell32.dll", "comctl32.dll"};
  for (std::string dll : dlls) {
    // Lower-cased first, so "KERNEL32.dll" matches "kernel32.dll".
    std::transform(dll.begin(), dll.end(), dll.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_NE(std::find(system.begin(), system.end(), dll), system.end()) << "imports " << dll;
  }
}

// The program ships as one file with the C++ runtime linked in; the build keeps
// it within 256 KiB (cmake/QuorvelProgramSize.cmake and the dialog's own
// terminate handler, throwing helpers and allocation say how). The size is printed so every run reports it.
TEST(Program, FileIsAtMost256KiB) {
  constexpr std::size_t kMaxBytes = 256 * 1024;
  const Resources& r = resources();
  // Checks image rather than loaded, so the size is still checked when the file was read but its
  // resource tree did not parse.
  ASSERT_FALSE(r.image.empty()) << r.error;
  std::printf("%s: %lu bytes (at most %lu)\n", checkedExePath.c_str(), static_cast<unsigned long>(r.image.size()),
              static_cast<unsigned long>(kMaxBytes));
  // The size is also recorded as a test property, so it appears in gtest's XML output.
  testing::Test::RecordProperty("bytes", std::to_string(r.image.size()));
  EXPECT_LE(r.image.size(), kMaxBytes);
}

}  // namespace

int main(int argc, char** argv) {
  // InitGoogleTest removes its own flags from argv, so argc then counts only the program name and
  // the remaining arguments.
  testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PROGRAM.exe\n", argv[0]);
    // Exit status 2 separates a usage error from test failures.
    return 2;
  }
  checkedExePath = argv[1];
  return RUN_ALL_TESTS();
}
