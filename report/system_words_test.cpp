// Every failure that reaches a user keeps the call that failed, its path and
// the system's own words, after the cause: in the plain run, its dry run, the
// check (its text, its JSON and the drop window), the rescue, the rescue from
// a named copy and the undo. The faults come from the fault-injecting file
// system, whose words are a failing disk's ("Input/output error").

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "report/check_messages.h"
#include "report/cli_messages.h"
#include "report/project_report.h"
#include "report/translation.h"
#include "core/project/project_files.h"
#include "core/writing/map_tree_undo.h"
#include "core/writing/project_rescue.h"
#include "core/writing/regeneration.h"
#include "lib/file_names.h"
#include "testing/faulting_file_system.h"
#include "testing/map_tree_test_builder.h"
#include "testing/memory_file_system.h"

namespace {

const char* const FOLDER = "C:\\Juego";
const char* const COPY_NAME = "RPG_RT (1).lmt";
const std::string SOUND_DATABASE = std::string("\x0B" "LcfDataBase" "\x0B\x01\x00", 15);

// A project whose map tree file is a plain tree of map 1 only (a run changes
// it), with a named backup and a named copy.
void addProject(MemoryFileSystem& disk) {
  disk.addFile("C:\\Juego\\RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
  disk.addFile("C:\\Juego\\RPG_RT.ldb", SOUND_DATABASE);
  disk.addFile("C:\\Juego\\Map0001.lmu", "");
  disk.addFile("C:\\Juego\\Map0002.lmu", "");
  disk.addFile("C:\\Juego\\RPG_RT.lmt", plainTreeFile("Demo", {1}));
  disk.addFile("C:\\Juego\\RPG_RT.lmt.bak", nestedTree().bytes());
  disk.addFile(std::string("C:\\Juego\\") + COPY_NAME, nestedTree().bytes());
}

std::string plainRun() { return regenerationText(regenerateMapTreeWithReport(FOLDER), "", FOLDER); }
std::string dryRun() { return planText(planPlainRun(FOLDER), ""); }
std::string check() { return checkText(checkProject(FOLDER)); }
std::string checkJson() { return reportJson(checkReport(checkProject(FOLDER), REPORT_CHECK)); }
std::string dropWindow() { return dropWindowText(checkReport(checkProject(FOLDER), REPORT_CHECK)); }
std::string rescue() {
  const RescueReport report = rescueProject(FOLDER, "", false);
  return report.ok ? rescueText(report) : rescueFailureText(report);
}
std::string rescueFromCopy() { return rescueFailureText(rescueProject(FOLDER, joinPath(FOLDER, COPY_NAME), false)); }
std::string undo() { return undoOutcomeText(undoLastWrite(FOLDER)); }

TEST(SystemWords, EveryFailureNamesTheCallThePathAndTheSystemsWords) {
  const struct {
    const char* name;
    std::function<std::string()> run;
    const char* unopenable;  // a file that cannot be opened; nullptr: the planned call fails instead
    FileSystemCall kind;     // from its first call on
    const char* call;        // what the text names
    std::string file;        // the path's last name, "" for the folder itself
    bool namedTree = false;  // RPG_RT.lmt is a named tree: a run must not move it past an unread backup
  } cases[] = {
      {"plain run, settings file", plainRun, SETTINGS_FILE_NAME, FileSystemCall::Open, "open", SETTINGS_FILE_NAME},
      {"plain run, settings file read", plainRun, nullptr, FileSystemCall::Read, "read", SETTINGS_FILE_NAME},
      {"plain run, folder listing", plainRun, nullptr, FileSystemCall::List, "opendir", ""},
      {"plain run, map tree file", plainRun, "RPG_RT.lmt", FileSystemCall::Open, "open", MAP_TREE_FILE_NAME},
      {"plain run, backup", plainRun, "RPG_RT.lmt.bak", FileSystemCall::Open, "open", BACKUP_FILE_NAME, true},
      {"dry run, map tree file", dryRun, "RPG_RT.lmt", FileSystemCall::Open, "open", MAP_TREE_FILE_NAME},
      {"dry run, folder listing", dryRun, nullptr, FileSystemCall::List, "opendir", ""},
      {"check, map tree file", check, "RPG_RT.lmt", FileSystemCall::Open, "open", MAP_TREE_FILE_NAME},
      {"check, folder listing", check, nullptr, FileSystemCall::List, "opendir", ""},
      {"check, database", check, "RPG_RT.ldb", FileSystemCall::Open, "open", DATABASE_FILE_NAME},
      {"check, map file", check, "Map0002.lmu", FileSystemCall::Open, "open", "Map0002.lmu"},
      {"check, copy", check, COPY_NAME, FileSystemCall::Open, "open", COPY_NAME},
      {"check's JSON, database", checkJson, "RPG_RT.ldb", FileSystemCall::Open, "open", DATABASE_FILE_NAME},
      {"drop window, map tree file", dropWindow, "RPG_RT.lmt", FileSystemCall::Open, "open", MAP_TREE_FILE_NAME},
      {"rescue, map tree file", rescue, "RPG_RT.lmt", FileSystemCall::Open, "open", MAP_TREE_FILE_NAME},
      {"rescue, copy", rescue, COPY_NAME, FileSystemCall::Open, "open", COPY_NAME},
      {"rescue from a copy", rescueFromCopy, COPY_NAME, FileSystemCall::Open, "open", COPY_NAME},
      {"undo, backup", undo, "RPG_RT.lmt.bak", FileSystemCall::Open, "open", BACKUP_FILE_NAME},
      {"undo, map tree file", undo, "RPG_RT.lmt", FileSystemCall::Open, "open", MAP_TREE_FILE_NAME},
  };
  const ScopedLanguage spanish{nullptr};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem disk;
    addProject(disk);
    if (c.namedTree) disk.addFile("C:\\Juego\\RPG_RT.lmt", editorTree().bytes());
    FaultingFileSystem faulty(disk);
    if (c.unopenable != nullptr) {
      faulty.failOpensOf(c.unopenable);
    } else {
      faulty.failNthCall(c.kind, 1, true);
    }
    std::string text;
    {
      ScopedFileSystem installed(faulty);
      text = c.run();
    }
    ASSERT_TRUE(faulty.faultInjected());
    const std::string path = c.file.empty() ? std::string(FOLDER) : joinPath(FOLDER, c.file);
    std::string said = "El sistema dice: ";
    said += c.call;
    said += ' ';
    said += path;
    said += ": Input/output error.";
    if (c.name == std::string("check's JSON, database")) {
      // The finding's text, as JSON writes it: its backslashes doubled.
      std::string escaped;
      for (char ch : said) {
        escaped += ch;
        if (ch == '\\') escaped += '\\';
      }
      EXPECT_NE(text.find(escaped + "\""), std::string::npos) << text;
      continue;
    }
    // A line of its own (indented under a list's line), ending with the system's words.
    EXPECT_NE(text.find(said + "\n"), std::string::npos) << text;
  }
}

// A run that went well but could not read the backup afterwards, to tell
// where the previous map tree file is, says why after saying so.
TEST(SystemWords, ALookAfterTheRunThatFailsNamesTheCallThePathAndTheSystemsWords) {
  const struct {
    const char* name;
    std::function<std::string()> run;
  } cases[] = {
      {"plain run", plainRun},
      {"rescue", rescue},
  };
  const ScopedLanguage spanish{nullptr};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto addRotatingProject = [](MemoryFileSystem& disk) {
      disk.addFile("C:\\Juego\\RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
      disk.addFile("C:\\Juego\\Map0001.lmu", "");
      disk.addFile("C:\\Juego\\Map0002.lmu", "");
      disk.addFile("C:\\Juego\\RPG_RT.lmt", plainTreeFile("Demo", {1}));
    };
    // The last open of a clean run is the look at the backup after it.
    MemoryFileSystem clean;
    addRotatingProject(clean);
    FaultingFileSystem counting(clean);
    {
      ScopedFileSystem installed(counting);
      c.run();
    }
    MemoryFileSystem disk;
    addRotatingProject(disk);
    FaultingFileSystem faulty(disk);
    faulty.failNthCall(FileSystemCall::Open, counting.calls(FileSystemCall::Open));
    std::string text;
    {
      ScopedFileSystem installed(faulty);
      text = c.run();
    }
    ASSERT_TRUE(faulty.faultInjected());
    EXPECT_NE(text.find("no se pudo leer RPG_RT.lmt.bak para comprobar"), std::string::npos) << text;
    EXPECT_NE(text.find("El sistema dice: open " + joinPath(FOLDER, BACKUP_FILE_NAME) + ": Input/output error.\n"),
              std::string::npos)
        << text;
  }
}

// Every call of a plain run, a rescue and an undo that changes the project,
// made to fail in turn with each of a disk's errors: a run that fails tells
// the system's own call, a path in the project folder and the error's own
// words, never another call's nor another error's.
TEST(SystemWords, EveryFailingCallOfAWritingRunIsToldWithItsOwnCallAndWords) {
  const struct {
    int code;
    const char* words;
  } errors[] = {
      {EIO, "Input/output error"},
      {ENOSPC, "No space left on device"},
      {EACCES, "Permission denied"},
      {EROFS, "Read-only file system"},
      {EPERM, "Operation not permitted"},
  };
  const struct {
    const char* name;
    std::function<std::string(bool& failed)> run;
  } runs[] = {
      {"plain run",
       [](bool& failed) {
         const RegenerationReport report = regenerateMapTreeWithReport(FOLDER);
         failed = !report.ok;
         return regenerationText(report, "", FOLDER);
       }},
      {"rescue",
       [](bool& failed) {
         const RescueReport report = rescueProject(FOLDER, "", false);
         failed = !report.ok;
         return report.ok ? rescueText(report) : rescueFailureText(report);
       }},
      {"undo",
       [](bool& failed) {
         const UndoReport undone = undoLastWrite(FOLDER);
         failed = undone.cause != CAUSE_NONE;
         return undoOutcomeText(undone);
       }},
  };
  const FileSystemCall kinds[] = {FileSystemCall::Open,   FileSystemCall::Read,    FileSystemCall::Write,
                                  FileSystemCall::Flush,  FileSystemCall::Close,   FileSystemCall::Remove,
                                  FileSystemCall::Rename, FileSystemCall::Link,    FileSystemCall::Replace,
                                  FileSystemCall::List,   FileSystemCall::SyncFolder, FileSystemCall::Lock};
  const ScopedLanguage spanish{nullptr};
  int failures = 0;
  for (const auto& run : runs) {
    MemoryFileSystem clean;
    addProject(clean);
    FaultingFileSystem counting(clean);
    {
      ScopedFileSystem installed(counting);
      bool failed = false;
      run.run(failed);
      ASSERT_FALSE(failed) << run.name;
    }
    for (const FileSystemCall kind : kinds) {
      for (int n = 1; n <= counting.calls(kind); ++n) {
        for (const auto& error : errors) {
          MemoryFileSystem disk;
          addProject(disk);
          FaultingFileSystem faulty(disk);
          faulty.injectError(error.code, error.words);
          faulty.failNthCall(kind, n);
          bool failed = false;
          std::string text;
          {
            ScopedFileSystem installed(faulty);
            text = run.run(failed);
          }
          if (!failed) continue;
          ++failures;
          const std::string said =
              std::string("El sistema dice: ") + FaultingFileSystem::systemCallName(kind) + " " + FOLDER;
          const std::size_t at = text.find(said);
          EXPECT_NE(at, std::string::npos) << run.name << ", " << fileSystemCallName(kind) << " #" << n << ", "
                                           << error.words << ":\n" << text;
          if (at == std::string::npos) continue;
          const std::size_t end = text.find('\n', at);
          EXPECT_EQ(text.substr(0, end).rfind(std::string(": ") + error.words + "."), end - std::strlen(error.words) - 3)
              << text;
        }
      }
    }
  }
  EXPECT_GT(failures, 0) << "a walk that makes no run fail proves nothing";
  std::printf("[ system words ] %d failing runs told with their call, path and words\n", failures);
}

}  // namespace
