#pragma once
// The one choice of what a rescue rescues from: the map tree file (or the
// copy named with --rescue-from), merged with what the backup knows that it
// lacks. The check previews exactly this choice and the rescue applies it, so
// what the check says the rescue would do is what it does. Pure.

#include <cstdint>
#include <string>
#include <vector>

#include "core/tree/map_id_list.h"
#include "core/tree/map_tree_check.h"
#include "core/rescue/map_tree_merge.h"
#include "core/tree/map_tree_record.h"
#include "core/project/project_files.h"
#include "core/tree/tree_file.h"

struct ProjectReading;

// What the merge took from one of the other copies of the map tree file.
struct TreeCopyTaken {
  std::string shownPath;               // from the project folder
  std::vector<std::uint32_t> numbers;  // nodes (or cut nodes) taken from it
  bool trailer = false;                // its order list, selected node or start block too
  bool start = false;                  // its start block
};

struct RescueChoice {
  RunCause cause = CAUSE_NONE;  // why no rescue is possible
  const TreeFile* source = nullptr;            // the file rescued from (in the reading)
  bool sourceFound = false;              // it was read (the project's own may be missing)
  bool backupRead = false;               // the backup was weighed
  bool backupForeign = false;            // it was left out: it seems to be another project's tree
  bool merged = false;                   // the rescue rescues merge.tree
  std::vector<TreeCopyTaken> fromCopies;       // what other copies of this project gave, newest first
  std::vector<std::string> foreignCopies;      // copies of another project: listed, never merged
  // Files whose owner the evidence cannot tell (RPG_RT.lmt.bak, or a copy as
  // shown): nothing is taken from them; --rescue-from takes one.
  std::vector<std::string> unplacedTrees;
  std::vector<TreeFinding> sourceFindings;     // the check of the source's record (with the title)
  TreeMerge merge;
};

// What a rescue of `reading` rescues from. The backup is weighed when the map
// tree file is missing, damaged or holds nothing of its own, or when it holds
// what the file lacks (backupSupplies in the source); a backup that
// cannot be read then stops the rescue, one from another project is left out.
// Then, while the merged tree still lacks something, the other copies of this
// project's tree (newest first) give what they hold; a copy of another project
// is never merged.
RescueChoice chooseRescueSource(const ProjectReading& reading);

// The record the rescue rescues: the merge's, or the source's (empty when none).
const TreeRecord& rescueInput(const RescueChoice& choice);

