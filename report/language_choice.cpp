/*
 * Turns locale names and Windows language ids into the catalog language the tool speaks.
 * partsOfName splits a name into language, script and region, catalogOfParts maps those to a
 * catalog (every Portuguese to pt_BR, Chinese to zh_TW or zh_CN), and isAvailable checks the
 * result against the built-in list, where "es" always counts. The POSIX path tries LANGUAGE's
 * colon list first, then the first set variable among LC_ALL, LC_MESSAGES and LANG; the Windows
 * path decides from the LANGID's primary language and region. When no catalog fits, the choice is
 * "en", and the name asked for is kept for the message.
 */
#include "report/language_choice.h"

#include <algorithm>

#include "lib/ascii_case.h"

namespace {

// "es" needs no entry in `available`: it is spoken without a catalog.
bool isAvailable(const std::string& language, const std::vector<std::string>& available) {
  return language == "es" || std::find(available.begin(), available.end(), language) != available.end();
}

std::string folded(std::string text) {
  for (char& c : text) c = foldAsciiCase(c);
  return text;
}

// A locale or language name cut into its language, script and region, in lower
// case: "zh_TW.UTF-8" -> zh, "", tw; "zh-Hant-HK" -> zh, hant, hk;
// "sr_RS@latin" -> sr, latin, rs. "C.UTF-8" -> c.
struct NameParts {
  std::string language;
  std::string script;
  std::string region;
};

// The encoding after the first '.' is dropped, an "@" modifier becomes the script, and the rest is
// split at '_' or '-': the first piece is the language, a four-letter piece the script, and the
// first other non-empty piece the region. An empty name gives all three empty.
NameParts partsOfName(const std::string& name) {
  NameParts parts;
  const std::string plain = folded(name.substr(0, name.find('.')));
  const std::size_t at = plain.find('@');
  const std::string body = plain.substr(0, at);
  if (at != std::string::npos) parts.script = plain.substr(at + 1);
  std::size_t start = 0;
  // `start <= body.size()` lets an empty body, or one ending in a separator, still yield its last
  // (empty) piece; the clamped end then makes start size+1, which ends the loop.
  for (int piece = 0; start <= body.size(); ++piece) {
    const std::size_t end = std::min(body.find_first_of("_-", start), body.size());
    const std::string part = body.substr(start, end - start);
    if (piece == 0) {
      parts.language = part;
    } else if (part.size() == 4) {
      parts.script = part;  // ISO 15924: Hant, Hans, Latn
    } else if (!part.empty() && parts.region.empty()) {
      parts.region = part;
    }
    start = end + 1;
  }
  return parts;
}

// "C.UTF-8" counts here too, since the encoding is cut off before the language is compared.
bool isPlainLocale(const NameParts& parts) { return parts.language == "c" || parts.language == "posix"; }

// The catalog that speaks for a language, script and region, whether built in or not.
std::string catalogOfParts(const NameParts& parts) {
  if (parts.language == "pt") return "pt_BR";
  if (parts.language == "zh") {
    const bool traditional = parts.script == "hant" || parts.region == "tw" || parts.region == "hk" ||
                             parts.region == "mo";
    // An explicit "hans" script wins over a traditional region ("zh-Hans-HK" gives zh_CN), and
    // Chinese with neither gives zh_CN.
    return traditional && parts.script != "hans" ? "zh_TW" : "zh_CN";
  }
  // Other languages keep only the language code, so "de_AT" asks for "de" and "es_MX" for "es".
  return parts.language;
}

// The plain locale gives "es"; an unspoken one gives "en" with the whole name as asked, so
// "it_IT.UTF-8" stays unchanged in `unavailable`.
LanguageChoice choiceOfName(const std::string& locale, const std::vector<std::string>& available) {
  const NameParts parts = partsOfName(locale);
  if (isPlainLocale(parts)) return {"es", ""};
  const std::string language = catalogOfParts(parts);
  if (!language.empty() && isAvailable(language, available)) return {language, ""};
  return {"en", locale};
}

// "0x0476": a language id Windows gave no name for.
std::string hexOfLanguageId(std::uint16_t languageId) {
  static const char digits[] = "0123456789abcdef";
  std::string hex = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) hex += digits[(languageId >> shift) & 0xF];
  return hex;
}

// Empty entries are dropped, so "de::en:" gives "de" and "en"; an empty list gives no entries.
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

std::string catalogLanguageOfName(const std::string& name, const std::vector<std::string>& available) {
  // An exact catalog name such as "pt_BR" or "zh_TW" matches before being split into parts.
  if (isAvailable(name, available)) return name;
  const NameParts parts = partsOfName(name);
  if (isPlainLocale(parts)) return "";
  const std::string language = catalogOfParts(parts);
  return !language.empty() && isAvailable(language, available) ? language : "";
}

LanguageChoice chooseLanguageOfLocale(const LocaleVariables& variables, const std::vector<std::string>& available) {
  const std::vector<std::string> languages = listEntries(variables.language);
  if (!languages.empty()) {
    // The first entry of LANGUAGE that has a catalog wins, wherever it stands in the list.
    for (const std::string& entry : languages) {
      const std::string language = catalogLanguageOfName(entry, available);
      if (!language.empty()) return {language, ""};
    }
    // When none has a catalog, the first entry decides alone: "es" if it is the plain locale,
    // otherwise "en" with that entry named.
    return choiceOfName(languages.front(), available);
  }
  // Only the first non-empty variable decides, even when it has no catalog and a later one would.
  for (const std::string* locale : {&variables.lcAll, &variables.lcMessages, &variables.lang}) {
    if (!locale->empty()) return choiceOfName(*locale, available);
  }
  return {"es", ""};
}

std::string languageOfLocale(const LocaleVariables& variables, const std::vector<std::string>& available) {
  return chooseLanguageOfLocale(variables, available).language;
}

LanguageChoice chooseLanguageOfWindowsUi(std::uint16_t languageId, const std::string& isoName,
                                         const std::vector<std::string>& available) {
  // A LANGID keeps the primary language in its low ten bits and the sublanguage in its high six.
  constexpr std::uint16_t PRIMARY_LANGUAGE_MASK = 0x3FF;
  constexpr std::uint16_t PRIMARY_SPANISH = 0x0A;
  constexpr std::uint16_t PRIMARY_CHINESE = 0x04;
  constexpr std::uint16_t PRIMARY_PORTUGUESE = 0x16;
  const std::uint16_t primary = languageId & PRIMARY_LANGUAGE_MASK;
  const std::uint16_t region = languageId >> 10;
  // Spanish is settled by the id alone, whatever isoName says.
  if (primary == PRIMARY_SPANISH) return {"es", ""};
  // isoName goes through the same parsing as a locale name; the Portuguese and Chinese checks
  // below override what it gave.
  std::string language = catalogOfParts(partsOfName(isoName));
  if (primary == PRIMARY_PORTUGUESE) language = "pt_BR";
  if (primary == PRIMARY_CHINESE) {
    // SUBLANG_CHINESE_TRADITIONAL (Taiwan) 1, _HONGKONG 3, _MACAU 5, and the
    // neutral traditional Chinese (0x7C04) 0x1F; simplified: China 2, Singapore 4, 0.
    language = region == 0x01 || region == 0x03 || region == 0x05 || region == 0x1F ? "zh_TW" : "zh_CN";
  }
  if (!language.empty() && isAvailable(language, available)) return {language, ""};
  // `unavailable` names isoName, or the id in hex when there is none, so 0x0476 with no name gives
  // "0x0476".
  return {"en", !isoName.empty() ? isoName : hexOfLanguageId(languageId)};
}

std::string languageOfWindowsUi(std::uint16_t languageId, const std::string& isoName,
                                const std::vector<std::string>& available) {
  return chooseLanguageOfWindowsUi(languageId, isoName, available).language;
}

std::string systemLanguage(const std::vector<std::string>& available) {
  return systemLanguageChoice(available).language;
}
