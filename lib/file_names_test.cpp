#include "lib/file_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(FileNames, EqualityIgnoresOnlyAsciiCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"RPG_RT.lmt", "rpg_rt.LMT", true},  {"Map0001.lmu", "map0001.lmu", true},
      {"map0001.lmu", "map0001.lm", false}, {"a_b", "A_B", true},
      {"\xC9", "\xE9", false},              {"", "", true},
      {"@", "`", false},                    {"[", "{", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(namesEqualIgnoringCase(c.a, c.b), c.equal) << c.a << " vs " << c.b;
  }
}

TEST(FileNames, OrderFoldsCaseThenBreaksTiesByBytes) {
  std::vector<std::string> names = {"map0002.lmu", "Map0001.lmu", "MAP0001.LMU", "map0001.lmu", "b", "A", "_x", "\xE9"};
  std::sort(names.begin(), names.end(), nameLessIgnoringCase);
  // Letters fold to small ones, so '_' (0x5F) comes before every letter.
  EXPECT_EQ(names, (std::vector<std::string>{"_x", "A", "b", "MAP0001.LMU", "Map0001.lmu", "map0001.lmu",
                                             "map0002.lmu", "\xE9"}));
  EXPECT_FALSE(nameLessIgnoringCase("a", "a"));
  EXPECT_TRUE(nameLessIgnoringCase("ab", "abc"));
}

TEST(FileNames, OnlyTheAppendedBackslashBecomesASlash) {
  struct Case {
    const char* path;
    const char* posix;
  } cases[] = {
      {"/tmp/juego\\rpg_rt.ini", "/tmp/juego/rpg_rt.ini"},
      {"/tmp/juego\\map????.lmu", "/tmp/juego/map????.lmu"},
      // A backslash inside a folder name is a character of the name.
      {"x/a\\b\\rpg_rt.lmt", "x/a\\b/rpg_rt.lmt"},
      {"a\\b\\rpg_rt.ini", "a\\b/rpg_rt.ini"},
      {"x/a\\b/rpg_rt.ini", "x/a\\b/rpg_rt.ini"},
      {"\\rpg_rt.ini", "/rpg_rt.ini"},
      {"x/a\\b\\", "x/a\\b/"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(toPosixSeparators(c.path), c.posix) << c.path;
}

TEST(FileNames, PathSplitsAtTheLastSlash) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"/tmp/juego/rpg_rt.ini", "/tmp/juego", "rpg_rt.ini"},
      {"/rpg_rt.ini", "/", "rpg_rt.ini"},
      {"rpg_rt.ini", "", "rpg_rt.ini"},
      {"juego/", "juego", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const PathParts parts = splitPosixPath(c.path);
    EXPECT_EQ(parts.folder, c.folder) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
  }
  EXPECT_EQ(joinPosixPath("/tmp", "a"), "/tmp/a");
  EXPECT_EQ(joinPosixPath("/", "a"), "/a");
  EXPECT_EQ(joinPosixPath("", "a"), "a");
}
