/*
 * Checks treeOwnerOf on trees that differ from the project's by root name, node names and parents,
 * and by which map files the folder holds, each read as a backup, as the tool's kept copy and as
 * any other copy. Each case builds bytes with the test builder and reads them back with
 * readMapTree. An empty `current` is read as an empty TreeRecord, standing for no map tree file.
 */
#include "core/rescue/tree_owner.h"

#include <gtest/gtest.h>

#include <string>

#include "core/tree/map_tree_reader.h"
#include "core/tree/map_tree_writer.h"
#include "testing/map_tree_test_builder.h"

namespace {

// The builder is taken by value, so only this copy's node 0 is replaced. That renames the root
// while leaving every other node as it was.
std::string withRoot(TreeFileBuilder tree, const std::string& name) {
  tree.nodes[0] = number(0) + chunk(1, name) + chunk(4, number(0)) + std::string(1, '\0');
  return tree.bytes();
}

// The plain run's file for `maps`, with map `renamed` renamed by the maker.
std::string plainRenamed(const std::vector<std::int32_t>& maps, std::uint32_t renamed, const std::string& name) {
  // The plain run's file is read into a record so that one name chunk can be set, then written
  // back. Only the node numbered `renamed` changes.
  TreeRecord record = readMapTree(plainTreeFile("Nuevo", maps));
  for (TreeNode& node : record.nodes) {
    if (node.number.value == renamed) setNodeChunk(node, NODE_CHUNK_NAME, name);
  }
  return writeMapTree(record);
}

// Whose tree a file is follows the evidence of its nodes and the folder's
// map files, never its root's name: a renamed game's trees are its own, and
// another game's tree named as this one is not.
TEST(TreeOwner, TheEvidenceNotTheRootsNameTellsWhoseTreeItIs) {
  const std::vector<std::int32_t> here{1, 2, 4, 200};
  const MapIdList maps = mapIdListOf(here);
  TreeFileBuilder foreign = nestedTree();
  // Nodes 1 and 4 are whole but differ in name or parent from nestedTree's. The case expects these
  // disagreeing nodes to make the tree another project's for every kind, even though its root
  // matches.
  foreign.nodes[1] = number(1) + chunk(1, "Aldea") + chunk(3, number(1)) + chunk(4, number(1)) + std::string(1, '\0');
  foreign.nodes[4] = number(4) + chunk(1, "Mina") + chunk(2, number(1)) + chunk(3, number(2)) + chunk(4, number(1)) +
                     std::string(1, '\0');
  TreeFileBuilder oneRenamed = nestedTree();
  // Only node 4 disagrees, by its name. The case expects the agreeing nodes to outnumber it two to
  // one, so every kind stays this project's.
  oneRenamed.nodes[4] = number(4) + chunk(1, "Gruta") + chunk(2, number(2)) + chunk(3, number(3)) +
                        chunk(4, number(1)) + std::string(1, '\0');
  const std::string none;  // no map tree file
  struct Case {
    const char* what;
    std::string tree;
    std::string current;
    MapIdList maps;
    TreeOwnerEvidence asBackup;
    TreeOwnerEvidence asKeptCopy;
    TreeOwnerEvidence asCopy;
  } cases[] = {
      {"the nested tree, its maps here", nestedTree().bytes(), none, maps, OWNER_SAME, OWNER_SAME, OWNER_SAME},
      {"a renamed game's tree beside the plain run's", withRoot(nestedTree(), "Otro"), plainTreeFile("Nuevo", here),
       maps, OWNER_SAME, OWNER_SAME, OWNER_SAME},
      {"a renamed game's tree, no map tree file", withRoot(nestedTree(), "Root"), none, maps, OWNER_SAME, OWNER_SAME,
       OWNER_SAME},
      {"a renamed game's tree beside the plain run's with a map renamed since", withRoot(nestedTree(), "Otro"),
       plainRenamed(here, 2, "Casa nueva"), maps, OWNER_SAME, OWNER_SAME, OWNER_SAME},
      {"the plain run replaced it, though none of its maps is here", nestedTree().bytes(), plainTreeFile("Nuevo", {9}),
       mapIdListOf({9}), OWNER_SAME, OWNER_SAME, OWNER_OTHER},
      {"the title as root, none of its maps here", nestedTree().bytes(), none, mapIdListOf({9}), OWNER_OTHER,
       OWNER_SAME, OWNER_OTHER},
      {"another game's tree named as this one: whole nodes disagree", foreign.bytes(), nestedTree().bytes(), maps,
       OWNER_OTHER, OWNER_OTHER, OWNER_OTHER},
      {"one map renamed among agreeing ones", oneRenamed.bytes(), nestedTree().bytes(), maps, OWNER_SAME, OWNER_SAME,
       OWNER_SAME},
      {"a renamed root over nodes that agree", withRoot(nestedTree(), "Otro"), nestedTree().bytes(), mapIdListOf({9}),
       OWNER_SAME, OWNER_SAME, OWNER_SAME},
      {"a folder without map files", withRoot(nestedTree(), "Otro"), none, MapIdList(), OWNER_SAME, OWNER_SAME,
       OWNER_UNTOLD},
      {"no map node at all", plainTreeFile("Otro", {}), none, maps, OWNER_SAME, OWNER_SAME, OWNER_UNTOLD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TreeRecord tree = readMapTree(c.tree);
    // No map tree file gives ownerByNodes nothing to weigh. The verdict then falls to the kind and
    // to the map files.
    const TreeRecord current = c.current.empty() ? TreeRecord() : readMapTree(c.current);
    // The same tree is checked as each kind, and only the fallbacks after the nodes differ. For
    // example, with none of its maps here, it is OWNER_OTHER as a backup or a copy but OWNER_SAME
    // as the kept copy.
    EXPECT_EQ(treeOwnerOf(tree, current, c.maps, TREE_IS_BACKUP), c.asBackup);
    EXPECT_EQ(treeOwnerOf(tree, current, c.maps, TREE_IS_KEPT_COPY), c.asKeptCopy);
    EXPECT_EQ(treeOwnerOf(tree, current, c.maps, TREE_IS_COPY), c.asCopy);
  }
  EXPECT_EQ(rootNameOf(readMapTree(nestedTree().bytes())), "Demo");
  EXPECT_EQ(rootNameOf(TreeRecord()), "");
}

}  // namespace
