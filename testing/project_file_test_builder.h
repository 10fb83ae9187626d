#pragma once
// Test support (header only): builds the project's database and map files
// byte by byte, framed as the tool expects them (banner, chunks `id length
// bytes`; a map file's chunks end with a 00), with made-up contents.
//
// Usage:
//   const ProjectFileLayout map = mapFileLayout(100 * 1024);
//   folder.writeFile("Map0001.lmu", map.bytes);
//   map.chunkStarts[4]  // where the fifth chunk begins

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/tree/map_tree_format.h"

struct ProjectFileLayout {
  std::string bytes;
  std::vector<std::size_t> chunkStarts;  // where each chunk's id is
  std::vector<std::size_t> lengthAt;     // where each chunk's length is
};

// A banner, then the chunks with the given ids and sizes (contents of zeros),
// then the end byte when `endMark`.
inline ProjectFileLayout framedFile(const std::string& banner, const std::vector<std::uint32_t>& ids,
                                    const std::vector<std::size_t>& sizes, bool endMark) {
  ProjectFileLayout layout;
  layout.bytes = encodeCompactNumber(static_cast<std::uint32_t>(banner.size())) + banner;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    layout.chunkStarts.push_back(layout.bytes.size());
    layout.bytes += encodeCompactNumber(ids[i]);
    layout.lengthAt.push_back(layout.bytes.size());
    layout.bytes += encodeCompactNumber(static_cast<std::uint32_t>(sizes[i]));
    layout.bytes.append(sizes[i], '\0');
  }
  if (endMark) layout.bytes.push_back('\0');
  return layout;
}

// A map file of about `size` bytes: a few small settings chunks, then the
// lower and upper layers and the events, large, then the end byte.
inline ProjectFileLayout mapFileLayout(std::size_t size = 4096) {
  const std::size_t small = 40;
  const std::size_t rest = size > small + 64 ? size - small - 64 : 30;
  return framedFile("LcfMapUnit", {1, 2, 3, 11, 31, 71, 72, 81},
                    {1, 1, 1, 1, 2, rest / 3, rest / 3, rest - 2 * (rest / 3)}, true);
}

// The bytes of a database list section of `size` bytes (at least 5): a count
// of 1, then record 1, its chunks of 20 letters (the last one shorter) up to
// its 0 id.
constexpr std::size_t DATABASE_RECORD_CHUNK = 22;  // id 1, length 20, the letters
inline std::string databaseListSection(std::size_t size) {
  std::string section = encodeCompactNumber(1) + encodeCompactNumber(1);
  std::size_t rest = size - 3;  // the count, the record's number, its end byte
  for (; rest > 129; rest -= DATABASE_RECORD_CHUNK) section += encodeCompactNumber(1) + encodeCompactNumber(20) + std::string(20, 'x');
  section += encodeCompactNumber(1) + encodeCompactNumber(static_cast<std::uint32_t>(rest - 2)) + std::string(rest - 2, 'x');
  section.push_back('\0');
  return section;
}

// A database of about `size` bytes: list sections to the end, each holding
// one record that ends exactly at the section's end, no end mark.
inline ProjectFileLayout databaseLayout(std::size_t size = 4096) {
  const std::size_t part = size / 8 > 5 ? size / 8 : 5;
  ProjectFileLayout layout = framedFile("LcfDataBase", {11, 12, 13, 14, 15, 16, 17, 18},
                                        {part, part, part, part, part, part, part, part}, false);
  for (std::size_t i = 0; i < layout.lengthAt.size(); ++i) {
    const std::size_t valueAt = layout.lengthAt[i] + encodeCompactNumber(static_cast<std::uint32_t>(part)).size();
    layout.bytes.replace(valueAt, part, databaseListSection(part));
  }
  return layout;
}
