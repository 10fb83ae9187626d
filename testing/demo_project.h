#pragma once
// The small project the command-line tests start from: a title, maps 1 and 2,
// and a map tree file that is broken.

#include <string>

#include "testing/temporary_folder.h"

// A sound RPG_RT.ldb (its banner, then a list section of no records): without
// one the project does not open.
inline void writeSoundDatabase(const TemporaryFolder& folder) {
  folder.writeFile("RPG_RT.ldb", std::string("\x0B" "LcfDataBase" "\x0B\x01\x00", 15));
}

inline void writeDemoProject(const TemporaryFolder& folder) {
  folder.writeFile("RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
  writeSoundDatabase(folder);
  folder.writeFile("Map0001.lmu", "");
  folder.writeFile("Map0002.lmu", "");
  folder.writeFile("RPG_RT.lmt", "broken");
}
