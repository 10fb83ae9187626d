/*
 * Builds a small PE32 image byte by byte and checks peReadResources and peReadImportedDlls against
 * it. sampleImage lays out one section holding the resource tree (a root, one type and one name
 * directory per resource, data entries, a name string and the data bytes), followed by an import
 * descriptor and a DLL name; the k* constants fix where each piece sits. The tests read that image
 * whole, read every truncated prefix of it, and read copies with one 32-bit field overwritten,
 * expecting each such copy to be rejected with an error message.
 */
#include "res/pe_resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testing/hex_bytes.h"

namespace {

// Writes the low 16 bits of value little-endian at at; higher bits are dropped, and at + 1 must
// lie inside out.
void put16(std::string& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Low half first, so put32(out, 0, 0x11223344) leaves the bytes 44 33 22 11.
void put32(std::string& out, std::size_t at, std::uint32_t value) {
  put16(out, at, value & 0xFFFF);
  put16(out, at + 2, value >> 16);
}

// Layout of the one section (.rsrc, at RVA 0x1000, file offset 0x200) of the
// image built below; offsets are from the section's start.
constexpr std::uint32_t kSectionRva = 0x1000;
constexpr std::uint32_t kSectionFile = 0x200;
// Each directory is a 16-byte header plus 8 bytes per entry. The root has two entries (16 + 16 =
// 32, where the PNG type directory starts) and every other directory has one (24 bytes), which
// gives 56, 80, 104 and 128.
constexpr std::uint32_t kRoot = 0, kPngType = 32, kPngName = 56, kDialogType = 80, kDialogName = 104;
// Data entries are 16 bytes (RVA, size, code page, a zero field). The "PNG" name string is a
// 16-bit length plus three UTF-16 units, 8 bytes in all, so it ends at 168.
constexpr std::uint32_t kPngData = 128, kDialogData = 144, kPngString = 160;
constexpr std::uint32_t kPngBytes = 168, kDialogBytes = 172, kResourceEnd = 180;
// The import table holds two 20-byte descriptors, the second all zeros to end the list (180 + 40 =
// 220). The DLL name's 12 characters and its NUL end at 233, which is rounded up to 236.
constexpr std::uint32_t kImports = 180, kDllName = 220, kSectionEnd = 236;
// Set in an entry's target it marks a subdirectory; set in its id it marks an offset to a name
// string instead of a number.
constexpr std::uint32_t kSubdirectory = 0x80000000u;

// A minimal PE32 image with two resources (a named type "PNG" / 7 / 0x0409
// holding "abc", and type 5 / 1000 / 0x0C07 holding "dialog") and one import.
std::string sampleImage() {
  // Zero-filled, so every field not written below reads as zero, including the whole second import
  // descriptor.
  std::string image(kSectionFile + kSectionEnd, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  // Offset 0x3C holds where the PE signature starts; the COFF header follows the 4-byte signature
  // at 0x44.
  put32(image, 0x3C, 0x40);
  image.replace(0x40, 4, std::string("PE\0\0", 4));
  const std::size_t coff = 0x44;
  put16(image, coff, 0x14C);      // i386
  put16(image, coff + 2, 1);      // sections
  put16(image, coff + 16, 224);   // optional header size
  const std::size_t optional = coff + 20;
  put16(image, optional, 0x10B);  // PE32
  // Number of data directory slots. The directories start at optional + 96 with 8 bytes each (RVA,
  // then size); slot 1 holds the imports and slot 2 the resources.
  put32(image, optional + 92, 16);
  put32(image, optional + 96 + 8 * 1, kSectionRva + kImports);
  put32(image, optional + 100 + 8 * 1, 40);
  put32(image, optional + 96 + 8 * 2, kSectionRva + kRoot);
  put32(image, optional + 100 + 8 * 2, kResourceEnd);
  // The section header follows the 224-byte optional header. Its virtual and raw sizes are both
  // kSectionEnd, so RVA 0x1000 + n maps to file offset 0x200 + n.
  const std::size_t section = optional + 224;
  image.replace(section, 5, ".rsrc");
  put32(image, section + 8, kSectionEnd);
  put32(image, section + 12, kSectionRva);
  put32(image, section + 16, kSectionEnd);
  put32(image, section + 20, kSectionFile);

  // Sets the counts of named and numbered entries in the header of the directory at section offset
  // at.
  const auto directory = [&](std::uint32_t at, std::uint16_t named, std::uint16_t numbered) {
    put16(image, kSectionFile + at + 12, named);
    put16(image, kSectionFile + at + 14, numbered);
  };
  // An id or target with kSubdirectory set refers to a name string or a subdirectory, both given
  // as offsets from the section start.
  const auto entry = [&](std::uint32_t at, int index, std::uint32_t id, std::uint32_t target) {
    put32(image, kSectionFile + at + 16 + 8 * index, id);
    put32(image, kSectionFile + at + 20 + 8 * index, target);
  };
  // Data entries hold RVAs, not section offsets, hence kSectionRva + bytesAt. The code page 1252
  // is what the first test reads back.
  const auto dataEntry = [&](std::uint32_t at, std::uint32_t bytesAt, std::uint32_t size) {
    put32(image, kSectionFile + at, kSectionRva + bytesAt);
    put32(image, kSectionFile + at + 4, size);
    put32(image, kSectionFile + at + 8, 1252);
  };
  // The named entry is placed first in the root, ahead of the numbered one, which is why the test
  // expects the "PNG" resource at index 0.
  directory(kRoot, 1, 1);
  entry(kRoot, 0, kSubdirectory | kPngString, kSubdirectory | kPngType);
  entry(kRoot, 1, 5, kSubdirectory | kDialogType);
  directory(kPngType, 0, 1);
  entry(kPngType, 0, 7, kSubdirectory | kPngName);
  directory(kPngName, 0, 1);
  entry(kPngName, 0, 0x0409, kPngData);
  directory(kDialogType, 0, 1);
  entry(kDialogType, 0, 1000, kSubdirectory | kDialogName);
  directory(kDialogName, 0, 1);
  entry(kDialogName, 0, 0x0C07, kDialogData);
  dataEntry(kPngData, kPngBytes, 3);
  dataEntry(kDialogData, kDialogBytes, 6);
  // The name string is a length in UTF-16 units (3), followed by the units with no NUL.
  put16(image, kSectionFile + kPngString, 3);
  image.replace(kSectionFile + kPngString + 2, 6, std::string("P\0N\0G\0", 6));
  image.replace(kSectionFile + kPngBytes, 3, "abc");
  image.replace(kSectionFile + kDialogBytes, 6, "dialog");

  put32(image, kSectionFile + kImports, kSectionRva + kDllName);  // import lookup table (any non-zero)
  // The descriptor's name RVA at offset 12 is what peReadImportedDlls reports.
  put32(image, kSectionFile + kImports + 12, kSectionRva + kDllName);
  image.replace(kSectionFile + kDllName, 12, "KERNEL32.dll");
  return image;
}

TEST(PeResources, ReadsNumberedAndNamedEntriesOfAllThreeLevels) {
  std::vector<PeResource> resources;
  std::string error;
  ASSERT_TRUE(peReadResources(sampleImage(), resources, error)) << error;
  ASSERT_EQ(resources.size(), 2u);

  EXPECT_EQ(resources[0].typeId, 0);
  EXPECT_TRUE(resources[0].typeName == u"PNG");
  EXPECT_EQ(resources[0].nameId, 7);
  EXPECT_TRUE(resources[0].name.empty());
  EXPECT_EQ(resources[0].language, 0x0409);
  EXPECT_EQ(resources[0].codePage, 1252u);
  EXPECT_EQ(hexBytes(resources[0].data), hexBytes("abc"));

  EXPECT_EQ(resources[1].typeId, 5);
  EXPECT_TRUE(resources[1].typeName.empty());
  EXPECT_EQ(resources[1].nameId, 1000);
  EXPECT_EQ(resources[1].language, 0x0C07);
  EXPECT_EQ(hexBytes(resources[1].data), hexBytes("dialog"));
}

TEST(PeResources, ReadsTheImportedDllNames) {
  std::vector<std::string> dlls;
  std::string error;
  ASSERT_TRUE(peReadImportedDlls(sampleImage(), dlls, error)) << error;
  EXPECT_EQ(dlls, std::vector<std::string>{"KERNEL32.dll"});
}

TEST(PeResources, TruncatedImagesFailWithoutReadingPastTheirEnd) {
  const std::string image = sampleImage();
  // Every byte up to the end of the resource directory is needed; the import
  // table after it is not.
  for (std::size_t length = 0; length < image.size(); ++length) {
    std::vector<PeResource> resources;
    std::string error;
    const bool read = peReadResources(image.substr(0, length), resources, error);
    // kSectionFile + kResourceEnd is 0x200 + 180 = 692 bytes.
    EXPECT_EQ(read, length >= kSectionFile + kResourceEnd) << "length " << length << ": " << error;
    std::vector<std::string> dlls;
    // Its result is not checked; each prefix is simply also passed through the import reader.
    peReadImportedDlls(image.substr(0, length), dlls, error);
  }
}

TEST(PeResources, MalformedTreesAreRejected) {
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  };
  // Each case overwrites the 32 bits at at with value in an otherwise valid image. 0x58 is the
  // optional header's magic, 0x58 + 96 + 16 is the resource directory's RVA, kRoot + 16 is the id
  // of the root's first entry, and kRoot + 20 + 8 is the target of its second entry.
  const Case cases[] = {
      {"not MZ", 0, 0},
      {"no PE signature", 0x40, 0},
      {"PE offset past the end", 0x3C, 0xFFFFFFF0u},
      {"unknown optional header", 0x58, 0x0107},
      {"resource directory past its section", 0x58 + 96 + 16, kSectionRva + kSectionEnd},
      {"type entry pointing back at the root", kSectionFile + kRoot + 20 + 8, kSubdirectory | kRoot},
      {"leaf where a directory belongs", kSectionFile + kRoot + 20 + 8, kDialogData},
      {"entries beyond the directory", kSectionFile + kDialogName + 14, 0x4000},
      {"name beyond the directory", kSectionFile + kRoot + 16, kSubdirectory | 0x7FFFFFF0u},
      {"data outside the image", kSectionFile + kDialogData + 4, 0x10000},
      {"data RVA outside every section", kSectionFile + kDialogData, 0x8000},
  };
  for (const Case& c : cases) {
    std::string image = sampleImage();
    // This case changes only the first byte.
    if (c.what == std::string("not MZ")) {
      image[0] = 'X';
    } else {
      put32(image, c.at, c.value);
    }
    std::vector<PeResource> resources;
    std::string error;
    EXPECT_FALSE(peReadResources(image, resources, error)) << c.what;
    // A rejection must also come with a message.
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

}  // namespace
