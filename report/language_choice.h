#pragma once
// Which language the command-line tool and the windows speak, chosen the way
// other programs choose it, without any I/O: the system's settings go in, a
// language code comes out ("es", or the language of a built-in catalog such as
// "en", "pt_BR" or "zh_TW"). The platform files (language_posix.cpp,
// language_win32.cpp) read the settings.
//
// A catalog named for a region speaks for its whole language where one is
// enough: "pt_BR" for every Portuguese (Portugal's too), "zh_CN" (simplified
// characters) for Chinese of China, Singapore or no region, "zh_TW"
// (traditional characters) for Taiwan, Hong Kong and Macao.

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

// The language chosen, and what the system asked for when no catalog speaks it.
struct LanguageChoice {
  std::string language;     // "es", or the language of a catalog in `available`
  std::string unavailable;  // the locale or language asked for and not spoken ("it_IT.UTF-8"); else empty
};

// The catalog language that a locale or language name ("pt_PT.UTF-8",
// "zh-Hant", "de", "ES_es@euro") asks for, among `available` (and "es");
// empty when none speaks it or the name is the plain locale ("C", "POSIX").
std::string catalogLanguageOfName(const std::string& name, const std::vector<std::string>& available);

// The first variable set and non-empty among LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG decides. A Spanish locale ("es", "es_ES.UTF-8", "es_MX@x") gives "es", one
// whose language has a catalog in `available` gives that, any other gives "en"
// and is named in `unavailable`. Unset, "C" and "POSIX" (also "C.UTF-8") give
// "es": the texts scripts were written against. In LANGUAGE's list the first
// language available wins.
LanguageChoice chooseLanguageOfLocale(const LocaleVariables& variables, const std::vector<std::string>& available);
std::string languageOfLocale(const LocaleVariables& variables, const std::vector<std::string>& available);

// On Windows, from the user's interface language: its language id (a LANGID,
// whose low ten bits are the primary language, 0x0A for Spanish, and high six
// the region) and its ISO 639 name ("en", "fr"; empty when unknown). Spanish
// gives "es", a language with a catalog in `available` gives that, any other
// "en" and is named in `unavailable`.
LanguageChoice chooseLanguageOfWindowsUi(std::uint16_t languageId, const std::string& isoName,
                                         const std::vector<std::string>& available);
std::string languageOfWindowsUi(std::uint16_t languageId, const std::string& isoName,
                                const std::vector<std::string>& available);

// The language the system asks for (platform file), among `available`.
LanguageChoice systemLanguageChoice(const std::vector<std::string>& available);
std::string systemLanguage(const std::vector<std::string>& available);
