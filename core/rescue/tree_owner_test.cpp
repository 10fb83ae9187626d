#include "core/rescue/tree_owner.h"

#include <gtest/gtest.h>

#include <string>

#include "core/tree/map_tree_reader.h"
#include "testing/map_tree_test_builder.h"

namespace {

// One table for both rules: a copy must show it is this project's, a backup
// is this project's unless it clearly is not, so a tree can be neither.
TEST(TreeOwner, ACopyMustBelongABackupMustSeemForeign) {
  const MapIdList maps = mapIdListOf({1, 2, 4, 200});
  TreeFileBuilder otherTitle = nestedTree();
  otherTitle.nodes[0] = number(0) + chunk(1, "Otro") + chunk(4, number(0)) + std::string(1, '\0');
  struct Case {
    const char* what;
    std::string bytes;
    std::string title;
    std::string otherRoot;
    MapIdList maps;
    bool belongs;
    bool foreign;
  } cases[] = {
      {"the nested tree of this project", nestedTree().bytes(), "Demo", "", maps, true, false},
      {"a root named otherwise, its maps here", otherTitle.bytes(), "Demo", "", maps, false, false},
      {"a root named otherwise, none of its maps here", otherTitle.bytes(), "Demo", "", mapIdListOf({9}), false, true},
      {"named as the map tree file's root", otherTitle.bytes(), "Demo", "Otro", mapIdListOf({9}), false, false},
      {"no title to compare with", nestedTree().bytes(), "", "", maps, false, false},
      {"half of its maps here", nestedTree().bytes(), "Demo", "", mapIdListOf({1, 2}), false, false},
      {"most of its maps here", nestedTree().bytes(), "Demo", "", mapIdListOf({1, 2, 4}), true, false},
      {"a root named otherwise, one map of four here", otherTitle.bytes(), "Demo", "", mapIdListOf({1}), false, true},
      {"no map node at all", plainTreeFile("Demo", {}), "Demo", "", maps, false, false},
      {"no map node and another root", plainTreeFile("Otro", {}), "Demo", "", maps, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TreeRecord tree = readMapTree(c.bytes);
    EXPECT_EQ(treeCopyBelongs(tree, c.title, c.maps), c.belongs);
    EXPECT_EQ(treeSeemsForeign(tree, c.title, c.otherRoot, c.maps), c.foreign);
  }
  EXPECT_EQ(rootNameOf(readMapTree(nestedTree().bytes())), "Demo");
}

// Where the root's name and the map files disagree, and no node of the map
// tree file tells, the evidence cannot tell whose tree it is: nothing is
// taken from it. A root damage touched says nothing against its tree.
TEST(TreeOwner, WhereTheEvidenceDisagreesTheOwnerIsUntold) {
  const MapIdList maps = mapIdListOf({1, 2, 4, 200});
  TreeFileBuilder otherTitle = nestedTree();
  otherTitle.nodes[0] = number(0) + chunk(1, "Otro") + chunk(4, number(0)) + std::string(1, '\0');
  TreeFileBuilder cutRoot = nestedTree();
  cutRoot.nodes[0] = number(0) + chunk(1, std::string("De\x01mo")) + chunk(4, number(0)) + std::string(1, '\0');
  const TreeRecord none;  // the map tree file holds no node to compare with
  struct Case {
    const char* what;
    std::string bytes;
    MapIdList maps;
    TreeOwnerEvidence asBackup;
    TreeOwnerEvidence asCopy;
  } cases[] = {
      {"the title and its maps here", nestedTree().bytes(), maps, OWNER_SAME, OWNER_SAME},
      {"another root, none of its maps here", otherTitle.bytes(), mapIdListOf({9}), OWNER_OTHER, OWNER_OTHER},
      {"another root, its maps here", otherTitle.bytes(), maps, OWNER_UNTOLD, OWNER_UNTOLD},
      {"the title, none of its maps here", nestedTree().bytes(), mapIdListOf({9}), OWNER_UNTOLD, OWNER_UNTOLD},
      {"a root with a control byte, its maps here", cutRoot.bytes(), maps, OWNER_SAME, OWNER_UNTOLD},
      {"no map node, the title", plainTreeFile("Demo", {}), maps, OWNER_SAME, OWNER_UNTOLD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TreeRecord tree = readMapTree(c.bytes);
    EXPECT_EQ(treeOwnerOf(tree, none, "Demo", c.maps, TREE_IS_BACKUP), c.asBackup);
    EXPECT_EQ(treeOwnerOf(tree, none, "Demo", c.maps, TREE_IS_COPY), c.asCopy);
  }
  EXPECT_EQ(rootNameOf(TreeRecord()), "");
}

}  // namespace
