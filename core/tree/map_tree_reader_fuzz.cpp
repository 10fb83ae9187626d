// libFuzzer target over the map tree reader: whatever the bytes, reading never
// crashes nor trips a sanitizer; a file read without damage writes back to the
// very same bytes; whatever was read without broken chunks, its order list
// holding together, writes a file that reads back without damage and
// identically; a rescue of it always gives a sound tree that the
// strict reader of the tests accepts (so no node in it holds a chunk id
// twice); a tree the check calls healthy is one the strict reader accepts,
// and comes out of the rescue byte for byte the same.
//
// Built with -DMAP_TREE_FUZZ_CORPUS instead, it is a small program that writes
// a first corpus (trees of the plain regeneration and a nested hand-made one) into
// the folder named on its command line.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/tree/map_tree_check.h"
#include "core/tree/map_tree_reader.h"
#include "core/rescue/map_tree_rescue.h"
#include "testing/hex_bytes.h"
#include "testing/strict_map_tree_reader.h"

#ifdef MAP_TREE_FUZZ_CORPUS
#include "testing/map_tree_test_builder.h"
#endif

namespace {

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "map tree reader fuzz: %s\n", what);
    std::abort();
  }
}

// Whether every order list entry names a node read, once.
bool orderListHolds(const TreeRecord& record) {
  std::set<std::uint32_t> nodes;
  for (const TreeNode& node : record.nodes) nodes.insert(node.number.value);
  std::set<std::uint32_t> listed;
  for (const TreeNumber& entry : record.order) {
    if (nodes.count(entry.value) == 0 || !listed.insert(entry.value).second) return false;
  }
  return true;
}

void exercise(const std::string& bytes) {
  const TreeRecord record = readMapTree(bytes);
  const std::string written = writeMapTree(record);
  if (record.damage.empty()) require(written == bytes, "a file read whole wrote back other bytes");
  // A node with a broken chunk that holds a whole node is damage wherever it
  // stands, a node that does not say what it is may have swallowed nodes, and
  // a trailer whose order list does not hold together or whose start chunk
  // ids do not rise is checked against the one found from the end: only what
  // was read without any of these must read back whole.
  const bool nodesSayWhatTheyAre = std::all_of(record.nodes.begin(), record.nodes.end(), nodeSaysWhatItIs);
  const bool startRises =
      std::adjacent_find(record.startChunks.begin(), record.startChunks.end(), [](const TreeChunk& a, const TreeChunk& b) {
        return a.id.value >= b.id.value;
      }) == record.startChunks.end();
  if (record.chunkFaults.empty() && nodesSayWhatTheyAre && startRises && orderListHolds(record)) {
    const TreeRecord again = readMapTree(written);
    require(again.damage.empty(), "what was read wrote a damaged file");
    require(writeMapTree(again) == written, "what was read did not write back identically");
  }

  // The map files: those of the map nodes read, less one, plus one more.
  std::vector<std::int32_t> maps;
  for (const TreeNode& node : record.nodes) {
    if (node.number.value != 0 && node.kind != NODE_KIND_AREA) maps.push_back(static_cast<std::int32_t>(node.number.value));
  }
  if (!maps.empty()) maps.erase(maps.begin() + static_cast<std::ptrdiff_t>(bytes.size() % maps.size()));
  // A folder gives at most MAP_ID_LIMIT map numbers (the scan refuses more).
  if (maps.size() >= static_cast<std::size_t>(MAP_ID_LIMIT)) maps.resize(MAP_ID_LIMIT - 1);
  maps.push_back(static_cast<std::int32_t>(bytes.size() % TREE_NODE_NUMBER_LIMIT) + 1);
  MapIdList mapIds;
  for (const std::int32_t number : maps) mapIdListAppend(mapIds, number);
  const bool healthy = !hasSeriousFinding(checkMapTree(record, mapIds));
  if (healthy) require(strictReadMapTree(bytes).accepted, "the check called healthy a tree the strict reader refuses");
  const TreeRescue rescue = rescueMapTree(record, mapIds, "Fuzz");
  const std::string rescued = writeMapTree(rescue.tree);
  if (healthy) require(rescued == bytes, "a healthy tree came out of the rescue changed");
  require(strictReadMapTree(rescued).accepted, "a rescued tree fails the strict reader");
  const TreeRecord reread = readMapTree(rescued);
  require(reread.damage.empty(), "a rescued tree read back damaged");
  require(writeMapTree(reread) == rescued, "a rescued tree did not write back identically");
  for (const TreeFinding& finding : checkMapTree(reread, mapIds)) {
    // A healthy tree is kept with its warnings; a rebuilt one has none left.
    require(healthy ? findingLevel(finding.kind) != FINDING_SERIOUS
                    : findingLevel(finding.kind) == FINDING_REMARK || finding.kind == FINDING_START_MAP_MISSING,
            "a rescued tree has a finding");
  }
}

}  // namespace

#ifndef MAP_TREE_FUZZ_CORPUS

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  exercise(bytes);
  // The same bytes behind a good banner reach the nodes sooner.
  exercise(std::string(TREE_BANNER, TREE_BANNER_SIZE) + bytes);
  return 0;
}

#else

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string nested = nestedTree().bytes();
  // Inputs the fuzzer once found wrong: a trailer read with its start chunks
  // out of order, whose rescued tree must still read back whole.
  const std::string startOutOfOrder = bytesOf(
      "0a4c63664d6170547265650120010444656d6f0401000701010b01000c080105284f4646290000010126507565626c6f"
      "0301010401010501030b01020c0d0104546f8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c"
      "8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c776e02010003016400290b020101010700028c8c8c8c8c8c8c8c8c8c"
      "8c8c8c8c776e02010003016400290b02010101070002010900012c01194d07756e410000006b6e6f776e000201044361"
      "730104546f8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c8c776e02010003016400290b02010101070002010903");
  // A node holding its name, parent and kind twice; a map whose parent chunk
  // "02 01 00" reads as a node of its own, in a file cut in the next map.
  const std::string chunkTwice = bytesOf(
      "0a4c63664d6170547265650200010154020100030100040100000101034f6e6502010003010104010101045a6f6e650201"
      "09040102331000000000000000000500000005000000000200010101010102010103010100");
  const std::string parentZeroThenCut = bytesOf(
      "0a4c63664d617054726565030001015402010003010004010000010107536576656e37370201000301010401010b01020c"
      "130104536f6e670201000301640401640501320000020104426574610201010301");
  // A file of no node at all, read without damage: no root, so never healthy.
  const std::string noNode = std::string(TREE_BANNER, TREE_BANNER_SIZE) + bytesOf("000000060000");
  const std::string editor = editorTree().bytes();
  const std::vector<std::string> starters{plainTreeFile("Demo", {1, 2}),
                                          plainTreeFile("Diez", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
                                          plainTreeFile("Lejos", {127, 128, 200, 9999}), nested,
                                          nested.substr(0, nested.size() / 2), startOutOfOrder,
                                          chunkTwice, parentZeroThenCut, noNode, editor,
                                          editor.substr(0, editor.size() * 6 / 10)};
  for (std::size_t i = 0; i < starters.size(); ++i) {
    exercise(starters[i]);
    const std::string path = std::string(argv[1]) + "/start" + std::to_string(i) + ".lmt";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(starters[i].data(), 1, starters[i].size(), file) != starters[i].size()) return 1;
    std::fclose(file);
  }
  return 0;
}

#endif
