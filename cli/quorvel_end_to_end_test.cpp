// Runs the built quorvel on temporary project folders (under Wine for the
// Windows build, where the folders are given in Windows form).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "lib/file_system.h"
#include "testing/demo_project.h"
#include "testing/tool_run.h"
#include "testing/temporary_folder.h"

namespace {

// How the tool tells to undo a run: its own --undo, or the renames by hand.
std::string undoSentence(const TemporaryFolder& project) {
  return "Para deshacerlo, escriba:\n  " + TOOL + " --undo \"" + project.path() +
         "\"\no, sin esta herramienta a mano, borre RPG_RT.lmt y cambie el nombre de RPG_RT.lmt.bak, el anterior, a "
         "RPG_RT.lmt.\n";
}

TEST(QuorvelTool, RegeneratesTheProjectGivenByItsRuntimePath) {
  TemporaryFolder project;
  writeDemoProject(project);
  const ToolRun run = runQuorvel(quoted(project.pathOf("RPG_RT.EXE")));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "El árbol de mapas se ha regenerado a partir de los archivos de mapa.\n"
            "Título: Demo\n"
            "Mapas: 2\n"
            "Copia de seguridad: RPG_RT.lmt.bak (el RPG_RT.lmt anterior)\n" +
                undoSentence(project));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(project.readFile("RPG_RT.lmt").value_or("").size(), 209u);
  EXPECT_EQ(project.readFile("RPG_RT.lmt.bak"), "broken");
}

// The command every writing run gives puts the previous file back, and the
// run's own file at the backup, so a second undo puts that back again.
TEST(QuorvelTool, UndoPutsTheBackupBackAndASecondUndoTheRunsFile) {
  TemporaryFolder project;
  writeDemoProject(project);
  ASSERT_EQ(runQuorvel(quoted(project.path())).exitCode, 0);
  const std::string written = project.readFile("RPG_RT.lmt").value_or("");
  const struct {
    std::string language;
    std::string said;
    std::string tree;
    std::string backup;
  } steps[] = {
      {"es",
       "Deshecho: RPG_RT.lmt.bak vuelve a ser RPG_RT.lmt (6 bytes). El archivo que había está ahora en "
       "RPG_RT.lmt.bak; otro --undo lo vuelve a poner.\n",
       "broken", written},
      {"en",
       "Undone: RPG_RT.lmt.bak is RPG_RT.lmt again (209 bytes). The file that was there is now RPG_RT.lmt.bak; "
       "another --undo puts it back.\n",
       written, "broken"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.language);
    const ToolRun run = runQuorvel("--lang " + step.language + " --undo " + quoted(project.path()));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, step.said);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(project.readFile("RPG_RT.lmt"), step.tree);
    EXPECT_EQ(project.readFile("RPG_RT.lmt.bak"), step.backup);
  }
  project.writeFile("RPG_RT.lmt.bak", written);
  const ToolRun nothing = runQuorvel("--undo " + quoted(project.path()));
  EXPECT_EQ(nothing.exitCode, 0) << nothing.err;
  EXPECT_EQ(nothing.out, "Nada que deshacer: RPG_RT.lmt.bak guarda lo mismo que RPG_RT.lmt.\n");
  const ToolRun noProject = runQuorvel("--undo " + quoted(project.pathOf("no such folder")));
  EXPECT_EQ(noProject.exitCode, 1);
  EXPECT_NE(noProject.err.find("Causa: "), std::string::npos) << noProject.err;
}

// Whether this system can name a file in any script: Wine names the host's
// files in the encoding of the host's locale, which must be a UTF-8 one that is
// installed (cli/CMakeLists.txt runs the test below in one).
bool filesNamedInAnyScript() {
  try {
    TemporaryFolder probe("日本語のゲーム");
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// A folder named in any script, beyond every ANSI code page (emoji too): the
// tool finds it, locks it, reads and writes its files, and names it as it is
// named; another program holding it keeps the tool out.
TEST(QuorvelTool, WorksInAFolderNamedInAnyScript) {
  if (!filesNamedInAnyScript()) GTEST_SKIP() << "the host's locale names no file beyond ASCII";
  const char* const NAMES[] = {"日本語のゲーム", "Игра", "遊戲", "🎮 game"};
  for (const char* name : NAMES) {
    SCOPED_TRACE(name);
    TemporaryFolder project(name);
    writeDemoProject(project);
    const std::vector<std::string> files = project.names();

    const ToolRun check = runQuorvel("--lang es --check " + quoted(project.path()));
    EXPECT_EQ(check.exitCode, 1) << check.err;  // the tree is damaged
    EXPECT_NE(check.out.find("RPG_RT.lmt"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("no existe"), std::string::npos) << check.out;
    EXPECT_EQ(project.names(), files);

    {
      FolderLock* held = nullptr;
      ASSERT_EQ(realFileSystem().lockFolder(project.path(), held), LockOutcome::Held);
      const ToolRun busy = runQuorvel("--lang es " + quoted(project.path()));
      realFileSystem().unlockFolder(*held);
      EXPECT_EQ(busy.exitCode, 1) << busy.out;
      EXPECT_EQ(project.readFile("RPG_RT.lmt"), "broken");
    }

    const ToolRun plain = runQuorvel("--lang es " + quoted(project.pathOf("RPG_RT.EXE")));
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out,
              "El árbol de mapas se ha regenerado a partir de los archivos de mapa.\n"
              "Título: Demo\n"
              "Mapas: 2\n"
              "Copia de seguridad: RPG_RT.lmt.bak (el RPG_RT.lmt anterior)\n" +
                  undoSentence(project));
    EXPECT_EQ(project.readFile("RPG_RT.lmt").value_or("").size(), 209u);
    EXPECT_EQ(project.readFile("RPG_RT.lmt.bak"), "broken");

    project.writeFile("RPG_RT.lmt", "broken again");
    const ToolRun rescue = runQuorvel("--lang es --rescue " + quoted(project.path()));
    EXPECT_EQ(rescue.exitCode, 0) << rescue.err;
    EXPECT_NE(rescue.out.find("\"" + project.path() + "\""), std::string::npos) << rescue.out;
    EXPECT_EQ(project.readFile("RPG_RT.lmt.bak"), "broken again");
    EXPECT_EQ(project.readFile("RPG_RT.lmt").value_or("").substr(0, 11), "\x0ALcfMapTree");
    EXPECT_EQ(project.projectNames().size(), files.size() + 1) << "the backup, and no lock file left";
  }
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
            "No se ha podido regenerar el árbol de mapas.\n"
            "Causa: No se encontró el título del proyecto (GameTitle) en RPG_RT.ini, o no se pudo leer RPG_RT.ini.\n");
  EXPECT_EQ(project.projectNames(), std::vector<std::string>{"Map0001.lmu"});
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
    EXPECT_EQ(run.err, std::string("No se ha podido regenerar el árbol de mapas.\nCausa: ") + c.cause + "\n") << c.argument;
    run = runQuorvel("--dry-run " + quoted(c.argument));
    EXPECT_EQ(run.exitCode, 1) << c.argument;
    EXPECT_EQ(run.err, std::string("No se puede regenerar el mapa.\nCausa: ") + c.cause + "\n") << c.argument;
  }
  EXPECT_EQ(place.names(), std::vector<std::string>{"notas.txt"});
}

// A folder without RPG_RT.ini and without map files is no project on every
// command, rather than a project without a title or a damaged map tree. Each
// command says first what it could not do; the check tells it as a check that
// could not be made, in its JSON too.
TEST(QuorvelTool, AFolderWithoutSettingsOrMapsIsNotAProjectFolderOnEveryCommand) {
  TemporaryFolder place;
  place.writeFile("notas.txt", "");
  const std::string cause = "Esta carpeta no es la de un proyecto: no tiene RPG_RT.ini ni archivos de mapa (Map0001.lmu...).";
  struct Case {
    const char* command;
    bool onStdout;
    std::string said;
  } cases[] = {
      {"", false, "No se ha podido regenerar el árbol de mapas.\nCausa: " + cause + "\n"},
      {"--dry-run", false, "No se puede regenerar el mapa.\nCausa: " + cause + "\n"},
      {"--check", true, "No se puede comprobar el árbol de mapas: " + cause + "\n"},
      {"--tree", true, "No se puede comprobar el árbol de mapas: " + cause + "\n"},
      {"--rescue", false, "No se ha podido rescatar el árbol de mapas.\nCausa: " + cause + "\n"},
      {"--rescue --dry-run", false, "No se puede rescatar el árbol de mapas.\nCausa: " + cause + "\n"},
      {"--undo", false, "No se ha podido deshacer.\nCausa: " + cause + "\n"},
  };
  for (const Case& c : cases) {
    const ToolRun run = runQuorvel(std::string(c.command) + " " + quoted(place.path()));
    EXPECT_EQ(run.exitCode, 1) << c.command;
    EXPECT_EQ(c.onStdout ? run.out : run.err, c.said) << c.command;
    EXPECT_EQ(c.onStdout ? run.err : run.out, "") << c.command;
  }
  const ToolRun json = runQuorvel("--check --json " + quoted(place.pathOf("falta")));
  EXPECT_EQ(json.exitCode, 1);
  EXPECT_NE(json.out.find("\"verdict\": \"cannot-check\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"cause\": \"La carpeta del proyecto no existe.\""), std::string::npos) << json.out;
  EXPECT_EQ(place.names(), std::vector<std::string>{"notas.txt"});
}

TEST(QuorvelTool, SaysWhichMapFilesItLeftOutForARepeatedNumber) {
  TemporaryFolder project;
  writeDemoProject(project);
#ifndef _WIN32
  project.writeFile("map0001.lmu", "");   // beside Map0001.lmu, on a disk that tells them apart
  const std::string omitted1 =
      "Omitido: map0001.lmu (el mapa 1 es Map0001.lmu, el archivo que abre el juego; un árbol no repite un número)\n";
#else
  const std::string omitted1;
#endif
  project.writeFile("Map 002.lmu", "");   // gives 2, as Map0002.lmu does: the game opens Map0002.lmu
  const std::string omitted2 =
      "Omitido: Map 002.lmu (el mapa 2 es Map0002.lmu, el archivo que abre el juego; un árbol no repite un número)\n";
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
  EXPECT_EQ(run.out, "El árbol de mapas se ha regenerado a partir de los archivos de mapa.\nTítulo: Demo\nMapas: 2\n" + omitted1 + omitted2 +
                         "Copia de seguridad: RPG_RT.lmt.bak (el RPG_RT.lmt anterior)\n" +
                         undoSentence(project));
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

// --- The language: the same six runs in Spanish and in English.

// What one run prints, standard output then standard error.
struct Said {
  std::string out;
  std::string err;
};

// A check, a rescue's dry run, a plain run, the help, a usage error and a missing
// folder, each on a fresh demo project; `options` go first on every line.
std::vector<Said> sixRuns(const std::vector<std::string>& locale, const std::string& options = "") {
  std::vector<Said> said;
  for (const char* arguments : {"--check", "--rescue --dry-run", "", "--help", "--bogus", "MISSING"}) {
    TemporaryFolder project;
    writeDemoProject(project);
    const std::string line = options + " " +
                             (std::string(arguments) == "MISSING" ? quoted(project.pathOf("falta"))
                              : std::string(arguments) == "--help" ? std::string(arguments)
                                                                   : std::string(arguments) + " " + quoted(project.path()));
    const ToolRun run = toolRun(QUORVEL_BINARY, line, "", locale);
    // The project's path, which the sentences name, differs from run to run.
    auto general = [&](std::string text) {
      for (std::size_t at = text.find(project.path()); at != std::string::npos; at = text.find(project.path())) {
        text.replace(at, project.path().size(), "PROJECT");
      }
      return text;
    };
    said.push_back({general(run.out), general(run.err)});
  }
  return said;
}

std::string firstLine(const Said& said) {
  const std::string& text = said.out.empty() ? said.err : said.out;
  return text.substr(0, text.find('\n'));
}

// The demo project's tree is broken: the rescued one has no start position, and the first sentence says so.
const std::string NO_START_ES =
    " Aun así, «Nueva partida» no tendrá dónde empezar: ponga la posición de inicio del grupo en el editor.";
const std::string NO_START_EN =
    " Even so, New Game will have nowhere to start: set the party's start position in the editor.";
const std::string SPANISH_FIRST_LINES[] = {
    "Su árbol de mapas está dañado: el proyecto no se abrirá o no se jugará como antes. Con " + TOOL + " --rescue "
    "\"PROJECT\", 2 mapas que faltaban en el árbol se añaden como MapNNNN; el RPG_RT.lmt actual pasa a RPG_RT.lmt.bak." + NO_START_ES,
    "Simulación, no se cambia nada: con " + TOOL + " --rescue \"PROJECT\", 2 mapas que faltaban en el árbol se añaden como MapNNNN; el "
    "RPG_RT.lmt actual pasa a RPG_RT.lmt.bak." + NO_START_ES,
    "El árbol de mapas se ha regenerado a partir de los archivos de mapa.",
    "Uso: quorvel [--dry-run] PROYECTO",
    "quorvel: opción desconocida: --bogus",
    "No se ha podido regenerar el árbol de mapas.",
};
const std::string ENGLISH_FIRST_LINES[] = {
    "Your map tree is damaged: the project will not open or will not play as before. With " + TOOL + " --rescue "
    "\"PROJECT\", 2 maps missing from the tree are added as MapNNNN; the current RPG_RT.lmt becomes RPG_RT.lmt.bak." +
        NO_START_EN,
    "Dry run, nothing is changed: with " + TOOL + " --rescue \"PROJECT\", 2 maps missing from the tree are added as MapNNNN; the "
    "current RPG_RT.lmt becomes RPG_RT.lmt.bak." + NO_START_EN,
    "The map tree has been regenerated from the map files.",
    "Usage: quorvel [--dry-run] PROJECT",
    "quorvel: unknown option: --bogus",
    "The map tree could not be regenerated.",
};

// English output holds no Spanish: not one accented letter, ñ, ¿ or ¡ (the
// project paths are plain ASCII), and no word of the Spanish texts.
void expectEnglish(const std::vector<Said>& said, const std::string& how) {
  ASSERT_EQ(said.size(), 6u);
  for (std::size_t i = 0; i < said.size(); ++i) {
    EXPECT_EQ(firstLine(said[i]), ENGLISH_FIRST_LINES[i]) << how;
    for (const std::string* text : {&said[i].out, &said[i].err}) {
      EXPECT_TRUE(std::all_of(text->begin(), text->end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
          << how << "\n" << *text;
      for (const char* word : {"Causa", "Mapas", "Título", "nodo", "mapa ", "carpeta", "archivo", "Uso:"}) {
        EXPECT_EQ(text->find(word), std::string::npos) << how << ": " << word << " in\n" << *text;
      }
    }
  }
  EXPECT_EQ(said[5].err, "The map tree could not be regenerated.\nCause: The project folder does not exist.\n") << how;
}

void expectSpanish(const std::vector<Said>& said, const std::vector<Said>& today, const std::string& how) {
  ASSERT_EQ(said.size(), 6u);
  for (std::size_t i = 0; i < said.size(); ++i) {
    EXPECT_EQ(firstLine(said[i]), SPANISH_FIRST_LINES[i]) << how;
    EXPECT_EQ(said[i].out, today[i].out) << how;
    EXPECT_EQ(said[i].err, today[i].err) << how;
  }
}

#ifndef _WIN32
TEST(QuorvelLanguage, TheLocaleChoosesSpanishOrEnglish) {
  // No locale variable at all: the texts as they have always been.
  const std::vector<Said> today = sixRuns({});
  expectSpanish(today, today, "no locale");
  EXPECT_EQ(today[5].err, "No se ha podido regenerar el árbol de mapas.\nCausa: La carpeta del proyecto no existe.\n");
  for (const char* spanish : {"LANG=es_ES.UTF-8", "LANG=C", "LANG=POSIX", "LC_ALL=es_MX.UTF-8", "LANGUAGE=it:es"}) {
    expectSpanish(sixRuns({spanish}), today, spanish);
  }
  for (const char* english : {"LANG=en_US.UTF-8", "LC_MESSAGES=en_GB.UTF-8", "LANGUAGE=en:es"}) {
    expectEnglish(sixRuns({english}), english);
  }
  // LC_ALL before LANG, LANGUAGE before both.
  expectEnglish(sixRuns({"LC_ALL=en_US.UTF-8", "LANG=es_ES.UTF-8"}), "LC_ALL over LANG");
  expectSpanish(sixRuns({"LANGUAGE=es", "LC_ALL=en_US.UTF-8"}), today, "LANGUAGE over LC_ALL");
}

// A language without a catalog: English, and one line on standard error first
// that names it and tells how to choose; --lang chooses without the line.
TEST(QuorvelLanguage, AnUnavailableLocaleSpeaksEnglishAndSaysHowToChoose) {
  const std::string note =
      "This tool does not speak the system's language (it_IT.UTF-8), so it speaks English. To choose another: --lang "
      "LANGUAGE, with LANGUAGE one of es, en, pt_BR, de, fr, ru, ja, zh_CN, zh_TW.\n";
  const std::vector<Said> italian = sixRuns({"LANG=it_IT.UTF-8"});
  const std::vector<Said> english = sixRuns({"LANG=en_US.UTF-8"});
  for (std::size_t i = 0; i < italian.size(); ++i) {
    EXPECT_EQ(italian[i].out, english[i].out);
    EXPECT_EQ(italian[i].err, note + english[i].err);
  }
  const std::vector<Said> chosen = sixRuns({"LANG=it_IT.UTF-8"}, "--lang en");
  for (std::size_t i = 0; i < chosen.size(); ++i) EXPECT_EQ(chosen[i].err, english[i].err);
}

// Each language's locale, as its makers' systems name it, chooses its catalog.
TEST(QuorvelLanguage, EachMakersLocaleChoosesItsLanguage) {
  struct Case {
    const char* locale;
    const char* firstWords;
  } cases[] = {
      {"LANG=pt_BR.UTF-8", "A sua árvore de mapas está danificada"},
      {"LANG=pt_PT.UTF-8", "A sua árvore de mapas está danificada"},
      {"LANG=de_DE.UTF-8", "Ihr Kartenbaum ist beschädigt"},
      {"LANG=fr_FR.UTF-8", "Votre arbre des cartes est endommagé"},
      {"LANG=ru_RU.UTF-8", "Ваше дерево карт повреждено"},
      {"LANG=ja_JP.UTF-8", "マップツリーが破損しています"},
      {"LANG=zh_CN.UTF-8", "您的地图树已损坏"},
      {"LANG=zh_SG.UTF-8", "您的地图树已损坏"},
      {"LANG=zh_TW.UTF-8", "您的地圖樹已損毀"},
      {"LANG=zh_HK.UTF-8", "您的地圖樹已損毀"},
      {"LANGUAGE=it:de", "Ihr Kartenbaum ist beschädigt"},
  };
  for (const Case& c : cases) {
    const std::vector<Said> said = sixRuns({c.locale});
    EXPECT_EQ(firstLine(said[0]).rfind(c.firstWords, 0), 0u) << c.locale << ": " << firstLine(said[0]);
    EXPECT_EQ(said[0].err, "") << c.locale;
  }
}

TEST(QuorvelLanguage, LangOptionOverridesTheLocale) {
  const std::vector<Said> today = sixRuns({});
  expectEnglish(sixRuns({"LANG=es_ES.UTF-8"}, "--lang en"), "--lang en");
  expectSpanish(sixRuns({"LANG=en_US.UTF-8"}, "--lang es"), today, "--lang es");
}
#else
// The test program runs under Wine with the interface language that LC_ALL gave
// it: Spanish for every test, English once more for these (cli/CMakeLists.txt).
TEST(QuorvelLanguage, TheInterfaceLanguageChoosesSpanishOrEnglish) {
  const std::string language = testInterfaceLanguage();
  const std::vector<Said> said = sixRuns({});
  if (language == "es") {
    EXPECT_EQ(said[5].err, "No se ha podido regenerar el árbol de mapas.\nCausa: La carpeta del proyecto no existe.\n");
    expectSpanish(said, sixRuns({}, "--lang es"), "Spanish interface");
    expectEnglish(sixRuns({}, "--lang en"), "Spanish interface, --lang en");
  } else {
    expectEnglish(said, "interface language " + language);
    const std::vector<Said> spanish = sixRuns({}, "--lang es");
    for (std::size_t i = 0; i < spanish.size(); ++i) EXPECT_EQ(firstLine(spanish[i]), SPANISH_FIRST_LINES[i]);
  }
}
#endif

TEST(QuorvelLanguage, AnUnknownLanguageIsAUsageError) {
  const ToolRun run = runQuorvel("--lang it .");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
            "quorvel: idioma desconocido: it (se puede elegir es, en, pt_BR, de, fr, ru, ja, zh_CN, zh_TW)");
}

}  // namespace
