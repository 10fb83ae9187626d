// Two files, no loss: damaged copies of built trees, rescued beside a backup.
// For each damaged copy D of a tree T:
// - rescue(D beside backup T) gives back T exactly, and T stays on disk (in
//   the backup slot, unless D knows something T does not);
// - rescue(the plain tree beside backup D) keeps what rescue(D) alone keeps;
// - rescue(D beside backup D'), D' another damage, keeps every node untouched
//   in D or in D' with its name and parent;
// - after each, every node of T untouched in D or D' is in RPG_RT.lmt or
//   RPG_RT.lmt.bak, as the plan's replacement leaves them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/tree/map_tree_check.h"
#include "testing/map_tree_test_builder.h"
#include "core/tree/plain_tree.h"
#include "core/project/project_reading.h"
#include "core/writing/project_rescue.h"
#include "testing/byte_digest.h"
#include "testing/strict_map_tree_reader.h"

namespace {

const char* const TITLE = "Demo";

struct Damaged {
  std::string bytes;
  std::function<bool(std::size_t, std::size_t)> touched;  // whether [begin, end) of T was changed or split
};

struct Source {
  std::string file;
  std::vector<std::pair<std::size_t, std::size_t>> nodeSpans;
  std::vector<std::uint32_t> numbers;
  std::vector<std::int32_t> maps;
  StrictTree strict;
};

Source sourceOf(const TreeFileBuilder& builder) {
  Source source;
  source.file = builder.bytes();
  std::size_t at = 11 + number(static_cast<std::uint32_t>(builder.nodes.size())).size();
  for (const std::string& node : builder.nodes) {
    source.nodeSpans.push_back({at, at + node.size()});
    at += node.size();
  }
  source.strict = strictReadMapTree(source.file);
  for (const StrictTreeNode& node : source.strict.nodes) {
    source.numbers.push_back(node.number);
    if (node.number != 0 && node.kind != NODE_KIND_AREA) source.maps.push_back(static_cast<std::int32_t>(node.number));
  }
  return source;
}

std::vector<Damaged> damagedCopies(const std::string& file) {
  std::vector<Damaged> copies;
  const std::size_t size = file.size();
  auto overlaps = [](std::size_t b, std::size_t e) {
    return [b, e](std::size_t begin, std::size_t end) { return b < end && begin < e; };
  };
  for (std::size_t cut = 12; cut < size; ++cut) copies.push_back({file.substr(0, cut), overlaps(cut, size)});
  for (std::size_t at = 11; at < size; at += 2) {
    std::string zeroed = file;
    const std::size_t end = std::min(size, at + 16);
    std::fill(zeroed.begin() + static_cast<std::ptrdiff_t>(at), zeroed.begin() + static_cast<std::ptrdiff_t>(end), '\0');
    copies.push_back({zeroed, overlaps(at, end)});
    std::string deleted = file;
    deleted.erase(at, 1);
    copies.push_back({deleted, overlaps(at, at + 1)});
  }
  return copies;
}

ProjectReading readingOf(const Source& source, const std::string* current, const std::string* backup) {
  ProjectReading reading;
  reading.folder = "C:\\Juego";
  reading.title = TITLE;
  reading.mapIds = mapIdListOf(source.maps);
  if (current != nullptr) reading.current = treeFileOf(*current);
  if (backup != nullptr) reading.backup = treeFileOf(*backup);
  return reading;
}

// name and parent (0 for none) of each node, by number.
std::map<std::uint32_t, std::pair<std::string, std::int64_t>> namesAndParents(const std::string& bytes) {
  std::map<std::uint32_t, std::pair<std::string, std::int64_t>> result;
  for (const StrictTreeNode& node : strictReadMapTree(bytes).nodes) {
    result.emplace(node.number, std::make_pair(node.name, std::max<std::int64_t>(node.parent, 0)));
  }
  return result;
}

// Whether the original's node i stands, with its name and parent, in `bytes`.
bool holdsNode(const std::map<std::uint32_t, std::pair<std::string, std::int64_t>>& nodes, const StrictTreeNode& was) {
  const auto now = nodes.find(was.number);
  return now != nodes.end() && now->second.first == was.name &&
         now->second.second == std::max<std::int64_t>(was.parent, 0);
}

bool isDamaged(const TreeFile& file, const MapIdList& maps) {
  return !file.record.damage.empty() || hasSeriousFinding(checkMapTree(file.record, maps));
}

struct Figures {
  std::size_t damaged = 0;
  std::size_t backToOriginal = 0;
  std::size_t originalStayed = 0;
  std::size_t originalOnDisk = 0;
  std::size_t afterPlainRuns = 0;
  std::size_t afterPlainSame = 0;
  std::size_t pairs = 0;
  std::size_t untouched = 0;
  std::size_t untouchedKeptInTree = 0;
  std::size_t untouchedOnDisk = 0;
  ByteDigest digest;  // of every tree the rescues wrote
};

void sweep(const Source& source, Figures& figures) {
  const std::vector<Damaged> copies = damagedCopies(source.file);
  const std::string plain = plainTreeFile(TITLE, source.maps);
  const MapIdList maps = mapIdListOf(source.maps);
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const Damaged& d = copies[i];
    const TreeFile alone = treeFileOf(d.bytes);
    if (!isDamaged(alone, maps)) continue;  // a damage that leaves another sound tree is that tree
    ++figures.damaged;
    SCOPED_TRACE("damaged copy " + std::to_string(i));

    // Beside the intact original.
    const RescueReport beside = planRescue(readingOf(source, &d.bytes, &source.file));
    ASSERT_TRUE(beside.ok);
    if (beside.plan.tree.bytes == source.file) ++figures.backToOriginal;
    const bool slotKept = beside.plan.replacement == REPLACE_KEEP_BACKUP || beside.plan.replacement == REPLACE_NOTHING;
    if (slotKept) ++figures.originalStayed;
    if (slotKept || beside.plan.tree.bytes == source.file) ++figures.originalOnDisk;

    // After a plain run: the damaged copy is the backup.
    const RescueReport direct = planRescue(readingOf(source, &d.bytes, nullptr));
    const RescueReport afterPlain = planRescue(readingOf(source, &plain, &d.bytes));
    ASSERT_TRUE(direct.ok);
    ASSERT_TRUE(afterPlain.ok);
    ++figures.afterPlainRuns;
    if (namesAndParents(direct.plan.tree.bytes) == namesAndParents(afterPlain.plan.tree.bytes)) {
      ++figures.afterPlainSame;
    }

    // Beside another damaged copy.
    const Damaged& other = copies[(i + copies.size() / 3) % copies.size()];
    const RescueReport pair = planRescue(readingOf(source, &d.bytes, &other.bytes));
    ASSERT_TRUE(pair.ok);
    for (const RescueReport* report : {&beside, &direct, &afterPlain, &pair}) {
      figures.digest.add(report->plan.tree.bytes);
      figures.digest.addNumber(static_cast<std::uint64_t>(report->plan.replacement));
    }
    ++figures.pairs;
    const auto written = namesAndParents(pair.plan.tree.bytes);
    const std::string& backupAfter = pair.plan.replacement == REPLACE_ROTATE ? d.bytes : other.bytes;
    const auto kept = namesAndParents(backupAfter);
    for (std::size_t k = 0; k < source.nodeSpans.size(); ++k) {
      const auto [begin, end] = source.nodeSpans[k];
      if (d.touched(begin, end) && other.touched(begin, end)) continue;
      ++figures.untouched;
      const StrictTreeNode& was = source.strict.nodes[k];
      if (holdsNode(written, was)) ++figures.untouchedKeptInTree;
      if (holdsNode(written, was) || holdsNode(kept, was)) ++figures.untouchedOnDisk;
    }
  }
}

}  // namespace

TEST(BackupMergeSweep, NothingOnlyOneOfTheTwoFilesKnewIsLost) {
  Figures figures;
  TreeFileBuilder deep = nestedTree();
  // More maps under the town, so damage in one node leaves sound ones around it.
  for (std::uint32_t k = 5; k <= 12; ++k) deep.node(k, mapChunks("Sala " + std::to_string(k), k % 2 ? 1 : 4, k % 2 ? 2 : 4));
  deep.order = {0, 1, 2, 4, 6, 8, 10, 12, 3, 5, 7, 9, 11, 200};
  for (const TreeFileBuilder& builder : {nestedTree(), deep}) {
    const Source source = sourceOf(builder);
    ASSERT_TRUE(source.strict.accepted) << source.strict.reason;
    sweep(source, figures);
  }
  std::printf(
      "backup merge sweep: %zu damaged copies; beside the intact original: %zu rescued to it byte for byte, %zu "
      "left it in the backup slot; after a plain run: %zu of %zu keep what a direct rescue keeps; beside another "
      "damaged copy (%zu pairs): %zu untouched nodes, %zu kept in the rescued tree, %zu on disk; digest of the trees "
      "written: %016llx\n",
      figures.damaged, figures.backToOriginal, figures.originalStayed, figures.afterPlainSame, figures.afterPlainRuns,
      figures.pairs, figures.untouched, figures.untouchedKeptInTree, figures.untouchedOnDisk, figures.digest.value());
  EXPECT_GT(figures.damaged, 200u);
  EXPECT_EQ(figures.backToOriginal, figures.damaged);
  EXPECT_EQ(figures.originalOnDisk, figures.damaged);
  EXPECT_EQ(figures.afterPlainSame, figures.afterPlainRuns);
  EXPECT_EQ(figures.untouchedKeptInTree, figures.untouched);
  EXPECT_EQ(figures.untouchedOnDisk, figures.untouched);
}
