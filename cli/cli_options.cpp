/*
 * Turns the command line into a CliOptions value without touching any file. parseCliOptions walks
 * the arguments once and records flags, the values after --rescue-from, --lang and --encoding, and
 * every other word as a project. It then checks that record in a fixed order: help, version,
 * unknown option, missing values, language, code page, project count and clashing commands. The
 * first problem found becomes a CLI_USAGE_ERROR with a text passed through tr, so it follows the
 * installed language. On success the project word is reduced to a folder by
 * projectFolderOfArgument.
 */
#include "cli/cli_options.h"

#include <algorithm>

#include "report/language_choice.h"
#include "report/translation.h"
#include "lib/ascii_case.h"

namespace {

// On Windows both separators: a path dropped onto the program arrives as C:\Juego\.
// A stripped drive root (C:) still names the root, since the program appends
// \RPG_RT.lmt and the like to the folder.
void stripTrailingSlashes(std::string& path) {
#ifdef _WIN32
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
#else
  while (path.size() > 1 && path.back() == '/') path.pop_back();
#endif
}

// options is taken by value, so the language already set stays in the returned error; the tests
// expect "en" to be kept with --lang en --bogus.
CliOptions usageError(CliOptions options, const std::string& error) {
  options.action = CLI_USAGE_ERROR;
  options.error = error;
  return options;
}

}  // namespace

// Example: "Juego//RPG_RT.EXE" has its last '/' at index 6. The last name is RPG_RT.EXE, the
// folder before it is "Juego/", and the second strip turns that into "Juego".
std::string projectFolderOfArgument(const std::string& argument) {
  std::string path = argument;
  // Stripping first makes "rpg_rt.exe/" still end in the runtime's name, so it gives ".". A lone
  // "/" survives because the strip keeps at least one character.
  stripTrailingSlashes(path);
  // On POSIX a backslash is a character of a name, not a separator.
#ifdef _WIN32
  const std::size_t slash = path.find_last_of("/\\");
#else
  const std::size_t slash = path.rfind('/');
#endif
  const std::string lastName = slash == std::string::npos ? path : path.substr(slash + 1);
  // The match is case-insensitive but covers the whole last name. Game.exe, RPG_RT.EXE.old or
  // XRPG_RT.EXE are therefore returned unchanged, as folders.
  if (!equalIgnoringAsciiCase(lastName, "RPG_RT.EXE")) return path;
  if (slash == std::string::npos) return ".";
  // Without this case, substr(0, 0) would give an empty folder.
  if (slash == 0) return path.substr(0, 1);  // /RPG_RT.EXE: the root folder
  std::string folder = path.substr(0, slash);
  // Doubled separators before the runtime's name are removed here, as in "a//RPG_RT.EXE".
  stripTrailingSlashes(folder);
  return folder;
}

CliOptions parseCliOptions(const std::vector<std::string>& arguments) {
  bool dryRun = false;
  bool help = false;
  bool version = false;
  bool optionsEnded = false;
  std::vector<std::string> projects;
  std::string unknown;

  bool check = false;
  bool tree = false;
  bool undo = false;
  bool showAll = false;
  bool json = false;
  bool rescue = false;
  std::string rescueSource;
  bool missingSource = false;
  std::string language;
  bool missingLanguage = false;
  std::string encoding;
  bool missingEncoding = false;
  // Each argument takes exactly one branch. After "--", every branch except the last is switched
  // off, so all later words are projects, even ones that begin with '-'.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!optionsEnded && argument == "--check") {
      check = true;
    } else if (!optionsEnded && (argument == "--tree" || argument == "--list")) {
      tree = true;
    } else if (!optionsEnded && argument == "--undo") {
      undo = true;
    } else if (!optionsEnded && argument == "--all") {
      showAll = true;
    } else if (!optionsEnded && argument == "--json") {
      json = true;
    } else if (!optionsEnded && argument == "--rescue") {
      rescue = true;
    } else if (!optionsEnded && argument == "--rescue-from") {
      rescue = true;
      // The next argument is taken as the value whatever it looks like, so "--rescue-from --odd"
      // names a file called --odd. An absent or empty next argument sets the missing flag and is
      // not consumed.
      if (i + 1 < arguments.size() && !arguments[i + 1].empty()) {
        rescueSource = arguments[++i];
      } else {
        missingSource = true;
      }
    } else if (!optionsEnded && argument == "--lang") {
      // A repeated --lang or --encoding overwrites the earlier value, so the last one given wins.
      if (i + 1 < arguments.size() && !arguments[i + 1].empty()) {
        language = arguments[++i];
      } else {
        missingLanguage = true;
      }
    } else if (!optionsEnded && argument == "--encoding") {
      if (i + 1 < arguments.size() && !arguments[i + 1].empty()) {
        encoding = arguments[++i];
      } else {
        missingEncoding = true;
      }
    } else if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && argument == "--dry-run") {
      dryRun = true;
    } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
      help = true;
    } else if (!optionsEnded && argument == "--version") {
      version = true;
    } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      if (unknown.empty()) unknown = argument;
    } else {
      projects.push_back(argument);
    }
  }

  // The order of this list is also the order in which the unknown-language error lists the
  // choices.
  const std::vector<std::string> available = availableLanguages();
  // "pt", "zh-TW", "de_DE.UTF-8": a language as a locale names it is taken too.
  const std::string chosenLanguage = language.empty() ? "" : catalogLanguageOfName(language, available);
  const bool knownLanguage = !chosenLanguage.empty();
  // Asking for help or the version is answered whatever else is on the line.
  CliOptions options;
  // The language is set before any return, so help, version and every usage error carry it.
  if (knownLanguage) options.language = chosenLanguage;
  if (help) {
    options.action = CLI_HELP;
    return options;
  }
  if (version) {
    options.action = CLI_VERSION;
    return options;
  }
  // The order of these checks decides which error wins. For example, {"-x"} reports the unknown
  // option and not the missing project.
  if (!unknown.empty()) return usageError(options, tr("opción desconocida: {1}", unknown));
  if (missingSource) return usageError(options, tr("falta el archivo tras --rescue-from"));
  if (missingLanguage) return usageError(options, tr("falta el idioma tras --lang"));
  if (!language.empty() && !knownLanguage) {
    std::string list;
    for (const std::string& each : available) list += (list.empty() ? "" : ", ") + each;
    return usageError(options, tr("idioma desconocido: {1} (se puede elegir {2})", language, list));
  }
  if (missingEncoding) return usageError(options, tr("falta la página de códigos tras --encoding"));
  // codePageOfName gives CODE_PAGE_NONE for a name it does not know. NONE therefore means both
  // "not given" and "not recognised", and only encoding.empty() tells the two apart.
  options.codePage = encoding.empty() ? CODE_PAGE_NONE : codePageOfName(encoding);
  if (!encoding.empty() && options.codePage == CODE_PAGE_NONE) {
    return usageError(options, tr("página de códigos desconocida: {1} (se puede elegir 932, 936, 949, 950, 874, 1250 a "
                                  "1258, 65001, o shift_jis, gbk, big5, cp949, cp1251...)",
                                  encoding));
  }
  if (projects.empty()) return usageError(options, tr("falta la carpeta del proyecto"));
  // Only projects[1] is named, so with three project words the third is not mentioned.
  if (projects.size() > 1) return usageError(options, tr("sobra un argumento: {1}", projects[1]));
  // The count is checked first, so an empty word reaches this check only when it is the only
  // project.
  if (projects[0].empty()) return usageError(options, tr("la carpeta del proyecto está vacía"));

  // Together these checks leave at most one of check, tree, rescue and undo set when parsing
  // succeeds.
  if (undo && (check || tree || rescue || dryRun || json)) {
    return usageError(options, tr("--undo no va con otras órdenes ni con --dry-run o --json"));
  }
  if (check && (rescue || dryRun)) return usageError(options, tr("--check no va con --rescue ni con --dry-run"));
  if (tree && (check || rescue || dryRun)) {
    return usageError(options, tr("--tree no va con --check, --rescue ni --dry-run"));
  }
  // --json is accepted only with --check, with --tree, or with --rescue and --dry-run together;
  // plain --rescue --json is rejected.
  if (json && !check && !tree && !(rescue && dryRun)) {
    return usageError(options, tr("--json va con --check, --tree o --rescue --dry-run"));
  }
  // Later lines override earlier ones. For example, --rescue --dry-run first sets CLI_DRY_RUN and
  // then becomes CLI_RESCUE_DRY_RUN.
  options.action = dryRun ? CLI_DRY_RUN : CLI_REGENERATE;
  if (check) options.action = CLI_CHECK;
  if (tree) options.action = CLI_TREE;
  options.showAll = showAll;
  options.json = json;
  if (rescue) options.action = dryRun ? CLI_RESCUE_DRY_RUN : CLI_RESCUE;
  if (undo) options.action = CLI_UNDO;
  options.rescueSource = rescueSource;
  // projectFolder is set only on success, so every usage error leaves it empty, as the tests
  // check.
  options.projectFolder = projectFolderOfArgument(projects[0]);
  return options;
}
