/*
 * Tests decideCheck and decideRescueDone on project readings built in memory, with no disk
 * involved. readingOf fills a reading from tree bytes, map ids and an optional backup. Single
 * cases then change one part (the database, a map file, the title, the tree's state) before
 * checkReading turns the reading into a check.
 */
#include "core/writing/project_verdict.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tree/tree_file.h"
#include "testing/map_tree_test_builder.h"

namespace {

// An empty map list gives CAUSE_NO_MAP_FILES and an empty tree gives a missing file. A backup is
// set only when given. The project files are marked as read with a sound database, so only the
// fields a case changes produce project findings.
ProjectReading readingOf(const std::string& tree, const std::vector<std::int32_t>& maps,
                         const std::string& backup = std::string()) {
  ProjectReading reading;
  reading.folder = "C:\\Juego";
  reading.title = "Demo";
  reading.mapIds = mapIdListOf(maps);
  if (maps.empty()) reading.mapsCause = CAUSE_NO_MAP_FILES;
  reading.current = treeFileOf(tree);
  if (tree.empty()) reading.current.state = WHOLE_FILE_MISSING;
  if (!backup.empty()) reading.backup = treeFileOf(backup);
  reading.projectFilesRead = true;
  reading.database.state = FRAMING_SOUND;
  return reading;
}

// A framing marked damaged, broken past its end at offset 40, used as a damaged database or map
// file.
FileFraming damaged() {
  FileFraming framing;
  framing.state = FRAMING_DAMAGED;
  framing.broken = FRAMING_BREAK_PAST_END;
  framing.brokenAt = 40;
  return framing;
}

// One decision gives the tree's verdict, the sum with the rest of the project,
// the exit code's trouble and the advice; the advice never proposes a rescue
// that would refuse or change nothing.
TEST(ProjectVerdict, OneDecisionForTheVerdictTheTroubleAndTheAdvice) {
  const std::string nested = nestedTree().bytes();
  const std::string plain = plainTreeFile("Demo", {1, 2, 4, 200});
  struct Case {
    const char* what;
    ProjectReading reading;
    CheckVerdict tree;
    CheckVerdict overall;
    bool trouble;
    CheckAdvice advice;
  } cases[] = {
      {"sound", readingOf(nested, {1, 2, 4, 200}), VERDICT_SOUND, VERDICT_SOUND, false, ADVICE_NOTHING},
      {"a damaged database beside a sound tree", readingOf(nested, {1, 2, 4, 200}), VERDICT_SOUND, VERDICT_DAMAGED,
       true, ADVICE_NOTHING},
      {"a damaged map file beside a sound tree", readingOf(nested, {1, 2, 4, 200}), VERDICT_SOUND, VERDICT_DAMAGED,
       true, ADVICE_NOTHING},
      {"a map file without a node", readingOf(nested, {1, 2, 4, 200, 7}), VERDICT_SMALL_FAULTS,
       VERDICT_SMALL_FAULTS, false, ADVICE_RESCUE},
      {"a cut tree", readingOf(nested.substr(0, nested.size() - 40), {1, 2, 4, 200}), VERDICT_DAMAGED,
       VERDICT_DAMAGED, true, ADVICE_RESCUE},
      {"after a plain run", readingOf(plain, {1, 2, 4, 200}, nested), VERDICT_BACKUP_HOLDS_MORE,
       VERDICT_BACKUP_HOLDS_MORE, false, ADVICE_RESCUE},
      {"no map files beside a whole tree", readingOf(nested, {}), VERDICT_DAMAGED, VERDICT_DAMAGED, true,
       ADVICE_PUT_MAPS_BACK},
      {"no map tree and no title", readingOf("", {1, 2}), VERDICT_DAMAGED, VERDICT_DAMAGED, true,
       ADVICE_CANNOT_RESCUE},
      {"not readable", readingOf(nested, {1}), VERDICT_CANNOT_CHECK, VERDICT_CANNOT_CHECK, true, ADVICE_NOTHING},
  };
  // These edits pick cases by their index in the table above, so reordering the cases breaks them.
  cases[1].reading.database = damaged();
  cases[2].reading.mapFileTrouble = {{"Map0002.lmu", 2, damaged()}};
  cases[7].reading.title.clear();
  cases[8].reading.current.state = WHOLE_FILE_UNREADABLE;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProjectCheck check = checkReading(c.reading);
    const ProjectVerdict v = decideCheck(check);
    EXPECT_EQ(v.tree, c.tree);
    EXPECT_EQ(v.overall, c.overall);
    EXPECT_EQ(v.trouble, c.trouble);
    EXPECT_EQ(v.advice, c.advice);
    // Advice to rescue must come with a preview that runs and replaces something.
    if (v.advice == ADVICE_RESCUE) {
      EXPECT_TRUE(check.preview.ok);
      EXPECT_NE(check.preview.plan.replacement, REPLACE_NOTHING);
    }
  }
}

// The tree is whole only when the tree itself is intact. A tree cut by 40 bytes, or no tree at
// all, is not whole, even though all three readings lack map files.
TEST(ProjectVerdict, NoMapFilesBesideAWholeTreeIsNoDamageOfTheTree) {
  const std::string nested = nestedTree().bytes();
  EXPECT_TRUE(decideCheck(checkReading(readingOf(nested, {}))).treeWhole);
  EXPECT_FALSE(decideCheck(checkReading(readingOf(nested.substr(0, nested.size() - 40), {}))).treeWhole);
  EXPECT_FALSE(decideCheck(checkReading(readingOf("", {}))).treeWhole);
}

// After a rescue the tree is mended, yet a damaged database still stops the
// project: the run ends in trouble, and the rescue's report carries the finding.
TEST(ProjectVerdict, ARescueDoneStillTellsWhatStopsTheProject) {
  // The cut tree is rescued successfully. Only once the database is damaged does the finished
  // rescue carry one project finding, which turns the sound tree's overall verdict into damage and
  // trouble.
  const std::string nested = nestedTree().bytes();
  ProjectReading reading = readingOf(nested.substr(0, nested.size() - 40), {1, 2, 4, 200});
  RescueReport sound = planRescue(reading);
  ASSERT_TRUE(sound.ok);
  EXPECT_FALSE(decideRescueDone(sound).trouble);
  reading.database = damaged();
  const RescueReport stopped = planRescue(reading);
  ASSERT_EQ(stopped.projectFindings.size(), 1u);
  EXPECT_EQ(stopped.projectFindings[0].kind, PROJECT_DATABASE_DAMAGED);
  const ProjectVerdict v = decideRescueDone(stopped);
  EXPECT_TRUE(v.projectStopped);
  EXPECT_EQ(v.overall, VERDICT_DAMAGED);
  EXPECT_TRUE(v.trouble);
}

}  // namespace
