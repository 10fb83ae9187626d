// The transaction on real POSIX folders with symbolic links at the map tree,
// backup and temporary paths: each is replaced or deleted as the link itself,
// and nothing is ever written through one to a file outside the project.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/project/map_tree_copies.h"
#include "core/writing/map_tree_transaction.h"
#include "core/project/project_file_names.h"
#include "core/writing/regeneration.h"
#include "lib/file_system.h"
#include "testing/hex_bytes.h"
#include "testing/map_tree_test_builder.h"
#include "testing/temporary_folder.h"

namespace {

const std::string NEW_TREE("new map tree \x00\x01 bytes", 22);
const std::string PREVIOUS_TREE = "previous map tree";
const std::string OUTSIDE = "a file outside the project";

namespace fs = std::filesystem;

TEST(MapTreeTransactionOnPosix, SymbolicLinksAreReplacedAsLinksAndNeverWrittenThrough) {
  const ScopedFileNameSpelling projectNames{conventionalFileName};
  struct Case {
    const char* name;
    const char* linkName;   // the project entry that is a link to the outside file
    bool previousTreeFile;  // whether RPG_RT.lmt is a plain file besides
    bool backupIsTheLink;   // else the backup is the previous plain file
  };
  const Case cases[] = {
      // The link itself becomes the backup: it still reaches the outside file, untouched.
      {"map tree file is a link", "RPG_RT.lmt", false, true},
      {"backup is a link", "RPG_RT.lmt.bak", true, false},
      {"temporary file is a link", "RPG_RT.lmt.tmp", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder outside;
    outside.writeFile("target", OUTSIDE);
    TemporaryFolder project;
    if (c.previousTreeFile) project.writeFile("RPG_RT.lmt", PREVIOUS_TREE);
    fs::create_symlink(outside.pathOf("target"), project.pathOf(c.linkName));

    MapTreeTransaction transaction;
    ASSERT_EQ(mapTreeTransactionWriteFile(transaction, project.windowsPath(), NEW_TREE, REPLACE_ROTATE), CAUSE_NONE);

    EXPECT_BYTES(*outside.readFile("target"), OUTSIDE);
    EXPECT_EQ(outside.names(), (std::vector<std::string>{"target"}));
    EXPECT_FALSE(fs::is_symlink(project.pathOf("RPG_RT.lmt")));
    EXPECT_BYTES(*project.readFile("RPG_RT.lmt"), NEW_TREE);
    EXPECT_EQ(fs::is_symlink(project.pathOf("RPG_RT.lmt.bak")), c.backupIsTheLink);
    EXPECT_BYTES(*project.readFile("RPG_RT.lmt.bak"), c.backupIsTheLink ? OUTSIDE : PREVIOUS_TREE);
    EXPECT_FALSE(fs::exists(fs::symlink_status(project.pathOf("RPG_RT.lmt.tmp"))));
  }
}

// The Windows programs write the lower-case names, so a folder used from both
// systems on a disk that tells case apart may hold RPG_RT.lmt.bak beside
// rpg_rt.lmt.bak. The run reaches the conventional spelling only; the other
// is never touched, and one that holds a tree is read as a copy the user kept.
TEST(MapTreeTransactionOnPosix, TwoBackupsThatDifferOnlyInCaseAreBothKept) {
  const ScopedFileNameSpelling projectNames{conventionalFileName};
  const std::string namedBackup = nestedTree().bytes();
  TreeFileBuilder other = nestedTree();
  other.nodes[1] = other.nodes[1].replace(other.nodes[1].find("Pueblo"), 6, "Aldea!");
  const std::string namedTree = other.bytes();
  const struct {
    const char* name;
    std::string stray;  // at rpg_rt.lmt.bak
  } cases[] = {
      {"an empty stray file", ""},
      {"another named tree", plainTreeFile("Demo", {1, 2}).substr(0, 40) + namedBackup.substr(40)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder project;
    project.writeFile("RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
    for (const char* map : {"Map0001.lmu", "Map0002.lmu", "Map0004.lmu", "Map0200.lmu"}) project.writeFile(map, "");
    project.writeFile("RPG_RT.lmt", namedTree);
    project.writeFile("RPG_RT.lmt.bak", namedBackup);
    project.writeFile("rpg_rt.lmt.bak", c.stray);

    const RegenerationReport report = regenerateMapTreeWithReport(project.windowsPath());
    ASSERT_TRUE(report.ok) << static_cast<int>(report.cause);
    EXPECT_BYTES(*project.readFile("RPG_RT.lmt"), plainTreeFile("Demo", {1, 2, 4, 200}));
    EXPECT_BYTES(*project.readFile("RPG_RT.lmt.bak"), namedTree);
    // Each named tree knew something of its own: the older backup is kept beside them.
    EXPECT_EQ(report.olderBackupCopy, olderBackupCopyName(1));
    EXPECT_BYTES(project.readFile(olderBackupCopyName(1)).value_or("<missing>"), namedBackup);
    EXPECT_BYTES(*project.readFile("rpg_rt.lmt.bak"), c.stray);

    bool strayFound = false;
    for (const TreeCopy& copy : findTreeCopies(project.windowsPath()).copies) {
      strayFound = strayFound || copy.shownPath == "rpg_rt.lmt.bak";
    }
    EXPECT_EQ(strayFound, !c.stray.empty());
  }
}

}  // namespace
