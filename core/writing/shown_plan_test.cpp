/*
 * Tests that a rescue handed the print of a shown check writes only when every file that check
 * read is unchanged, and that a print never made agrees with any reading.
 */
#include "core/writing/shown_plan.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/writing/project_rescue.h"
#include "testing/hex_bytes.h"
#include "testing/map_tree_test_builder.h"
#include "testing/memory_file_system.h"

namespace {

const char* const FOLDER = "C:\\Juego";

// Lays out a project with the caller's map tree and backup, plus a copy holding the backup's
// bytes; the four map files make the listing that a new map file changes.
void addProject(MemoryFileSystem& disk, const std::string& tree, const std::string& backup) {
  disk.addFile("C:\\Juego\\RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
  disk.addFile("C:\\Juego\\RPG_RT.ldb", std::string("\x0B" "LcfDataBase" "\x0B\x01\x00", 15));
  for (const char* name : {"Map0001.lmu", "Map0002.lmu", "Map0004.lmu", "Map0200.lmu"}) {
    disk.addFile(std::string(FOLDER) + "\\" + name, "");
  }
  disk.addFile("C:\\Juego\\RPG_RT.lmt", tree);
  disk.addFile("C:\\Juego\\RPG_RT.lmt.bak", backup);
  disk.addFile("C:\\Juego\\RPG_RT - copia.lmt", backup);
}

// The plan shown is the plan written: a rescue confirmed after any file the
// shown plan rests on changed writes nothing and says why; with the files as
// they were it writes the very plan shown.
TEST(ShownPlan, ARescueWritesOnlyThePlanShown) {
  const std::string named = nestedTree().bytes();
  const std::string plain = plainTreeFile("Demo", {1, 2, 4, 200});
  // The nested tree less its last forty bytes: another length, so each file it replaces gets
  // another print.
  const std::string cut = named.substr(0, named.size() - 40);
  struct Case {
    const char* what;
    std::function<void(MemoryFileSystem&)> change;  // null: nothing changes
  } cases[] = {
      {"nothing changed", nullptr},
      {"the map tree file changed", [&](MemoryFileSystem& d) { d.addFile("C:\\Juego\\RPG_RT.lmt", cut); }},
      {"the backup changed", [&](MemoryFileSystem& d) { d.addFile("C:\\Juego\\RPG_RT.lmt.bak", cut); }},
      {"a copy changed", [&](MemoryFileSystem& d) { d.addFile("C:\\Juego\\RPG_RT - copia.lmt", cut); }},
      {"a map file was added", [&](MemoryFileSystem& d) { d.addFile("C:\\Juego\\Map0007.lmu", ""); }},
      {"the title changed", [&](MemoryFileSystem& d) { d.addFile("C:\\Juego\\RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Otro\r\n"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem disk;
    // The current file holds the plain tree and the backup the nested one, so the check has a plan
    // to show.
    addProject(disk, plain, named);
    ScopedFileSystem installed(disk);
    const ProjectCheck check = checkProject(FOLDER);
    ASSERT_TRUE(check.shownPrint.made);
    ASSERT_TRUE(check.preview.ok);
    // The change falls between the check and the rescue, where it would come between showing a
    // plan and its confirmation.
    if (c.change) c.change(disk);
    // Taken after the change, so a refused rescue must leave the changed files exactly as they now
    // are.
    const std::string before = *disk.fileContents("C:\\Juego\\RPG_RT.lmt");
    const std::string backupBefore = *disk.fileContents("C:\\Juego\\RPG_RT.lmt.bak");
    const RescueReport done = rescueProject(FOLDER, "", false, &check.shownPrint);
    if (!c.change) {
      ASSERT_TRUE(done.ok);
      EXPECT_BYTES(*disk.fileContents("C:\\Juego\\RPG_RT.lmt"), check.preview.plan.tree.bytes);
      continue;
    }
    EXPECT_FALSE(done.ok);
    EXPECT_EQ(done.cause, CAUSE_CHANGED_SINCE_SHOWN);
    EXPECT_BYTES(*disk.fileContents("C:\\Juego\\RPG_RT.lmt"), before);
    EXPECT_BYTES(*disk.fileContents("C:\\Juego\\RPG_RT.lmt.bak"), backupBefore);
  }
}

// A rescue no plan was shown for (the command line's) reads and writes as ever.
TEST(ShownPlan, APrintNeverMadeAgreesWithAnyReading) {
  ProjectReading reading;
  reading.title = "Demo";
  // A default print has made false, so it agrees even with a reading it never saw.
  EXPECT_TRUE(sameAsShown(ReadingPrint(), reading));
  EXPECT_TRUE(sameAsShown(readingPrint(reading), reading));
  ProjectReading other = reading;
  other.title = "Otro";
  EXPECT_FALSE(sameAsShown(readingPrint(reading), other));
}

}  // namespace
