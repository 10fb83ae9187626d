#pragma once
// Which language the command-line tool speaks, chosen the way other programs
// choose it, without any I/O: the system's settings go in, a language code
// comes out ("es", or the language of a built-in catalog such as "en").
// The platform files (language_posix.cpp, language_win32.cpp) read the settings.

#include <cstdint>
#include <string>
#include <vector>

// The POSIX variables that name the language of messages, as the environment
// gives them (empty when unset).
struct LocaleVariables {
  std::string language;  // LANGUAGE: a colon-separated list, "de:en"
  std::string lcAll;     // LC_ALL
  std::string lcMessages;
  std::string lang;
};

// The first variable set and non-empty among LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG decides. A Spanish locale ("es", "es_ES.UTF-8", "es_MX@x") gives "es", one
// whose language has a catalog in `available` gives that, any other gives "en".
// Unset, "C" and "POSIX" (also "C.UTF-8") give "es": the texts scripts were
// written against. In LANGUAGE's list the first language available wins.
std::string languageOfLocale(const LocaleVariables& variables, const std::vector<std::string>& available);

// On Windows, from the user's interface language: its language id (a LANGID,
// whose low ten bits are the primary language, 0x0A for Spanish) and its ISO 639
// name ("en", "fr"; empty when unknown). Spanish gives "es", a language with a
// catalog in `available` gives that, any other "en".
std::string languageOfWindowsUi(std::uint16_t languageId, const std::string& isoName,
                                const std::vector<std::string>& available);

// The language the system asks for (platform file), among `available`.
std::string systemLanguage(const std::vector<std::string>& available);
