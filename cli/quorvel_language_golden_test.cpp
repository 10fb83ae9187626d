// One whole --check and one whole --rescue of the same damaged project in each
// language the tool speaks, compared with the texts in cli/golden/, which were
// read through by hand for wording. Set QUORVEL_WRITE_GOLDEN=1 to write them
// anew after a change of the texts, then read the difference before committing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "testing/map_tree_test_builder.h"
#include "testing/project_file_test_builder.h"
#include "testing/temporary_folder.h"
#include "testing/tool_run.h"

namespace {

// A project whose tree lost its last bytes: names, a map under a map, an area
// and the start position are there to keep; map 4's file is gone and map 5's
// file has no node.
void writeDamagedProject(const TemporaryFolder& project) {
  project.writeFile("RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
  for (const char* name : {"Map0001.lmu", "Map0002.lmu", "Map0005.lmu", "Map0200.lmu"}) {
    project.writeFile(name, mapFileLayout(256).bytes);
  }
  project.writeFile("RPG_RT.ldb", databaseLayout(1024).bytes);
  const std::string tree = nestedTree().bytes();
  project.writeFile("RPG_RT.lmt", tree.substr(0, tree.size() - 12));
}

std::string goldenPath(const std::string& name) {
  return std::string(QUORVEL_SOURCE_DIR) + "/cli/golden/" + name;
}

// What a run said, with the project's path and the tool's name as every run says them.
std::string transcript(const ToolRun& run, const TemporaryFolder& project) {
  std::string text = run.out;
  if (!run.err.empty()) text += "--- standard error ---\n" + run.err;
  text += "--- exit code " + std::to_string(run.exitCode) + " ---\n";
  for (std::size_t at = text.find(project.path()); at != std::string::npos; at = text.find(project.path())) {
    text.replace(at, project.path().size(), "PROJECT");
  }
  return text;
}

void compareWithGolden(const std::string& said, const std::string& name) {
  if (std::getenv("QUORVEL_WRITE_GOLDEN") != nullptr) {
    std::ofstream(goldenPath(name), std::ios::binary) << said;
    return;
  }
  std::ifstream file(goldenPath(name), std::ios::binary);
  ASSERT_TRUE(file.good()) << "no " << goldenPath(name) << "; QUORVEL_WRITE_GOLDEN=1 writes it";
  const std::string golden((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(said, golden) << name;
}

TEST(QuorvelLanguageGolden, CheckAndRescueSayTheReviewedTextsInEachLanguage) {
  for (const char* language : {"es", "en", "pt_BR", "de", "fr", "ru", "ja", "zh_CN", "zh_TW"}) {
    SCOPED_TRACE(language);
    TemporaryFolder project;
    writeDamagedProject(project);
    const std::string lang = std::string("--lang ") + language + " ";
    const ToolRun check = runQuorvel(lang + "--check " + quoted(project.path()));
    EXPECT_EQ(check.exitCode, 1);
    compareWithGolden(transcript(check, project), std::string(language) + ".check.txt");
    const ToolRun rescue = runQuorvel(lang + "--rescue " + quoted(project.path()));
    EXPECT_EQ(rescue.exitCode, 0);
    compareWithGolden(transcript(rescue, project), std::string(language) + ".rescue.txt");
  }
}

}  // namespace
