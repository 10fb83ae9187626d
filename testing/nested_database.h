#pragma once
// Test and measuring support (header only): a database laid out as a
// project's own is, byte by byte, with made-up contents: a banner, then
// sections whose lists hold many records, each record of named strings,
// small numbers and chunks that hold lists of records in turn (two levels
// down), and one-record sections. At least about `size` bytes in all.
//
// Usage:
//   folder.writeFile("RPG_RT.ldb", nestedDatabase(300 * 1024));

#include <cstddef>
#include <cstdint>
#include <string>

namespace nested_database {

// A compact number: 7-bit groups, the high bit on all but the last.
inline std::string encodeCompactNumber(std::uint32_t value) {
  std::string bytes(1, static_cast<char>(value & 0x7F));
  for (value >>= 7; value != 0; value >>= 7) bytes.insert(bytes.begin(), static_cast<char>(0x80 | (value & 0x7F)));
  return bytes;
}

inline std::string chunk(std::uint32_t id, const std::string& bytes) {
  return encodeCompactNumber(id) + encodeCompactNumber(static_cast<std::uint32_t>(bytes.size())) + bytes;
}

inline std::string text(const char* stem, std::uint32_t number) { return stem + std::to_string(number); }

// A list of `count` records: its count, then each record's number and chunks up to a 0 id.
template <typename Record>
std::string list(std::uint32_t count, Record record) {
  std::string bytes = encodeCompactNumber(count);
  for (std::uint32_t n = 1; n <= count; ++n) bytes += encodeCompactNumber(n) + record(n) + std::string(1, '\0');
  return bytes;
}

// A record of a list section: its name, a description, numbers, and two
// lists of smaller records (the second holding a list of its own).
inline std::string record(std::uint32_t section, std::uint32_t n) {
  std::string bytes = chunk(0x01, text("Nombre ", section * 1000 + n));
  bytes += chunk(0x02, text("Una descripcion algo larga del registro numero ", n));
  bytes += chunk(0x0B, encodeCompactNumber(n % 100));
  bytes += chunk(0x0C, encodeCompactNumber(n * 37));
  bytes += chunk(0x15, std::string(8, static_cast<char>(n & 0x7F)));
  bytes += chunk(0x3F, list(n % 5 + 2, [&](std::uint32_t k) {
                   return chunk(0x01, encodeCompactNumber(k)) + chunk(0x02, encodeCompactNumber(n + k)) +
                          chunk(0x03, text("efecto", k));
                 }));
  bytes += chunk(0x51, list(n % 3 + 1, [&](std::uint32_t k) {
                   return chunk(0x01, text("pagina", k)) +
                          chunk(0x33, list(3, [&](std::uint32_t c) {
                                  return chunk(0x01, encodeCompactNumber(c * 10 + k)) + chunk(0x02, text("orden", c));
                                }));
                 }));
  return bytes;
}

}  // namespace nested_database

inline std::string nestedDatabase(std::size_t size = 300 * 1024) {
  using nested_database::chunk;
  using nested_database::list;
  using nested_database::record;
  const std::uint32_t listSections[] = {0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12,
                                        0x13, 0x14, 0x17, 0x18, 0x19, 0x1E, 0x20};
  // A record takes about 250 bytes: enough of them to reach `size`.
  const std::size_t perSection = size / (sizeof listSections / sizeof listSections[0]) / 220 + 1;
  std::string bytes = nested_database::encodeCompactNumber(11) + "LcfDataBase";
  for (std::uint32_t id : listSections) {
    bytes += chunk(id, list(static_cast<std::uint32_t>(perSection), [&](std::uint32_t n) { return record(id, n); }));
  }
  bytes += chunk(0x15, chunk(0x01, "Heroe") + chunk(0x0B, nested_database::encodeCompactNumber(3)) + std::string(1, '\0'));
  bytes += chunk(0x16, chunk(0x01, "Sistema") + std::string(1, '\0'));
  bytes += chunk(0x1D, std::string(1, '\0'));
  bytes += chunk(0x21, std::string(64, 'z'));
  return bytes;
}
