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
  for (const Case& c : cases) {
    EXPECT_EQ(chooseExistingName(c.entries, c.wanted), c.chosen) << c.wanted;
  }
}
