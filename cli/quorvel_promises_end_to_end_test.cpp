// Every promise holds when followed: on folders made as makers keep them, each
// command a view proposes is run as printed, and what it does is compared with
// what the view said it would do.

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "testing/demo_project.h"
#include "testing/hex_bytes.h"
#include "testing/map_tree_test_builder.h"
#include "testing/temporary_folder.h"
#include "testing/tool_run.h"

namespace {

void writeNestedProject(const TemporaryFolder& folder, const std::string& tree) {
  folder.writeFile("RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
  writeSoundDatabase(folder);
  for (const char* name : {"Map0001.lmu", "Map0002.lmu", "Map0004.lmu", "Map0200.lmu"}) folder.writeFile(name, "");
  if (!tree.empty()) folder.writeFile("RPG_RT.lmt", tree);
}

// The commands a text proposes, as printed: their arguments after the tool's name.
std::vector<std::string> proposedCommands(const std::string& text) {
  const std::regex command(TOOL + R"( (--rescue(?: --rescue-from "[^"]*")? "[^"]*"))");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), command); it != std::sregex_iterator(); ++it) {
    found.push_back((*it)[1]);
  }
  return found;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The counts and the tree drawn between the first sentence and the details.
std::string treeSection(const std::string& text) {
  const std::size_t begin = text.find("\n\n");
  const std::size_t end = text.find("Detalles:");
  return begin == std::string::npos || end == std::string::npos || end < begin ? "" : text.substr(begin, end - begin);
}

TEST(QuorvelPromises, EveryCommandProposedDoesWhatItsSentenceSaid) {
  const std::string nested = nestedTree().bytes();
  const std::string plain = plainTreeFile("Demo", {1, 2, 4, 200});
  struct Case {
    const char* what;
    std::function<void(const TemporaryFolder&)> make;
    bool proposes;  // the check proposes a command
  } cases[] = {
      {"a sound tree", [&](const TemporaryFolder& f) { writeNestedProject(f, nested); }, false},
      {"a cut-off tree", [&](const TemporaryFolder& f) { writeNestedProject(f, nested.substr(0, nested.size() - 40)); },
       true},
      {"a plain tree beside the named backup",
       [&](const TemporaryFolder& f) {
         writeNestedProject(f, plain);
         f.writeFile("RPG_RT.lmt.bak", nested);
       },
       true},
      {"no map tree file", [&](const TemporaryFolder& f) { writeNestedProject(f, ""); }, true},
      {"a map file without a node",
       [&](const TemporaryFolder& f) {
         writeNestedProject(f, nested);
         f.writeFile("Map0007.lmu", "");
       },
       true},
      {"no map files beside a whole tree",
       [&](const TemporaryFolder& f) {
         f.writeFile("RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
         writeSoundDatabase(f);
         f.writeFile("RPG_RT.lmt", nested);
       },
       false},
      {"no map files beside a cut tree",
       [&](const TemporaryFolder& f) {
         f.writeFile("RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
         writeSoundDatabase(f);
         f.writeFile("RPG_RT.lmt", nested.substr(0, nested.size() - 40));
       },
       false},
      {"a damaged database beside a cut tree",
       [&](const TemporaryFolder& f) {
         writeNestedProject(f, nested.substr(0, nested.size() - 40));
         f.writeFile("RPG_RT.ldb", "LcfDataBase");
       },
       true},
  };
  std::size_t followed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryFolder project;
    c.make(project);
    const ToolRun check = runQuorvel("--check " + quoted(project.path()));
    const std::vector<std::string> commands = proposedCommands(check.out);
    EXPECT_EQ(!commands.empty(), c.proposes) << check.out;
    for (const std::string& command : commands) {
      SCOPED_TRACE(command);
      // Its dry run tells what it would write; the run writes that and refuses nothing.
      const ToolRun dry = runQuorvel(command.substr(0, 8) + " --dry-run" + command.substr(8));
      ASSERT_EQ(dry.err, "") << dry.out;
      const auto before = project.readFile("RPG_RT.lmt");
      const ToolRun run = runQuorvel(command);
      ++followed;
      ASSERT_EQ(run.err, "") << run.out;
      EXPECT_EQ(run.out.find("No se ha podido"), std::string::npos) << run.out;
      const bool saidLeft = run.out.find("se ha dejado tal como estaba") != std::string::npos;
      EXPECT_EQ(saidLeft, project.readFile("RPG_RT.lmt") == before) << run.out;
      // What the dry run drew is what the run drew: the same tree below the first sentence.
      EXPECT_EQ(treeSection(dry.out), treeSection(run.out));
      // Followed, the promise is kept: the check has nothing more to rescue.
      const ToolRun after = runQuorvel("--check " + quoted(project.path()));
      EXPECT_TRUE(proposedCommands(after.out).empty()) << after.out;
      EXPECT_EQ(after.out.find("está dañado: el proyecto no se abrirá o no se jugará"), std::string::npos) << after.out;
      EXPECT_EQ(after.out.find("ha perdido lo que aún guarda"), std::string::npos) << after.out;
    }
    // A sentence that proposes nothing leaves nothing undone that a rescue would do.
    if (commands.empty() && firstLine(check.out).find("Faltan los archivos de mapa") != std::string::npos) {
      const ToolRun refused = runQuorvel("--rescue " + quoted(project.path()));
      EXPECT_EQ(refused.exitCode, 1);
    }
  }
  EXPECT_GT(followed, 0u);
}

}  // namespace
