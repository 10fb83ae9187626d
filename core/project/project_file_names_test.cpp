/*
 * Checks, each with a table of cases, that only an rpg_rt stem is respelled; that an existing name
 * is chosen by its conventional spelling first and otherwise by case-insensitive order; and that
 * older backup copy names are recognised in any case. Each loop streams its input into the failure
 * message, so a failing row names itself.
 */
#include "core/project/project_file_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ProjectFileNames, NewFilesTakeTheRuntimeSpelling) {
  struct Case {
    const char* given;
    const char* created;
  } cases[] = {
      {"rpg_rt.lmt", "RPG_RT.lmt"},   {"rpg_rt.lmt.bak", "RPG_RT.lmt.bak"},
      {"rpg_rt.ini", "RPG_RT.ini"},   {"Rpg_Rt", "RPG_RT"},
      {"rpg_rtx.lmt", "rpg_rtx.lmt"}, {"map0001.lmu", "map0001.lmu"},
      {"xrpg_rt.lmt", "xrpg_rt.lmt"}, {"", ""},
  };
  // The "" row checks that a name shorter than the stem and without a dot comes back unchanged.
  for (const Case& c : cases) {
    EXPECT_EQ(conventionalFileName(c.given), c.created) << c.given;
  }
}

TEST(ProjectFileNames, ExistingNamePrefersTheConventionalSpellingThenFirstInOrder) {
  struct Case {
    std::vector<std::string> entries;
    const char* wanted;
    const char* chosen;
  } cases[] = {
      {{"RPG_RT.ini", "Map0001.lmu"}, "rpg_rt.ini", "RPG_RT.ini"},
      {{"rpg_rt.INI", "RPG_RT.ini", "rpg_rt.ini"}, "rpg_rt.ini", "RPG_RT.ini"},
      {{"rpg_rt.INI", "Rpg_Rt.ini", "RPG_RT.ini"}, "rpg_rt.ini", "RPG_RT.ini"},
      // Every spelling of an RPG_RT name reaches the same entry.
      {{"rpg_rt.INI", "RPG_RT.ini", "rpg_rt.ini"}, "RPG_RT.INI", "RPG_RT.ini"},
      {{"rpg_rt.lmt", "RPG_RT.lmt"}, "rpg_rt.lmt", "RPG_RT.lmt"},
      // Without the conventional spelling: the first in order, never the exact one.
      {{"rpg_rt.lmt", "Rpg_rt.lmt"}, "rpg_rt.lmt", "Rpg_rt.lmt"},
      {{"map0001.lmu", "Map0001.lmu"}, "MAP0001.LMU", "Map0001.lmu"},
      {{"RPG_RT.lmt"}, "rpg_rt.lmt.bak", ""},
      {{}, "rpg_rt.ini", ""},
  };
  // In the "rpg_rt.lmt.bak" row, "RPG_RT.lmt" differs from the wanted name even ignoring case, so
  // nothing is chosen.
  for (const Case& c : cases) {
    EXPECT_EQ(chooseExistingName(c.entries, c.wanted), c.chosen) << c.wanted;
  }
}

// The tool's kept copies are told by their name in any case and with any
// number; nothing else is one.
TEST(ProjectFileNames, AKeptCopyIsToldByItsNameAndNumber) {
  // Copy 100 is read back although a run tries only 99 names. " 1", " 0", " 07", a letter and
  // anything after ".lmt" are all refused.
  struct Case {
    std::string name;
    int number;
  } cases[] = {
      {olderBackupCopyName(1), 1},
      {olderBackupCopyName(2), 2},
      {olderBackupCopyName(99), 99},
      {olderBackupCopyName(100), 100},
      {"rpg_rt (COPIA DE SEGURIDAD ANTERIOR 7).LMT", 7},
      {"RPG_RT (copia de seguridad anterior 1).lmt", 0},
      {"RPG_RT (copia de seguridad anterior 0).lmt", 0},
      {"RPG_RT (copia de seguridad anterior 07).lmt", 0},
      {"RPG_RT (copia de seguridad anterior x).lmt", 0},
      {"RPG_RT (copia de seguridad anterior).lmt.bak", 0},
      {"RPG_RT - copia.lmt", 0},
      {"RPG_RT.lmt", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(olderBackupCopyNumber(c.name), c.number) << c.name;
}
