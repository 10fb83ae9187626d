#include "core/project/map_tree_copies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/project/project_file_names.h"
#include "core/tree/map_tree_reader.h"
#include "lib/file_names.h"
#include "lib/wildcard_match.h"
#include "testing/map_tree_test_builder.h"
#include "testing/memory_file_system.h"
#include "testing/temporary_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#endif

namespace {

const std::string PROJECT = "C:\\Juego";

std::string at(const std::string& name) { return PROJECT + "\\" + name; }

std::vector<std::string> shownPaths(const TreeCopies& copies) {
  std::vector<std::string> paths;
  for (const TreeCopy& copy : copies.copies) paths.push_back(copy.shownPath);
  return paths;
}

// A project folder holding the usual files, the project's own tree, its
// backup and temporary file, and files that only look like copies.
void addProject(MemoryFileSystem& disk, const std::string& tree) {
  disk.addFile(at("RPG_RT.ini"), "[RPG_RT]\r\nGameTitle=Demo\r\n");
  for (const char* map : {"Map0001.lmu", "Map0002.lmu", "Map0004.lmu", "Map0200.lmu"}) disk.addFile(at(map), "");
  disk.addFile(at("RPG_RT.ldb"), "\x0BLcfDataBase");
  disk.addFile(at("RPG_RT.lmt"), tree);
  disk.addFile(at("RPG_RT.lmt.bak"), tree);
  disk.addFile(at("rpg_rt.lmt.tmp"), tree);
  disk.addFile(at("notas.lmt"), "not a tree at all");
  disk.addFile(at("corto.lmt"), "\x0ALcfMap");
}

TEST(TreeCopies, AnyFileOpeningWithTheBannerIsACopyWhateverItsName) {
  MemoryFileSystem disk;
  const std::string nested = nestedTree().bytes();
  addProject(disk, nested);
  const char* names[] = {"RPG_RT - copia.lmt", "RPG_RT (1).lmt", "RPG_RT.lmt.old", "RPG_RT (conflicted copy).lmt",
                         "arbol sin extension"};
  std::int64_t time = 1700000000;
  for (const char* name : names) {
    disk.addFile(at(name), nested);
    disk.setModificationTime(at(name), time++);
  }
  disk.addFile(at("Backup\\RPG_RT.lmt"), nested);
  disk.setModificationTime(at("Backup\\RPG_RT.lmt"), 1600000000);
  disk.addFile(at("COPIAS\\viejo.lmt"), nested);
  disk.setModificationTime(at("COPIAS\\viejo.lmt"), 1500000000);
  disk.addFile(at("Otra carpeta\\RPG_RT.lmt"), nested);  // not named like a backup folder
  const ScopedFileSystem installed(disk);
  const TreeCopies copies = findTreeCopies(PROJECT);
  // Newest first; the project's own three files, the map files and the database are no copies.
  EXPECT_EQ(shownPaths(copies),
            (std::vector<std::string>{"arbol sin extension", "RPG_RT (conflicted copy).lmt", "RPG_RT.lmt.old",
                                      "RPG_RT (1).lmt", "RPG_RT - copia.lmt", joinPath("Backup", "RPG_RT.lmt"),
                                      joinPath("Copias", "viejo.lmt")}));
  for (const TreeCopy& copy : copies.copies) {
    EXPECT_EQ(copy.reason, TREE_COPY_READ) << copy.shownPath;
    EXPECT_EQ(copy.file.bytes, nested) << copy.shownPath;
  }
  EXPECT_EQ(copies.copies[0].modified, 1700000004);
  EXPECT_EQ(copies.skipped, 0u);
  // Only read.
  EXPECT_EQ(disk.counts().write, 0);
  EXPECT_EQ(disk.counts().rename, 0);
  EXPECT_EQ(disk.counts().remove, 0);
  EXPECT_EQ(disk.openStreamCount(), 0);
}

TEST(TreeCopies, AtMostTheLimitIsReadTheNewestFirstAndTheRestCounted) {
  MemoryFileSystem disk;
  const std::string tree = plainTreeFile("Demo", {1, 2});
  addProject(disk, tree);
  const std::size_t extra = 6;
  for (std::size_t i = 0; i < TREE_COPIES_READ_LIMIT + extra; ++i) {
    const std::string name = "copia " + std::to_string(i) + ".lmt";
    disk.addFile(at(name), tree);
    disk.setModificationTime(at(name), static_cast<std::int64_t>(1000 + i));
  }
  const ScopedFileSystem installed(disk);
  disk.resetCounts();
  const TreeCopies copies = findTreeCopies(PROJECT);
  ASSERT_EQ(copies.copies.size(), TREE_COPIES_READ_LIMIT);
  EXPECT_EQ(copies.skipped, extra);
  EXPECT_EQ(copies.copies.front().shownPath, "copia " + std::to_string(TREE_COPIES_READ_LIMIT + extra - 1) + ".lmt");
  EXPECT_EQ(copies.copies.back().shownPath, "copia " + std::to_string(extra) + ".lmt");
}

// The copies the tool kept of older backups are read first and always,
// however many there are and however old: the oldest holds the named tree
// the later plain runs replaced. Only the other copies count to the limit.
TEST(TreeCopies, TheToolsKeptCopiesAreAlwaysReadFirst) {
  MemoryFileSystem disk;
  const std::string tree = plainTreeFile("Demo", {1, 2});
  addProject(disk, tree);
  const std::size_t kept = 100;
  for (std::size_t n = 1; n <= kept; ++n) {
    const std::string name = olderBackupCopyName(static_cast<int>(n));
    disk.addFile(at(name), n == 1 ? nestedTree().bytes() : tree);
    disk.setModificationTime(at(name), static_cast<std::int64_t>(n));  // older than any other copy
  }
  disk.addFile(at("Backup\\" + olderBackupCopyName(1)), tree);  // not the tool's: in another folder
  disk.setModificationTime(at("Backup\\" + olderBackupCopyName(1)), 5000);
  for (std::size_t i = 0; i < TREE_COPIES_READ_LIMIT + 3; ++i) {
    const std::string name = "copia " + std::to_string(i) + ".lmt";
    disk.addFile(at(name), tree);
    disk.setModificationTime(at(name), static_cast<std::int64_t>(1000 + i));
  }
  const ScopedFileSystem installed(disk);
  const TreeCopies copies = findTreeCopies(PROJECT);
  ASSERT_EQ(copies.copies.size(), kept + TREE_COPIES_READ_LIMIT);
  EXPECT_EQ(copies.skipped, 4u);
  for (std::size_t k = 0; k < kept; ++k) {
    EXPECT_EQ(copies.copies[k].keptByTool, static_cast<int>(kept - k)) << "the newest kept first";
    EXPECT_EQ(copies.copies[k].reason, TREE_COPY_READ);
  }
  EXPECT_EQ(copies.copies[kept - 1].file.record.nodes.size(), 6u) << "the oldest, named tree is read";
  EXPECT_EQ(copies.copies[kept].shownPath, joinPath("Backup", olderBackupCopyName(1)));
  EXPECT_EQ(copies.copies[kept].keptByTool, 0);
}

// A folder of thousands of other files: only the first FILES_LOOKED_AT_LIMIT
// have their first bytes read; the rest are counted, not opened.
TEST(TreeCopies, AtMostTheLimitOfFilesOfAFolderIsLookedAt) {
  MemoryFileSystem disk;
  addProject(disk, plainTreeFile("Demo", {1}));
  for (std::size_t i = 0; i < FILES_LOOKED_AT_LIMIT; ++i) disk.addFile(at("otro " + std::to_string(i) + ".txt"), "x");
  disk.addFile(at("RPG_RT - copia.lmt"), plainTreeFile("Demo", {1}));  // listed last
  const ScopedFileSystem installed(disk);
  disk.resetCounts();
  const TreeCopies copies = findTreeCopies(PROJECT);
  EXPECT_TRUE(copies.copies.empty());
  // The project's own files before them (RPG_RT.ini, notas.lmt, corto.lmt) count toward the limit too.
  EXPECT_EQ(copies.skipped, 4u);
  EXPECT_LE(static_cast<std::size_t>(disk.counts().open), FILES_LOOKED_AT_LIMIT);
}

TEST(TreeCopies, AHugeCopyIsReadOnlyUpToTheLimit) {
  MemoryFileSystem disk;
  addProject(disk, plainTreeFile("Demo", {1}));
  disk.addFile(at("enorme.lmt"), plainTreeFile("Demo", {1}) + std::string(MAP_TREE_READ_LIMIT, 'x'));
  const ScopedFileSystem installed(disk);
  const TreeCopies copies = findTreeCopies(PROJECT);
  ASSERT_EQ(copies.copies.size(), 1u);
  EXPECT_EQ(copies.copies[0].file.bytes.size(), MAP_TREE_READ_LIMIT);
  EXPECT_EQ(copies.copies[0].cutAtLimit, 1);
}

// Five copies of 15 MiB would hold 75 MiB: the fifth is read up to what is
// left of the 64 MiB, so the sixth, older one is only counted.
TEST(TreeCopies, TheCopiesReadHoldAtMostTheirBytesLimit) {
  MemoryFileSystem disk;
  addProject(disk, plainTreeFile("Demo", {1}));
  const std::string big = plainTreeFile("Demo", {1}) + std::string(15u << 20, 'x');
  for (int i = 0; i < 6; ++i) {
    const std::string name = "grande " + std::to_string(i) + ".lmt";
    disk.addFile(at(name), big);
    disk.setModificationTime(at(name), 2000 - i);
  }
  const ScopedFileSystem installed(disk);
  const TreeCopies copies = findTreeCopies(PROJECT);
  std::size_t held = 0;
  for (const TreeCopy& copy : copies.copies) held += copy.file.bytes.size();
  EXPECT_EQ(held, TREE_COPIES_BYTES_LIMIT);
  ASSERT_EQ(copies.copies.size(), 5u);
  EXPECT_EQ(copies.copies[3].cutAtLimit, 0);
  EXPECT_EQ(copies.copies[4].cutAtLimit, 1);
  EXPECT_EQ(copies.skipped, 1u);
}

TEST(TreeCopies, WhatACopyKnows) {
  const TreeCopyKnowledge nested = treeCopyKnowledge(readMapTree(nestedTree().bytes()));
  EXPECT_EQ(nested.nodes, 6u);
  EXPECT_EQ(nested.namedMaps, 4u);
  EXPECT_EQ(nested.nested, 3u);
  EXPECT_EQ(nested.areas, 1u);
  EXPECT_EQ(nested.startPlacesParty, 1);
  EXPECT_EQ(nested.damaged, 0);
  const TreeCopyKnowledge plain = treeCopyKnowledge(readMapTree(plainTreeFile("Demo", {1, 2})));
  EXPECT_EQ(plain.nodes, 3u);
  EXPECT_EQ(plain.namedMaps, 0u);
  EXPECT_EQ(plain.nested, 0u);
  EXPECT_EQ(plain.startPlacesParty, 0);
  const std::string cut = nestedTree().bytes();
  EXPECT_EQ(treeCopyKnowledge(readMapTree(cut.substr(0, cut.size() / 2))).damaged, 1);
}

#ifndef _WIN32
// On a real disk: a symbolic link to a tree and a file without read
// permission, whose names mention the map tree, are named with their reason;
// a link and a pipe are never opened (a pipe would block the open); a link
// to a device and a link in place of a backup folder are not followed.
TEST(TreeCopies, LinksPipesAndUnreadableFilesAreNamedAndNeverOpened) {
  namespace fs = std::filesystem;
  TemporaryFolder project;
  TemporaryFolder elsewhere;
  const std::string nested = nestedTree().bytes();
  project.writeFile("RPG_RT.lmt", nested);
  project.writeFile("RPG_RT - copia.lmt", nested);
  elsewhere.writeFile("RPG_RT.lmt", nested);
  fs::create_symlink(elsewhere.pathOf("RPG_RT.lmt"), project.pathOf("enlace.lmt"));
  fs::create_symlink("/dev/zero", project.pathOf("cero.lmt"));
  ASSERT_EQ(mkfifo(project.pathOf("tuberia.lmt").c_str(), 0600), 0);
  project.writeFile("cerrado.lmt", nested);
  ASSERT_EQ(chmod(project.pathOf("cerrado.lmt").c_str(), 0), 0);
  fs::create_directory_symlink(elsewhere.path(), project.pathOf("backup"));
  alarm(20);
  const TreeCopies copies = findTreeCopies(project.windowsPath());
  alarm(0);
  std::vector<std::string> read;
  std::vector<std::string> links;
  std::vector<std::string> unreadable;
  for (const TreeCopy& copy : copies.copies) {
    if (copy.reason == TREE_COPY_READ) read.push_back(copy.shownPath);
    if (copy.reason == TREE_COPY_SYMBOLIC_LINK) links.push_back(copy.shownPath);
    if (copy.reason == TREE_COPY_CANNOT_READ) unreadable.push_back(copy.shownPath);
  }
  std::sort(links.begin(), links.end());
  // The link to a device is not even listed (the listing yields plain files only).
  EXPECT_EQ(links, (std::vector<std::string>{"enlace.lmt"}));
  // root reads every file: only an ordinary user meets the closed one.
  if (geteuid() != 0) {
    EXPECT_EQ(read, (std::vector<std::string>{"RPG_RT - copia.lmt"}));
    EXPECT_EQ(unreadable, (std::vector<std::string>{"cerrado.lmt"}));
  } else {
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, (std::vector<std::string>{"RPG_RT - copia.lmt", "cerrado.lmt"}));
  }
  chmod(project.pathOf("cerrado.lmt").c_str(), 0600);
}
#endif

// A map file's name is told as the map list's pattern "map????.lmu" tells it.
TEST(TreeCopies, AMapFileNameIsWhatTheMapPatternMatches) {
  for (const char* name : {"Map0001.lmu", "MAP0001.LMU", "map1.lmu", "Map.lmu", "Map 001.lmu", "Map00001.lmu",
                           "Map0001.lmu.bak", "Map0.1.lmu", "Map0001.lmt", "Mapa.lmu", "xMap0001.lmu", "map.lmu",
                           "Map0001.lm", "Map0001lmu", "RPG_RT.lmt", ".lmu", "map....lmu", "MAP00A1.lMu"}) {
    EXPECT_EQ(isMapFileName(name), wildcardMatch("map????.lmu", name)) << name;
  }
}

}  // namespace
