// One body of seam calls, run against every file system the program may meet:
// the in-memory one the tests use, and the platform's real one (POSIX here,
// Windows under Wine in the cross build) in a fresh temporary folder. Each
// expects the same answers, so a rule of lib/file_system.h that one
// implementation breaks fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "lib/file_names.h"
#include "lib/file_system.h"
#include "testing/file_system_probe.h"
#include "testing/lock_holder.h"
#include "testing/memory_file_system.h"
#include "testing/temporary_folder.h"

namespace {

// The in-memory file system, with the folder the test works in.
class MemoryDisk {
 public:
  MemoryDisk() { disk_.addFolder(folder_); }
  FileSystem& system() { return disk_; }
  const std::string& folder() const { return folder_; }
  // The seam makes no folders; each disk makes them its own way.
  void makeFolder(const std::string& name) { disk_.addFolder(joinPath(folder_, name)); }
  // As on a disk without locks; true when done.
  bool refuseLocks() {
    disk_.setLocking(false);
    return true;
  }

  // Another process's hold on the folder. The in-memory disk keeps one holder
  // per folder whoever asks, and a process's death lets go of its hold.
  class OtherHolder {
   public:
    explicit OtherHolder(MemoryDisk& disk) : disk_(disk.disk_) { outcome_ = disk_.lockFolder(disk.folder_, lock_); }
    ~OtherHolder() { kill(); }
    LockOutcome outcome() const { return outcome_; }
    void kill() {
      if (lock_ != nullptr) disk_.unlockFolder(*lock_);
      lock_ = nullptr;
    }

   private:
    MemoryFileSystem& disk_;
    FolderLock* lock_ = nullptr;
    LockOutcome outcome_;
  };

 private:
  MemoryFileSystem disk_;
  std::string folder_ = "C:\\Contrato";
};

// The platform's real file system in a fresh temporary folder.
class RealDisk {
 public:
  FileSystem& system() { return realFileSystem(); }
  const std::string& folder() const { return folder_; }
  void makeFolder(const std::string& name) { temporary_.makeFolder(name); }
  // A real disk here has locks; the system's refusals are made through
  // strace by cli/quorvel_lock_refused_test.sh.
  bool refuseLocks() { return false; }

  // Another process, holding the folder until it is killed.
  class OtherHolder : public LockHolder {
   public:
    explicit OtherHolder(RealDisk& disk) : LockHolder(disk.folder()) {}
  };

 private:
  TemporaryFolder temporary_;
  std::string folder_ = temporary_.windowsPath();
};

template <typename Disk>
class FileSystemContract : public ::testing::Test {
 protected:
  FileSystem& fs() { return disk_.system(); }
  std::string at(const std::string& name) const { return joinPath(disk_.folder(), name); }

  // Creates (or truncates) the file with `bytes` and closes it.
  bool writeNew(const std::string& name, const std::string& bytes) {
    FileStream* stream = fs().open(at(name), StreamMode::WriteTruncate);
    if (stream == nullptr) return false;
    const bool written = fs().write(*stream, bytes.data(), bytes.size()) == bytes.size();
    const bool flushed = fs().flush(*stream);
    return fs().close(*stream) && written && flushed;
  }

  std::string contents(const std::string& name) { return readWholeFile(fs(), at(name)); }

  // The listing's names sorted (each implementation lists in its own order),
  // or {"<failed>"} when the folder could not be listed whole.
  std::vector<std::string> listed(const std::string& pattern) {
    std::vector<std::string> names;
    if (!fs().listFolder(pattern, [&](const std::string& name) {
          names.push_back(name);
          return true;
        })) {
      return {"<failed>"};
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  Disk disk_;
};

using Disks = ::testing::Types<MemoryDisk, RealDisk>;
class DiskNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, MemoryDisk> ? "memory" : "real";
  }
};
TYPED_TEST_SUITE(FileSystemContract, Disks, DiskNames);

TYPED_TEST(FileSystemContract, StreamsWriteReadSeekAndTell) {
  FileSystem& fs = this->fs();
  FileStream* stream = fs.open(this->at("data.bin"), StreamMode::WriteTruncate);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(fs.write(*stream, "hello world", 11), 11u);
  EXPECT_EQ(fs.tell(*stream), 11);
  EXPECT_TRUE(fs.seek(*stream, 6));
  EXPECT_EQ(fs.write(*stream, "W", 1), 1u);
  EXPECT_EQ(fs.tell(*stream), 7);
  EXPECT_TRUE(fs.flush(*stream));
  EXPECT_TRUE(fs.close(*stream));
  EXPECT_EQ(this->contents("data.bin"), "hello World");

  stream = fs.open(this->at("data.bin"), StreamMode::Read);
  ASSERT_NE(stream, nullptr);
  char buffer[16] = {};
  EXPECT_TRUE(fs.seek(*stream, 6));
  EXPECT_EQ(fs.read(*stream, buffer, sizeof buffer), 5u);
  EXPECT_EQ(std::string(buffer, 5), "World");
  EXPECT_EQ(fs.read(*stream, buffer, sizeof buffer), 0u) << "at the end";
  EXPECT_TRUE(fs.seekToEnd(*stream));
  EXPECT_EQ(fs.tell(*stream), 11);
  EXPECT_TRUE(fs.close(*stream));

  // Append writes at the end; ReadWriteCreate starts afresh; ReadWrite keeps the bytes.
  stream = fs.open(this->at("data.bin"), StreamMode::Append);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(fs.write(*stream, "!", 1), 1u);
  EXPECT_TRUE(fs.close(*stream));
  EXPECT_EQ(this->contents("data.bin"), "hello World!");
  stream = fs.open(this->at("data.bin"), StreamMode::ReadWrite);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(fs.write(*stream, "J", 1), 1u);
  EXPECT_TRUE(fs.close(*stream));
  EXPECT_EQ(this->contents("data.bin"), "Jello World!");
  stream = fs.open(this->at("data.bin"), StreamMode::ReadWriteCreate);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(fs.write(*stream, "xy", 2), 2u);
  EXPECT_TRUE(fs.seek(*stream, 0));
  EXPECT_EQ(fs.read(*stream, buffer, sizeof buffer), 2u);
  EXPECT_TRUE(fs.close(*stream));
  EXPECT_EQ(this->contents("data.bin"), "xy");

  // Only the creating modes make a file.
  EXPECT_EQ(fs.open(this->at("missing.bin"), StreamMode::Read), nullptr);
  EXPECT_EQ(fs.open(this->at("missing.bin"), StreamMode::ReadWrite), nullptr);
  EXPECT_EQ(fs.entryKind(this->at("missing.bin")), EntryKind::Missing);
}

// Reading without a stream: reads at offsets, fewer bytes only where the file
// ends, the size, the name matched without regard to case inside a run's
// reading or outside, and never a folder or a missing file.
TYPED_TEST(FileSystemContract, FilesAreReadAtOffsetsWithoutAStream) {
  FileSystem& fs = this->fs();
  ASSERT_TRUE(this->writeNew("Map0001.lmu", "hello world"));
  this->disk_.makeFolder("Sub");
  for (int held = 0; held < 2; ++held) {
    SCOPED_TRACE(held ? "within a run" : "outside a run");
    std::optional<FolderReadScope> run;
    if (held) run.emplace();
    for (const char* spelled : {"Map0001.lmu", "MAP0001.LMU"}) {
      ReadHandle file;
      ASSERT_TRUE(fs.openToRead(this->at(spelled), file)) << spelled;
      char buffer[32] = {};
      EXPECT_EQ(fs.readAt(file, 0, buffer, 5), 5);
      EXPECT_EQ(std::string(buffer, 5), "hello");
      EXPECT_EQ(fs.readAt(file, 6, buffer, sizeof buffer), 5) << "fewer where the file ends";
      EXPECT_EQ(std::string(buffer, 5), "world");
      EXPECT_EQ(fs.readAt(file, 11, buffer, sizeof buffer), 0) << "at the end";
      EXPECT_EQ(fs.readAt(file, 2, buffer, 3), 3) << "back again";
      EXPECT_EQ(std::string(buffer, 3), "llo");
      EXPECT_EQ(fs.sizeOf(file), 11);
      EXPECT_TRUE(fs.closeToRead(file));
    }
    ReadHandle none;
    EXPECT_FALSE(fs.openToRead(this->at("Map0002.lmu"), none)) << "missing";
    EXPECT_FALSE(fs.openToRead(this->at("Sub"), none)) << "a folder";
    EXPECT_FALSE(fs.openToRead(joinPath(this->at("Nada"), "Map0001.lmu"), none)) << "a missing folder";
  }
}

// The one case rule: the last name of a path is matched without regard to case.
TYPED_TEST(FileSystemContract, TheLastNameIsMatchedWithoutRegardToCase) {
  FileSystem& fs = this->fs();
  ASSERT_TRUE(this->writeNew("Notas.txt", "abc"));
  this->disk_.makeFolder("Sub");
  EXPECT_EQ(this->contents("NOTAS.TXT"), "abc");
  EXPECT_EQ(this->contents("notas.txt"), "abc");
  struct Case {
    const char* name;
    EntryKind kind;
  } cases[] = {
      {"Notas.txt", EntryKind::File},  {"NOTAS.TXT", EntryKind::File},   {"notas.txt", EntryKind::File},
      {"Sub", EntryKind::Folder},      {"SUB", EntryKind::Folder},       {"nada.txt", EntryKind::Missing},
  };
  for (const Case& c : cases) EXPECT_EQ(fs.entryKind(this->at(c.name)), c.kind) << c.name;
  EXPECT_EQ(fs.entryKind(this->at("")), EntryKind::Folder) << "the folder itself";
  EXPECT_EQ(fs.entryKind(joinPath(this->at("nada"), "notas.txt")), EntryKind::Missing) << "a missing folder";
  // Writing through another spelling reaches the same file.
  ASSERT_TRUE(this->writeNew("NOTAS.txt", "de nuevo"));
  EXPECT_EQ(this->listed(this->at("*.txt")), std::vector<std::string>{"Notas.txt"});
  EXPECT_TRUE(fs.remove(this->at("notas.TXT")));
  EXPECT_EQ(fs.entryKind(this->at("Notas.txt")), EntryKind::Missing);
}

TYPED_TEST(FileSystemContract, RemoveRenameLinkAndReplace) {
  FileSystem& fs = this->fs();
  ASSERT_TRUE(this->writeNew("a.bin", "A"));
  ASSERT_TRUE(this->writeNew("b.bin", "B"));
  ASSERT_TRUE(this->writeNew("c.bin", "C"));

  // rename never replaces.
  EXPECT_FALSE(fs.rename(this->at("a.bin"), this->at("b.bin")));
  EXPECT_EQ(this->contents("a.bin"), "A");
  EXPECT_EQ(this->contents("b.bin"), "B");
  EXPECT_TRUE(fs.rename(this->at("a.bin"), this->at("d.bin")));
  EXPECT_EQ(fs.entryKind(this->at("a.bin")), EntryKind::Missing);
  EXPECT_EQ(this->contents("d.bin"), "A");
  EXPECT_FALSE(fs.rename(this->at("a.bin"), this->at("e.bin"))) << "a missing source";

  // link gives a second name to the same bytes, never over an existing name.
  EXPECT_FALSE(fs.link(this->at("d.bin"), this->at("b.bin")));
  EXPECT_FALSE(fs.link(this->at("nada.bin"), this->at("e.bin")));
  EXPECT_TRUE(fs.link(this->at("d.bin"), this->at("e.bin")));
  EXPECT_EQ(this->contents("e.bin"), "A");
  EXPECT_TRUE(fs.remove(this->at("d.bin")));
  EXPECT_EQ(this->contents("e.bin"), "A") << "the second name outlives the first";

  // replace moves over an existing name in one step, or to a free one.
  EXPECT_TRUE(fs.replace(this->at("c.bin"), this->at("b.bin")));
  EXPECT_EQ(this->contents("b.bin"), "C");
  EXPECT_EQ(fs.entryKind(this->at("c.bin")), EntryKind::Missing);
  EXPECT_TRUE(fs.replace(this->at("b.bin"), this->at("f.bin")));
  EXPECT_EQ(this->contents("f.bin"), "C");
  EXPECT_FALSE(fs.replace(this->at("nada.bin"), this->at("f.bin")));
  this->disk_.makeFolder("sub");
  EXPECT_FALSE(fs.replace(this->at("f.bin"), this->at("sub"))) << "a folder is never replaced";
  EXPECT_EQ(this->contents("f.bin"), "C");

  // remove takes files only, and only existing ones.
  EXPECT_FALSE(fs.remove(this->at("nada.bin")));
  EXPECT_FALSE(fs.remove(this->at("sub")));
  EXPECT_TRUE(fs.remove(this->at("e.bin")));
  EXPECT_TRUE(fs.remove(this->at("f.bin")));
  EXPECT_EQ(this->listed(this->at("*")), std::vector<std::string>{});
}

TYPED_TEST(FileSystemContract, ListingMatchesWildcardsAndSkipsFolders) {
  // No "map12.lmu": Windows lists it for "map????.lmu" (as wildcardMatch
  // does), Wine's matcher does not.
  for (const char* name :
       {"map0001.lmu", "MAP0002.LMU", "map00003.lmu", "map0001.lmu.bak", "notas.txt", "RPG_RT.lmt"}) {
    ASSERT_TRUE(this->writeNew(name, "")) << name;
  }
  this->disk_.makeFolder("map0004.lmu");
  using Names = std::vector<std::string>;
  EXPECT_EQ(this->listed(this->at("map????.lmu")), (Names{"MAP0002.LMU", "map0001.lmu"}));
  EXPECT_EQ(this->listed(this->at("*.TXT")), (Names{"notas.txt"}));
  EXPECT_EQ(this->listed(this->at("rpg_rt.lmt")), (Names{"RPG_RT.lmt"}));
  EXPECT_EQ(this->listed(this->at("*.bak")), (Names{"map0001.lmu.bak"}));
  EXPECT_EQ(this->listed(this->at("*.ldb")), (Names{}));
  EXPECT_EQ(this->listed(this->at("*")),
            (Names{"MAP0002.LMU", "RPG_RT.lmt", "map00003.lmu", "map0001.lmu", "map0001.lmu.bak", "notas.txt"}));
  EXPECT_EQ(this->listed(joinPath(this->at("nada"), "*")), (Names{"<failed>"})) << "a missing folder";
  // The listing stops when asked to.
  int seen = 0;
  EXPECT_TRUE(this->fs().listFolder(this->at("*"), [&](const std::string&) { return ++seen < 2; }));
  EXPECT_EQ(seen, 2);
}

TYPED_TEST(FileSystemContract, SyncFolderFlushesAnExistingFolderOnly) {
  FileSystem& fs = this->fs();
  ASSERT_TRUE(this->writeNew("a.bin", "A"));
  ASSERT_TRUE(fs.rename(this->at("a.bin"), this->at("b.bin")));
  EXPECT_TRUE(fs.syncFolder(this->disk_.folder()));
  EXPECT_FALSE(fs.syncFolder(this->at("nada")));
  EXPECT_EQ(this->contents("b.bin"), "A");
}

TYPED_TEST(FileSystemContract, EntryDetailsTellKindAndTimeOfTheEntryItself) {
  FileSystem& fs = this->fs();
  const auto before = static_cast<std::int64_t>(std::time(nullptr));
  ASSERT_TRUE(this->writeNew("Copia.lmt", "bytes"));
  const auto after = static_cast<std::int64_t>(std::time(nullptr));
  this->disk_.makeFolder("Backup");
  const EntryDetails file = fs.entryDetails(this->at("COPIA.LMT"));  // matched without regard to case
  EXPECT_EQ(file.kind, EntryKind::File);
  EXPECT_EQ(file.symbolicLink, 0);
  // File times may be kept in steps of up to two seconds (FAT).
  EXPECT_GE(file.modified, before - 2);
  EXPECT_LE(file.modified, after + 2);
  EXPECT_EQ(fs.entryDetails(this->at("backup")).kind, EntryKind::Folder);
  EXPECT_EQ(fs.entryDetails(this->at("nada.lmt")).kind, EntryKind::Missing);
  EXPECT_EQ(fs.entryDetails(joinPath(this->at("nada"), "x.lmt")).kind, EntryKind::Missing) << "a missing folder";
}

}  // namespace

// One run at a time: a second holder (this process again) gets Busy at once
// until the first lets go; nothing is left that a listing shows; a folder
// that is not there needs no lock.
TYPED_TEST(FileSystemContract, FolderLockKeepsOutASecondHolderUntilReleased) {
  const std::string folder = this->disk_.folder();
  FolderLock* first = nullptr;
  FolderLock* second = nullptr;
  ASSERT_EQ(this->fs().lockFolder(folder, first), LockOutcome::Held);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(this->fs().lockFolder(folder, second), LockOutcome::Busy);
  EXPECT_EQ(second, nullptr);
  this->fs().unlockFolder(*first);
  ASSERT_EQ(this->fs().lockFolder(folder, second), LockOutcome::Held);
  this->fs().unlockFolder(*second);
  EXPECT_EQ(this->listed(this->at("*")), std::vector<std::string>{});
  EXPECT_EQ(this->fs().lockFolder(this->at("missing"), first), LockOutcome::NotWritable);
  EXPECT_EQ(first, nullptr);
}

// Another process's hold is seen both ways, and its death (killed, never
// letting go itself) frees the folder at once.
TYPED_TEST(FileSystemContract, FolderLockOfAnotherProcessIsSeenAndEndsWithIt) {
  const std::string folder = this->disk_.folder();
  FolderLock* lock = nullptr;
  {
    typename TypeParam::OtherHolder other(this->disk_);
    ASSERT_EQ(other.outcome(), LockOutcome::Held);
    EXPECT_EQ(this->fs().lockFolder(folder, lock), LockOutcome::Busy);
    other.kill();
    ASSERT_EQ(this->fs().lockFolder(folder, lock), LockOutcome::Held);
  }
  {
    typename TypeParam::OtherHolder other(this->disk_);
    EXPECT_EQ(other.outcome(), LockOutcome::Busy);
  }
  this->fs().unlockFolder(*lock);
  typename TypeParam::OtherHolder other(this->disk_);
  EXPECT_EQ(other.outcome(), LockOutcome::Held) << "released on close";
}

// Where the lock cannot be taken for another reason than another holder, the
// answer is Unsupported, never Held: a run stops rather than go on unguarded.
TYPED_TEST(FileSystemContract, FolderLockThatCannotBeTakenIsRefused) {
  if (!this->disk_.refuseLocks()) GTEST_SKIP() << "this disk locks";
  FolderLock* lock = nullptr;
  EXPECT_EQ(this->fs().lockFolder(this->disk_.folder(), lock), LockOutcome::Unsupported);
  EXPECT_EQ(lock, nullptr);
}

// A folder at the lock file's name is named as what is in the way, never
// taken for a disk without locks (whose advice, a local disk, would not help).
TYPED_TEST(FileSystemContract, AFolderAtTheLockFilesNameIsInTheWay) {
  this->disk_.makeFolder(FOLDER_LOCK_FILE_NAME);
  FolderLock* lock = nullptr;
  EXPECT_EQ(this->fs().lockFolder(this->disk_.folder(), lock), LockOutcome::InTheWay);
  EXPECT_EQ(lock, nullptr);
}
