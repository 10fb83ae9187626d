// The rescue's one choice of what to rescue from, on the cases users met:
// an intact backup beside a damaged tree, a damaged backup, a rescue after a
// plain run, another project's backup, and a start position that points at a
// map that is gone.

#include "core/rescue/rescue_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/tree/map_tree_check.h"
#include "core/tree/map_tree_reader.h"
#include "core/tree/map_tree_writer.h"
#include "testing/map_tree_test_builder.h"
#include "core/project/project_reading.h"
#include "core/writing/project_rescue.h"
#include "core/writing/regeneration.h"
#include "testing/hex_bytes.h"
#include "testing/memory_file_system.h"
#include "testing/strict_map_tree_reader.h"

namespace {

const char* const FOLDER = "C:\\Juego";
const char* const TREE = "C:\\Juego\\RPG_RT.lmt";
const char* const BACKUP = "C:\\Juego\\RPG_RT.lmt.bak";

// A project's tree of `maps` named maps three deep, with music on every third,
// an area on every tenth and a start block on map 1.
TreeFileBuilder projectTree(std::uint32_t maps, const std::string& title = "Demo", std::uint32_t first = 1) {
  TreeFileBuilder tree;
  tree.node(0, {chunk(1, title), chunk(4, number(0)), chunk(7, number(1))});
  std::vector<std::uint32_t> parents(first + maps, 0);
  std::vector<std::uint32_t> depths(first + maps, 0);
  for (std::uint32_t m = first; m < first + maps; ++m) {
    parents[m] = m < first + 4 ? 0 : first + (m - first) / 4;
    depths[m] = depths[parents[m]] + 1;
    std::vector<std::string> chunks = mapChunks("Mapa " + std::to_string(m) + " del bosque", parents[m], depths[m]);
    if (m % 3 == 0) {
      chunks.push_back(chunk(11, number(2)));
      chunks.push_back(chunk(12, chunk(1, "Tema " + std::to_string(m)) + chunk(3, number(90)) + std::string(1, '\0')));
    }
    tree.node(m, chunks);
    if (m % 10 == 0) {
      std::vector<std::string> area = mapChunks("Zona " + std::to_string(m), m, depths[m] + 1, 2);
      area.push_back(chunk(51, std::string("\x01\0\0\0\x02\0\0\0\x05\0\0\0\x06\0\0\0", 16)));
      tree.node(5000 + m, area);
    }
  }
  // Each area right after its map, as the editor lists them.
  for (std::uint32_t m = 0; m < first + maps; ++m) {
    if (m == 0 || m >= first) tree.order.push_back(m);
    if (m >= first && m % 10 == 0) tree.order.push_back(5000 + m);
  }
  tree.selected = first;
  tree.startChunks = {chunk(1, number(first)), chunk(2, number(4)), chunk(3, number(7)), chunk(11, number(first))};
  return tree;
}

void addProject(MemoryFileSystem& disk, std::uint32_t maps, std::uint32_t first = 1) {
  disk.addFile("C:\\Juego\\RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
  for (std::uint32_t m = first; m < first + maps; ++m) {
    const std::string digits = std::to_string(m);
    disk.addFile("C:\\Juego\\Map" + std::string(4 - digits.size(), '0') + digits + ".lmu", "");
  }
}

std::string zeroed(std::string bytes, std::size_t from, std::size_t to) {
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to), '\0');
  return bytes;
}

const StrictTreeNode* strictNode(const StrictTree& tree, std::uint32_t number) {
  for (const StrictTreeNode& node : tree.nodes) {
    if (node.number == number) return &node;
  }
  return nullptr;
}

}  // namespace

// An intact backup beside a damaged tree: the rescue gives back the whole
// tree, and the backup stays in its slot.
TEST(RescueChoice, IntactBackupBesideADamagedTreeGivesItBackWhole) {
  const std::string original = projectTree(72).bytes();
  ASSERT_GT(original.size(), 3000u);
  struct Case {
    const char* what;
    std::string damaged;
  };
  const Case cases[] = {
      {"128 bytes zeroed in the middle", zeroed(original, 1371, 1499)},
      {"cut inside the start block", original.substr(0, original.size() - 7)},
      {"cut inside a node", original.substr(0, original.size() / 2)},
      {"12 bytes gone inside a node", original.substr(0, 1200) + original.substr(1212)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem disk;
    addProject(disk, 72);
    disk.addFile(TREE, c.damaged);
    disk.addFile(BACKUP, original);
    ScopedFileSystem installed(disk);
    const ProjectCheck check = checkProject(FOLDER);
    EXPECT_EQ(check.backupHelps, 1);
    EXPECT_EQ(check.preview.plan.replacement, REPLACE_KEEP_BACKUP);
    const RescueReport report = rescueProject(FOLDER, "", false);
    ASSERT_TRUE(report.ok);
    EXPECT_EQ(report.rescue.startKept, 1);
    EXPECT_EQ(report.plan.writtenAsRead, WRITTEN_BACKUP_AS_READ);
    EXPECT_BYTES(*disk.fileContents(TREE), original);
    EXPECT_BYTES(*disk.fileContents(BACKUP), original);
  }
}

// A damaged backup is read, judged and repaired as the map tree file is:
// never written back as it was.
TEST(RescueChoice, DamagedBackupIsRepairedNotPassedThrough) {
  const std::string original = projectTree(8).bytes();
  const std::size_t inMusic = original.find("Tema 3") + 2;
  const std::string damaged = original.substr(0, inMusic) + original.substr(inMusic + 12);
  MemoryFileSystem disk;
  addProject(disk, 8);
  ScopedFileSystem installed(disk);
  ASSERT_EQ(regenerateMapTree(FOLDER), REGEN_OK);  // a plain tree in place
  disk.addFile(BACKUP, damaged);
  const RescueReport report = rescueProject(FOLDER, "", false);
  ASSERT_TRUE(report.ok);
  EXPECT_EQ(report.plan.writtenAsRead, WRITTEN_MADE);
  const std::string rescued = *disk.fileContents(TREE);
  const StrictTree strict = strictReadMapTree(rescued);
  EXPECT_TRUE(strict.accepted) << strict.reason << " at " << strict.offset;
  EXPECT_FALSE(hasSeriousFinding(checkMapTree(readMapTree(rescued), mapIdListOf({1, 2, 3, 4, 5, 6, 7, 8}))));
  // The nodes the damage did not reach keep their names.
  EXPECT_EQ(strictNode(strict, 7)->name, "Mapa 7 del bosque");
  EXPECT_EQ(strictNode(strict, 7)->parent, 2);
}

// After a plain run the rescue reads the backup's cut nodes too: it is as
// good as a rescue of the damaged tree itself.
TEST(RescueChoice, RescueAfterAPlainRunKeepsWhatTheDamageCut) {
  const std::string cut = bytesOf(
      "0a4c63664d6170547265650300010444656d6f04010000010106436173746c6502010003010104010100020106466f72657374020101");
  const std::string other = bytesOf(
      "0a4c63664d6170547265650200010444656d6f04010000010106436173746c65020100030101040101000200010101010102010503010500");
  MemoryFileSystem disk;
  addProject(disk, 2);
  disk.addFile(TREE, cut);
  disk.addFile(BACKUP, other);
  ScopedFileSystem installed(disk);
  const RescueReport report = rescueProject(FOLDER, "", false);
  ASSERT_TRUE(report.ok);
  const StrictTree strict = strictReadMapTree(*disk.fileContents(TREE));
  ASSERT_TRUE(strict.accepted) << strict.reason;
  ASSERT_NE(strictNode(strict, 2), nullptr);
  EXPECT_EQ(strictNode(strict, 2)->name, "Forest");
  EXPECT_EQ(strictNode(strict, 2)->parent, 1);

  // The same named tree cut, after one plain run and then after a second.
  MemoryFileSystem twice;
  addProject(twice, 8);
  const std::string named = projectTree(8).bytes();
  // Cut inside map 6, just after its name.
  twice.addFile(TREE, named.substr(0, named.find("Mapa 6 del bosque") + 19));
  ScopedFileSystem onTwice(twice);
  std::string direct;
  {
    const ProjectReading reading = readProject(FOLDER);
    direct = planRescue(reading).plan.tree.bytes;
  }
  ASSERT_EQ(regenerateMapTree(FOLDER), REGEN_OK);
  ASSERT_EQ(regenerateMapTree(FOLDER), REGEN_OK);
  ASSERT_TRUE(rescueProject(FOLDER, "", false).ok);
  const StrictTree afterRuns = strictReadMapTree(*twice.fileContents(TREE));
  const StrictTree fromDirect = strictReadMapTree(direct);
  ASSERT_NE(strictNode(afterRuns, 6), nullptr);
  EXPECT_EQ(strictNode(afterRuns, 6)->name, strictNode(fromDirect, 6)->name);
  EXPECT_EQ(strictNode(afterRuns, 6)->parent, strictNode(fromDirect, 6)->parent);
  EXPECT_EQ(strictNode(afterRuns, 6)->name.substr(0, 4), "Mapa");
}

// Another project's tree as the backup is named and left out, and can still
// be used on purpose.
TEST(RescueChoice, AnotherProjectsBackupIsLeftOutAndNamed) {
  const std::string named = projectTree(8).bytes();
  const std::string foreign = projectTree(60, "Otro juego", 20).bytes();
  MemoryFileSystem disk;
  addProject(disk, 8);
  disk.addFile(TREE, named.substr(0, named.size() * 2 / 3));
  disk.addFile(BACKUP, foreign);
  ScopedFileSystem installed(disk);
  const ProjectCheck check = checkProject(FOLDER);
  EXPECT_EQ(check.preview.backupForeign, 1);
  EXPECT_EQ(check.backupHelps, 0);
  const RescueReport report = rescueProject(FOLDER, "", false);
  ASSERT_TRUE(report.ok);
  EXPECT_EQ(report.backupForeign, 1);
  EXPECT_EQ(report.merge.nodesFromBackup, 0);
  const StrictTree strict = strictReadMapTree(*disk.fileContents(TREE));
  ASSERT_TRUE(strict.accepted);
  for (const StrictTreeNode& node : strict.nodes) EXPECT_LT(node.number, 20u) << "no node of the other project";
  EXPECT_EQ(report.rescue.startKept, 0) << "the start block was cut off";

  const RescueReport onPurpose = rescueProject(FOLDER, "C:\\Juego\\RPG_RT.lmt.bak", true);
  ASSERT_TRUE(onPurpose.ok);
  EXPECT_EQ(onPurpose.backupForeign, 0);
}

// A start block is called kept only when it is whole and New Game's map has
// its map file; otherwise the rescue names the map and still writes the block.
TEST(RescueChoice, StartBlockOnAMapWithoutItsFileIsNotCalledKept) {
  TreeFileBuilder tree = projectTree(8);
  tree.startChunks[0] = chunk(1, number(30));
  MemoryFileSystem disk;
  addProject(disk, 8);
  disk.addFile(TREE, tree.bytes());
  ScopedFileSystem installed(disk);
  const ProjectCheck check = checkProject(FOLDER);
  EXPECT_EQ(check.preview.rescue.startKept, 0);
  EXPECT_EQ(check.preview.rescue.startMapMissing, 30);
  const RescueReport report = rescueProject(FOLDER, "", true);
  ASSERT_TRUE(report.ok);
  EXPECT_EQ(report.rescue.startKept, 0);
  EXPECT_EQ(report.rescue.startMapMissing, 30);
  EXPECT_EQ(report.plan.tree.bytes, tree.bytes()) << "the block is written as it was read";
}

// Each map tree file is decoded once per run, whatever the run decides: the
// check's preview and the rescue's plan are one choice, and no plan builds a
// file to read it back.
TEST(RescueChoice, EachTreeFileIsDecodedOncePerRun) {
  const std::string named = projectTree(20).bytes();
  struct Case {
    const char* what;
    std::string current;
    std::string backup;
  };
  const Case cases[] = {
      {"damaged beside its intact backup", named.substr(0, named.size() / 2), named},
      {"plain beside a named backup", std::string(), named},
      {"healthy, no backup", named, std::string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem disk;
    addProject(disk, 24);  // four maps more than the tree has: each is added
    ScopedFileSystem installed(disk);
    if (c.current.empty()) {
      ASSERT_EQ(regenerateMapTree(FOLDER), REGEN_OK);
    } else {
      disk.addFile(TREE, c.current);
    }
    if (!c.backup.empty()) disk.addFile(BACKUP, c.backup);
    const std::uint64_t files = c.backup.empty() ? 1 : 2;
    std::uint64_t before = mapTreeReadCount();
    checkProject(FOLDER);
    EXPECT_EQ(mapTreeReadCount() - before, files) << "the check";
    before = mapTreeReadCount();
    rescueProject(FOLDER, "", true);
    EXPECT_EQ(mapTreeReadCount() - before, files) << "the rescue's plan";
    before = mapTreeReadCount();
    planPlainRun(FOLDER);
    EXPECT_EQ(mapTreeReadCount() - before, files) << "the plain run's plan";
  }
}

// Copies of the map tree the user kept: the rescue takes from those of this
// project, newest first, what the map tree file and the backup lack; a copy
// of another project is only listed. Copies are never changed.
TEST(RescueChoice, CopiesOfThisProjectGiveWhatTheTwoFilesLack) {
  const std::string named = projectTree(8).bytes();
  const std::string cut = named.substr(0, named.find("Mapa 5 del bosque") - 3);  // maps 5 to 8 lost
  const std::string poorer = named.substr(0, named.find("Mapa 7 del bosque") - 3);  // a newer copy, cut later
  struct Copy {
    const char* path;
    std::string bytes;
    std::int64_t modified;
  };
  struct Case {
    const char* what;
    std::vector<Copy> copies;
    std::vector<std::string> takenFrom;  // the copies that give nodes, newest first
    bool named6;                         // map 6 comes back with its name
  };
  const Case cases[] = {
      {"a Spanish copy name", {{"C:\\Juego\\RPG_RT - copia.lmt", named, 100}}, {"RPG_RT - copia.lmt"}, true},
      {"an English copy name", {{"C:\\Juego\\RPG_RT - Copy (2).lmt", named, 100}}, {"RPG_RT - Copy (2).lmt"}, true},
      {"a copy in a Backup folder", {{"C:\\Juego\\Backup\\mapas.lmt", named, 100}}, {"Backup/mapas.lmt"}, true},
      {"another project's copy", {{"C:\\Juego\\RPG_RT.lmt.old", projectTree(60, "Otro juego", 20).bytes(), 100}}, {},
       false},
      {"two copies, the newer poorer",
       {{"C:\\Juego\\RPG_RT (1).lmt", poorer, 200}, {"C:\\Juego\\RPG_RT.lmt.old", named, 100}},
       {"RPG_RT (1).lmt", "RPG_RT.lmt.old"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem disk;
    addProject(disk, 8);
    disk.addFile(TREE, cut);
    disk.addFolder("C:\\Juego\\Backup");
    for (const Copy& copy : c.copies) {
      disk.addFile(copy.path, copy.bytes);
      disk.setModificationTime(copy.path, copy.modified);
    }
    ScopedFileSystem installed(disk);
    const ProjectCheck check = checkProject(FOLDER);
    const RescueReport report = rescueProject(FOLDER, "", false);
    ASSERT_TRUE(report.ok);
    std::vector<std::string> takenFrom;
    for (const TreeCopyTaken& taken : report.fromCopies) {
      if (!taken.numbers.empty()) takenFrom.push_back(taken.shownPath);
    }
    for (std::string& path : takenFrom) std::replace(path.begin(), path.end(), '\\', '/');
    EXPECT_EQ(takenFrom, c.takenFrom);
    EXPECT_EQ(check.preview.fromCopies.size(), report.fromCopies.size()) << "the check previews the rescue";
    const StrictTree strict = strictReadMapTree(*disk.fileContents(TREE));
    ASSERT_TRUE(strict.accepted);
    ASSERT_NE(strictNode(strict, 6), nullptr);
    EXPECT_EQ(strictNode(strict, 6)->name == "Mapa 6 del bosque", c.named6);
    for (const Copy& copy : c.copies) EXPECT_EQ(disk.fileContents(copy.path), copy.bytes) << "a copy is only read";
  }
}

// After a plain run the user edits the flat tree (the editor saves it): the
// backup still holds the names, the hierarchy and the start, so the check
// offers it and the rescue brings them back, keeping what the user changed.
TEST(RescueChoice, APlainRunsBackupStaysOfferedAfterTheFlatTreeIsEdited) {
  struct Case {
    const char* what;
    std::function<std::string(const std::string&)> edit;  // the flat tree's bytes edited
    std::string name5;                                      // map 5's name afterwards
  };
  const Case cases[] = {
      {"one map renamed in the editor",
       [](const std::string& flat) {
         TreeRecord record = readMapTree(flat);
         for (TreeNode& node : record.nodes) {
           if (node.number.value == 5) setNodeChunk(node, NODE_CHUNK_NAME, "Tienda");
         }
         return writeMapTree(record);
       },
       "Tienda"},
      {"one byte of a name changed",
       [](const std::string& flat) {
         std::string bytes = flat;
         bytes[bytes.find("Map0005") + 3] = 'X';
         return bytes;
       },
       "MapX005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem disk;
    addProject(disk, 12);
    const std::string named = projectTree(12).bytes();
    disk.addFile(TREE, named);
    ScopedFileSystem installed(disk);
    ASSERT_EQ(regenerateMapTree(FOLDER), REGEN_OK);
    ASSERT_EQ(*disk.fileContents(BACKUP), named);
    disk.addFile(TREE, c.edit(*disk.fileContents(TREE)));
    const ProjectCheck check = checkProject(FOLDER);
    EXPECT_EQ(check.backupHelps, 1);
    ASSERT_TRUE(rescueProject(FOLDER, "", false).ok);
    const StrictTree strict = strictReadMapTree(*disk.fileContents(TREE));
    ASSERT_TRUE(strict.accepted) << strict.reason;
    ASSERT_NE(strictNode(strict, 5), nullptr);
    EXPECT_EQ(strictNode(strict, 5)->name, c.name5);
    ASSERT_NE(strictNode(strict, 9), nullptr);
    EXPECT_EQ(strictNode(strict, 9)->name, "Mapa 9 del bosque");
    EXPECT_EQ(strictNode(strict, 9)->parent, 3);
    EXPECT_NE(strictNode(strict, 5010), nullptr);
    // Once brought back, nothing is left to offer: the check is quiet.
    EXPECT_EQ(checkProject(FOLDER).backupHelps, 0);
  }
}

namespace {

// `tree` with every map renamed "<prefix> N" (kept as it is without a prefix) and its root named `root`.
std::string renamedTree(const std::string& tree, const std::string& prefix, const std::string& root) {
  TreeRecord record = readMapTree(tree);
  for (TreeNode& node : record.nodes) {
    if (node.number.value == 0) {
      setNodeChunk(node, NODE_CHUNK_NAME, root);
    } else if (!prefix.empty()) {
      setNodeChunk(node, NODE_CHUNK_NAME, prefix + " " + std::to_string(node.number.value));
    }
  }
  return writeMapTree(record);
}

}  // namespace

// Whose tree a file is, the nodes the map tree file still holds whole tell
// first, never the root's name alone: projects made from one template share
// a title and map numbers.
TEST(RescueChoice, WhoseTreeAFileIsTheWholeNodesTellNotTheRootsName) {
  const std::string named = projectTree(24).bytes();
  // Five bytes gone inside map 9: the nodes around it are whole.
  const std::size_t at = named.find("Mapa 9 del bosque") + 3;
  const std::string damaged = named.substr(0, at) + named.substr(at + 5);
  const std::string otherProject = renamedTree(named, "Cueva de otro juego", "Otro juego");
  const std::string otherAsThis = renamedTree(named, "Cueva de otro juego", "Demo");
  const std::string ownRenamedRoot = renamedTree(named, "", "Nombre de antes");
  struct Case {
    const char* what;
    std::string backup;
    std::string copy;
    bool taken;  // nodes come from the file (the backup, or else the copy)
  };
  const Case cases[] = {
      {"another project's backup with this project's map numbers", otherProject, "", false},
      {"another project's backup whose root bears this title", otherAsThis, "", false},
      {"another project's copy whose root bears this title", "", otherAsThis, false},
      {"this project's own copy, its root named otherwise", "", ownRenamedRoot, true},
      {"this project's own backup, its root named otherwise", ownRenamedRoot, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem disk;
    addProject(disk, 24);
    disk.addFile(TREE, damaged);
    if (!c.backup.empty()) disk.addFile(BACKUP, c.backup);
    if (!c.copy.empty()) disk.addFile("C:\\Juego\\RPG_RT - copia.lmt", c.copy);
    ScopedFileSystem installed(disk);
    const RescueReport report = rescueProject(FOLDER, "", true);
    ASSERT_TRUE(report.ok);
    const bool taken = report.merge.nodesFromBackup > 0 || !report.fromCopies.empty();
    EXPECT_EQ(taken, c.taken);
    const StrictTree strict = strictReadMapTree(report.plan.tree.bytes);
    ASSERT_TRUE(strict.accepted) << strict.reason;
    for (const StrictTreeNode& node : strict.nodes) {
      EXPECT_EQ(node.name.find("otro juego"), std::string::npos) << "node " << node.number << ": " << node.name;
      EXPECT_NE(node.name, "Otro juego");
    }
    if (!c.copy.empty() && !c.taken) {
      EXPECT_EQ(report.foreignCopies, std::vector<std::string>{"RPG_RT - copia.lmt"});
    }
  }
}

// A well-formed node that breaks a rule of the tree never beats the intact
// backup's node of its number.
TEST(RescueChoice, ANodeBreakingARuleOfTheTreeLosesToTheBackupsSoundNode) {
  const TreeFileBuilder builder = projectTree(24);
  const std::string named = builder.bytes();
  struct Case {
    const char* what;
    std::function<void(TreeRecord&)> change;
  };
  const Case cases[] = {
      {"a parent changed to a node that does not exist",
       [](TreeRecord& tree) {
         for (TreeNode& node : tree.nodes) {
           if (node.number.value == 9) setNodeNumberChunk(node, NODE_CHUNK_PARENT, 5000);
         }
       }},
      {"a node renumbered onto another's number",
       [](TreeRecord& tree) {
         for (TreeNode& node : tree.nodes) {
           if (node.number.value == 7) node.number.value = 21;
         }
       }},
      {"a parent changed, the depth left",
       [](TreeRecord& tree) {
         for (TreeNode& node : tree.nodes) {
           if (node.number.value == 9) setNodeNumberChunk(node, NODE_CHUNK_PARENT, 17);
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TreeRecord changed = readMapTree(named);
    c.change(changed);
    MemoryFileSystem disk;
    addProject(disk, 24);
    disk.addFile(TREE, writeMapTree(changed));
    disk.addFile(BACKUP, named);
    ScopedFileSystem installed(disk);
    const RescueReport report = rescueProject(FOLDER, "", true);
    ASSERT_TRUE(report.ok);
    const StrictTree strict = strictReadMapTree(report.plan.tree.bytes);
    ASSERT_TRUE(strict.accepted) << strict.reason;
    const StrictTree original = strictReadMapTree(named);
    for (const StrictTreeNode& was : original.nodes) {
      SCOPED_TRACE("node " + std::to_string(was.number));
      const StrictTreeNode* now = strictNode(strict, was.number);
      ASSERT_NE(now, nullptr);
      EXPECT_EQ(now->name, was.name);
      EXPECT_EQ(std::max<std::int64_t>(now->parent, 0), std::max<std::int64_t>(was.parent, 0));
    }
  }
}

namespace {

// The map tree file on `disk` with map `number` renamed, as the editor saves a rename.
void renameMap(MemoryFileSystem& disk, std::uint32_t number, const std::string& name) {
  TreeRecord record = readMapTree(*disk.fileContents(TREE));
  for (TreeNode& node : record.nodes) {
    if (node.number.value == number) setNodeChunk(node, NODE_CHUNK_NAME, name);
  }
  disk.addFile(TREE, writeMapTree(record));
}

// A maker's plain runs and edits, then a rescue: every name and parent of
// the named tree comes back, whichever file of the tool's still holds it (the
// backup, or the copy it kept of an older backup), whatever the game's title
// is now; a map the maker renamed in the flat tree keeps its new name with
// the place and settings the named tree gave it.
TEST(RescueChoice, PlainRunsAndEditsLoseNoNameOfTheNamedTree) {
  struct Step {
    std::uint32_t renamed;  // 0: a plain run; else the map renamed
    const char* name;
  };
  struct Case {
    const char* what;
    const char* title;      // in RPG_RT.ini; the named tree's root is "Demo"
    std::vector<Step> steps;
  } cases[] = {
      {"one plain run", "Demo", {{0, ""}}},
      {"one plain run of a renamed game", "La leyenda", {{0, ""}}},
      {"one plain run of a game whose root is named Root", "Root", {{0, ""}}},
      {"a plain run, then a map renamed", "Demo", {{0, ""}, {3, "Ciudad"}}},
      {"plain, rename, plain, rename", "Demo", {{0, ""}, {3, "Ciudad"}, {0, ""}, {5, "Castillo"}}},
      {"plain, rename, plain, rename, of a renamed game", "La leyenda",
       {{0, ""}, {3, "Ciudad"}, {0, ""}, {5, "Castillo"}}},
      {"three plain runs between renames", "Demo",
       {{0, ""}, {3, "Ciudad"}, {0, ""}, {5, "Castillo"}, {0, ""}, {7, "Torre"}}},
  };
  const std::uint32_t maps = 24;
  const TreeFileBuilder named = projectTree(maps);
  const StrictTree original = strictReadMapTree(named.bytes());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem disk;
    addProject(disk, maps);
    disk.addFile("C:\\Juego\\RPG_RT.ini", std::string("[RPG_RT]\r\nGameTitle=") + c.title + "\r\n");
    disk.addFile(TREE, named.bytes());
    ScopedFileSystem installed(disk);
    std::vector<std::pair<std::uint32_t, std::string>> renamed;
    for (const Step& step : c.steps) {
      if (step.renamed == 0) {
        ASSERT_EQ(regenerateMapTree(FOLDER), REGEN_OK);
      } else {
        renameMap(disk, step.renamed, step.name);
        renamed.emplace_back(step.renamed, step.name);
      }
    }
    const RescueReport report = rescueProject(FOLDER, "", false);
    ASSERT_TRUE(report.ok);
    const StrictTree strict = strictReadMapTree(*disk.fileContents(TREE));
    ASSERT_TRUE(strict.accepted) << strict.reason;
    std::size_t lost = 0;
    for (const StrictTreeNode& was : original.nodes) {
      if (was.number == 0) continue;
      const StrictTreeNode* now = strictNode(strict, was.number);
      std::string name = was.name;
      for (const auto& [number, newName] : renamed) {
        if (number == was.number) name = newName;
      }
      if (now == nullptr || now->name != name || std::max<std::int64_t>(now->parent, 0) != std::max<std::int64_t>(was.parent, 0)) {
        ++lost;
        ADD_FAILURE() << "node " << was.number << ": " << (now == nullptr ? std::string("gone") : now->name);
      }
    }
    EXPECT_EQ(lost, 0u);
  }
}

}  // namespace
