#include "ui/chosen_file.h"

#include <gtest/gtest.h>

#include "testing/hex_bytes.h"

namespace {

struct ChosenFileCase {
  const char* chosen;
  const char* folder;
};

TEST(ChosenFile, LosesExactlyTheLastElevenBytes) {
  const ChosenFileCase cases[] = {
      {"C:\\Juego\\RPG_RT.EXE", "C:\\Juego"},
      {"D:\\RPG_RT.EXE", "D:"},
      // A name typed into the chooser that is not ten characters long is cut all the same.
      {"C:\\Juego\\Game.exe", "C:\\Jue"},
      {"C:\\Juegos viejos\\Mi proyecto\\rpg_rt.exe", "C:\\Juegos viejos\\Mi proyecto"},
      {"\\\\servidor\\juegos\\RPG_RT.EXE", "\\\\servidor\\juegos"},
      {"ABCDEFGHIJKL", "A"},
  };
  for (const ChosenFileCase& c : cases) {
    EXPECT_TRUE(sameBytes(c.folder, folderOfChosenFile(c.chosen))) << "chosen: " << c.chosen;
  }
}

TEST(ChosenFile, ElevenBytesOrFewerGiveAnEmptyFolder) {
  const char* cases[] = {"", "X", "\\RPG_RT.EXE", "RPG_RT.EXE", "C:RPG_RT.EX"};
  for (const char* chosen : cases) {
    EXPECT_EQ(folderOfChosenFile(chosen), "") << "chosen: " << chosen;
  }
}

TEST(ChosenFile, KeepsBytesOutsideAsciiAndZeroBytesAsTheyAre) {
  // ANSI code page bytes (here "Canción" in Windows-1252) are not converted.
  const std::string chosen = std::string("C:\\Canci\xF3n\\RPG_RT.EXE");
  EXPECT_TRUE(sameBytes("C:\\Canci\xF3n", folderOfChosenFile(chosen)));
  const std::string withZero("A\0B\\RPG_RT.EXE", 14);
  EXPECT_TRUE(sameBytes(std::string("A\0B", 3), folderOfChosenFile(withZero)));
}

TEST(ChosenFile, SuffixIsABackslashAndTenCharacters) {
  EXPECT_EQ(CHOSEN_FILE_SUFFIX_LENGTH, std::string("\\RPG_RT.EXE").size());
}

}  // namespace
