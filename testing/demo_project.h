#pragma once
// The small project the command-line tests start from: a title, maps 1 and 2,
// and a map tree file that is broken.

#include "testing/temporary_folder.h"

inline void writeDemoProject(const TemporaryFolder& folder) {
  folder.writeFile("RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
  folder.writeFile("Map0001.lmu", "");
  folder.writeFile("Map0002.lmu", "");
  folder.writeFile("RPG_RT.lmt", "broken");
}
