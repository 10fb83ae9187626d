/*
 * Tests readProjectTitle and titleOfItem. Most cases run on an in-memory disk installed with
 * ScopedFileSystem, where the tests check both the title and that no stream or file table slot is
 * left in use. A faulting layer makes the nth read, seek or tell fail, once or from then on, and
 * the title must then be either whole or empty. Two tests use a real temporary folder.
 */
#include "core/project/project_title.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/file_names.h"
#include "lib/file_table.h"
#include "lib/stdio_file_system.h"
#include "testing/faulting_file_system.h"
#include "testing/hex_bytes.h"
#include "testing/memory_file_system.h"
#include "testing/temporary_folder.h"

namespace {

// Files are added as RPG_RT.ini but asked for in lower case, so every test also needs the disk to
// match names whatever their case.
const char* const SETTINGS = "C:\\Juego\\rpg_rt.ini";

// Reads the title of a settings file that holds `contents`, from an in-memory disk.
std::string titleOf(const std::string& contents) {
  MemoryFileSystem disk;
  disk.addFile("C:\\Juego\\RPG_RT.ini", contents);
  ScopedFileSystem installed(disk);
  const std::string title = readProjectTitle(SETTINGS);
  EXPECT_EQ(disk.openStreamCount(), 0) << "the settings file was left open";
  return title;
}

struct TitleCase {
  const char* name;
  std::string contents;
  std::string title;
};

// Traced examples: "GameTitle = Red" keeps "= Red" because the tenth character, a space, is
// dropped unchecked. "  GameTitle=  \t  " gives "\t" because only spaces are trimmed.
TEST(TitleReader, FindsTheTitleInEachFormOfTheFile) {
  const TitleCase cases[] = {
      {"plain line", "[RPG_RT]\r\nGameTitle=My Game\r\n", "My Game"},
      {"key in any case", "gAmEtItLe=My Game\r\n", "My Game"},
      {"capitals", "GAMETITLE=Demo\r\n", "Demo"},
      {"spaces around the value", "GAMETITLE=   Spaced   \r\n", "Spaced"},
      {"comma ends an unquoted item", "GameTitle=Red, Blue\r\n", "Red"},
      {"comma inside quotes is kept", "\"GameTitle=Red, Blue\"\r\n", "Red, Blue"},
      {"quote after the key is ordinary", "GameTitle=\"Red\"\r\n", "\"Red\""},
      {"spaces around '=' shift the cut", "GameTitle = Red\r\n", "= Red"},
      {"longer key is taken as well", "GameTitles=Red\r\n", "=Red"},
      {"trailing tab stays", "GameTitle=Demo\t\r\n", "Demo\t"},
      {"tab inside stays", "GameTitle=A\tB\r\n", "A\tB"},
      {"first title wins", "GameTitle=First\r\nGameTitle=Second\r\n", "First"},
      {"empty value does not qualify", "GameTitle=\r\nGameTitle=Late\r\n", "Late"},
      {"only an empty value", "[RPG_RT]\r\nGameTitle=\r\n", ""},
      {"only spaces after '='", "GameTitle=     \r\n", ""},
      {"ten characters do not qualify", "GameTitleX\r\n", ""},
      {"no title item", "[RPG_RT]\r\nFullPackageFlag=1\r\n", ""},
      {"empty file", "", ""},
      {"LF line ends", "[RPG_RT]\nGameTitle=Demo\nFullPackageFlag=1\n", "Demo"},
      {"CR line ends", "[RPG_RT]\rGameTitle=Demo\rFullPackageFlag=1\r", "Demo"},
      {"CR LF line ends", "[RPG_RT]\r\nGameTitle=Demo\r\nFullPackageFlag=1\r\n", "Demo"},
      {"no line end at the end", "[RPG_RT]\r\nGameTitle=Demo", "Demo"},
      {"CR line ends, none at the end", "[RPG_RT]\rGameTitle=Demo", "Demo"},
      {"spaces and tabs before the item", " \t GameTitle=Demo\r\n", "Demo"},
      {"items before it on the line", "a,b,GameTitle=Z\r\n", "Z"},
      {"quoted item then comma", "\"GameTitle=Demo\" , rest\r\n", "Demo"},
      {"quoted item then other text", "\"x\"GameTitle=Y\r\n", "Y"},
      {"quoted item ends at a line end", "\"GameTitle=Red\r\nBlue\"\r\n", "Red"},
      {"quoted item without its closing quote", "\"GameTitle=Open", "Open"},
      {"value of spaces and a tab", "  GameTitle=  \t  \r\n", "\t"},
      {"ANSI bytes unchanged", "GameTitle=Canci\xF3n\r\n", "Canci\xF3n"},
      {"zero byte kept", std::string("GameTitle=A\0B\r\n", 15), std::string("A\0B", 3)},
      {"section headers are not recognised", "[Other]\r\nGameTitle=Elsewhere\r\n", "Elsewhere"},
      {"blank lines", "\r\n\r\n\n\rGameTitle=Demo\r\n", "Demo"},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_BYTES(titleOf(c.contents), c.title);
  }
}

// "GameTitle=" plus 4086 characters is exactly 4096, the item limit. With 4095 leading x's the
// first item takes the 'G' as well, so the next item, "ameTitle=Cut", does not qualify.
TEST(TitleReader, ItemsAreCutAfter4096Characters) {
  const std::string value4086(4086, 'a');
  const TitleCase cases[] = {
      {"item of exactly 4096", "GameTitle=" + value4086 + "\r\n", value4086},
      {"longer item keeps its first 4096", "GameTitle=" + value4086 + "bbbb\r\n", value4086},
      {"rest of a long line is a further item", std::string(4096, 'x') + "GameTitle=Cut\r\n", "Cut"},
      {"key across the cut is lost", std::string(4095, 'x') + "GameTitle=Cut\r\n", ""},
      {"long quoted item", "\"GameTitle=" + value4086 + "cc\"\r\n", value4086},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string title = titleOf(c.contents);
    // Comparing sizes first makes a length mismatch show as two numbers.
    EXPECT_EQ(title.size(), c.title.size());
    EXPECT_EQ(title, c.title);
  }
}

// A failed open leaves the number it was given free, so the next free number is unchanged.
TEST(TitleReader, MissingSettingsFileGivesTheEmptyTitleAndLeavesNoSlotInUse) {
  MemoryFileSystem disk;
  disk.addFolder("C:\\Juego");
  ScopedFileSystem installed(disk);
  const std::int32_t freeBefore = fileTableFreeNumber();
  EXPECT_EQ(readProjectTitle(SETTINGS), "");
  EXPECT_EQ(fileTableFreeNumber(), freeBefore);
}

TEST(TitleReader, ClosesItsFileAndFreesItsSlot) {
  MemoryFileSystem disk;
  disk.addFile("C:\\Juego\\RPG_RT.ini", "GameTitle=Demo\r\n");
  ScopedFileSystem installed(disk);
  const std::int32_t freeBefore = fileTableFreeNumber();
  EXPECT_EQ(readProjectTitle(SETTINGS), "Demo");
  EXPECT_EQ(fileTableFreeNumber(), freeBefore);
  EXPECT_EQ(disk.openStreamCount(), 0);
}

// The title is on the second line of a file of about 1 MiB. Because the search stops at the first
// qualifying item, no more than one buffer may be read.
TEST(TitleReader, StopsReadingAtTheFirstQualifyingItem) {
  std::string contents = "[RPG_RT]\r\nGameTitle=Demo\r\n";
  while (contents.size() < (1u << 20)) contents += "FullPackageFlag=1\r\n";
  MemoryFileSystem disk;
  disk.addFile("C:\\Juego\\RPG_RT.ini", contents);
  ScopedFileSystem installed(disk);
  EXPECT_EQ(readProjectTitle(SETTINGS), "Demo");
  // One buffer's worth at most, not the whole megabyte.
  EXPECT_LE(disk.counts().bytesRead, FILE_BUFFER_SIZE);
}

// Every read fails from the first one on. The reader ends without reaching the file's end, so no
// title is taken, and the file must still be closed.
TEST(TitleReader, FailingReadsEndTheSearchWithoutATitle) {
  MemoryFileSystem disk;
  disk.addFile("C:\\Juego\\RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
  FaultingFileSystem faulty(disk);
  faulty.failNthCall(FileSystemCall::Read, 1, true);
  ScopedFileSystem installed(faulty);
  EXPECT_EQ(readProjectTitle(SETTINGS), "");
  EXPECT_TRUE(faulty.faultInjected());
  EXPECT_EQ(disk.openStreamCount(), 0);
}

// A read that fails in the middle must not pass for the end of the file: the
// item it cuts short would give a shortened title.
TEST(TitleReader, FailingReadAnywhereNeverGivesAShortenedTitle) {
  const std::string contents = "[RPG_RT]\r\nGameTitle=Demo\r\nFullPackageFlag=1\r\n";
  for (const bool andLater : {false, true}) {
    for (const FileSystemCall kind : {FileSystemCall::Read, FileSystemCall::Seek, FileSystemCall::Tell}) {
      // Raises n until the reading makes fewer than n calls of that kind, which is when
      // faultInjected stays false.
      for (int n = 1;; ++n) {
        MemoryFileSystem disk;
        disk.addFile("C:\\Juego\\RPG_RT.ini", contents);
        FaultingFileSystem faulty(disk);
        faulty.failNthCall(kind, n, andLater);
        std::string title;
        {
          ScopedFileSystem installed(faulty);
          title = readProjectTitle(SETTINGS);
        }
        if (!faulty.faultInjected()) break;
        SCOPED_TRACE(std::string(fileSystemCallName(kind)) + " #" + std::to_string(n) + (andLater ? " and later" : ""));
        // Whatever call fails, a title such as "De" cut short by the failure must never appear.
        EXPECT_TRUE(title == "Demo" || title.empty()) << "title: " << hexBytes(title);
        EXPECT_EQ(disk.openStreamCount(), 0);
      }
    }
  }
}

// No ScopedFileSystem is installed here, so the file is read through the file system already in
// place, from a real folder.
TEST(TitleReader, ReadsTheSettingsFileOfARealFolderWhateverItsCase) {
  TemporaryFolder folder;
  folder.writeFile("RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo real\r\n");
  EXPECT_EQ(readProjectTitle(joinPath(folder.windowsPath(), "rpg_rt.ini")), "Demo real");
}

TEST(TitleReader, RealFolderWithoutSettingsFileGivesTheEmptyTitle) {
  TemporaryFolder folder;
  EXPECT_EQ(readProjectTitle(joinPath(folder.windowsPath(), "rpg_rt.ini")), "");
}

// "GameTitle:Demo" qualifies because the tenth character is not looked at. "\tGameTitle=Demo" does
// not, because the tab is not trimmed and so the key check fails. "GameTitle=" has only ten
// characters.
TEST(TitleReader, TitleOfItemAppliesTheKeyTest) {
  struct Case {
    const char* item;
    const char* title;
  };
  const Case cases[] = {
      {"GameTitle=Demo", "Demo"}, {"  GameTitle=Demo  ", "Demo"}, {"GameTitle=", ""},
      {"GameTitleX", ""},         {"GameTitle:Demo", "Demo"},      {"GameTitl=Demo", ""},
      {"xGameTitle=Demo", ""},    {"GAMETITLE=D", "D"},            {"\tGameTitle=Demo", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(titleOfItem(c.item), c.title) << c.item;
  }
}

}  // namespace
