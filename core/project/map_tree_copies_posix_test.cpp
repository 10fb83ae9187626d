// The copies of the map tree on a real POSIX folder, where names that differ
// only in case are different files: of the spellings of the project's own
// names, the one the seam reaches is the project's file, any other a copy the
// user kept, read under its own spelling.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/project/map_tree_copies.h"
#include "core/project/project_file_names.h"
#include "lib/ascii_case.h"
#include "lib/file_system.h"
#include "testing/map_tree_test_builder.h"
#include "testing/temporary_folder.h"

namespace {

TEST(TreeCopiesOnPosix, OtherSpellingsOfTheOwnNamesAreCopiesReadUnderTheirOwnName) {
  const ScopedFileNameSpelling projectNames{conventionalFileName};
  const std::string tree = plainTreeFile("Demo", {1});
  const std::string named = nestedTree().bytes();
  const struct {
    const char* name;
    std::vector<std::string> files;   // each holds a tree; the last holds the named one
    std::vector<std::string> copies;  // the copies found, in case-free order of their names
  } cases[] = {
      {"the installed spelling and another", {"RPG_RT.lmt.bak", "rpg_rt.lmt.bak"}, {"rpg_rt.lmt.bak"}},
      {"one spelling, not the installed one", {"Rpg_Rt.lmt.bak"}, {}},
      {"two spellings, neither the installed one", {"Rpg_Rt.lmt.bak", "rpg_rt.lmt.bak"},
       {"Rpg_Rt.lmt.bak", "rpg_rt.lmt.bak"}},
      {"the tree's and the temporary file's names too", {"RPG_RT.lmt", "rpg_rt.LMT", "RPG_RT.lmt.tmp", "rpg_rt.lmt.tmp"},
       {"rpg_rt.LMT", "rpg_rt.lmt.tmp"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder project;
    for (std::size_t i = 0; i < c.files.size(); ++i) project.writeFile(c.files[i], i + 1 == c.files.size() ? named : tree);
    std::vector<std::string> found;
    for (const TreeCopy& copy : findTreeCopies(project.windowsPath()).copies) {
      found.push_back(copy.shownPath);
      // Read under its own name: the bytes of that file, not of its twin.
      EXPECT_EQ(copy.file.bytes, *project.readFile(copy.shownPath)) << copy.shownPath;
    }
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
      return lessIgnoringAsciiCase(a, b) || (!lessIgnoringAsciiCase(b, a) && a < b);
    });
    EXPECT_EQ(found, c.copies);
  }
}

}  // namespace
