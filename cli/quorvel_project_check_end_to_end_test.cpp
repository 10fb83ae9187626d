// Runs the built quorvel --check on temporary project folders whose other
// files (RPG_RT.ldb, the map files, copies of the map tree) are sound,
// damaged or kept by hand (under Wine for the Windows build).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/map_tree_test_builder.h"
#include "testing/project_file_test_builder.h"
#include "testing/temporary_folder.h"
#include "testing/tool_run.h"

namespace {

// Maps 1, 2, 4 and 200 of 8 KiB, a sound database, the nested tree.
void writeHealthyProject(const TemporaryFolder& project) {
  project.writeFile("RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
  for (const char* name : {"Map0001.lmu", "Map0002.lmu", "Map0004.lmu", "Map0200.lmu"}) {
    // Every map file gets the same 8 KiB layout that the verdicts test rebuilds with
    // mapFileLayout(8 * 1024), so a case's cut or altered bytes start from exactly what this
    // wrote.
    project.writeFile(name, mapFileLayout(8 * 1024).bytes);
  }
  // The size must match the databaseLayout(16 * 1024) built in the verdicts test, so that its
  // chunkStarts[3] names a byte offset in this very file when the expected damage position is
  // spelled out.
  project.writeFile("RPG_RT.ldb", databaseLayout(16 * 1024).bytes);
  project.writeFile("RPG_RT.lmt", nestedTree().bytes());
}

// Integer division rounds down: 9 bytes keep 4, 1 byte keeps 0, and an empty string stays empty.
std::string cutInHalf(const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }

// One row of the verdicts table: the files to lay over the healthy project, the exit code
// expected, the exact start of standard output, and texts that must or must not appear anywhere in
// it.
struct CheckCase {
  const char* what;
  // A name that the healthy project already has is overwritten; any other name, such as a copy of
  // the tree, is added beside it.
  std::vector<std::pair<std::string, std::string>> files;  // written over the healthy project
  int exitCode;
  // Compared as a prefix of the whole output, so it may span more than one line of the report.
  const char* firstLine;
  std::vector<std::string> said;      // each somewhere in the report
  std::vector<std::string> notSaid;
};

TEST(QuorvelProjectCheck, VerdictsAndExitCodesOverTheWholeProject) {
  const std::string nested = nestedTree().bytes();
  const ProjectFileLayout database = databaseLayout(16 * 1024);
  const ProjectFileLayout map = mapFileLayout(8 * 1024);
  // Another project's tree with this project's map numbers: its names are its own.
  TreeFileBuilder other;
  other.node(0, {chunk(1, "Otro juego"), chunk(4, number(0))});
  other.node(1, mapChunks("Isla", 0, 1));
  other.node(2, mapChunks("Faro", 1, 2));
  other.node(4, mapChunks("Muelle", 2, 3));
  other.node(200, mapChunks("Barco", 0, 1));
  other.order = {0, 1, 2, 4, 200};
  const std::string sound = "Su árbol de mapas está sano: no hay nada que hacer.\n";
  // Only the cut database, the cut map file and the damaged tree expect exit 1; a 0-byte map and a
  // copy from another project still leave the project sound, with exit 0.
  const CheckCase cases[] = {
      {"a healthy project", {}, 0, "Su árbol de mapas está sano: no hay nada que hacer.\n", {}, {"dañado", "Otras copias"}},
      {"a healthy tree and a cut database",
       {{"RPG_RT.ldb", cutInHalf(database.bytes)}},
       1,
       "El proyecto no se abrirá: RPG_RT.ldb está dañado.\nSu árbol de mapas está sano.\n",
       {
        "  - RPG_RT.ldb está dañado: el proyecto no se abrirá hasta que se recupere de una copia; esta herramienta no "
        "lo repara.\n    (dañado en el byte " + std::to_string(database.chunkStarts[3]) +
            " (0x",
        "una parte sigue más allá del final del archivo)\n"},
       {}},
      {"a map file cut",
       {{"Map0002.lmu", cutInHalf(map.bytes)}},
       1,
       "Hay mapas que no se abrirán: archivos de mapa dañados: 1.\nSu árbol de mapas está sano.\n",
       {
        "  - Map0002.lmu está dañado: ese mapa no se abrirá; el resto del proyecto sí.\n"},
       {"RPG_RT.ldb está dañado"}},
      {"a map file whose banner changed",
       {{"Map0004.lmu", "\x0ALcfMapTree" + map.bytes.substr(11)}},
       1,
       "Hay mapas que no se abrirán: archivos de mapa dañados: 1.\nSu árbol de mapas está sano.\n",
       {"Map0004.lmu está dañado", "(dañado en el byte 7 (0x7): el principio no es la marca «LcfMapUnit»)\n"},
       {}},
      {"a 0-byte map file",
       {{"Map0200.lmu", ""}},
       0,
       "Su árbol de mapas está sano: no hay nada que hacer.\n",
       {"Archivos de mapa vacíos (0 bytes; es normal en mapas nuevos aún sin guardar): 1 (200)\n"},
       {"dañado"}},
      {"a damaged tree with a Spanish and an English named copy",
       {{"RPG_RT.lmt", cutInHalf(nested)}, {"RPG_RT - copia.lmt", nested}, {"RPG_RT - Copy.lmt", nested}},
       1,
       "Su árbol de mapas está dañado: el proyecto no se abrirá o no se jugará como antes.",
       {"Otras copias del árbol de mapas (la más reciente primero):\n",
        "  - RPG_RT - copia.lmt (", "  - RPG_RT - Copy.lmt (",
        "): 6 nodos: 4 mapas con nombre, 3 bajo otro nodo, 1 áreas; sitúa al grupo; de este proyecto.\n"},
       {}},
      {"a copy from another project",
       {{"de otro.lmt", other.bytes()}},
       0,
       "Su árbol de mapas está sano: no hay nada que hacer.\n",
       {"  - de otro.lmt (", "; no parece de este proyecto (solo se usa con --rescue-from).\n"},
       {}},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder per row keeps one case's files from leaking into the next.
    TemporaryFolder project;
    writeHealthyProject(project);
    for (const auto& [name, bytes] : c.files) project.writeFile(name, bytes);
    // The listing is taken after the case's own files are written, so the comparison below catches
    // only files that the check itself adds or removes.
    const auto names = project.names();
    const ToolRun run = runQuorvel("--check " + quoted(project.path()));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
    // When the output is shorter than the expected line, substr returns all of it and the
    // comparison fails rather than reading past the end.
    EXPECT_EQ(run.out.substr(0, std::string(c.firstLine).size()), c.firstLine) << run.out;
    for (const std::string& text : c.said) EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
    for (const std::string& text : c.notSaid) EXPECT_EQ(run.out.find(text), std::string::npos) << text << "\n" << run.out;
    // No file is changed, none added.
    EXPECT_EQ(project.names(), names);
    // The damaged files a case wrote must come back byte for byte, so a check that repaired or
    // rotated them fails here.
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(project.readFile(name), bytes) << name;
  }
}

// A copy in a backup folder, whatever the folder's case.
TEST(QuorvelProjectCheck, ACopyInABackupFolderIsListed) {
  TemporaryFolder project;
  writeHealthyProject(project);
  project.makeFolder("Backup");
  // The copy has the same bytes as the sound project tree, so the run stays at exit 0 and the copy
  // can only appear in the listing of other copies.
  project.writeFile("Backup/RPG_RT.lmt", nestedTree().bytes());
  const ToolRun run = runQuorvel("--check " + quoted(project.path()));
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("RPG_RT.lmt ("), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Backup"), std::string::npos) << run.out;
  // Listing a copy must leave it as written.
  EXPECT_EQ(project.readFile("Backup/RPG_RT.lmt"), nestedTree().bytes());
}

}  // namespace
