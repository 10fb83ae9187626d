/*
 * Reads a PE executable held in memory. parseHeaders checks the MZ and PE signatures and fills a
 * PeImage with the data-directory table and the section list. rvaToOffset maps relative virtual
 * addresses to file offsets through those sections. peReadResources walks the resource tree with
 * ResourceReader and appends one PeResource per language leaf, carrying the type, name and
 * language of its path. peReadImportedDlls follows the import descriptors to collect DLL names.
 * Each failure returns false with a short message in `error`, and entries appended before the
 * failure are left in the output.
 */
#include "res/pe_resources.h"

#include <cstddef>

namespace {

// Standard indices into the optional header's data-directory table.
constexpr std::uint32_t kResourceDirectory = 2;
constexpr std::uint32_t kImportDirectory = 1;
// In a resource entry, this bit on the id marks a name offset, and on the target it marks a
// subdirectory.
constexpr std::uint32_t kSubdirectoryBit = 0x80000000u;

struct Section {
  std::uint32_t virtualAddress;
  std::uint32_t virtualSize;
  std::uint32_t rawOffset;
  std::uint32_t rawSize;
};

// Holds a reference to the image bytes, so it must not outlive that string. The directory arrays
// start zeroed, so entries beyond the file's directory count read as absent.
struct PeImage {
  const std::string& bytes;
  std::vector<Section> sections;
  std::uint32_t directoryRva[16] = {};
  std::uint32_t directorySize[16] = {};
};

// Offsets are 64-bit, so adding a field position to a 32-bit header offset cannot wrap before the
// bounds check.
bool readLe16(const std::string& bytes, std::uint64_t offset, std::uint16_t& value) {
  if (offset + 2 > bytes.size()) return false;
  value = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                     static_cast<unsigned char>(bytes[offset + 1]) << 8);
  return true;
}

bool readLe32(const std::string& bytes, std::uint64_t offset, std::uint32_t& value) {
  std::uint16_t low = 0, high = 0;
  if (!readLe16(bytes, offset, low) || !readLe16(bytes, offset + 2, high)) return false;
  value = static_cast<std::uint32_t>(low) | static_cast<std::uint32_t>(high) << 16;
  return true;
}

bool parseHeaders(PeImage& pe, std::string& error) {
  const std::string& b = pe.bytes;
  std::uint32_t peOffset = 0, signature = 0;
  // The offset of the PE header is stored at 0x3C. The signature is the bytes 'P', 'E', 0, 0 read
  // as one little-endian word.
  if (b.size() < 0x40 || b[0] != 'M' || b[1] != 'Z' || !readLe32(b, 0x3C, peOffset) ||
      !readLe32(b, peOffset, signature) || signature != 0x00004550u) {
    error = "not a PE image";
    return false;
  }
  // The COFF header follows the 4-byte signature. It holds the section count at byte 2 and the
  // optional-header size at byte 16, and the optional header with its magic starts at byte 20.
  const std::uint64_t coff = static_cast<std::uint64_t>(peOffset) + 4;
  std::uint16_t sectionCount = 0, optionalSize = 0, magic = 0;
  if (!readLe16(b, coff + 2, sectionCount) || !readLe16(b, coff + 16, optionalSize) ||
      !readLe16(b, coff + 20, magic)) {
    error = "truncated COFF header";
    return false;
  }
  const std::uint64_t optional = coff + 20;
  std::uint64_t countAt = 0;
  // The count of data directories sits further in for PE32+ because several earlier fields widen
  // to 64 bits.
  if (magic == 0x10B) {
    countAt = optional + 92;  // PE32
  } else if (magic == 0x20B) {
    countAt = optional + 108;  // PE32+
  } else {
    error = "unknown optional header";
    return false;
  }
  std::uint32_t directoryCount = 0;
  // The whole table of 8-byte directory entries must fit inside the declared optional header; for
  // example, 16 entries need 132 bytes from countAt.
  if (!readLe32(b, countAt, directoryCount) || countAt + 4 + 8ull * directoryCount > optional + optionalSize) {
    error = "truncated optional header";
    return false;
  }
  // Only the first 16 directories are kept. Any further ones are ignored.
  for (std::uint32_t i = 0; i < directoryCount && i < 16; ++i) {
    if (!readLe32(b, countAt + 4 + 8ull * i, pe.directoryRva[i]) ||
        !readLe32(b, countAt + 8 + 8ull * i, pe.directorySize[i])) {
      error = "truncated data directory";
      return false;
    }
  }
  // The section table follows the optional header in 40-byte entries.
  const std::uint64_t table = optional + optionalSize;
  for (std::uint16_t i = 0; i < sectionCount; ++i) {
    const std::uint64_t at = table + 40ull * i;
    Section s{};
    if (!readLe32(b, at + 8, s.virtualSize) || !readLe32(b, at + 12, s.virtualAddress) ||
        !readLe32(b, at + 16, s.rawSize) || !readLe32(b, at + 20, s.rawOffset)) {
      error = "truncated section table";
      return false;
    }
    pe.sections.push_back(s);
  }
  return true;
}

// The file offset of `size` bytes at `rva`, when they lie in one section's raw data.
bool rvaToOffset(const PeImage& pe, std::uint32_t rva, std::uint32_t size, std::uint64_t& offset) {
  // The first section whose raw data covers the whole range wins. Addresses in a section's virtual
  // tail beyond rawSize are not accepted. For example, a section at 0x1000 with raw data at 0x400
  // maps rva 0x1010 to offset 0x410.
  for (const Section& s : pe.sections) {
    const std::uint64_t start = s.virtualAddress;
    const std::uint64_t extent = s.rawSize;
    if (rva >= start && static_cast<std::uint64_t>(rva) + size <= start + extent) {
      offset = s.rawOffset + (rva - start);
      // The mapped range must also lie within the file.
      return offset + size <= pe.bytes.size();
    }
  }
  return false;
}

// Offsets inside the resource tree are relative to `base`, and inside() checks them against the
// directory's size. Resources go to `out` and messages go to `error`.
struct ResourceReader {
  const PeImage& pe;
  std::uint64_t base;  // file offset of the resource directory
  std::uint32_t size;  // bytes of the resource directory
  std::vector<PeResource>& out;
  std::string& error;

  bool fail(const char* what) {
    error = what;
    return false;
  }

  bool inside(std::uint32_t offset, std::uint32_t length) const {
    return static_cast<std::uint64_t>(offset) + length <= size;
  }

  bool readName(std::uint32_t offset, std::u16string& name) {
    std::uint16_t length = 0;
    // A name is a 16-bit count of UTF-16 units followed by the units. The whole range is checked
    // first, so the per-unit reads below cannot fail.
    if (!inside(offset, 2) || !readLe16(pe.bytes, base + offset, length) || !inside(offset + 2, 2u * length)) {
      return fail("resource name outside the resource directory");
    }
    for (std::uint16_t i = 0; i < length; ++i) {
      std::uint16_t unit = 0;
      readLe16(pe.bytes, base + offset + 2 + 2u * i, unit);
      name.push_back(static_cast<char16_t>(unit));
    }
    return true;
  }

  // Walks the three levels type / name / language; `level` is 0, 1 or 2.
  bool walk(std::uint32_t directory, int level, PeResource& path) {
    std::uint16_t named = 0, numbered = 0;
    // A directory has a 16-byte header with the named and numbered entry counts at bytes 12 and
    // 14, followed by 8-byte entries.
    if (!inside(directory, 16) || !readLe16(pe.bytes, base + directory + 12, named) ||
        !readLe16(pe.bytes, base + directory + 14, numbered)) {
      return fail("resource directory outside its section");
    }
    const std::uint32_t count = static_cast<std::uint32_t>(named) + numbered;
    if (!inside(directory + 16, 8 * count)) return fail("resource entries outside the resource directory");
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint32_t id = 0, target = 0;
      readLe32(pe.bytes, base + directory + 16 + 8 * i, id);
      readLe32(pe.bytes, base + directory + 20 + 8 * i, target);
      std::u16string name;
      if ((id & kSubdirectoryBit) != 0 && !readName(id & ~kSubdirectoryBit, name)) return false;
      // Named entries record id 0 plus their name. Numbered entries keep the low 16 bits and an
      // empty name.
      const auto number = static_cast<std::uint16_t>((id & kSubdirectoryBit) != 0 ? 0 : id);
      // `path` is shared across the recursion. Each level overwrites only its own fields before
      // descending, so each leaf's copy carries the fields of its ancestors.
      if (level == 0) {
        path.typeId = number;
        path.typeName = name;
      } else if (level == 1) {
        path.nameId = number;
        path.name = name;
      } else {
        path.language = number;
      }
      const bool isDirectory = (target & kSubdirectoryBit) != 0;
      if (level < 2) {
        // Only three levels exist; this also keeps a looping tree finite.
        if (!isDirectory) return fail("resource leaf above the language level");
        if (!walk(target & ~kSubdirectoryBit, level + 1, path)) return false;
        continue;
      }
      if (isDirectory) return fail("resource directory below the language level");
      std::uint32_t dataRva = 0, dataSize = 0, codePage = 0;
      // A data entry holds the data's rva, its size and its code page, followed by a reserved
      // word.
      if (!inside(target, 16)) return fail("resource data entry outside the resource directory");
      readLe32(pe.bytes, base + target, dataRva);
      readLe32(pe.bytes, base + target + 4, dataSize);
      readLe32(pe.bytes, base + target + 8, codePage);
      std::uint64_t dataOffset = 0;
      // The data's address is image-relative, unlike the offsets in the tree, so it is mapped
      // through the sections.
      if (!rvaToOffset(pe, dataRva, dataSize, dataOffset)) return fail("resource data outside the image");
      path.codePage = codePage;
      path.data = pe.bytes.substr(dataOffset, dataSize);
      out.push_back(path);
    }
    return true;
  }
};

}  // namespace

bool peReadResources(const std::string& image, std::vector<PeResource>& resources, std::string& error) {
  PeImage pe{image, {}};
  if (!parseHeaders(pe, error)) return false;
  const std::uint32_t rva = pe.directoryRva[kResourceDirectory];
  const std::uint32_t size = pe.directorySize[kResourceDirectory];
  // An image with no resource directory succeeds and leaves `resources` untouched.
  if (rva == 0 || size == 0) return true;  // an image without resources
  std::uint64_t offset = 0;
  if (!rvaToOffset(pe, rva, size, offset)) {
    error = "resource directory outside the image";
    return false;
  }
  ResourceReader reader{pe, offset, size, resources, error};
  PeResource path{};
  // The root directory sits at offset 0 of the resource directory.
  return reader.walk(0, 0, path);
}

bool peReadImportedDlls(const std::string& image, std::vector<std::string>& dlls, std::string& error) {
  PeImage pe{image, {}};
  if (!parseHeaders(pe, error)) return false;
  std::uint32_t rva = pe.directoryRva[kImportDirectory];
  if (rva == 0) return true;
  // Import descriptors are 20 bytes each, with the lookup-table rva at byte 0 and the name rva at
  // byte 12. The loop ends only at a terminating descriptor or on an error.
  for (;; rva += 20) {
    std::uint64_t descriptor = 0;
    std::uint32_t nameRva = 0, lookup = 0;
    if (!rvaToOffset(pe, rva, 20, descriptor) || !readLe32(image, descriptor, lookup) ||
        !readLe32(image, descriptor + 12, nameRva)) {
      error = "import descriptor outside the image";
      return false;
    }
    if (nameRva == 0 && lookup == 0) return true;  // the terminating descriptor
    std::uint64_t name = 0;
    // Only the name's first byte has to lie in a section. Its terminating null is then searched
    // for anywhere later in the file.
    if (!rvaToOffset(pe, nameRva, 1, name)) {
      error = "imported DLL name outside the image";
      return false;
    }
    const std::size_t end = image.find('\0', name);
    if (end == std::string::npos) {
      error = "unterminated imported DLL name";
      return false;
    }
    dlls.push_back(image.substr(name, end - name));
  }
}
