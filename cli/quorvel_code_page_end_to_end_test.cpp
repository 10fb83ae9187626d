// Runs the built quorvel on projects whose makers wrote in other code pages
// than the system's (under Wine for the Windows build, a Spanish Windows).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tree/map_tree_reader.h"
#include "core/tree/map_tree_writer.h"
#include "testing/demo_project.h"
#include "testing/hex_bytes.h"
#include "testing/maker_names.h"
#include "testing/map_tree_test_builder.h"
#include "testing/temporary_folder.h"
#include "testing/tool_run.h"

namespace {

// Looks up the maker's project by code page; when no entry matches, it falls back to the first
// entry instead of failing.
const MakerProject& makerProject(std::uint16_t codePage) {
  for (std::size_t i = 0; i < MAKER_PROJECT_COUNT; ++i) {
    if (MAKER_PROJECTS[i].codePage == codePage) return MAKER_PROJECTS[i];
  }
  return MAKER_PROJECTS[0];
}

std::string mapFileName(std::size_t number) {
  std::string digits = std::to_string(number);
  // Pads the number to four digits, so 6 gives "Map0006.lmu", the file name that drawnLine's
  // "(Map0006)" matches.
  return "Map" + std::string(4 - digits.size(), '0') + digits + ".lmu";
}

// The maker's project: its title in RPG_RT.ini and at the root, map k named
// after its k-th name, the second map under the first; New Game starts on map 1.
std::string makerTree(const MakerProject& maker) {
  TreeFileBuilder tree;
  // Node 0 is the root and holds the title's raw bytes in the maker's code page. Chunk 4 holds
  // number(0).
  tree.node(0, {chunk(1, maker.title.bytes), chunk(4, number(0))});
  tree.order = {0};
  for (std::uint32_t k = 1; k <= maker.names.size(); ++k) {
    // Map k uses name k-1. Map 2 gets the arguments 1 and 2, and every other map gets 0 and 1,
    // which nests map 2 under map 1.
    tree.node(k, mapChunks(maker.names[k - 1].bytes, k == 2 ? 1 : 0, k == 2 ? 2 : 1));
    tree.order.push_back(k);
  }
  tree.startChunks = {chunk(1, number(1))};
  return tree.bytes();
}

void writeMakerProject(const TemporaryFolder& folder, const MakerProject& maker) {
  // The title goes into the ini file as undecoded bytes, with CRLF line ends, so the tool has to
  // detect the code page from these bytes.
  folder.writeFile("RPG_RT.ini", std::string("[RPG_RT]\r\nGameTitle=") + maker.title.bytes + "\r\n");
  writeSoundDatabase(folder);
  // Map files are empty. Only their names make them count as maps.
  for (std::size_t k = 1; k <= maker.names.size(); ++k) folder.writeFile(mapFileName(k), "");
  folder.writeFile("RPG_RT.lmt", makerTree(maker));
}

// "森林 (Map0006)" where the drawing names map k.
std::string drawnLine(const MakerProject& maker, std::size_t k) {
  std::string digits = std::to_string(k);
  // Uses the name's UTF-8 text rather than its bytes, because the tool prints decoded text. For
  // example, k=3 gives "name (Map0003)\n".
  return std::string(maker.names[k - 1].text) + " (Map" + std::string(4 - digits.size(), '0') + digits + ")\n";
}

TEST(QuorvelCodePage, EachMakersNamesAreDrawnAsWrittenOnASpanishSystem) {
  const struct {
    std::uint16_t codePage;
    const char* said;
  } cases[] = {
      {950, "Página de códigos del título y los nombres: 950 (Big5, chino tradicional), deducida de sus bytes.\n"},
      {932, "Página de códigos del título y los nombres: 932 (Shift-JIS, japonés), deducida de sus bytes.\n"},
      {936, "Página de códigos del título y los nombres: 936 (GBK, chino simplificado), deducida de sus bytes.\n"},
      {949, "Página de códigos del título y los nombres: 949 (UHC, coreano), deducida de sus bytes.\n"},
      {1251, "Página de códigos del título y los nombres: 1251 (Windows-1251, cirílico), deducida de sus bytes.\n"},
  };
  for (const auto& c : cases) {
    const MakerProject& maker = makerProject(c.codePage);
    SCOPED_TRACE(maker.title.text);
    TemporaryFolder project;
    writeMakerProject(project, maker);
    const ToolRun run = runQuorvel("--tree " + quoted(project.path()));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The title's line is followed by map 1 at two spaces, its child map 2 at four, and map 3 back
    // at two. Each maker needs at least three names for this.
    EXPECT_NE(run.out.find(std::string("\n") + maker.title.text + "\n  " + drawnLine(maker, 1) + "    " +
                           drawnLine(maker, 2) + "  " + drawnLine(maker, 3)),
              std::string::npos)
        << run.out;
    // The code-page sentence must come right after the title line. It says the code page was
    // detected, since no --encoding is given.
    EXPECT_NE(run.out.find(std::string("Título: ") + maker.title.text + "\n" + c.said), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(std::string("«Nueva partida» empieza en: ") + maker.names[0].text + " (mapa 1)\n"),
              std::string::npos)
        << run.out;
  }
}

TEST(QuorvelCodePage, TheJsonGivesTheNamesInUtf8AndTheCodePage) {
  const MakerProject& maker = makerProject(950);
  TemporaryFolder project;
  writeMakerProject(project, maker);
  const ToolRun run = runQuorvel("--check --json " + quoted(project.path()));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("  \"codePage\": 950,\n  \"codePageFrom\": \"detected\",\n"), std::string::npos) << run.out;
  // A decoded name comes as UTF-8 in "name", and "nameBytes" is null.
  EXPECT_NE(run.out.find(std::string("\"name\": \"") + maker.title.text + "\", \"nameBytes\": null"),
            std::string::npos)
      << run.out;
  for (const MakerText& name : maker.names) {
    EXPECT_NE(run.out.find(std::string("\"name\": \"") + name.text + "\", \"nameBytes\": null"), std::string::npos)
        << name.text;
  }
}

TEST(QuorvelCodePage, EncodingChoosesTheCodePage) {
  const MakerProject& maker = makerProject(950);
  TemporaryFolder project;
  writeMakerProject(project, maker);
  const ToolRun run = runQuorvel("--tree --encoding shift_jis " + quoted(project.path()));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Página de códigos del título y los nombres: 932 (Shift-JIS, japonés), la elegida.\n"),
            std::string::npos)
      << run.out;
  // Decoding Big5 bytes as Shift-JIS gives other text, so the first map's real name must not show
  // up anywhere.
  EXPECT_EQ(run.out.find(maker.names[0].text), std::string::npos) << run.out;
  const ToolRun wrong = runQuorvel("--tree --encoding klingon " + quoted(project.path()));
  // An unknown encoding is a usage error, with exit code 2 rather than 1.
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_NE(wrong.err.find("página de códigos desconocida: klingon"), std::string::npos) << wrong.err;
}

// The code page is for people: the rescue writes each name, the title and the
// root back as the files held them, and the plain run's root is the title's bytes.
TEST(QuorvelCodePage, RunsWriteTheBytesAsRead) {
  const MakerProject& maker = makerProject(932);
  TemporaryFolder project;
  writeMakerProject(project, maker);
  const std::string tree = makerTree(maker);
  // Cut after the fourth map's node: the rescue keeps the whole nodes and adds the rest.
  const TreeRecord whole = readMapTree(tree);
  // Node 5 has to exist so the cut can land inside it.
  ASSERT_GT(whole.nodes.size(), 5u);
  // Cutting three bytes past node 5's offset leaves nodes 0 through 4 (the root and four maps)
  // whole, with node 5 truncated.
  project.writeFile("RPG_RT.lmt", tree.substr(0, static_cast<std::size_t>(whole.nodes[5].offset) + 3));
  ToolRun run = runQuorvel("--rescue " + quoted(project.path()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const TreeRecord rescued = readMapTree(project.readFile("RPG_RT.lmt").value_or(""));
  // The rescue has to add back every node that was cut, not only keep the whole ones.
  ASSERT_EQ(rescued.nodes.size(), whole.nodes.size());
  // Compares the name bytes in hex, so a rescue that wrote UTF-8 instead of the Shift-JIS bytes
  // would fail here.
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(hexBytes(std::string(rescued.nodes[k].name())),
                                                hexBytes(std::string(whole.nodes[k].name()))) << k;
  run = runQuorvel(quoted(project.path()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find(std::string("Título: ") + maker.title.text + "\n"), std::string::npos) << run.out;
  const TreeRecord plain = readMapTree(project.readFile("RPG_RT.lmt").value_or(""));
  ASSERT_FALSE(plain.nodes.empty());
  // After the plain run, the root's name must again be the title's raw bytes, not its decoded
  // text.
  EXPECT_EQ(hexBytes(std::string(plain.nodes[0].name())), hexBytes(maker.title.bytes));
}

}  // namespace
