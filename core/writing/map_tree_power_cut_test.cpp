// The stop walk under power cuts: a run is stopped after each file-system call
// in turn, the power is cut there with every outcome the in-memory disk can
// give (testing/memory_file_system.h), and the run is made again. At every cut
// the previous map tree file lies at RPG_RT.lmt or RPG_RT.lmt.bak, RPG_RT.lmt
// is never a part of a file, and a run that said it was done is not undone;
// after the retry RPG_RT.lmt holds the new tree. The walk takes the run as a
// function, so any command that writes a map tree can be walked; copies of the
// commit with a step missing show that the walk finds what the model allows.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "testing/map_tree_test_builder.h"
#include "core/writing/map_tree_transaction.h"
#include "core/writing/map_tree_undo.h"
#include "core/writing/project_rescue.h"
#include "core/writing/regeneration.h"
#include "core/project/project_file_names.h"
#include "lib/file_names.h"
#include "lib/file_system.h"
#include "lib/file_table.h"
#include "lib/whole_file.h"
#include "testing/faulting_file_system.h"
#include "testing/memory_file_system.h"

namespace {

const char* const FOLDER = "C:\\Juego";
const std::string MAP_TREE = joinPath(FOLDER, "RPG_RT.lmt");
const std::string BACKUP = joinPath(FOLDER, "RPG_RT.lmt.bak");
const std::string TEMPORARY = joinPath(FOLDER, "RPG_RT.lmt.tmp");
const std::string STAGED_BACKUP = joinPath(FOLDER, "RPG_RT.lmt.bak.tmp");
const std::string BACKUP_COPY = joinPath(FOLDER, "RPG_RT (copia de seguridad anterior).lmt");
// A tree with a node (map 3) whose file is gone, so a rescue changes it too.
// Made on first use: the writer's own constants are not there before main.
const std::string& previousTreeFile() {
  static const std::string tree = plainTreeFile("Demo", {1, 2, 3});
  return tree;
}
const std::string OLD_BACKUP = "an older backup";
// A named tree: it knows more than the plain previous tree, so it keeps the backup slot.
const std::string& namedBackupFile() {
  static const std::string tree = nestedTree().bytes();
  return tree;
}
// Another named tree, the map tree file beside namedBackupFile(): each knows
// something of its own, so the older backup is kept as a copy.
const std::string& namedTreeFile() {
  static const std::string tree = [] {
    TreeFileBuilder builder = nestedTree();
    builder.nodes[1] = builder.nodes[1].replace(builder.nodes[1].find("Pueblo"), 6, "Aldea!");
    return builder.bytes();
  }();
  return tree;
}

// One run of a command on FOLDER through fileSystem(); true when it said it was done.
using ProjectRun = std::function<bool()>;

bool plainRun() { return regenerateMapTreeWithReport(FOLDER).ok; }
bool rescueRun() { return rescueProject(FOLDER, "", false).ok; }

// The disk the run starts from.
struct Start {
  const char* name;
  bool fat;           // no hard links and no journal (a FAT stick); else a journalled disk with hard links
  bool previousTree;  // RPG_RT.lmt holds previousTreeFile()
  bool olderBackup;   // RPG_RT.lmt.bak holds OLD_BACKUP
  bool namedBackup = false;  // RPG_RT.lmt.bak holds namedBackupFile() instead
  bool namedTree = false;    // RPG_RT.lmt holds namedTreeFile() instead of previousTreeFile()
};

const Start STARTS[] = {
    {"previous tree", false, true, false},
    {"previous tree and an older backup", false, true, true},
    {"no map tree file", false, false, false},
    {"only a backup", false, false, true},
    {"previous tree, FAT", true, true, false},
    {"previous tree and an older backup, FAT", true, true, true},
    {"only a backup, FAT", true, false, true},
    {"previous plain tree and a named backup", false, true, false, true},
    {"previous plain tree and a named backup, FAT", true, true, false, true},
    {"two named trees", false, true, false, true, true},
    {"two named trees, FAT", true, true, false, true, true},
};

void setUp(MemoryFileSystem& disk, const Start& start) {
  disk.setHardLinks(!start.fat);
  disk.setJournal(!start.fat);
  disk.addFile(joinPath(FOLDER, "RPG_RT.ini"), "[RPG_RT]\r\nGameTitle=Demo\r\n");
  disk.addFile(joinPath(FOLDER, "Map0001.lmu"), "");
  disk.addFile(joinPath(FOLDER, "Map0002.lmu"), "");
  if (start.previousTree) disk.addFile(MAP_TREE, start.namedTree ? namedTreeFile() : previousTreeFile());
  if (start.olderBackup) disk.addFile(BACKUP, OLD_BACKUP);
  if (start.namedBackup) disk.addFile(BACKUP, namedBackupFile());
}

// The tree that must survive every cut: the previous map tree file or,
// without one, a backup that may be its only copy.
std::optional<std::string> earlierTree(const Start& start) {
  if (start.namedTree) return namedTreeFile();
  if (start.namedBackup) return namedBackupFile();
  if (start.previousTree) return previousTreeFile();
  if (start.olderBackup) return OLD_BACKUP;
  return std::nullopt;
}

struct WalkFigures {
  int stops = 0;     // calls after which the run was stopped
  int cuts = 0;      // power cuts made (several outcomes per stop)
  std::vector<std::string> broken;  // each broken promise, with where it broke
};

// How many calls `run` makes on a copy of `first` left whole; -1 when it fails.
// `disk` is left as the run left it.
int cleanRunCalls(const MemoryFileSystem& first, const ProjectRun& run, MemoryFileSystem& disk) {
  disk.copyFrom(first);
  FaultingFileSystem counting(disk);
  ScopedFileSystem installed(counting);
  return run() ? counting.totalCalls() : -1;
}

// What a walk checks after one cut: the disk as the cut left it, whether the
// run had said it was done, and where to note a broken promise.
using CutCheck = std::function<void(MemoryFileSystem& disk, bool done,
                                    const std::function<void(const std::string&)>& broke)>;

// Stops `run` on a copy of `first` after each of its `cleanCalls` calls in
// turn, cuts the power there with every outcome and hands each cut to `check`.
void walkStopsAndCuts(const MemoryFileSystem& first, const std::string& name, const ProjectRun& run,
                      int cleanCalls, WalkFigures& figures, const CutCheck& check) {
  for (int n = 0; n <= cleanCalls; ++n) {
    ++figures.stops;
    int outcomes = 1;
    for (int outcome = 0; outcome < outcomes; ++outcome) {
      MemoryFileSystem disk;
      disk.copyFrom(first);
      bool done = false;
      {
        FaultingFileSystem stopping(disk);
        stopping.stopAfterCalls(n);
        ScopedFileSystem installed(stopping);
        done = run();
        fileTableCloseAll();
      }
      outcomes = disk.powerCutOutcomes();
      const std::string where = name + ", stopped after call " + std::to_string(n) + " of " +
                                std::to_string(cleanCalls) + ", " + disk.powerCutOutcomeName(outcome);
      disk.cutPower(outcome);
      ++figures.cuts;
      check(disk, done, [&](const std::string& what) { figures.broken.push_back(where + ": " + what); });
    }
  }
}

// Stops `run` after each of its calls in turn, cuts the power there with every
// outcome, checks the promise, runs again and checks the result.
WalkFigures walkPowerCuts(const Start& start, const ProjectRun& run) {
  WalkFigures figures;
  MemoryFileSystem first;
  setUp(first, start);
  MemoryFileSystem clean;
  const int cleanCalls = cleanRunCalls(first, run, clean);
  if (cleanCalls < 0) {
    figures.broken.push_back("the clean run failed");
    return figures;
  }
  const std::string newTree = clean.fileContents(MAP_TREE).value_or("");
  const std::optional<std::string> earlier = earlierTree(start);
  walkStopsAndCuts(first, start.name, run, cleanCalls, figures, [&](MemoryFileSystem& disk, bool done,
                                                                      const auto& broke) {
    const std::optional<std::string> tree = disk.fileContents(MAP_TREE);
    const std::optional<std::string> backup = disk.fileContents(BACKUP);
    const std::string previous = start.namedTree ? namedTreeFile() : previousTreeFile();
    if (tree && !(start.previousTree && *tree == previous) && *tree != newTree) {
      broke("RPG_RT.lmt is a part of a file (" + std::to_string(tree->size()) + " bytes)");
    }
    // The project opens at every instant: a map tree file is never taken away, on any disk.
    if (start.previousTree && !tree) broke("there is no RPG_RT.lmt");
    if (start.namedTree) {
      // Each file knows something of its own: both survive every cut, the
      // older backup at its place or kept as a copy.
      if (tree != previous && backup != previous) broke("the previous map tree file is lost");
      if (backup != namedBackupFile() && disk.fileContents(BACKUP_COPY) != namedBackupFile()) {
        broke("the older backup that knew more is lost");
      }
    } else if (start.namedBackup) {
      // The plain previous tree knows nothing the backup lacks; the backup is never touched.
      if (backup != namedBackupFile()) broke("the backup that knows more is lost");
    } else if (start.previousTree && tree != previousTreeFile() && backup != previousTreeFile()) {
      broke("the previous map tree file is lost");
    } else if (!start.previousTree && start.olderBackup && backup != OLD_BACKUP) {
      broke("the only backup is lost");
    }
    if (done && tree != newTree) broke("the run said it was done, but its tree did not survive the cut");
    const bool committed = tree == newTree;
    if (committed && backup != earlier) broke("the new tree is in place without the earlier one at the backup");

    // ProjectRun again, as anyone would.
    bool retried = false;
    {
      ScopedFileSystem installed(disk);
      retried = run();
    }
    if (!retried) broke("the retry failed");
    if (disk.fileContents(MAP_TREE) != newTree) broke("the retry did not leave the new tree");
    if (disk.exists(TEMPORARY) || disk.exists(STAGED_BACKUP)) broke("the retry left a temporary file");
    // The first run had not put its file in place: the retry is that run
    // again and keeps the earlier tree. (Had it, the retry is a second run,
    // whose backup is the first run's file.)
    if (!committed && disk.fileContents(BACKUP) != earlier) broke("the retry lost the earlier tree");
    if (disk.openStreamCount() != 0 || fileTableFreeNumber() != 1) broke("a file was left open");
  });
  return figures;
}

std::string firstBroken(const WalkFigures& figures) {
  return figures.broken.empty() ? "" : figures.broken.front() + " (and " + std::to_string(figures.broken.size() - 1) +
                                           " more)";
}

TEST(MapTreePowerCut, EveryCutOfAPlainRunOrARescueKeepsTheEarlierTree) {
  const struct {
    const char* name;
    ProjectRun run;
  } commands[] = {{"plain run", plainRun}, {"rescue", rescueRun}};
  for (const auto& command : commands) {
    for (const Start& start : STARTS) {
      SCOPED_TRACE(std::string(command.name) + ": " + start.name);
      const WalkFigures figures = walkPowerCuts(start, command.run);
      EXPECT_TRUE(figures.broken.empty()) << firstBroken(figures);
      EXPECT_GT(figures.stops, 20);
      EXPECT_GT(figures.cuts, 3 * figures.stops) << "several outcomes per stop";
      std::printf("[ power cut ] %s, %s: %d stops, %d cuts\n", command.name, start.name, figures.stops,
                  figures.cuts);
    }
  }
}

// ---------------------------------------------------------------- the undo

// The undo swaps RPG_RT.lmt and RPG_RT.lmt.bak: the promise is that each of
// the two files is held by a lasting name at every cut (RPG_RT.lmt,
// RPG_RT.lmt.bak, or an older backup's copy that the rescue finds), never
// only by a temporary file, which the next run's start deletes.

// Done: it put the backup back (a stopped run can find nothing to undo).
bool undoRun() {
  const UndoReport undone = undoLastWrite(FOLDER);
  return undone.cause == CAUSE_NONE && !undone.nothingToUndo;
}

// The undo before it kept the backup's bytes under a lasting name: the file
// at the backup path straight through the transaction's plain rotation.
bool undoWithoutAKeptCopy() {
  const std::optional<std::string> backup = [] {
    std::string bytes;
    return readWholeFile(BACKUP, bytes, 1 << 20) == WHOLE_FILE_READ ? std::optional<std::string>(bytes)
                                                                     : std::nullopt;
  }();
  if (!backup) return false;
  MapTreeTransaction transaction;
  return mapTreeTransactionWriteFile(transaction, FOLDER, *backup, REPLACE_ROTATE) == CAUSE_NONE;
}

// Whether `contents` is at RPG_RT.lmt, RPG_RT.lmt.bak or a kept copy.
bool heldByALastingName(const MemoryFileSystem& disk, const std::string& contents) {
  if (disk.fileContents(MAP_TREE) == contents || disk.fileContents(BACKUP) == contents) return true;
  if (disk.fileContents(joinPath(FOLDER, UNDO_FILE_NAME)) == contents) return true;
  for (int number = 1; number <= OLDER_BACKUP_COPY_NAMES; ++number) {
    if (disk.fileContents(joinPath(FOLDER, olderBackupCopyName(number))) == contents) return true;
  }
  return false;
}

struct UndoStart {
  const char* name;
  bool fat;
  bool tree;  // RPG_RT.lmt holds namedTreeFile(); RPG_RT.lmt.bak always holds namedBackupFile()
};

const UndoStart UNDO_STARTS[] = {
    {"a tree and its backup", false, true},
    {"a tree and its backup, FAT", true, true},
    {"only a backup", false, false},
    {"only a backup, FAT", true, false},
};

WalkFigures walkUndoPowerCuts(const UndoStart& start, const ProjectRun& run) {
  WalkFigures figures;
  MemoryFileSystem first;
  first.setHardLinks(!start.fat);
  first.setJournal(!start.fat);
  first.addFile(joinPath(FOLDER, "RPG_RT.ini"), "[RPG_RT]\r\nGameTitle=Demo\r\n");
  first.addFile(joinPath(FOLDER, "Map0001.lmu"), "");
  if (start.tree) first.addFile(MAP_TREE, namedTreeFile());
  first.addFile(BACKUP, namedBackupFile());
  std::vector<std::string> contents = {namedBackupFile()};
  if (start.tree) contents.push_back(namedTreeFile());
  const std::string plainTree = plainTreeFile("Demo", {1});
  MemoryFileSystem clean;
  const int cleanCalls = cleanRunCalls(first, run, clean);
  if (cleanCalls < 0) {
    figures.broken.push_back("the clean undo failed");
    return figures;
  }
  walkStopsAndCuts(first, start.name, run, cleanCalls, figures, [&](MemoryFileSystem& disk, bool done,
                                                                      const auto& broke) {
    auto checkHeld = [&](const char* when) {
      for (const std::string& file : contents) {
        if (!heldByALastingName(disk, file)) {
          broke(std::string(when) + (file == namedBackupFile() ? "the backup" : "the map tree file") +
                " is held by no lasting name");
        }
      }
      const std::optional<std::string> tree = disk.fileContents(MAP_TREE);
      if (start.tree && !tree) broke(std::string(when) + "there is no RPG_RT.lmt");
      if (tree && *tree != namedTreeFile() && *tree != namedBackupFile() && *tree != plainTree) {
        broke(std::string(when) + "RPG_RT.lmt is a part of a file");
      }
    };
    checkHeld("");
    if (done && disk.fileContents(MAP_TREE) != namedBackupFile()) {
      broke("the undo said it was done, but the backup is not at RPG_RT.lmt after the cut");
    }
    // The next runs start, deleting the temporary files an interrupted run
    // left: the undo again, then a plain run (which always begins a write).
    {
      ScopedFileSystem installed(disk);
      run();
    }
    checkHeld("after the next undo, ");
    // An undo stopped before it was done is finished by the next one.
    if (!done && disk.fileContents(MAP_TREE) != namedBackupFile()) {
      broke("the undo run again did not finish the stopped undo");
    }
    {
      ScopedFileSystem installed(disk);
      plainRun();
    }
    checkHeld("after a plain run, ");
    if (disk.exists(TEMPORARY) || disk.exists(STAGED_BACKUP)) broke("the plain run left a temporary file");
    if (disk.openStreamCount() != 0 || fileTableFreeNumber() != 1) broke("a file was left open");
  });
  return figures;
}

TEST(MapTreePowerCut, EveryCutOfAnUndoKeepsBothFilesUnderLastingNames) {
  for (const UndoStart& start : UNDO_STARTS) {
    SCOPED_TRACE(start.name);
    const WalkFigures figures = walkUndoPowerCuts(start, undoRun);
    EXPECT_TRUE(figures.broken.empty()) << firstBroken(figures);
    EXPECT_GT(figures.stops, 10);
    EXPECT_GT(figures.cuts, figures.stops) << "several outcomes per stop";
    std::printf("[ power cut ] undo, %s: %d stops, %d cuts\n", start.name, figures.stops, figures.cuts);
  }
}

TEST(MapTreePowerCut, TheWalkFindsAnUndoThatLeavesTheBackupOnlyInTheTemporaryFile) {
  for (const UndoStart& start : UNDO_STARTS) {
    if (!start.tree) continue;
    SCOPED_TRACE(start.name);
    const WalkFigures figures = walkUndoPowerCuts(start, undoWithoutAKeptCopy);
    ASSERT_FALSE(figures.broken.empty()) << "a walk that cannot see a lost backup proves nothing";
    std::printf("[ power cut ] undo without a kept copy, %s: %zu broken promises, first: %s\n", start.name,
                figures.broken.size(), figures.broken.front().c_str());
  }
}

// ---------------------------------------------------------------- the model bites

// Passes every call on, but a flush never reaches the disk.
class FlushDropping : public FaultingFileSystem {
 public:
  explicit FlushDropping(FileSystem& inner) : FaultingFileSystem(inner) {}
  bool flush(FileStream&) override { return true; }
};

// The run with every flush of a file dropped (the folder flushes stay).
ProjectRun withoutFileFlushes(const ProjectRun& run) {
  return [run] {
    FlushDropping dropping(fileSystem());
    ScopedFileSystem installed(dropping);
    const bool done = run();
    fileTableCloseAll();  // no file may outlive the layer it was opened through
    return done;
  };
}

// Copies of the commit with their steps in a chosen order, writing `bytes`
// as the new map tree file: through a temporary file, flushed, then the
// rotation.
enum class Commit {
  LinkReplaceThenFlush,       // the transaction's order
  FlushBeforeTheReplace,      // the folder flushed too early
  TwoRenamesFlushedBetween,   // the older order without hard links: no RPG_RT.lmt between the renames
  TwoRenamesFlushedOnce,      // without the flush between the renames
  CopyReplaceFlushReplace,    // the transaction's order without hard links: a copy replaces the backup
  CopyReplaceReplaceThenFlush,  // without the flush between the two replacing moves
};

// The map tree file's bytes as a file of their own at `path`, flushed.
bool copyOfMapTree(const std::string& path) {
  FileSystem& fs = fileSystem();
  const std::optional<std::string> bytes = [&]() -> std::optional<std::string> {
    FileStream* stream = fs.open(MAP_TREE, StreamMode::Read);
    if (stream == nullptr) return std::nullopt;
    std::string read(1 << 16, '\0');
    read.resize(fs.read(*stream, read.data(), read.size()));
    fs.close(*stream);
    return read;
  }();
  if (!bytes) return false;
  FileStream* stream = fs.open(path, StreamMode::WriteTruncate);
  if (stream == nullptr) return false;
  const bool written = fs.write(*stream, bytes->data(), bytes->size()) == bytes->size() && fs.flush(*stream);
  return fs.close(*stream) && written;
}

bool writeTemporary(const std::string& bytes) {
  FileSystem& fs = fileSystem();
  fs.remove(TEMPORARY);
  FileStream* stream = fs.open(TEMPORARY, StreamMode::WriteTruncate);
  if (stream == nullptr) return false;
  const bool written = fs.write(*stream, bytes.data(), bytes.size()) == bytes.size() && fs.flush(*stream);
  return fs.close(*stream) && written;
}

ProjectRun commitCopy(Commit order, const std::string& bytes) {
  return [order, bytes] {
    FileSystem& fs = fileSystem();
    if (!writeTemporary(bytes)) return false;
    if (fs.entryKind(MAP_TREE) != EntryKind::File) return fs.rename(TEMPORARY, MAP_TREE) && fs.syncFolder(FOLDER);
    switch (order) {
      case Commit::CopyReplaceFlushReplace:
        return copyOfMapTree(STAGED_BACKUP) && fs.replace(STAGED_BACKUP, BACKUP) && fs.syncFolder(FOLDER) &&
               fs.replace(TEMPORARY, MAP_TREE) && fs.syncFolder(FOLDER);
      case Commit::CopyReplaceReplaceThenFlush:
        return copyOfMapTree(STAGED_BACKUP) && fs.replace(STAGED_BACKUP, BACKUP) && fs.replace(TEMPORARY, MAP_TREE) &&
               fs.syncFolder(FOLDER);
      default:
        break;
    }
    fs.remove(BACKUP);
    switch (order) {
      case Commit::LinkReplaceThenFlush:
        return fs.link(MAP_TREE, BACKUP) && fs.replace(TEMPORARY, MAP_TREE) && fs.syncFolder(FOLDER);
      case Commit::FlushBeforeTheReplace:
        return fs.link(MAP_TREE, BACKUP) && fs.syncFolder(FOLDER) && fs.replace(TEMPORARY, MAP_TREE);
      case Commit::TwoRenamesFlushedBetween:
        return fs.rename(MAP_TREE, BACKUP) && fs.syncFolder(FOLDER) && fs.rename(TEMPORARY, MAP_TREE) &&
               fs.syncFolder(FOLDER);
      case Commit::TwoRenamesFlushedOnce:
        return fs.rename(MAP_TREE, BACKUP) && fs.rename(TEMPORARY, MAP_TREE) && fs.syncFolder(FOLDER);
      case Commit::CopyReplaceFlushReplace:
      case Commit::CopyReplaceReplaceThenFlush:
        break;
    }
    return false;
  };
}

TEST(MapTreePowerCut, TheWalkFindsAMissingFlushOfTheNewFile) {
  const Start start = {"previous tree", false, true, false};
  for (const ProjectRun& run : {ProjectRun(plainRun), ProjectRun(rescueRun)}) {
    const WalkFigures figures = walkPowerCuts(start, withoutFileFlushes(run));
    ASSERT_FALSE(figures.broken.empty()) << "a walk that cannot see a lost flush proves nothing";
    std::printf("[ power cut ] without the file's flush: %zu broken promises, first: %s\n", figures.broken.size(),
                figures.broken.front().c_str());
  }
}

TEST(MapTreePowerCut, TheWalkFindsAFolderFlushInTheWrongPlace) {
  const std::string bytes = plainTreeFile("Demo", {1, 2});
  const struct {
    const char* name;
    Start start;
    Commit order;
    bool keepsThePromise;
  } cases[] = {
      {"link, replace, flush", {"previous tree", false, true, false}, Commit::LinkReplaceThenFlush, true},
      {"link, flush, replace", {"previous tree", false, true, false}, Commit::FlushBeforeTheReplace, false},
      // Two renames leave no RPG_RT.lmt between them, however well flushed.
      {"rename, flush, rename, flush", {"previous tree, FAT", true, true, false}, Commit::TwoRenamesFlushedBetween,
       false},
      {"rename, rename, flush", {"previous tree, FAT", true, true, false}, Commit::TwoRenamesFlushedOnce, false},
      {"copy, replace, flush, replace, flush", {"previous tree, FAT", true, true, false},
       Commit::CopyReplaceFlushReplace, true},
      {"copy, replace, replace, flush", {"previous tree, FAT", true, true, false}, Commit::CopyReplaceReplaceThenFlush,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WalkFigures figures = walkPowerCuts(c.start, commitCopy(c.order, bytes));
    EXPECT_EQ(figures.broken.empty(), c.keepsThePromise) << firstBroken(figures);
    if (!figures.broken.empty()) {
      std::printf("[ power cut ] %s: %zu broken promises, first: %s\n", c.name, figures.broken.size(),
                  figures.broken.front().c_str());
    }
  }
}

}  // namespace
