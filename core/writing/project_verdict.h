#pragma once
// The one decision on a project that every view renders and the exit code
// follows: the map tree's own verdict, whether the rest of the project (the
// database, the map files) stops it from opening, the verdict that sums both,
// whether the run ends in trouble, and what the first sentence may propose.
// The command-line text, the JSON, the drop window and the rescue window take
// it and never decide again. Pure.

#include <cstdint>

#include "core/writing/project_rescue.h"

enum CheckVerdict : std::uint8_t {
  VERDICT_SOUND,              // nothing stops the project from opening and playing as before
  VERDICT_SMALL_FAULTS,       // warnings only: it opens and plays; a rescue tidies the tree
  VERDICT_BACKUP_HOLDS_MORE,  // the backup holds names, hierarchy or a start the tree lacks
  VERDICT_DAMAGED,            // something serious: it will not open or not play as before
  VERDICT_CANNOT_CHECK,       // the map tree (or the map list) could not be read: see the cause
};

// What the first sentence tells the user to do about the map tree.
enum CheckAdvice : std::uint8_t {
  ADVICE_NOTHING,          // the tree is sound (or cannot be checked: the cause says why)
  ADVICE_RESCUE,           // the rescue runs and changes something: it is proposed
  ADVICE_PUT_MAPS_BACK,    // the folder holds no map file: they are to be put back; no rescue runs without them
  ADVICE_CANNOT_RESCUE,    // the tree is damaged, yet the rescue would refuse (its cause says why)
  ADVICE_RUN_AGAIN,        // a run was stopped part-way and there is no map tree: running again finishes it
};

struct ProjectVerdict {
  CheckVerdict tree = VERDICT_SOUND;     // the map tree's own
  bool projectStopped = false;           // the database or a map file stops the project (or some maps) from opening
  CheckVerdict overall = VERDICT_SOUND;  // the tree's, made damage when the rest of the project stops it
  bool trouble = false;                  // the run ends in trouble: exit code 1
  CheckAdvice advice = ADVICE_NOTHING;
  // The map tree holds no damage of its own: what is wrong lies in the map files alone.
  bool treeWhole = false;
  // A run or an undo was stopped part-way: its files are there, and running it again finishes it.
  bool interrupted = false;
};

// The verdict of a check (--check, --tree, --rescue --dry-run, the drop
// window and the rescue window before a rescue).
ProjectVerdict decideCheck(const ProjectCheck& check);
// The verdict after a rescue that wrote (or kept) the tree: the tree is the
// one the rescue made; the rest of the project as the run read it.
ProjectVerdict decideRescueDone(const RescueReport& done);
