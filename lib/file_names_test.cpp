/*
 * Checks joinPath against the separator of the platform being built, and checks splitting and
 * joining POSIX paths at their last slash.
 */
#include "lib/file_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(FileNames, JoinPathPutsTheSystemsSeparatorBetweenFolderAndName) {
  struct Case {
    const char* folder;
    const char* name;
    const char* windows;
    const char* posix;
  } cases[] = {
      {"C:\\Juego", "rpg_rt.ini", "C:\\Juego\\rpg_rt.ini", "C:\\Juego/rpg_rt.ini"},
      {"/tmp/juego", "map????.lmu", "/tmp/juego\\map????.lmu", "/tmp/juego/map????.lmu"},
      // The folder is taken as given: a backslash in a POSIX name stays a character.
      {"x/a\\b", "rpg_rt.lmt", "x/a\\b\\rpg_rt.lmt", "x/a\\b/rpg_rt.lmt"},
      {"", "rpg_rt.ini", "\\rpg_rt.ini", "/rpg_rt.ini"},
      {"juego", "", "juego\\", "juego/"},
  };
  // Each case carries both spellings, and only the one for the build's platform is checked.
  for (const Case& c : cases) {
#ifdef _WIN32
    EXPECT_EQ(joinPath(c.folder, c.name), c.windows) << c.folder << " + " << c.name;
#else
    EXPECT_EQ(joinPath(c.folder, c.name), c.posix) << c.folder << " + " << c.name;
#endif
  }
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
    // A trailing slash leaves an empty name, and an empty path splits into two empty parts.
    const PathParts parts = splitPosixPath(c.path);
    EXPECT_EQ(parts.folder, c.folder) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
  }
  // joinPosixPath adds no slash after a folder that already ends in one, so "/" and "a" give "/a".
  EXPECT_EQ(joinPosixPath("/tmp", "a"), "/tmp/a");
  EXPECT_EQ(joinPosixPath("/", "a"), "/a");
  EXPECT_EQ(joinPosixPath("", "a"), "a");
}
