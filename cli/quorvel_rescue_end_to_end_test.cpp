// Runs the built quorvel --check and --rescue on temporary project folders (under
// Wine for the Windows build).

#include <gtest/gtest.h>

#include <string>

#include "testing/tool_run.h"
#include "core/tree/map_tree_check.h"
#include "core/tree/map_tree_reader.h"
#include "core/rescue/map_tree_rescue.h"
#include "testing/map_tree_test_builder.h"
#include "testing/hex_bytes.h"
#include "testing/demo_project.h"
#include "testing/temporary_folder.h"

namespace {

// The nested tree's project: maps 1, 2, 4 and 200 (3 is an area).
void writeNestedProject(const TemporaryFolder& folder, const std::string& tree) {
  // The INI is written with CRLF line ends, and the tree goes into RPG_RT.lmt after the sound
  // database and the map files.
  folder.writeFile("RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
  writeSoundDatabase(folder);
  for (const char* name : {"Map0001.lmu", "Map0002.lmu", "Map0004.lmu", "Map0200.lmu"}) folder.writeFile(name, "");
  folder.writeFile("RPG_RT.lmt", tree);
}

// Each case writes a fresh project and runs --check on it. The last two expectations show the
// check writes nothing: the folder's file names and the tree bytes must match what was there
// before.
TEST(QuorvelRescueTool, CheckVerdictsAndExitCodes) {
  const std::string nested = nestedTree().bytes();
  struct Case {
    const char* what;
    std::string tree;
    int exitCode;
    const char* firstLine;
  } cases[] = {
      {"a healthy nested tree", nested, 0, "Su árbol de mapas está sano: no hay nada que hacer.\n"},
      {"a tree of the plain regeneration", plainTreeFile("Demo", {1, 2, 4, 200}), 0,
       "Su árbol de mapas está sano, pero «Nueva partida» no puede empezar: no hay posición de inicio del grupo."},
      {"a cut-off tree", nested.substr(0, nested.size() / 2), 1,
       "Su árbol de mapas está dañado: el proyecto no se abrirá o no se jugará como antes."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryFolder project;
    writeNestedProject(project, c.tree);
    const auto before = project.names();
    const ToolRun run = runQuorvel("--check " + quoted(project.path()));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
    // Only the first line's length of output is compared, so the details printed after it are free
    // to change.
    EXPECT_EQ(run.out.substr(0, std::string(c.firstLine).size()), c.firstLine);
    EXPECT_EQ(project.names(), before);
    EXPECT_EQ(project.readFile("RPG_RT.lmt"), c.tree);
  }
  // With no project folder the check exits with 2, apart from 0 for a healthy tree and 1 for a
  // damaged one.
  const ToolRun run = runQuorvel("--check");
  EXPECT_EQ(run.exitCode, 2);
}

TEST(QuorvelRescueTool, RescueOfACutOffTreeKeepsTheWholeNodesAndPassesTheCheck) {
  TemporaryFolder project;
  const std::string nested = nestedTree().bytes();
  // Cutting the last 40 bytes damages only the tail. The rescue must still keep all six nodes,
  // with their names and node 4's parent, and the rewritten tree must then pass --check.
  const std::string cut = nested.substr(0, nested.size() - 40);
  writeNestedProject(project, cut);
  ToolRun run = runQuorvel("--rescue " + quoted(project.path()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // rfind(text, 0) == 0 is true only when the output starts with text; the tests use this to check
  // the start of an output.
  EXPECT_EQ(run.out.rfind("El árbol de mapas se ha rescatado: ", 0), 0u) << run.out;
  // The backup must hold the damaged bytes exactly as they were before the rescue.
  EXPECT_EQ(project.readFile("RPG_RT.lmt.bak"), cut);
  // value_or("") reads a missing file as an empty tree, so the node count fails instead of an
  // empty optional being dereferenced.
  const TreeRecord rescued = readMapTree(project.readFile("RPG_RT.lmt").value_or(""));
  EXPECT_TRUE(rescued.damage.empty());
  ASSERT_EQ(rescued.nodes.size(), 6u);
  EXPECT_EQ(rescued.nodes[1].name(), "Pueblo");
  EXPECT_EQ(rescued.nodes[4].name(), "Cueva");
  EXPECT_EQ(rescued.nodes[4].parent, 2);
  run = runQuorvel("--check " + quoted(project.path()));
  EXPECT_EQ(run.exitCode, 0) << run.out;
}

TEST(QuorvelRescueTool, ARescueDoneDrawsTheTreeItsDryRunDrew) {
  // Map 2's file is gone: its node is dropped and the cave under it moves up.
  TemporaryFolder project;
  project.writeFile("RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
  writeSoundDatabase(project);
  for (const char* name : {"Map0001.lmu", "Map0004.lmu", "Map0200.lmu"}) project.writeFile(name, "");
  project.writeFile("RPG_RT.lmt", nestedTree().bytes());
  // The slice runs from the first blank line of the output up to "Detalles:", or to the end when
  // "Detalles:" is not found. Comparing only this slice lets the dry run's heading differ from the
  // real run's.
  auto drawing = [](const std::string& out) {
    const std::size_t begin = out.find("\n\n");
    return out.substr(begin, out.find("Detalles:") - begin);
  };
  const ToolRun dry = runQuorvel("--rescue --dry-run " + quoted(project.path()));
  ASSERT_EQ(dry.exitCode, 0) << dry.err;
  const ToolRun run = runQuorvel("--rescue " + quoted(project.path()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The real rescue must draw the same tree its dry run drew, so the dry run is a faithful
  // preview.
  EXPECT_EQ(drawing(run.out), drawing(dry.out));
  // Four spaces of indent put Cueva at depth 2, where Casa was drawn, now that Casa's file is
  // gone.
  EXPECT_NE(run.out.find("    Cueva (Map0004)  [cambia de sitio: estaba bajo Casa (Map0002)]\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("    Casa (Map0002)  [se quita: Map0002.lmu ya no está]\n"), std::string::npos) << run.out;
}

TEST(QuorvelRescueTool, RescueFromTheBackupAndDryRun) {
  TemporaryFolder project;
  const std::string nested = nestedTree().bytes();
  // The live tree is the plain regeneration and the backup holds the nested tree, so --rescue-from
  // must bring the names back from the file it is given.
  writeNestedProject(project, plainTreeFile("Demo", {1, 2, 4, 200}));
  project.writeFile("RPG_RT.lmt.bak", nested);

  ToolRun run = runQuorvel("--rescue-from " + quoted(project.pathOf("RPG_RT.lmt.bak")) + " --dry-run " +
                           quoted(project.path()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // A dry run prints its own heading and must leave the backup untouched.
  EXPECT_EQ(run.out.rfind("Simulación, no se cambia nada: ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("Nodos conservados: 6\n"), std::string::npos);
  EXPECT_EQ(project.readFile("RPG_RT.lmt.bak"), nested);

  run = runQuorvel("--rescue-from " + quoted(project.pathOf("RPG_RT.lmt.bak")) + " " + quoted(project.path()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // EXPECT_BYTES compares byte for byte: rescuing from the backup must give back the nested tree
  // exactly.
  EXPECT_BYTES(project.readFile("RPG_RT.lmt").value_or(""), nested);
  // The plain tree knew nothing the backup lacks: the backup keeps its slot.
  EXPECT_EQ(project.readFile("RPG_RT.lmt.bak"), nested);

  // A source path that does not exist fails with exit 1. Nothing goes to standard output, and the
  // reason goes to standard error.
  run = runQuorvel("--rescue-from " + quoted(project.pathOf("nada.lmt")) + " " + quoted(project.path()));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "No se ha podido rescatar el árbol de mapas.\nCausa: No se encontró el archivo del que rescatar.\n");

  project.makeFolder("copia");
  // A folder given as the source is refused with a reason of its own.
  run = runQuorvel("--rescue-from " + quoted(project.pathOf("copia")) + " " + quoted(project.path()));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err,
            "No se ha podido rescatar el árbol de mapas.\nCausa: Lo que se indicó para rescatar no es un archivo: es "
            "una carpeta, una tubería o un dispositivo.\n");
}

// Another project's tree, a title in Windows-1252 and a broken chunk: the
// check calls it damage and warns, the rescue drops the chunk and warns, and
// every line printed is UTF-8.
TEST(QuorvelRescueTool, BrokenChunkAnotherProjectsRootAndALegacyTitle) {
  TemporaryFolder project;
  // Only the root node is replaced; the other nodes of the nested tree stay as built.
  TreeFileBuilder tree = nestedTree();
  // The root's music record with its inner length turned from 5 to 0x85.
  tree.nodes[0] = number(0) + chunk(1, "Otro") + chunk(4, number(0)) + chunk(12, bytesOf("01 85 28 4F 46 46 29 00")) +
                  std::string(1, '\0');
  writeNestedProject(project, tree.bytes());
  // The INI is rewritten after writeNestedProject, with a title byte that is not UTF-8. The check
  // must print it as "España".
  project.writeFile("RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Espa\xF1" "a\r\n");
  ToolRun run = runQuorvel("--check " + quoted(project.path()));
  // Exit 1: the broken music chunk counts as damage.
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_NE(run.out.find("Título: España\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Nombre del nodo raíz: Otro\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("En el nodo 0, la parte 12 (música) no tiene la forma que le corresponde"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("puede ser el árbol de mapas de otro proyecto"), std::string::npos) << run.out;
  // The rescue succeeds, reports one damaged part removed, and warns about the root's name, which
  // it keeps.
  run = runQuorvel("--rescue " + quoted(project.path()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Partes dañadas quitadas: 1\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Aviso: el nombre del nodo raíz («Otro»)"), std::string::npos) << run.out;
  const TreeRecord rescued = readMapTree(project.readFile("RPG_RT.lmt").value_or(""));
  // After the rescue no chunk faults remain, and the next --check passes.
  EXPECT_TRUE(rescued.chunkFaults.empty());
  ASSERT_FALSE(rescued.nodes.empty());
  EXPECT_EQ(rescued.nodes[0].name(), "Otro");
  run = runQuorvel("--check " + quoted(project.path()));
  EXPECT_EQ(run.exitCode, 0) << run.out;
}

// What a user does after the dialog's plain run: run it again, look, then
// rescue (what answering "s" after dropping the folder does). The named tree
// stays on disk throughout, and the rescue brings back every name, parent and
// the start block.
TEST(QuorvelRescueTool, PlainRunTwiceThenCheckAndRescueBringTheNamedTreeBack) {
  TemporaryFolder project;
  const std::string nested = nestedTree().bytes();
  writeNestedProject(project, nested);
  // A bare folder argument runs the plain regeneration, which rewrites RPG_RT.lmt and keeps the
  // named tree as RPG_RT.lmt.bak.
  ToolRun run = runQuorvel(quoted(project.path()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The plain run says what it replaced, where it is, and the command that brings it back.
  const std::string command = " --rescue \"" + project.path() + "\"";
  // The message must count what was replaced and end with the exact command that restores it.
  EXPECT_EQ(run.out.rfind("El árbol de mapas se ha regenerado a partir de los archivos de mapa.\n"
                          "Se han sustituido los nombres de 4 mapas, 3 mapas colocados bajo otros, 1 área y la "
                          "posición de inicio (Pueblo, mapa 1) por los nombres MapNNNN, todos en el primer nivel y sin "
                          "inicio; lo de antes está en RPG_RT.lmt.bak: " + TOOL + command + " lo recupera.\n",
                          0),
            0u)
      << run.out;
  // A second plain run finds the tree already plain and must leave the backup alone, or the named
  // tree would be lost; the check at 185 confirms this.
  run = runQuorvel(quoted(project.path()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("RPG_RT.lmt ya tenía exactamente este árbol"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("RPG_RT.lmt.bak sigue guardando los nombres, la jerarquía y el inicio de antes: " + TOOL +
                         command + " los recupera.\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(project.readFile("RPG_RT.lmt.bak"), nested);

  // The check still exits 0: the tree is healthy, and the check only points at what the backup
  // still holds.
  run = runQuorvel("--check " + quoted(project.path()));
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(run.out.rfind("Su árbol de mapas ha perdido lo que aún guarda RPG_RT.lmt.bak: los nombres de 4 mapas, 3 "
                          "mapas colocados bajo otros, 1 área y la posición de inicio. Para recuperarlo: " + TOOL +
                              command + " (no se pierde nada).\n",
                          0),
            0u)
      << run.out;
  // The rescue's dry run draws the same tree that the check shows.
  auto drawing = [](const std::string& out) {
    // This uses the same slicing as in ARescueDoneDrawsTheTreeItsDryRunDrew.
    const std::size_t begin = out.find("\n\n");
    return out.substr(begin, out.find("Detalles:") - begin);
  };
  const ToolRun dry = runQuorvel("--rescue --dry-run " + quoted(project.path()));
  // The check's drawing and the rescue dry run's drawing must be the same text.
  EXPECT_EQ(drawing(dry.out), drawing(run.out));
  // Six spaces of indent put Cueva at depth 3, restored under its old parent.
  EXPECT_NE(drawing(run.out).find("\n      Cueva (Map0004)  [tomado de RPG_RT.lmt.bak]\n"), std::string::npos) << run.out;

  run = runQuorvel("--rescue " + quoted(project.path()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // All six nodes come from the backup and none from the live tree, and afterwards both files hold
  // the nested tree.
  EXPECT_NE(run.out.find("Nodos tomados de RPG_RT.lmt: 0; de RPG_RT.lmt.bak: 6\n"), std::string::npos) << run.out;
  EXPECT_BYTES(project.readFile("RPG_RT.lmt").value_or(""), nested);
  EXPECT_EQ(project.readFile("RPG_RT.lmt.bak"), nested);
}

}  // namespace
