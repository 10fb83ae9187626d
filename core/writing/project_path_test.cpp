#include "core/writing/project_path.h"

#include <gtest/gtest.h>

#include "testing/faulting_file_system.h"
#include "testing/memory_file_system.h"
#include "testing/temporary_folder.h"

namespace {

TEST(ProjectPath, TellsAMissingFolderAndAPathThatIsNoFolder) {
  MemoryFileSystem disk;
  disk.addFile("C:\\Juego\\RPG_RT.ini", "GameTitle=Demo\r\n");
  disk.addFile("C:\\notas.txt", "");
  disk.addFile("C:\\Mapas\\Map0001.lmu", "");
  disk.addFile("C:\\Vacia\\notas.txt", "");
  disk.addFile("C:\\Vacia\\Map0000.lmu", "");  // gives no map number
  struct Case {
    const char* folder;
    RunCause cause;
  } cases[] = {
      {"C:\\Juego", CAUSE_NONE},
      {"C:\\Otro", CAUSE_FOLDER_MISSING},
      {"C:\\Otro\\Juego", CAUSE_FOLDER_MISSING},
      {"C:\\notas.txt", CAUSE_NOT_A_PROJECT},
      {"C:\\Juego\\RPG_RT.ini", CAUSE_NOT_A_PROJECT},
      {"C:\\Mapas", CAUSE_NONE},
      {"C:\\Vacia", CAUSE_NOT_A_PROJECT_FOLDER},
      {"C:\\", CAUSE_NOT_A_PROJECT_FOLDER},
  };
  ScopedFileSystem installed(disk);
  for (const Case& c : cases) EXPECT_EQ(projectFolderProblem(c.folder), c.cause) << c.folder;
}

TEST(ProjectPath, AFolderTheSystemCannotInspectIsLeftToTheRun) {
  MemoryFileSystem disk;
  FaultingFileSystem faulty(disk);
  faulty.failNthCall(FileSystemCall::Inspect, 1);
  ScopedFileSystem installed(faulty);
  EXPECT_EQ(projectFolderProblem("C:\\Juego"), CAUSE_NONE);
  EXPECT_TRUE(faulty.faultInjected());
}

TEST(ProjectPath, RealFoldersFilesAndMissingPaths) {
  TemporaryFolder folder;
  folder.makeFolder("Juego");
  folder.writeFile("Juego/RPG_RT.ini", "");
  folder.writeFile("notas.txt", "");
  EXPECT_EQ(projectFolderProblem(folder.pathOf("Juego")), CAUSE_NONE);
#ifndef _WIN32
  folder.makeFolder("a\\b");  // a backslash is a character of a POSIX name
  EXPECT_EQ(projectFolderProblem(folder.pathOf("a\\b")), CAUSE_NOT_A_PROJECT_FOLDER);
  EXPECT_EQ(projectFolderProblem(folder.pathOf("a")), CAUSE_FOLDER_MISSING);
#endif
  EXPECT_EQ(projectFolderProblem(folder.pathOf("falta")), CAUSE_FOLDER_MISSING);
  EXPECT_EQ(projectFolderProblem(folder.pathOf("notas.txt")), CAUSE_NOT_A_PROJECT);
  // A folder of other files is no project; one map file makes it one.
  EXPECT_EQ(projectFolderProblem(folder.path()), CAUSE_NOT_A_PROJECT_FOLDER);
  folder.writeFile("map0007.lmu", "");
  EXPECT_EQ(projectFolderProblem(folder.path()), CAUSE_NONE);
}

}  // namespace

namespace {

// A path whose files the system could not name gets its own cause, on every
// command, before anything is read (not "no title" or "no listing").
TEST(ProjectPath, APathLongerThanTheSystemAcceptsHasItsOwnCause) {
  const std::string longest(longestPathAccepted() - std::string("\\rpg_rt.lmt.tmp").size(), 'a');
  EXPECT_NE(projectFolderProblem(longest), CAUSE_PATH_TOO_LONG);
  EXPECT_EQ(projectFolderProblem(longest + "a"), CAUSE_PATH_TOO_LONG);
  EXPECT_EQ(projectFolderProblem(std::string(5082, 'a')), CAUSE_PATH_TOO_LONG);
}

// The limit counts what the system counts: on Windows the wide calls' UTF-16
// units, so a folder named in Japanese is not refused for its UTF-8 bytes.
TEST(ProjectPath, ThePathIsMeasuredAsTheSystemMeasuresIt) {
  const std::string japanese = "\xE3\x81\xAE";    // の: three bytes, one unit
  const std::string gamepad = "\xF0\x9F\x8E\xAE";  // 🎮: four bytes, two units
#ifdef _WIN32
  EXPECT_EQ(systemPathLength("C:\\" + japanese + gamepad), 6u);
  const std::size_t room = longestPathAccepted() - std::string("\\rpg_rt.lmt.tmp").size();
  std::string longest;
  for (std::size_t i = 0; i < room; ++i) longest += japanese;
  EXPECT_NE(projectFolderProblem(longest), CAUSE_PATH_TOO_LONG);
  EXPECT_EQ(projectFolderProblem(longest + japanese), CAUSE_PATH_TOO_LONG);
#else
  EXPECT_EQ(systemPathLength("/" + japanese + gamepad), 8u);
#endif
}

}  // namespace
