// The check of the whole project: the map tree's verdict, the framing of
// RPG_RT.ldb and of the map files, and the copies of the map tree in reach,
// over project states built here on an in-memory disk.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "testing/map_tree_test_builder.h"
#include "testing/project_file_test_builder.h"
#include "core/project/project_reading.h"
#include "core/writing/project_rescue.h"
#include "lib/file_names.h"
#include "testing/faulting_file_system.h"
#include "testing/memory_file_system.h"
#include "testing/temporary_folder.h"

namespace {

const std::string PROJECT = "C:\\Juego";

std::string at(const std::string& name) { return joinPath(PROJECT, name); }

// Maps 1, 2, 4 and 200 of 8 KiB each, a sound database and the nested tree.
void addHealthyProject(MemoryFileSystem& disk) {
  disk.addFile(at("RPG_RT.ini"), "[RPG_RT]\r\nGameTitle=Demo\r\n");
  for (const char* map : {"Map0001.lmu", "Map0002.lmu", "Map0004.lmu", "Map0200.lmu"}) {
    disk.addFile(at(map), mapFileLayout(8 * 1024).bytes);
  }
  disk.addFile(at("RPG_RT.ldb"), databaseLayout(16 * 1024).bytes);
  disk.addFile(at("RPG_RT.lmt"), nestedTree().bytes());
}

std::string cutInHalf(const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }

// Zeros over the second half, chunk headers and end byte included (a file
// whose end was never written); zeros inside one chunk's bytes alone are no
// damage of the framing.
std::string zeroedTail(const std::string& bytes) {
  return bytes.substr(0, bytes.size() / 2) + std::string(bytes.size() - bytes.size() / 2, '\0');
}

struct CopySeen {
  std::string path;
  bool belongs;
  bool operator==(const CopySeen&) const = default;
};

struct ProjectState {
  const char* what;
  std::function<void(MemoryFileSystem&)> change;
  bool treeSerious;               // the map tree's own findings
  bool databaseDamaged;
  std::vector<std::string> damagedMaps;
  std::vector<std::int32_t> emptyMaps;
  std::vector<CopySeen> copies;   // newest first
};

std::vector<CopySeen> copiesSeen(const ProjectCheck& check) {
  std::vector<CopySeen> seen;
  for (const TreeCopyFinding& copy : check.copies) seen.push_back({copy.shownPath, copy.belongs});
  return seen;
}

TEST(ProjectFilesCheck, VerdictsOverProjectStates) {
  const std::string nested = nestedTree().bytes();
  // Another project's tree with this project's map numbers: its names are its own.
  TreeFileBuilder other;
  other.node(0, {chunk(1, "Otro juego"), chunk(4, number(0))});
  other.node(1, mapChunks("Isla", 0, 1));
  other.node(2, mapChunks("Faro", 1, 2));
  other.node(4, mapChunks("Muelle", 2, 3));
  other.node(200, mapChunks("Barco", 0, 1));
  other.order = {0, 1, 2, 4, 200};
  const ProjectState states[] = {
      {"a healthy project", [](MemoryFileSystem&) {}, false, false, {}, {}, {}},
      {"a healthy tree and a cut database",
       [](MemoryFileSystem& disk) { disk.addFile(at("RPG_RT.ldb"), cutInHalf(databaseLayout(16 * 1024).bytes)); },
       false, true, {}, {}, {}},
      {"a map file cut",
       [](MemoryFileSystem& disk) { disk.addFile(at("Map0002.lmu"), cutInHalf(mapFileLayout(8 * 1024).bytes)); },
       false, false, {"Map0002.lmu"}, {}, {}},
      {"a map file zeroed at the end",
       [](MemoryFileSystem& disk) { disk.addFile(at("Map0004.lmu"), zeroedTail(mapFileLayout(8 * 1024).bytes)); },
       false, false, {"Map0004.lmu"}, {}, {}},
      {"a map file with another banner",
       [](MemoryFileSystem& disk) { disk.addFile(at("Map0001.lmu"), databaseLayout(8 * 1024).bytes); }, false, false,
       {"Map0001.lmu"}, {}, {}},
      {"a 0-byte map file", [](MemoryFileSystem& disk) { disk.addFile(at("Map0200.lmu"), ""); }, false, false, {},
       {200}, {}},
      {"a damaged tree and copies named in Spanish and in English",
       [&](MemoryFileSystem& disk) {
         disk.addFile(at("RPG_RT.lmt"), cutInHalf(nested));
         disk.addFile(at("RPG_RT - copia.lmt"), nested);
         disk.setModificationTime(at("RPG_RT - copia.lmt"), 1700000000);
         disk.addFile(at("RPG_RT - Copy.lmt"), nested);
         disk.setModificationTime(at("RPG_RT - Copy.lmt"), 1700000100);
       },
       true, false, {}, {}, {{"RPG_RT - Copy.lmt", true}, {"RPG_RT - copia.lmt", true}}},
      {"a copy in a Backup folder",
       [&](MemoryFileSystem& disk) { disk.addFile(at("backup\\RPG_RT.lmt"), nested); }, false, false, {}, {},
       {{joinPath("Backup", "RPG_RT.lmt"), true}}},
      {"a copy from another project",
       [&](MemoryFileSystem& disk) { disk.addFile(at("de otro.lmt"), other.bytes()); }, false, false, {}, {},
       {{"de otro.lmt", false}}},
      {"two copies, the newer poorer",
       [&](MemoryFileSystem& disk) {
         disk.addFile(at("RPG_RT.lmt.old"), nested);
         disk.setModificationTime(at("RPG_RT.lmt.old"), 1600000000);
         disk.addFile(at("RPG_RT (1).lmt"), plainTreeFile("Demo", {1, 2, 4, 200}));
         disk.setModificationTime(at("RPG_RT (1).lmt"), 1700000000);
       },
       false, false, {}, {}, {{"RPG_RT (1).lmt", true}, {"RPG_RT.lmt.old", true}}},
  };
  for (const ProjectState& state : states) {
    SCOPED_TRACE(state.what);
    MemoryFileSystem disk;
    addHealthyProject(disk);
    state.change(disk);
    MemoryFileSystem before;
    before.copyFrom(disk);
    const ScopedFileSystem installed(disk);
    const ProjectCheck check = checkProject(PROJECT);
    EXPECT_EQ(hasSeriousFinding(check.findings), state.treeSerious);
    EXPECT_EQ(databaseDamaged(check), state.databaseDamaged);
    std::vector<std::string> damaged;
    std::vector<std::int32_t> empty;
    for (const MapFileFraming& map : check.mapFileTrouble) {
      if (map.framing.state == FRAMING_DAMAGED) damaged.push_back(map.name);
      if (map.framing.state == FRAMING_EMPTY) empty.push_back(map.number);
    }
    EXPECT_EQ(damaged, state.damagedMaps);
    EXPECT_EQ(damagedMapFileCount(check), state.damagedMaps.size());
    EXPECT_EQ(empty, state.emptyMaps);
    EXPECT_EQ(check.mapFilesFramed, 4u);
    EXPECT_EQ(copiesSeen(check), state.copies);
    // The check changes nothing and leaves nothing open.
    EXPECT_EQ(disk.counts().write, 0);
    EXPECT_EQ(disk.counts().rename + disk.counts().remove + disk.counts().replace + disk.counts().link, 0);
    EXPECT_EQ(disk.openStreamCount(), 0);
  }
}

TEST(ProjectFilesCheck, WhatTheCopiesKnowIsTold) {
  MemoryFileSystem disk;
  addHealthyProject(disk);
  disk.addFile(at("RPG_RT - copia.lmt"), nestedTree().bytes());
  const ScopedFileSystem installed(disk);
  const ProjectCheck check = checkProject(PROJECT);
  ASSERT_EQ(check.copies.size(), 1u);
  const TreeCopyKnowledge& knows = check.copies[0].knows;
  EXPECT_EQ(knows.nodes, 6u);
  EXPECT_EQ(knows.namedMaps, 4u);
  EXPECT_EQ(knows.nested, 3u);
  EXPECT_EQ(knows.startPlacesParty, 1);
}

// The plain reading (the regeneration's and the rescue's) does not look at
// the rest of the project: their runs cost what they did.
TEST(ProjectFilesCheck, OnlyTheWholeReadingLooksAtTheOtherFiles) {
  MemoryFileSystem disk;
  addHealthyProject(disk);
  const ScopedFileSystem installed(disk);
  const ProjectReading plain = readProject(PROJECT);
  EXPECT_EQ(plain.projectFilesRead, 0);
  EXPECT_EQ(plain.database.state, FRAMING_MISSING);
  const std::uint64_t plainBytes = disk.counts().bytesRead;
  disk.resetCounts();
  const ProjectReading whole = readWholeProject(PROJECT);
  EXPECT_EQ(whole.projectFilesRead, 1);
  EXPECT_EQ(whole.database.state, FRAMING_SOUND);
  EXPECT_EQ(whole.mapFilesFramed, 4u);
  // Each file once, in one read at these sizes (and the first bytes of the settings file, no copy).
  const std::uint64_t files = 4 * mapFileLayout(8 * 1024).bytes.size() + databaseLayout(16 * 1024).bytes.size();
  EXPECT_GE(disk.counts().bytesRead - plainBytes, files);
  EXPECT_LE(disk.counts().bytesRead - plainBytes, files + 64u);
}

// Each map file costs the check one open, one read and one close of the seam
// (openToRead, readAt, closeToRead: one call of the system each, on every
// platform) and nothing else: no look-up, no size, no listing of its own, the
// folder being listed once for all. Counted through the seam on the
// platform's real disk, so that the Windows programs are held to the calls of
// the native one.
TEST(ProjectFilesCheck, EachMapFileIsOpenedReadOnceAndClosed) {
  auto callsWith = [](int maps) {
    TemporaryFolder folder;
    folder.writeFile("RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
    folder.writeFile("RPG_RT.ldb", databaseLayout(4 * 1024).bytes);
    for (int i = 1; i <= maps; ++i) {
      folder.writeFile("Map000" + std::to_string(i) + ".lmu", mapFileLayout(4 * 1024).bytes);
    }
    FaultingFileSystem counting(realFileSystem());
    const ScopedFileSystem installed(counting);
    const ProjectReading reading = readWholeProject(folder.windowsPath());
    EXPECT_EQ(reading.mapFilesFramed, static_cast<std::uint32_t>(maps));
    EXPECT_TRUE(reading.mapFileTrouble.empty());
    std::array<int, FILE_SYSTEM_CALL_KINDS> calls{};
    for (std::size_t kind = 0; kind < FILE_SYSTEM_CALL_KINDS; ++kind) {
      calls[kind] = counting.calls(static_cast<FileSystemCall>(kind));
    }
    return calls;
  };
  const auto two = callsWith(2);
  const auto seven = callsWith(7);
  for (std::size_t kind = 0; kind < FILE_SYSTEM_CALL_KINDS; ++kind) {
    const auto call = static_cast<FileSystemCall>(kind);
    const bool perMap = call == FileSystemCall::Open || call == FileSystemCall::Read || call == FileSystemCall::Close;
    EXPECT_EQ(seven[kind] - two[kind], perMap ? 5 : 0) << fileSystemCallName(call);
  }
}

}  // namespace

// A file of 0 bytes at a name the tool writes holds nothing and is named, as
// listed; a 0-byte file at any other name, and a whole file at one of those
// names, is not. Deleting it, as the check advises, leaves nothing to name.
TEST(ProjectFilesCheck, EmptyFilesAtTheToolsNamesAreNamed) {
  const std::string nested = nestedTree().bytes();
  const char* const ownNames[] = {"RPG_RT.lmt.bak",
                                  "RPG_RT (copia de seguridad anterior).lmt",
                                  "RPG_RT (copia de seguridad anterior 3).lmt",
                                  "RPG_RT.lmt.tmp",
                                  "RPG_RT.lmt.undo",
                                  "RPG_RT.lmt.bak.tmp",
                                  "rpg_rt.lmt.copy.tmp"};
  for (const char* name : ownNames) {
    SCOPED_TRACE(name);
    MemoryFileSystem disk;
    addHealthyProject(disk);
    disk.addFile(at(name), "");
    disk.addFile(at("notas.lmt"), "");
    disk.addFile(at("RPG_RT (copia de seguridad anterior 2).lmt"), nested);
    {
      const ScopedFileSystem installed(disk);
      const ProjectCheck check = checkProject(PROJECT);
      EXPECT_EQ(check.emptyOwnFiles, std::vector<std::string>{name});
      EXPECT_EQ(disk.counts().write + disk.counts().remove + disk.counts().rename, 0);
      EXPECT_EQ(disk.openStreamCount(), 0);
    }
    ASSERT_TRUE(disk.remove(at(name)));
    const ScopedFileSystem installed(disk);
    EXPECT_TRUE(checkProject(PROJECT).emptyOwnFiles.empty());
  }
}
