// Runs the built quorvel on temporary project folders (under Wine for the
// Windows build, where the folders are given in Windows form).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/demo_project.h"
#include "cli/tool_run.h"
#include "testing/temporary_folder.h"

namespace {

// Runs quorvel with `arguments` (already quoted).
ToolRun runQuorvel(const std::string& arguments) { return toolRun(QUORVEL_BINARY, arguments); }

TEST(QuorvelTool, RegeneratesTheProjectGivenByItsRuntimePath) {
  TemporaryFolder project;
  writeDemoProject(project);
  const ToolRun run = runQuorvel(quoted(project.pathOf("RPG_RT.EXE")));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "El mapa se ha regenerado           .\n"
            "Título: Demo\n"
            "Mapas: 2\n"
            "Copia de seguridad: RPG_RT.lmt.bak (el RPG_RT.lmt anterior)\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(project.readFile("RPG_RT.lmt").value_or("").size(), 209u);
  EXPECT_EQ(project.readFile("RPG_RT.lmt.bak"), "broken");
}

TEST(QuorvelTool, AcceptsTheFolderWithATrailingSlash) {
  TemporaryFolder project;
  writeDemoProject(project);
  const ToolRun run = runQuorvel(quoted(project.path() + "/"));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(project.readFile("RPG_RT.lmt").value_or("").size(), 209u);
}

TEST(QuorvelTool, FailureGoesToStandardErrorWithItsCause) {
  TemporaryFolder project;
  project.writeFile("Map0001.lmu", "");
  const ToolRun run = runQuorvel(quoted(project.path()));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "Error desconocido  .\n"
            "Causa: No se encontró el título del proyecto (GameTitle) en RPG_RT.ini, o no se pudo leer RPG_RT.ini.\n");
  EXPECT_EQ(project.names(), std::vector<std::string>{"Map0001.lmu"});
}

TEST(QuorvelTool, DryRunShowsThePlanAndChangesNothing) {
  TemporaryFolder project;
  writeDemoProject(project);
  const std::vector<std::string> before = project.names();
  const ToolRun run = runQuorvel("--dry-run " + quoted(project.path()));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "Simulación: no se cambia ningún archivo.\n"
            "Título: Demo\n"
            "Mapas: 2\n"
            "  Map0001\n"
            "  Map0002\n"
            "Tamaño del nuevo RPG_RT.lmt: 209 bytes\n"
            "El RPG_RT.lmt actual pasaría a RPG_RT.lmt.bak.\n");
  EXPECT_EQ(project.names(), before);
  EXPECT_EQ(project.readFile("RPG_RT.lmt"), "broken");
}

TEST(QuorvelTool, TellsAMissingFolderAndAPathThatIsNoProject) {
  TemporaryFolder place;
  place.writeFile("notas.txt", "");
  struct Case {
    std::string argument;
    const char* cause;
  } cases[] = {
      {place.pathOf("falta"), "La carpeta del proyecto no existe."},
      {place.pathOf("falta") + "/RPG_RT.EXE", "La carpeta del proyecto no existe."},
      {place.pathOf("notas.txt"), "La ruta indicada no es una carpeta ni el RPG_RT.EXE de un proyecto."},
      {place.pathOf("notas.txt") + "/RPG_RT.EXE", "La ruta indicada no es una carpeta ni el RPG_RT.EXE de un proyecto."},
  };
  for (const Case& c : cases) {
    ToolRun run = runQuorvel(quoted(c.argument));
    EXPECT_EQ(run.exitCode, 1) << c.argument;
    EXPECT_EQ(run.err, std::string("Error desconocido  .\nCausa: ") + c.cause + "\n") << c.argument;
    run = runQuorvel("--dry-run " + quoted(c.argument));
    EXPECT_EQ(run.exitCode, 1) << c.argument;
    EXPECT_EQ(run.err, std::string("No se puede regenerar el mapa.\nCausa: ") + c.cause + "\n") << c.argument;
  }
  EXPECT_EQ(place.names(), std::vector<std::string>{"notas.txt"});
}

TEST(QuorvelTool, SaysWhichMapFilesItLeftOutForARepeatedNumber) {
  TemporaryFolder project;
  writeDemoProject(project);
#ifndef _WIN32
  project.writeFile("map0001.lmu", "");   // beside Map0001.lmu, on a disk that tells them apart
  const std::string omitted1 = "Omitido: map0001.lmu (el mapa 1 ya lo da otro archivo; un árbol no repite un número)\n";
#else
  const std::string omitted1;
#endif
  project.writeFile("Map 002.lmu", "");   // gives 2, as Map0002.lmu does
  const std::string omitted2 = "Omitido: Map0002.lmu (el mapa 2 ya lo da otro archivo; un árbol no repite un número)\n";
  ToolRun run = runQuorvel("--dry-run " + quoted(project.path()));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The listing's case-free order puts "Map 002.lmu" (a space) first, Map0001.lmu before map0001.lmu.
  EXPECT_EQ(run.out,
            "Simulación: no se cambia ningún archivo.\n"
            "Título: Demo\n"
            "Mapas: 2\n"
            "  Map0002\n"
            "  Map0001\n" +
                omitted1 + omitted2 +
                "Tamaño del nuevo RPG_RT.lmt: 209 bytes\n"
                "El RPG_RT.lmt actual pasaría a RPG_RT.lmt.bak.\n");
  run = runQuorvel(quoted(project.path()));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "El mapa se ha regenerado           .\nTítulo: Demo\nMapas: 2\n" + omitted1 + omitted2 +
                         "Copia de seguridad: RPG_RT.lmt.bak (el RPG_RT.lmt anterior)\n");
  EXPECT_EQ(project.readFile("RPG_RT.lmt").value_or("").size(), 209u);
}

TEST(QuorvelTool, HelpVersionAndUsageErrors) {
  ToolRun run = runQuorvel("--version");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "quorvel " QUORVEL_VERSION "\n");
  run = runQuorvel("--help");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out.rfind("Uso: quorvel [--dry-run] PROYECTO\n", 0), 0u);
  run = runQuorvel("");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("quorvel: falta la carpeta del proyecto\n", 0), 0u);
  run = runQuorvel("--force /tmp");
  EXPECT_EQ(run.exitCode, 2);
}

}  // namespace
