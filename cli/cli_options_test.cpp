/*
 * Tests parseCliOptions and projectFolderOfArgument with tables of cases. Each table runs through
 * a loop that labels a failing case with its input, by SCOPED_TRACE or a streamed argument. The
 * tables cover project-path forms on each platform, every command and the pairings it allows, and
 * how help and version take precedence over errors. They also cover the values after
 * --rescue-from, --lang and --encoding, and the exact wording of usage errors. Errors are compared
 * in the Spanish source texts, except in one test that installs the English catalog with
 * ScopedLanguage.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/translation.h"

namespace {

// RPG_RT.EXE is recognised only as an entire last name, in any case; any longer or prefixed name
// is kept as a folder path.
TEST(CliOptions, ProjectArgumentNamesTheFolderOrItsRuntime) {
  struct Case {
    const char* argument;
    const char* folder;
  };
  // The same backslash input gives different results by platform. On Windows "C:\\RPG_RT.EXE"
  // reduces to "C:". On POSIX the whole string is one name and is kept as it is.
  const Case cases[] = {
      {"/home/ana/Juego", "/home/ana/Juego"},
      {"/home/ana/Juego/", "/home/ana/Juego"},
      {"/home/ana/Juego///", "/home/ana/Juego"},
      {"/home/ana/Juego/RPG_RT.EXE", "/home/ana/Juego"},
      {"/home/ana/Juego/rpg_rt.exe", "/home/ana/Juego"},
      {"/home/ana/Juego/Rpg_Rt.Exe", "/home/ana/Juego"},
      {"/home/ana/Juego//RPG_RT.EXE", "/home/ana/Juego"},
      {"Juego/RPG_RT.EXE", "Juego"},
      {"RPG_RT.EXE", "."},
      {"rpg_rt.exe/", "."},
      {"/RPG_RT.EXE", "/"},
      {"/", "/"},
      {"Juego", "Juego"},
      {".", "."},
      {"/home/ana/Juego/Game.exe", "/home/ana/Juego/Game.exe"},
      {"/home/ana/RPG_RT.EXE.old", "/home/ana/RPG_RT.EXE.old"},
      {"/home/ana/XRPG_RT.EXE", "/home/ana/XRPG_RT.EXE"},
#ifdef _WIN32
      {"C:\\Juego\\RPG_RT.EXE", "C:\\Juego"},
      // As Windows hands over a folder or RPG_RT.EXE dropped onto the program.
      {"C:\\Users\\Ana\\Mis juegos\\Juego\\", "C:\\Users\\Ana\\Mis juegos\\Juego"},
      {"D:\\Juego\\rpg_rt.exe", "D:\\Juego"},
      {"D:\\Juego\\\\RPG_RT.EXE", "D:\\Juego"},
      {"C:\\RPG_RT.EXE", "C:"},
      {"\\\\servidor\\juegos\\Juego\\RPG_RT.EXE", "\\\\servidor\\juegos\\Juego"},
      {"Juego\\", "Juego"},
#else
      // A backslash is part of a POSIX name: this is a folder named so.
      {"C:\\Juego\\RPG_RT.EXE", "C:\\Juego\\RPG_RT.EXE"},
      {"x/a\\b", "x/a\\b"},
      {"x/a\\b/RPG_RT.EXE", "x/a\\b"},
#endif
  };
  for (const Case& c : cases) {
    // Streaming the argument names the failing case, since every case reports from this line.
    EXPECT_EQ(projectFolderOfArgument(c.argument), c.folder) << c.argument;
  }
}

TEST(CliOptions, ParsesEachFormOfTheCommandLine) {
  struct Case {
    std::vector<std::string> arguments;
    CliAction action;
    const char* folder;
  };
  // These cases show that options may come before or after the project, that "--" makes the next
  // word a project even if it begins with dashes, and that help and version win over unknown
  // options and extra arguments.
  const Case cases[] = {
      {{"/p"}, CLI_REGENERATE, "/p"},
      {{"/p/RPG_RT.EXE"}, CLI_REGENERATE, "/p"},
      {{"--dry-run", "/p"}, CLI_DRY_RUN, "/p"},
      {{"/p", "--dry-run"}, CLI_DRY_RUN, "/p"},
      {{"--", "--dry-run"}, CLI_REGENERATE, "--dry-run"},
      {{"--dry-run", "--", "-p"}, CLI_DRY_RUN, "-p"},
      {{"--help"}, CLI_HELP, ""},
      {{"-h"}, CLI_HELP, ""},
      {{"--version"}, CLI_VERSION, ""},
      {{"/p", "--help"}, CLI_HELP, ""},
      {{"--bogus", "--help"}, CLI_HELP, ""},
      {{"--version", "a", "b"}, CLI_VERSION, ""},
  };
  for (const Case& c : cases) {
    const CliOptions options = parseCliOptions(c.arguments);
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.projectFolder, c.folder);
    // The error stays empty even for {"--bogus", "--help"}, because help returns before the
    // unknown option is reported.
    EXPECT_TRUE(options.error.empty());
  }
}

TEST(CliOptions, UsageErrorsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  };
  // {} and {"--dry-run"} both lack a project. {"-x"} also lacks one, yet reports the unknown
  // option, because that check comes first.
  const Case cases[] = {
      {{}, "falta la carpeta del proyecto"},
      {{"--dry-run"}, "falta la carpeta del proyecto"},
      {{"/a", "/b"}, "sobra un argumento: /b"},
      {{"--force", "/p"}, "opción desconocida: --force"},
      {{"-x"}, "opción desconocida: -x"},
      {{""}, "la carpeta del proyecto está vacía"},
  };
  for (const Case& c : cases) {
    const CliOptions options = parseCliOptions(c.arguments);
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(options.action, CLI_USAGE_ERROR);
    EXPECT_EQ(options.error, c.error);
  }
}

TEST(CliOptions, CheckAndRescueForms) {
  struct Case {
    std::vector<std::string> arguments;
    CliAction action;
    const char* source;
    const char* error;
  };
  // After --rescue-from, "--odd" is the file name and not an option. A bare --rescue-from reports
  // the missing file before the missing project.
  const Case cases[] = {
      {{"--check", "/p"}, CLI_CHECK, "", ""},
      {{"/p", "--rescue"}, CLI_RESCUE, "", ""},
      {{"--rescue", "--dry-run", "/p"}, CLI_RESCUE_DRY_RUN, "", ""},
      {{"--rescue-from", "/p/RPG_RT.lmt.bak", "/p"}, CLI_RESCUE, "/p/RPG_RT.lmt.bak", ""},
      {{"--dry-run", "--rescue-from", "--odd", "/p"}, CLI_RESCUE_DRY_RUN, "--odd", ""},
      {{"--rescue-from"}, CLI_USAGE_ERROR, "", "falta el archivo tras --rescue-from"},
      {{"--check", "--rescue", "/p"}, CLI_USAGE_ERROR, "", "--check no va con --rescue ni con --dry-run"},
      {{"--check", "--dry-run", "/p"}, CLI_USAGE_ERROR, "", "--check no va con --rescue ni con --dry-run"},
  };
  for (const Case& c : cases) {
    const CliOptions options = parseCliOptions(c.arguments);
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.rescueSource, c.source);
    EXPECT_EQ(options.error, c.error);
    // The folder is expected to be empty on a usage error and "/p" on success.
    EXPECT_EQ(options.projectFolder, c.action == CLI_USAGE_ERROR ? "" : "/p");
  }
}

TEST(CliOptions, LangNamesTheLanguageWithAnyAction) {
  struct Case {
    std::vector<std::string> arguments;
    CliAction action;
    const char* language;
    const char* error;
  };
  // A known language is kept even when a later error follows, as with --bogus. An unknown one
  // leaves the field empty. After "--", "--lang" is a project word, so "en" becomes a second,
  // extra argument.
  const Case cases[] = {
      {{"--lang", "en", "/p"}, CLI_REGENERATE, "en", ""},
      {{"--check", "/p", "--lang", "es"}, CLI_CHECK, "es", ""},
      {{"--lang", "en", "--help"}, CLI_HELP, "en", ""},
      {{"--lang", "en", "--bogus", "/p"}, CLI_USAGE_ERROR, "en", "opción desconocida: --bogus"},
      {{"--lang", "en"}, CLI_USAGE_ERROR, "en", "falta la carpeta del proyecto"},
      {{"--lang", "es", "--lang", "en", "/p"}, CLI_REGENERATE, "en", ""},
      {{"/p", "--lang"}, CLI_USAGE_ERROR, "", "falta el idioma tras --lang"},
      {{"--lang", "fr", "/p"}, CLI_REGENERATE, "fr", ""},
      {{"--lang", "zh_TW", "--check", "/p"}, CLI_CHECK, "zh_TW", ""},
      // A language as a locale names it: the catalog that speaks for it.
      {{"--lang", "pt", "/p"}, CLI_REGENERATE, "pt_BR", ""},
      {{"--lang", "pt_PT.UTF-8", "/p"}, CLI_REGENERATE, "pt_BR", ""},
      {{"--lang", "zh-HK", "/p"}, CLI_REGENERATE, "zh_TW", ""},
      {{"--lang", "zh", "/p"}, CLI_REGENERATE, "zh_CN", ""},
      {{"--lang", "EN", "/p"}, CLI_REGENERATE, "en", ""},
      {{"--lang", "it", "/p"},
       CLI_USAGE_ERROR,
       "",
       "idioma desconocido: it (se puede elegir es, en, pt_BR, de, fr, ru, ja, zh_CN, zh_TW)"},
      {{"--lang", "C", "/p"},
       CLI_USAGE_ERROR,
       "",
       "idioma desconocido: C (se puede elegir es, en, pt_BR, de, fr, ru, ja, zh_CN, zh_TW)"},
      {{"--", "--lang", "en"}, CLI_USAGE_ERROR, "", "sobra un argumento: en"},
      {{"/p"}, CLI_REGENERATE, "", ""},
  };
  for (const Case& c : cases) {
    const CliOptions options = parseCliOptions(c.arguments);
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(options.action, c.action);
    // The stored value is the catalog's name, not the text typed, so "EN" is stored as "en" and
    // "zh-HK" as "zh_TW".
    EXPECT_EQ(options.language, c.language);
    EXPECT_EQ(options.error, c.error);
  }
}

TEST(CliOptions, EncodingNamesTheCodePageWithAnyAction) {
  struct Case {
    std::vector<std::string> arguments;
    CliAction action;
    CodePage codePage;
    const char* error;
  };
  // Code pages are compared as numbers. shift_jis, big5 and GBK give 932, 950 and 936, case is
  // ignored, "utf-8" gives CODE_PAGE_UTF8, and the last --encoding wins.
  const Case cases[] = {
      {{"--encoding", "932", "/p"}, CLI_REGENERATE, 932, ""},
      {{"--tree", "/p", "--encoding", "shift_jis"}, CLI_TREE, 932, ""},
      {{"--check", "--encoding", "big5", "/p"}, CLI_CHECK, 950, ""},
      {{"--rescue", "--dry-run", "--encoding", "GBK", "/p"}, CLI_RESCUE_DRY_RUN, 936, ""},
      {{"--encoding", "cp949", "--rescue", "/p"}, CLI_RESCUE, 949, ""},
      {{"--encoding", "windows-1251", "--dry-run", "/p"}, CLI_DRY_RUN, 1251, ""},
      {{"--encoding", "utf-8", "--undo", "/p"}, CLI_UNDO, CODE_PAGE_UTF8, ""},
      {{"--encoding", "1250", "--encoding", "1257", "/p"}, CLI_REGENERATE, 1257, ""},
      {{"/p"}, CLI_REGENERATE, CODE_PAGE_NONE, ""},
      {{"/p", "--encoding"}, CLI_USAGE_ERROR, CODE_PAGE_NONE, "falta la página de códigos tras --encoding"},
      {{"--encoding", "koi8-r", "/p"},
       CLI_USAGE_ERROR,
       CODE_PAGE_NONE,
       "página de códigos desconocida: koi8-r (se puede elegir 932, 936, 949, 950, 874, 1250 a 1258, 65001, o "
       "shift_jis, gbk, big5, cp949, cp1251...)"},
  };
  for (const Case& c : cases) {
    const CliOptions options = parseCliOptions(c.arguments);
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.codePage, c.codePage);
    EXPECT_EQ(options.error, c.error);
  }
}

TEST(CliOptions, UsageErrorsComeInTheInstalledLanguage) {
  // ScopedLanguage installs the English catalog for this test's scope, so the expected errors
  // below are English.
  const ScopedLanguage english{catalogOfLanguage("en")};
  EXPECT_EQ(parseCliOptions({"--force", "/p"}).error, "unknown option: --force");
  // The list of available languages inserted into the message is the same list in either language;
  // only the sentence around it is translated.
  EXPECT_EQ(parseCliOptions({"--lang", "it", "/p"}).error,
            "unknown language: it (one of es, en, pt_BR, de, fr, ru, ja, zh_CN, zh_TW)");
}

}  // namespace

namespace {

TEST(CliOptions, TreeAllAndJsonGoWithTheCommandsThatDrawTheTree) {
  struct Case {
    std::vector<std::string> arguments;
    CliAction action;
    bool showAll;
    bool json;
    std::string error;
  };
  // --list is another name for --tree, and --all and --json are carried through to the options.
  // --undo is accepted only on its own.
  const Case cases[] = {
      {{"--tree", "/p"}, CLI_TREE, false, false, ""},
      {{"--list", "/p"}, CLI_TREE, false, false, ""},
      {{"--tree", "--all", "/p"}, CLI_TREE, true, false, ""},
      {{"--check", "--json", "/p"}, CLI_CHECK, false, true, ""},
      {{"--rescue", "--dry-run", "--json", "--all", "/p"}, CLI_RESCUE_DRY_RUN, true, true, ""},
      {{"--tree", "--json", "/p"}, CLI_TREE, false, true, ""},
      {{"--tree", "--check", "/p"}, CLI_USAGE_ERROR, false, false, "--tree no va con --check, --rescue ni --dry-run"},
      {{"--tree", "--dry-run", "/p"}, CLI_USAGE_ERROR, false, false, "--tree no va con --check, --rescue ni --dry-run"},
      {{"--json", "/p"}, CLI_USAGE_ERROR, false, false, "--json va con --check, --tree o --rescue --dry-run"},
      {{"--rescue", "--json", "/p"}, CLI_USAGE_ERROR, false, false,
       "--json va con --check, --tree o --rescue --dry-run"},
      {{"--", "--tree"}, CLI_REGENERATE, false, false, ""},
      {{"--undo", "/p"}, CLI_UNDO, false, false, ""},
      {{"--undo", "--dry-run", "/p"}, CLI_USAGE_ERROR, false, false,
       "--undo no va con otras órdenes ni con --dry-run o --json"},
      {{"--rescue", "--undo", "/p"}, CLI_USAGE_ERROR, false, false,
       "--undo no va con otras órdenes ni con --dry-run o --json"},
      {{"--undo", "--json", "/p"}, CLI_USAGE_ERROR, false, false,
       "--undo no va con otras órdenes ni con --dry-run o --json"},
  };
  for (const Case& c : cases) {
    const CliOptions options = parseCliOptions(c.arguments);
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.error, c.error);
    // showAll and json are compared only on success, because a usage error returns before those
    // fields are set.
    if (c.action != CLI_USAGE_ERROR) {
      EXPECT_EQ(options.showAll, c.showAll);
      EXPECT_EQ(options.json, c.json);
    }
  }
}

}  // namespace
