// Runs the built quorvel on temporary project folders.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "lib/temporary_folder.h"

namespace {

struct ToolRun {
  int exitCode;
  std::string out;
  std::string err;
};

std::string quoted(const std::string& text) {
  std::string result = "'";
  for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

// Runs quorvel with `arguments` (already quoted), its output caught in a
// folder of its own so that the project folder sees nothing but the tool.
// `launcher` (already quoted) runs the tool, as "timeout 10" or "strace ...".
ToolRun runQuorvel(const std::string& arguments, const std::string& launcher = "") {
  TemporaryFolder output;
  const std::string command = launcher + " " + quoted(QUORVEL_BINARY) + " " + arguments + " >" +
                              quoted(output.pathOf("out")) + " 2>" + quoted(output.pathOf("err"));
  const int status = std::system(command.c_str());
  ToolRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = output.readFile("out").value_or("");
  run.err = output.readFile("err").value_or("");
  return run;
}

void writeDemoProject(const TemporaryFolder& folder) {
  folder.writeFile("RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
  folder.writeFile("Map0001.lmu", "");
  folder.writeFile("Map0002.lmu", "");
  folder.writeFile("RPG_RT.lmt", "broken");
}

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
  project.writeFile("map0001.lmu", "");   // beside Map0001.lmu
  project.writeFile("Map 002.lmu", "");   // gives 2, as Map0002.lmu does
  const std::string omitted1 = "Omitido: map0001.lmu (el mapa 1 ya lo da otro archivo; un árbol no repite un número)\n";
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

// A pipe in place of a file would block its open (or its first read) for
// ever; the tool refuses it at once. `timeout` ends a regression quickly.
TEST(QuorvelTool, NeverWaitsOnAPipeInPlaceOfAFile) {
  for (const char* name : {"RPG_RT.ini", "RPG_RT.lmt"}) {
    TemporaryFolder project;
    writeDemoProject(project);
    std::filesystem::remove(project.pathOf(name));
    ASSERT_EQ(mkfifo(project.pathOf(name).c_str(), 0600), 0);
    const ToolRun run = runQuorvel(quoted(project.path()), "timeout 20");
    EXPECT_NE(run.exitCode, 124) << name << ": the tool waited on the pipe";
    if (std::string(name) == "RPG_RT.ini") {
      EXPECT_EQ(run.exitCode, 1) << name;
      EXPECT_NE(run.err.find("RPG_RT.ini"), std::string::npos) << run.err;
    } else {
      // The pipe is moved aside like any previous map tree, never opened.
      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(project.readFile("RPG_RT.lmt").value_or("").size(), 209u);
    }
  }
}

// A backslash in a POSIX folder name is a character: 'x/a\b' is one folder.
TEST(QuorvelTool, RegeneratesAFolderWhoseNameHoldsABackslash) {
  TemporaryFolder place;
  place.makeFolder("a");
  place.makeFolder("a\\b");
  place.writeFile("a\\b/RPG_RT.ini", "GameTitle=Demo\r\n");
  place.writeFile("a\\b/Map0001.lmu", "");
  place.writeFile("a\\b/Map0002.lmu", "");
  const ToolRun run = runQuorvel(quoted(place.pathOf("a\\b")));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(place.readFile("a\\b/RPG_RT.lmt").value_or("").size(), 209u);
  EXPECT_FALSE(std::filesystem::exists(place.pathOf("a/b")));
  EXPECT_TRUE(std::filesystem::is_empty(place.pathOf("a")));
}

// ---------------------------------------------------------------- failing system calls

// strace can make the real system calls of the tool fail; skipped where strace
// is missing or cannot trace (a container without ptrace).
bool straceWorks() { return std::system("strace -f -o /dev/null true >/dev/null 2>&1") == 0; }

// A project of 300 maps, one of them a symbolic link (so the listing has to
// stat it to know that it leads to a file).
void writeLargeProject(const TemporaryFolder& folder) {
  folder.writeFile("RPG_RT.ini", "GameTitle=Demo\r\n");
  folder.writeFile("RPG_RT.lmt", "broken");
  for (int m = 1; m < 300; ++m) {
    char name[16];
    std::snprintf(name, sizeof name, "Map%04d.lmu", m);
    folder.writeFile(name, "");
  }
  folder.writeFile("target.lmu.data", "");
  std::filesystem::create_symlink("target.lmu.data", folder.pathOf("Map0300.lmu"));
}

// Every run with the n-th call of `syscall` failing with EIO, for every n
// until the calls run out, either fails or writes the whole tree: never a
// shorter map list reported as success.
void checkInjectedErrors(const char* syscall, bool listingCauseExpected) {
  // Header 75 bytes (node count 301 takes two), 63 per map below 128, 64 above, trailer 9.
  const std::size_t wholeTree = 75 + 127 * 63 + 173 * 64 + 9;
  int injected = 0;
  for (int n = 1; n <= 200; ++n) {
    TemporaryFolder project;
    writeLargeProject(project);
    TemporaryFolder trace;
    const std::string launcher = "strace -f -o " + quoted(trace.pathOf("log")) + " -e inject=" + syscall +
                                 ":error=EIO:when=" + std::to_string(n);
    const ToolRun run = runQuorvel(quoted(project.path()), launcher);
    if (trace.readFile("log").value_or("").find("INJECTED") == std::string::npos) break;  // no n-th call
    ++injected;
    SCOPED_TRACE(std::string(syscall) + " #" + std::to_string(n));
    if (run.exitCode == 0) {
      EXPECT_NE(run.out.find("Mapas: 300\n"), std::string::npos) << run.out;
      EXPECT_EQ(project.readFile("RPG_RT.lmt").value_or("").size(), wholeTree);
      EXPECT_EQ(project.readFile("RPG_RT.lmt.bak"), "broken");
      continue;
    }
    EXPECT_EQ(run.out.find("El mapa se ha regenerado"), std::string::npos) << run.out;
    if (listingCauseExpected) {
      EXPECT_EQ(run.exitCode, 1) << run.err;
      EXPECT_NE(run.err.find("No se pudo leer la lista completa"), std::string::npos) << run.err;
      EXPECT_EQ(project.readFile("RPG_RT.lmt"), "broken");
    }
  }
  EXPECT_GT(injected, 0) << "no injected error reached the tool";
}

TEST(QuorvelToolUnderStrace, AFolderReadErrorFailsTheRunWithItsCause) {
  if (!straceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
  checkInjectedErrors("getdents64", true);
}

TEST(QuorvelToolUnderStrace, AFailingStatNeverShortensTheMapList) {
  if (!straceWorks()) GTEST_SKIP() << "strace is missing or cannot trace here";
  checkInjectedErrors("newfstatat,statx,lstat,stat,fstat", false);
}

TEST(QuorvelTool, HelpVersionAndUsageErrors) {
  ToolRun run = runQuorvel("--version");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "quorvel 1.0.0\n");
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
