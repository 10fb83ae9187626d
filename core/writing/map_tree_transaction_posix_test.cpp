// The transaction on real POSIX folders with symbolic links at the map tree,
// backup and temporary paths: each is replaced or deleted as the link itself,
// and nothing is ever written through one to a file outside the project.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/writing/map_tree_transaction.h"
#include "core/project/project_file_names.h"
#include "lib/file_system.h"
#include "testing/hex_bytes.h"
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
    ASSERT_EQ(mapTreeTransactionWriteFile(transaction, project.windowsPath(), NEW_TREE, REPLACE_ROTATE), REGEN_CAUSE_NONE);

    EXPECT_BYTES(*outside.readFile("target"), OUTSIDE);
    EXPECT_EQ(outside.names(), (std::vector<std::string>{"target"}));
    EXPECT_FALSE(fs::is_symlink(project.pathOf("RPG_RT.lmt")));
    EXPECT_BYTES(*project.readFile("RPG_RT.lmt"), NEW_TREE);
    EXPECT_EQ(fs::is_symlink(project.pathOf("RPG_RT.lmt.bak")), c.backupIsTheLink);
    EXPECT_BYTES(*project.readFile("RPG_RT.lmt.bak"), c.backupIsTheLink ? OUTSIDE : PREVIOUS_TREE);
    EXPECT_FALSE(fs::exists(fs::symlink_status(project.pathOf("RPG_RT.lmt.tmp"))));
  }
}

}  // namespace
