// Runs the built quorvel where only a POSIX system can show the case: a pipe in
// place of a file, a backslash inside a folder or a file name, system calls
// made to fail.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/demo_project.h"
#include "testing/map_tree_test_builder.h"
#include "testing/tool_run.h"
#include "testing/temporary_folder.h"

namespace {

// A pipe in place of a file would block its open (or its first read) for
// ever; the tool refuses it at once. `timeout` ends a regression quickly.
TEST(QuorvelTool, NeverWaitsOnAPipeInPlaceOfAFile) {
  for (const char* name : {"RPG_RT.ini", "RPG_RT.lmt"}) {
    TemporaryFolder project;
    writeDemoProject(project);
    std::filesystem::remove(project.pathOf(name));
    ASSERT_EQ(mkfifo(project.pathOf(name).c_str(), 0600), 0);
    const ToolRun run = runQuorvel(quoted(project.path()), "timeout 20");
    EXPECT_NE(run.exitCode, 124) << name << ": the tool waited on the pipe";
    if (std::string(name) == "RPG_RT.ini") {
      EXPECT_EQ(run.exitCode, 1) << name;
      EXPECT_NE(run.err.find("RPG_RT.ini"), std::string::npos) << run.err;
    } else {
      // A pipe is no map tree to rotate: it is left where it is, never opened, and the run names it.
      EXPECT_EQ(run.exitCode, 1) << run.err;
      EXPECT_NE(run.err.find("hay una carpeta, una tubería o un dispositivo llamado RPG_RT.lmt"), std::string::npos)
          << run.err;
      struct stat info;
      ASSERT_EQ(lstat(project.pathOf(name).c_str(), &info), 0);
      EXPECT_TRUE(S_ISFIFO(info.st_mode));
    }
  }
}

// A pipe named as the copy to rescue from is refused with its own cause, never opened.
TEST(QuorvelTool, NeverRescuesFromAPipe) {
  TemporaryFolder project;
  writeDemoProject(project);
  ASSERT_EQ(mkfifo(project.pathOf("copia.lmt").c_str(), 0600), 0);
  const ToolRun run = runQuorvel("--rescue --rescue-from " + quoted(project.pathOf("copia.lmt")) + " " +
                                 quoted(project.path()), "timeout 20");
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("no es un archivo: es una carpeta, una tubería o un dispositivo"), std::string::npos)
      << run.err;
}

// A backslash in a POSIX folder name is a character: 'x/a\b' is one folder.
// The check looks at every file of the project and of its backup folders:
// a pipe in place of a map file, of RPG_RT.ldb, of a copy or of a backup
// folder's file never makes it wait; a symbolic link among the copies is
// named, never followed.
TEST(QuorvelTool, CheckNeverWaitsOnAPipeNorFollowsALinkAmongTheProjectFiles) {
  TemporaryFolder project;
  writeDemoProject(project);
  std::filesystem::remove(project.pathOf("RPG_RT.ldb"));  // a pipe takes its place
  TemporaryFolder elsewhere;
  elsewhere.writeFile("RPG_RT.lmt", "\x0ALcfMapTree");
  project.makeFolder("Backup");
  for (const char* name : {"Map0003.lmu", "RPG_RT.ldb", "RPG_RT - copia.lmt", "Backup/RPG_RT.lmt"}) {
    ASSERT_EQ(mkfifo(project.pathOf(name).c_str(), 0600), 0) << name;
  }
  std::filesystem::create_symlink(elsewhere.pathOf("RPG_RT.lmt"), project.pathOf("RPG_RT (1).lmt"));
  const ToolRun run = runQuorvel("--check " + quoted(project.path()), "timeout 20");
  EXPECT_NE(run.exitCode, 124) << "the check waited on a pipe";
  EXPECT_NE(run.out.find("  - RPG_RT (1).lmt ("), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("RPG_RT.ldb está, pero no se pudo leer"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("no se lee: es un enlace simbólico.\n"), std::string::npos) << run.out;
  EXPECT_EQ(elsewhere.readFile("RPG_RT.lmt"), "\x0ALcfMapTree");
}

TEST(QuorvelTool, RegeneratesAFolderWhoseNameHoldsABackslash) {
  TemporaryFolder place;
  place.makeFolder("a");
  place.makeFolder("a\\b");
  place.writeFile("a\\b/RPG_RT.ini", "GameTitle=Demo\r\n");
  place.writeFile("a\\b/Map0001.lmu", "");
  place.writeFile("a\\b/Map0002.lmu", "");
  const ToolRun run = runQuorvel(quoted(place.pathOf("a\\b")));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(place.readFile("a\\b/RPG_RT.lmt").value_or("").size(), 209u);
  EXPECT_FALSE(std::filesystem::exists(place.pathOf("a/b")));
  EXPECT_TRUE(std::filesystem::is_empty(place.pathOf("a")));
}

// A backslash in a POSIX file name is a character too: --rescue-from reads the
// file the path names, whatever its folder or its name holds.
TEST(QuorvelTool, RescuesFromAFileWhoseNameHoldsABackslash) {
  // What a rescue from the same tree under a plain name writes.
  std::string rescued;
  {
    TemporaryFolder project;
    writeDemoProject(project);
    ASSERT_EQ(runQuorvel(quoted(project.path())).exitCode, 0);
    project.writeFile("copia.lmt", project.readFile("RPG_RT.lmt").value_or(""));
    const ToolRun run = runQuorvel("--rescue --rescue-from " + quoted(project.pathOf("copia.lmt")) + " " +
                                   quoted(project.path()));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    rescued = project.readFile("RPG_RT.lmt").value_or("");
  }
  for (const char* source : {"copia\\1.lmt", "a\\b/copia\\1.lmt"}) {
    SCOPED_TRACE(source);
    TemporaryFolder project;
    writeDemoProject(project);
    ASSERT_EQ(runQuorvel(quoted(project.path())).exitCode, 0);
    const std::string tree = project.readFile("RPG_RT.lmt").value_or("");
    project.makeFolder("a\\b");
    project.writeFile(source, tree);
    project.writeFile("RPG_RT.lmt", "broken");
    const ToolRun run = runQuorvel("--rescue --rescue-from " + quoted(project.pathOf(source)) + " " +
                                   quoted(project.path()));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(project.readFile("RPG_RT.lmt"), rescued);
    EXPECT_EQ(project.readFile("RPG_RT.lmt.bak"), "broken");
    EXPECT_FALSE(project.exists("copia")) << "nothing was read or made at a split name";
  }
}

// ---------------------------------------------------------------- failing system calls

// strace can make the real system calls of the tool fail; skipped where strace
// is missing or cannot trace (a container without ptrace).
bool straceWorks() { return std::system("strace -f -o /dev/null true >/dev/null 2>&1") == 0; }

// A project of 300 maps, one of them a symbolic link (so the listing has to
// stat it to know that it leads to a file).
void writeLargeProject(const TemporaryFolder& folder) {
  folder.writeFile("RPG_RT.ini", "GameTitle=Demo\r\n");
  folder.writeFile("RPG_RT.lmt", "broken");
  for (int m = 1; m < 300; ++m) {
    char name[16];
    std::snprintf(name, sizeof name, "Map%04d.lmu", m);
    folder.writeFile(name, "");
  }
  folder.writeFile("target.lmu.data", "");
  std::filesystem::create_symlink("target.lmu.data", folder.pathOf("Map0300.lmu"));
}

// Every run with the n-th call of `syscall` failing with EIO, for every n
// until the calls run out, either fails or writes the whole tree: never a
// shorter map list reported as success.
void checkInjectedErrors(const char* syscall, bool listingCauseExpected) {
  // Header 75 bytes (node count 301 takes two), 63 per map below 128, 64 above, trailer 9.
  const std::size_t wholeTree = 75 + 127 * 63 + 173 * 64 + 9;
  int injected = 0;
  for (int n = 1; n <= 200; ++n) {
    TemporaryFolder project;
    writeLargeProject(project);
    TemporaryFolder trace;
    // The leak checker of a sanitizer build does not work under a tracer (it
    // ends the process with 1 at exit) and makes calls of its own that the
    // n-th failure could hit: the walk is about the tool's calls alone.
    const char* const sanitizerOptions = std::getenv("ASAN_OPTIONS");
    const std::string options = sanitizerOptions == nullptr || *sanitizerOptions == '\0'
                                    ? std::string("detect_leaks=0")
                                    : std::string(sanitizerOptions) + ":detect_leaks=0";
    const std::string launcher = "env ASAN_OPTIONS=" + quoted(options) +
                                 " strace -f -o " + quoted(trace.pathOf("log")) + " -e inject=" + syscall +
                                 ":error=EIO:when=" + std::to_string(n);
    const ToolRun run = runQuorvel(quoted(project.path()), launcher);
    if (trace.readFile("log").value_or("").find("INJECTED") == std::string::npos) break;  // no n-th call
    ++injected;
    SCOPED_TRACE(std::string(syscall) + " #" + std::to_string(n));
    if (run.exitCode == 0) {
      EXPECT_NE(run.out.find("Mapas: 300\n"), std::string::npos) << run.out;
      EXPECT_EQ(project.readFile("RPG_RT.lmt").value_or("").size(), wholeTree);
      EXPECT_EQ(project.readFile("RPG_RT.lmt.bak"), "broken");
      continue;
    }
    EXPECT_EQ(run.out.find("se ha regenerado"), std::string::npos) << run.out;
    if (listingCauseExpected) {
      EXPECT_EQ(run.exitCode, 1) << run.err;
      EXPECT_NE(run.err.find("No se pudo leer la lista completa"), std::string::npos) << run.err;
      // The listing's call, the folder and the system's own words for the errno, after the cause.
      EXPECT_NE(run.err.find("El sistema dice: readdir " + project.path() + ": Input/output error.\n"), std::string::npos)
          << run.err;
      EXPECT_EQ(project.readFile("RPG_RT.lmt"), "broken");
    }
  }
  EXPECT_GT(injected, 0) << "no injected error reached the tool";
}

TEST(QuorvelToolUnderStrace, AFolderReadErrorFailsTheRunWithItsCause) {
  if (!straceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
  checkInjectedErrors("getdents64", true);
}

TEST(QuorvelToolUnderStrace, AFailingStatNeverShortensTheMapList) {
  if (!straceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
  checkInjectedErrors("newfstatat,statx,lstat,stat,fstat", false);
}

// A report that cannot be written (a full disk, here /dev/full) is no success:
// the tool says so on standard error and exits 1, as other tools do.
TEST(QuorvelTool, AReportThatCannotBeWrittenIsNoSuccess) {
  TemporaryFolder project;
  writeDemoProject(project);
  ASSERT_EQ(runQuorvel(quoted(project.path())).exitCode, 0);
  const std::string toFullDisk = "sh -c 'exec \"$0\" \"$@\" >/dev/full'";
  for (const std::string& arguments : {"--check " + quoted(project.path()), "--tree " + quoted(project.path()),
                                       "--check --json " + quoted(project.path()), std::string("--help")}) {
    SCOPED_TRACE(arguments);
    ASSERT_EQ(runQuorvel(arguments).exitCode, 0);
    const ToolRun run = runQuorvel(arguments, toFullDisk);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("No se pudo escribir la salida: "), std::string::npos) << run.err;
  }
}

// A folder or a symbolic link at the lock file's name is named as what is in
// the way, and what to do; the run changes nothing.
TEST(QuorvelTool, AFolderOrALinkAtTheLockFileIsNamed) {
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link" : "a folder");
    TemporaryFolder project;
    writeDemoProject(project);
    project.writeFile("RPG_RT.lmt", "a tree of its own");
    TemporaryFolder outside;
    outside.writeFile("target", "outside");
    if (link) {
      std::filesystem::create_symlink(outside.pathOf("target"), project.pathOf("RPG_RT.lmt.lock"));
    } else {
      project.makeFolder("RPG_RT.lmt.lock");
    }
    const ToolRun run = runQuorvel(quoted(project.path()));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("hay una carpeta, un enlace u otra cosa que no es un archivo llamada RPG_RT.lmt.lock"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("discos de red"), std::string::npos) << run.err;
    EXPECT_EQ(project.readFile("RPG_RT.lmt"), "a tree of its own");
    EXPECT_EQ(outside.readFile("target"), "outside");
  }
}

// On a disk that tells case apart, a rpg_rt.lmt.bak beside a different
// RPG_RT.lmt.bak (the Windows programs write the lower-case names) is a copy
// the user kept: --check names it, --rescue takes what only it holds (the
// cave, map 4, which the backup lacks), and no run deletes or changes it.
TEST(QuorvelTool, AnotherSpellingOfTheBackupIsACopyNeverTouched) {
  TreeFileBuilder withoutCave = nestedTree();
  withoutCave.nodes.erase(withoutCave.nodes.begin() + 4);  // map 4, "Cueva"
  withoutCave.order = {0, 1, 2, 3, 200};
  const std::string backup = withoutCave.bytes();
  const std::string stray = nestedTree().bytes();
  auto writeProject = [&](const TemporaryFolder& project) {
    project.writeFile("RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
    writeSoundDatabase(project);
    for (const char* map : {"Map0001.lmu", "Map0002.lmu", "Map0004.lmu"}) project.writeFile(map, "");
    project.writeFile("RPG_RT.lmt", plainTreeFile("Demo", {1, 2}));
    project.writeFile("RPG_RT.lmt.bak", backup);
    project.writeFile("rpg_rt.lmt.bak", stray);
  };
  {
    TemporaryFolder project;
    writeProject(project);
    const ToolRun run = runQuorvel("--check " + quoted(project.path()));
    EXPECT_NE(run.out.find("  - rpg_rt.lmt.bak ("), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Con --rescue se tomarían de rpg_rt.lmt.bak: nodos "), std::string::npos) << run.out;
    EXPECT_EQ(project.readFile("rpg_rt.lmt.bak"), stray);
  }
  {
    TemporaryFolder project;
    writeProject(project);
    const ToolRun run = runQuorvel("--rescue " + quoted(project.path()));
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Nodos tomados de rpg_rt.lmt.bak: "), std::string::npos) << run.out;
    EXPECT_NE(project.readFile("RPG_RT.lmt").value_or("").find("Cueva"), std::string::npos);
    EXPECT_EQ(project.readFile("rpg_rt.lmt.bak"), stray);
  }
  {
    TemporaryFolder project;
    writeProject(project);
    const ToolRun run = runQuorvel(quoted(project.path()));
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(project.readFile("rpg_rt.lmt.bak"), stray);
    // The run's own files are the ones of the installed spelling; the backup knew more and is kept.
    EXPECT_EQ(project.readFile("RPG_RT.lmt"), plainTreeFile("Demo", {1, 2, 4}));
    EXPECT_EQ(project.readFile("RPG_RT.lmt.bak"), backup);
  }
}

}  // namespace
