/*
 * Checks how projectCodePage settles a project's code page from sample projects in several code
 * pages, with the system page and the user's choice held by scoped overrides. Each test builds a
 * ProjectReading by hand, fills only the title and the tree files it needs, and reads codePage,
 * source and beyondAscii.
 */
#include "core/project/project_code_page.h"

#include <gtest/gtest.h>

#include "core/project/project_reading.h"
#include "core/tree/tree_file.h"
#include "testing/map_tree_test_builder.h"
#include "testing/maker_names.h"

namespace {

// A named tree of the project's maps: the root named `root`, then maps 1, 2... named `names`.
std::string namedTree(const std::string& root, const std::vector<std::string>& names) {
  // Node 0 is the root, holding `root` in chunk 1. Each name then becomes node i + 1, and order
  // lists the ids 0, 1, 2... in sequence.
  TreeFileBuilder tree;
  tree.node(0, {chunk(1, root), chunk(4, number(0))});
  tree.order = {0};
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    tree.node(i + 1, mapChunks(names[i], 0, 1));
    tree.order.push_back(i + 1);
  }
  return tree.bytes();
}

const MakerProject& makerProject(CodePage codePage) {
  for (std::size_t i = 0; i < MAKER_PROJECT_COUNT; ++i) {
    if (MAKER_PROJECTS[i].codePage == codePage) return MAKER_PROJECTS[i];
  }
  // An unmatched code page falls back to the first project, so a missing entry would test the
  // wrong page without failing here.
  return MAKER_PROJECTS[0];
}

std::vector<std::string> namesOf(const MakerProject& project) {
  std::vector<std::string> names;
  for (const MakerText& name : project.names) names.push_back(name.bytes);
  return names;
}

ProjectReading readingOf(const MakerProject& project) {
  // Only the title and the current tree are set; the backup and copies stay default.
  ProjectReading reading;
  reading.title = project.title.bytes;
  reading.current = treeFileOf(namedTree(project.title.bytes, namesOf(project)));
  return reading;
}

TEST(ProjectCodePage, IsToldFromTheTitleAndTheNames) {
  // With a 1252 system page, every expected page differs from the system's, so a match proves
  // detection rather than fallback.
  const ScopedSystemCodePage spanish{SystemCodePageStandIn{1252}};
  for (const CodePage codePage : {932, 936, 949, 950, 1251}) {
    const ProjectCodePage found = projectCodePage(readingOf(makerProject(codePage)));
    EXPECT_EQ(found.codePage, codePage);
    EXPECT_EQ(found.source, CODE_PAGE_DETECTED) << codePage;
    EXPECT_TRUE(found.beyondAscii);
  }
}

TEST(ProjectCodePage, TheUsersChoiceComesFirst) {
  // 1251 is chosen over a project whose bytes read as 950.
  const ScopedCodePageChoice chosen{CodePageChoice{1251}};
  const ProjectCodePage found = projectCodePage(readingOf(makerProject(950)));
  EXPECT_EQ(found.codePage, 1251);
  EXPECT_EQ(found.source, CODE_PAGE_CHOSEN);
}

TEST(ProjectCodePage, PlainAsciiTakesTheSystems) {
  // "Castle" and "MAP0002" are pure ASCII, so nothing is detected and the system's 932 stands.
  const ScopedSystemCodePage japanese{SystemCodePageStandIn{932}};
  ProjectReading reading;
  reading.title = "Demo";
  reading.current = treeFileOf(namedTree("Demo", {"Castle", "MAP0002"}));
  const ProjectCodePage found = projectCodePage(reading);
  EXPECT_EQ(found.codePage, 932);
  EXPECT_EQ(found.source, CODE_PAGE_FROM_SYSTEM);
  EXPECT_FALSE(found.beyondAscii);
}

TEST(ProjectCodePage, ASystemCodePageNoneKnowsGivesWindows1252) {
  // 437 is passed as the system page; the expectation holds only while it is not a known code
  // page.
  const ProjectCodePage found = codePageOfTexts({"Demo"}, CODE_PAGE_NONE, 437);
  EXPECT_EQ(found.codePage, CODE_PAGE_WINDOWS_1252);
}

// The plain run's tree holds no names: those of the backup it replaced tell.
TEST(ProjectCodePage, TheBackupsNamesCountBesideAPlainTree) {
  const ScopedSystemCodePage spanish{SystemCodePageStandIn{1252}};
  const MakerProject& big5 = makerProject(950);
  ProjectReading reading;
  reading.title = "Demo";
  // The plain tree has no names, so the test expects the Big5 backup's names to decide 950.
  reading.current = treeFileOf(plainTreeFile("Demo", {1, 2}));
  reading.backup = treeFileOf(namedTree(big5.title.bytes, namesOf(big5)));
  EXPECT_EQ(projectCodePage(reading).codePage, 950);
}

// A sound named tree tells alone: a backup of another project's names does not count.
TEST(ProjectCodePage, ABackupBesideASoundNamedTreeDoesNotCount) {
  const ScopedSystemCodePage spanish{SystemCodePageStandIn{1252}};
  ProjectReading reading = readingOf(makerProject(932));
  const MakerProject& russian = makerProject(1251);
  reading.backup = treeFileOf(namedTree(russian.title.bytes, namesOf(russian)));
  EXPECT_EQ(projectCodePage(reading).codePage, 932);
}

TEST(ProjectCodePage, TheCopyNamedToRescueFromCounts) {
  const ScopedSystemCodePage spanish{SystemCodePageStandIn{1252}};
  const MakerProject& korean = makerProject(949);
  ProjectReading reading;
  reading.title = "Demo";
  // A nonempty copyPath alone brings in the copy's names, with current left default.
  reading.copyPath = "RPG_RT (1).lmt";
  reading.copy = treeFileOf(namedTree(korean.title.bytes, namesOf(korean)));
  EXPECT_EQ(projectCodePage(reading).codePage, 949);
}

TEST(ProjectCodePage, ThePlainRunsFilesTell) {
  const ScopedSystemCodePage spanish{SystemCodePageStandIn{1252}};
  const MakerProject& japanese = makerProject(932);
  const TreeFile current = treeFileOf(plainTreeFile("Demo", {1}));
  const TreeFile backup = treeFileOf(namedTree(japanese.title.bytes, namesOf(japanese)));
  EXPECT_EQ(projectCodePage(japanese.title.bytes, current, backup).codePage, 932);
  // An empty backup and an ASCII title leave nothing to detect.
  EXPECT_EQ(projectCodePage("Demo", current, TreeFile()).source, CODE_PAGE_FROM_SYSTEM);
}

}  // namespace
