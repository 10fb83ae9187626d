#include "report/language_choice.h"

#include <algorithm>

#include "lib/ascii_case.h"

namespace {

bool isAvailable(const std::string& language, const std::vector<std::string>& available) {
  return std::find(available.begin(), available.end(), language) != available.end();
}

// "es_ES.UTF-8@euro" -> "es"; "C.UTF-8" -> "c".
std::string languagePart(const std::string& locale) {
  std::string language = locale.substr(0, locale.find_first_of("_.@-"));
  for (char& c : language) c = foldAsciiCase(c);
  return language;
}

bool isPlainLocale(const std::string& locale) {
  const std::string language = languagePart(locale);
  return language == "c" || language == "posix";
}

// The language one locale name gives: the plain locale keeps the texts as written.
std::string languageOfName(const std::string& locale, const std::vector<std::string>& available) {
  if (isPlainLocale(locale)) return "es";
  const std::string language = languagePart(locale);
  return language == "es" || isAvailable(language, available) ? language : "en";
}

std::vector<std::string> listEntries(const std::string& list) {
  std::vector<std::string> entries;
  std::size_t at = 0;
  while (at <= list.size()) {
    const std::size_t colon = std::min(list.find(':', at), list.size());
    if (colon > at) entries.push_back(list.substr(at, colon - at));
    at = colon + 1;
  }
  return entries;
}

}  // namespace

std::string languageOfLocale(const LocaleVariables& variables, const std::vector<std::string>& available) {
  const std::vector<std::string> languages = listEntries(variables.language);
  if (!languages.empty()) {
    for (const std::string& entry : languages) {
      const std::string language = languagePart(entry);
      if (language == "es" || isAvailable(language, available)) return language;
    }
    return languageOfName(languages.front(), available);
  }
  for (const std::string* locale : {&variables.lcAll, &variables.lcMessages, &variables.lang}) {
    if (!locale->empty()) return languageOfName(*locale, available);
  }
  return "es";
}

std::string languageOfWindowsUi(std::uint16_t languageId, const std::string& isoName,
                                const std::vector<std::string>& available) {
  constexpr std::uint16_t PRIMARY_LANGUAGE_MASK = 0x3FF;
  constexpr std::uint16_t PRIMARY_SPANISH = 0x0A;
  if ((languageId & PRIMARY_LANGUAGE_MASK) == PRIMARY_SPANISH) return "es";
  const std::string language = languagePart(isoName);
  return !language.empty() && isAvailable(language, available) ? language : "en";
}
