#include "core/tree/map_tree_format.h"

#include <cstddef>
#include <cstring>


namespace {

// The root's chunks after its name: kind 0, expanded 1, music mode 0, music
// "(OFF)", background, teleport, escape and save 0, no encounters, encounter
// steps 0, an empty area rectangle.
const std::string ROOT_TAIL(
    "\x04\x01\x00"
    "\x07\x01\x01"
    "\x0B\x01\x00"
    "\x0C\x08\x01\x05(OFF)\x00"
    "\x15\x01\x00"
    "\x1F\x01\x00"
    "\x20\x01\x00"
    "\x21\x01\x00"
    "\x29\x01\x00"
    "\x2C\x01\x00"
    "\x33\x10"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00",
    55);

// A map node's chunks after its name: depth 1, kind 1, music mode 1, music
// "(OFF)", background, teleport, escape and save 1, no encounters, an empty
// area rectangle.
const std::string MAP_TAIL(
    "\x03\x01\x01"
    "\x04\x01\x01"
    "\x0B\x01\x01"
    "\x0C\x08\x01\x05(OFF)\x00"
    "\x15\x01\x01"
    "\x1F\x01\x01"
    "\x20\x01\x01"
    "\x21\x01\x01"
    "\x29\x01\x00"
    "\x33\x10"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00",
    52);
constexpr std::size_t MAP_TAIL_SIZE = 52;

// Whether the `size` bytes at `a` and `b` are the same, compared eight at a
// time (a map record is compared for every map of a plain run's file).
template <std::size_t size>
bool sameBytes(const void* a, const void* b) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  std::uint64_t differ = 0;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t u = 0;
    std::uint64_t v = 0;
    std::memcpy(&u, x + i, 8);
    std::memcpy(&v, y + i, 8);
    differ |= u ^ v;
  }
  for (; i < size; ++i) differ |= static_cast<std::uint64_t>(x[i] ^ y[i]);
  return differ == 0;
}

}  // namespace

const std::string TREE_TRAILER("\x00\x05\x00\x01\x02\x03\x04\x00\x00", 9);

std::string encodeCompactNumber(std::uint32_t value) {
  std::string bytes;
  appendCompactNumber(bytes, value);
  return bytes;
}

void appendCompactNumber(std::string& out, std::uint32_t value, std::uint8_t padding) {
  char bytes[255 + 5];
  out.append(bytes, static_cast<std::size_t>(putCompactNumber(bytes, value, padding) - bytes));
}

std::string_view TreeNode::nameAmongChunks() const {
  for (const TreeChunkView& chunk : nodeChunks(*this)) {
    if (chunk.id.value == NODE_CHUNK_NAME) return chunk.bytes;
  }
  return std::string_view();
}

void appendChunkBytes(std::string& out, const TreeNumber& id, std::uint8_t lengthPadding, std::string_view value) {
  appendCompactNumber(out, id.value, id.padding);
  appendCompactNumber(out, static_cast<std::uint32_t>(value.size()), lengthPadding);
  out.append(value);
}

std::optional<TreeChunkView> findNodeChunk(const TreeNode& node, std::uint32_t id) {
  for (const TreeChunkView& chunk : nodeChunks(node)) {
    if (chunk.id.value == id) return chunk;
  }
  return std::nullopt;
}

bool decodeChunkNumber(std::string_view bytes, std::int32_t& value) {
  std::size_t p = 0;
  std::uint64_t result = 0;
  std::uint8_t padding = 0;
  if (!readCompactNumber(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), p, TREE_NUMBER_BYTE_LIMIT,
                         result, padding) ||
      p != bytes.size()) {
    return false;
  }
  value = static_cast<std::int32_t>(result);
  return true;
}

std::string buildHeaderBlock(const std::string& title, std::int32_t mapCount) {
  std::string block(TREE_BANNER, TREE_BANNER_SIZE);
  appendCompactNumber(block, static_cast<std::uint32_t>(mapCount) + 1);
  block.push_back('\x00');  // root node number
  block.push_back('\x01');  // name chunk
  appendCompactNumber(block, static_cast<std::uint32_t>(title.size()));
  block += title;
  block += ROOT_TAIL;
  return block;
}

void appendMapRecord(std::string& out, std::int32_t mapNumber) {
  if (mapNumber >= 0 && mapNumber <= static_cast<std::int32_t>(TREE_NODE_NUMBER_LIMIT)) {
    // The usual record, composed in place: one per map file, so a run of 2048
    // maps copies bytes and makes no string per map.
    char record[64];
    std::size_t size = 0;
    record[size++] = '\x00';  // end byte of the node before
    const auto value = static_cast<std::uint32_t>(mapNumber);
    if (value >= 128) record[size++] = static_cast<char>(0x80 | (value >> 7));
    record[size++] = static_cast<char>(value & 0x7F);
    const char name[] = {'\x01', '\x07', 'M', 'a', 'p',  // name chunk, length 7
                         static_cast<char>('0' + mapNumber / 1000), static_cast<char>('0' + mapNumber / 100 % 10),
                         static_cast<char>('0' + mapNumber / 10 % 10), static_cast<char>('0' + mapNumber % 10)};
    std::memcpy(record + size, name, sizeof name);
    size += sizeof name;
    std::memcpy(record + size, MAP_TAIL.data(), MAP_TAIL.size());
    size += MAP_TAIL.size();
    out.append(record, size);
    return;
  }
  const std::string name = mapName(mapNumber);
  out.push_back('\x00');  // end byte of the node before
  appendCompactNumber(out, static_cast<std::uint32_t>(mapNumber));
  out.push_back('\x01');  // name chunk
  appendCompactNumber(out, static_cast<std::uint32_t>(name.size()));
  out += name;
  out += MAP_TAIL;
}

std::size_t mapRecordSize(std::int32_t mapNumber) {
  if (mapNumber < 0 || mapNumber > static_cast<std::int32_t>(TREE_NODE_NUMBER_LIMIT)) {
    return buildMapRecord(mapNumber).size();
  }
  // The end byte before, the number, the name chunk (id, length, "MapNNNN") and the fixed tail.
  return 1 + mapNumberSize(mapNumber) + 9 + MAP_TAIL.size();
}

std::size_t mapNumberSize(std::int32_t mapNumber) { return mapNumber >= 128 ? 2 : 1; }

bool mapRecordAt(const std::string& bytes, std::size_t pos, std::int32_t mapNumber, std::size_t& size) {
  if (mapNumber < 0 || mapNumber > static_cast<std::int32_t>(TREE_NODE_NUMBER_LIMIT)) {
    const std::string record = buildMapRecord(mapNumber);
    size = record.size();
    return pos <= bytes.size() && bytes.compare(pos, record.size(), record) == 0;
  }
  // Compared in place, as appendMapRecord composes it.
  const auto value = static_cast<std::uint32_t>(mapNumber);
  const std::size_t numberSize = mapNumberSize(mapNumber);
  size = mapRecordSize(mapNumber);
  if (pos > bytes.size() || bytes.size() - pos < size) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + pos);
  if (p[0] != 0x00) return false;  // end byte of the node before
  if (numberSize == 2 && p[1] != (0x80 | (value >> 7))) return false;
  p += numberSize;
  const unsigned char name[] = {static_cast<unsigned char>(value & 0x7F), 0x01, 0x07, 'M', 'a', 'p',
                                static_cast<unsigned char>('0' + mapNumber / 1000),
                                static_cast<unsigned char>('0' + mapNumber / 100 % 10),
                                static_cast<unsigned char>('0' + mapNumber / 10 % 10),
                                static_cast<unsigned char>('0' + mapNumber % 10)};
  static_assert(sizeof name == 10, "the number's last byte, the name chunk's id and length, the name");
  return sameBytes<10>(p, name) && sameBytes<MAP_TAIL_SIZE>(p + sizeof name, MAP_TAIL.data());
}

std::string buildMapRecord(std::int32_t mapNumber) {
  std::string record;
  appendMapRecord(record, mapNumber);
  return record;
}

std::int64_t mapTreeFileSize(const std::string& title, const MapIdList& mapIds) {
  std::int64_t size = static_cast<std::int64_t>(buildHeaderBlock(title, mapIds.count).size());
  for (const std::int32_t mapNumber : mapIds) size += static_cast<std::int64_t>(mapRecordSize(mapNumber));
  return size + static_cast<std::int64_t>(TREE_TRAILER.size());
}

MapTreeBlocks composeMapTree(const std::string& title, const MapIdList& mapIds) {
  MapTreeBlocks tree;
  tree.bytes.reserve(static_cast<std::size_t>(mapTreeFileSize(title, mapIds)));
  tree.blockEnds.reserve(static_cast<std::size_t>(mapIds.count) + 2);
  tree.bytes += buildHeaderBlock(title, mapIds.count);
  tree.blockEnds.push_back(tree.bytes.size());
  for (const std::int32_t mapNumber : mapIds) {
    appendMapRecord(tree.bytes, mapNumber);
    tree.blockEnds.push_back(tree.bytes.size());
  }
  tree.bytes += TREE_TRAILER;
  tree.blockEnds.push_back(tree.bytes.size());
  return tree;
}

std::string mapName(std::int64_t mapNumber) {
  // "Map", then the number in decimal (a minus sign first below zero), with
  // zeros in front up to four characters; written from the end, made once.
  if (mapNumber >= 0 && mapNumber <= 9999) {  // most names: four digits
    const auto number = static_cast<std::uint32_t>(mapNumber);
    std::string name = "Map0000";
    name[3] = static_cast<char>('0' + number / 1000);
    name[4] = static_cast<char>('0' + number / 100 % 10);
    name[5] = static_cast<char>('0' + number / 10 % 10);
    name[6] = static_cast<char>('0' + number % 10);
    return name;
  }
  char text[32];
  char* const end = text + sizeof text;
  char* at = end;
  std::uint64_t rest = mapNumber < 0 ? 0 - static_cast<std::uint64_t>(mapNumber) : static_cast<std::uint64_t>(mapNumber);
  do {
    *--at = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (mapNumber < 0) *--at = '-';
  while (end - at < 4) *--at = '0';
  at -= 3;
  std::memcpy(at, "Map", 3);
  return std::string(at, end);
}

std::size_t nameDamageAt(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte < 0x20 || byte == 0x7F) return i;
  }
  return name.size();
}
