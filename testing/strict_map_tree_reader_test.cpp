/*
 * Tests the strict map tree reader on files built byte by byte from hex through c(), never by the
 * tool's own writer. tree() joins the banner, a one-byte node count, the node records and a
 * trailer, so each case can reuse the ROOT, MAP1, AREA2 and TRAILER pieces and change only what it
 * breaks. Well-formed trees must be accepted and read back with the expected nodes, order list,
 * selection and start block. Each broken file must be refused with a reason that contains the
 * case's expected phrase.
 */
#include "testing/strict_map_tree_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/hex_bytes.h"

namespace {

// Every fixture is written byte by byte here: the strict reader must not lean
// on the tool's own writer.
std::string c(const std::string& hex) { return bytesOf(hex); }

// The literal is split after "\x0A" so that the hex escape ends after its two digits and the text
// that follows is kept as plain characters.
const std::string BANNER("\x0A" "LcfMapTree", 11);
// Root "Demo": kind 0, expanded 1, music "(OFF)", an empty area rectangle.
const std::string ROOT = c("00 01 04 44 65 6D 6F 04 01 00 07 01 01 0C 08 01 05 28 4F 46 46 29 00 33 10") +
                         std::string(16, '\0') + c("00");
// Map 1 "A" under the root: depth 1, kind 1, music with fade and volume, two encounters.
const std::string MAP1 = c("01 01 01 41 03 01 01 04 01 01 0C 0C 01 03 54 6F 6E 02 01 00 03 01 64 00"
                           "29 0C 02 01 01 01 07 00 02 01 02 81 00 00 00");
// Area 2 "B" on map 1.
const std::string AREA2 = c("02 01 01 42 02 01 01 03 01 02 04 01 02 33 10") + std::string(16, '\1') + c("00");
// Order 0 1 2, selected 1, the party on map 1 at 5,6.
const std::string TRAILER = c("03 00 01 02 01 01 01 01 02 01 05 03 01 06 00");

// The count is one byte cast from nodes.size(), which is enough for the three nodes the fixtures
// pass at most; a case that needs the count to disagree with its nodes builds the file by hand
// instead.
std::string tree(const std::vector<std::string>& nodes, const std::string& trailer = TRAILER) {
  std::string file = BANNER + static_cast<char>(nodes.size());
  for (const std::string& node : nodes) file += node;
  return file + trailer;
}

// Three files must pass: the full three-node tree, a lone root with a minimal trailer, and a root
// carrying the plain regeneration's extra chunks whose order list 0 to 4 names nodes that are
// absent, which the reader allows as a stated exception.
TEST(StrictMapTreeReader, AcceptsWellFormedTrees) {
  const std::string plainRoot = c("00 01 04 44 65 6D 6F 04 01 00 07 01 01 0B 01 00 0C 08 01 05 28 4F 46 46 29 00 "
                                  "15 01 00 1F 01 00 20 01 00 21 01 00 29 01 00 2C 01 00 33 10") +
                                std::string(16, '\0') + c("00");
  for (const std::string& file :
       {tree({ROOT, MAP1, AREA2}), tree({ROOT}, c("01 00 00 00")),
        // The plain regeneration's fixed order list names nodes that are not there.
        tree({plainRoot}, c("05 00 01 02 03 04 00 00"))}) {
    const StrictTree read = strictReadMapTree(file);
    // Streaming the reason and offset makes a failed acceptance say where the reader stopped and
    // why.
    EXPECT_TRUE(read.accepted) << read.reason << " at " << read.offset;
  }
  // The three-node tree is read again so the parsed fields are checked, not only the verdict.
  const StrictTree read = strictReadMapTree(tree({ROOT, MAP1, AREA2}));
  // ASSERT, not EXPECT, so that the indexing into nodes below never runs past the vector when
  // fewer nodes came back.
  ASSERT_EQ(read.nodes.size(), 3u);
  EXPECT_EQ(read.nodes[1].name, "A");
  EXPECT_EQ(read.nodes[2].parent, 1);
  EXPECT_EQ(read.nodes[2].kind, 2);
  EXPECT_EQ(read.order, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(read.selected, 1u);
  // The start block is compared without the file's final end byte, which the reader keeps out of
  // startBlock.
  EXPECT_BYTES(read.startBlock, c("01 01 01 02 01 05 03 01 06"));
}

// Each case breaks a file in one way; matching a fragment of the reason makes a refusal for some
// other breach fail the test too.
TEST(StrictMapTreeReader, RefusesEveryBreach) {
  std::string musicLength = tree({ROOT, MAP1});
  // find starts at 0, so the match lies in ROOT, the first node; the byte just after the match's
  // first byte becomes 0x85, which the first case expects to be refused as a break of chunk 12.
  musicLength[musicLength.find(c("01 05 28"), 0) + 1] = '\x85';
  struct Case {
    const char* what;
    std::string file;
    const char* reason;
  } cases[] = {
      {"an inner music length past its chunk", musicLength, "chunk 12 breaks"},
      {"an empty expanded chunk", tree({c("00 01 01 52 04 01 00 07 00 00")}, c("01 00 00 00")), "chunk 7 breaks"},
      {"an expanded chunk of 2", tree({c("00 01 01 52 07 01 02 00")}, c("01 00 00 00")), "chunk 7 breaks"},
      {"a number chunk of two numbers", tree({c("00 01 01 52 0B 02 01 01 00")}, c("01 00 00 00")), "chunk 11 breaks"},
      {"a number of six bytes", tree({c("00 01 01 52 05 06 81 81 81 81 81 01 00")}, c("01 00 00 00")), "chunk 5 breaks"},
      {"a number past 32 bits", tree({c("00 01 01 52 05 05 9F FF FF FF 7F 00")}, c("01 00 00 00")), "chunk 5 breaks"},
      {"a music record ending early", tree({c("00 01 01 52 0C 03 00 00 00 00")}, c("01 00 00 00")), "chunk 12 breaks"},
      {"encounters fewer than counted", tree({c("00 01 01 52 29 06 02 01 01 01 07 00 00")}, c("01 00 00 00")), "chunk 41 breaks"},
      {"an area rectangle of 15 bytes", tree({c("00 01 01 52 33 0F") + std::string(15, '\0') + c("00")}, c("01 00 00 00")), "chunk 51 breaks"},
      {"a start chunk of two numbers", tree({ROOT}, c("01 00 00 01 02 01 01 00")), "start chunk 1 breaks"},
      {"a map of the root's kind", tree({ROOT, c("01 01 01 41 03 01 01 04 01 00 00")}, c("02 00 01 00 00")), "of the root's kind"},
      {"a root of a map's kind", tree({c("00 01 01 52 04 01 01 00")}, c("01 00 00 00")), "a root of kind 1"},
      {"an area on the root", tree({ROOT, c("02 01 01 42 03 01 01 04 01 02 00")}, c("02 00 02 00 00")), "off a map"},
      {"a parent that is no node", tree({ROOT, c("01 01 01 41 02 01 09 03 01 01 04 01 01 00")}, c("02 00 01 00 00")), "under no node"},
      {"parents in a loop", tree({ROOT, c("01 01 01 41 02 01 02 04 01 01 00"), c("02 01 01 42 02 01 01 04 01 01 00")},
                                 c("03 00 01 02 00 00")), "parent loop"},
      {"a number twice", tree({ROOT, MAP1, MAP1}, c("02 00 01 00 00")), "node 1 twice"},
      {"a name with a zero byte", tree({ROOT, c("01 01 02 41 00 03 01 01 04 01 01 00")}, c("02 00 01 00 00")),
       "a name with a control byte"},
      {"a chunk id twice in a node", tree({ROOT, c("01 01 01 41 03 01 01 04 01 01 01 01 42 00")}, c("02 00 01 00 00")),
       "chunk 1 twice in a node"},
      {"no root", tree({MAP1}, c("01 01 00 00")), "no root"},
      {"an order entry naming no node", tree({ROOT, MAP1, AREA2}, c("04 00 01 02 0A 00 00")), "names no node"},
      {"cut in the trailer", tree({ROOT}, c("01 00 00")), "cut short"},
      {"a byte after the start block", tree({ROOT}, c("01 00 00 00 00")), "bytes after"},
      {"fewer nodes than counted", BANNER + c("02") + ROOT + c("01 00 00 00"), "without a name"},
      {"a chunk longer than the file", BANNER + c("01 00 01 7F 41"), "longer than the file"},
      {"an order count far past the file", tree({ROOT}, c("FF FF FF 0F 00 00 00")), "no order list"},
      {"no banner", c("0A 4C 63 66"), "no banner"},
  };
  for (const Case& k : cases) {
    // Labels every failure below with the case's description, since all cases share one loop.
    SCOPED_TRACE(k.what);
    const StrictTree read = strictReadMapTree(k.file);
    EXPECT_FALSE(read.accepted);
    // The reason only has to contain the expected text, so wording around it can change without
    // breaking the case.
    EXPECT_NE(read.reason.find(k.reason), std::string::npos) << read.reason;
  }
}

}  // namespace
