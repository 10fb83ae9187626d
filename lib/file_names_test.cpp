#include "lib/file_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
