/*
 * Tests for choosing the interface language from the POSIX locale variables or from a Windows
 * interface language id, always against a list of available catalogs. languageOfLocale and
 * languageOfWindowsUi return only the chosen language. chooseLanguageOfLocale and
 * chooseLanguageOfWindowsUi also return, in unavailable, the name asked for that has no catalog,
 * and leave it empty when nothing was missed. catalogLanguageOfName maps a single locale name to a
 * catalog, and the regional cases check it both directly and through LANG. Each test loops over a
 * table and streams its inputs into the failure message.
 */
#include "report/language_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// With this list the cases expect Spanish for an unset or plain C/POSIX locale, Spanish for any
// Spanish locale, and English for every other language.
const std::vector<std::string> AVAILABLE{"es", "en"};
// As if a translator had added report/po/fr.po.
const std::vector<std::string> WITH_FRENCH{"es", "en", "fr"};

// Each LocaleVariables is given in the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG, the same order
// the failure message prints them. For example, {"", "C", "", "en_US.UTF-8"} gives "es" because
// the set LC_ALL=C decides before LANG is looked at. {"C", "", "", "en_US.UTF-8"} also gives "es",
// since a C in LANGUAGE decides too. {":", "", "", "en_US.UTF-8"} gives "en": a LANGUAGE list with
// only empty entries falls through to LANG.
TEST(LanguageChoice, TheFirstLocaleVariableSetDecides) {
  struct Case {
    LocaleVariables variables;
    const char* language;
  } cases[] = {
      // Unset and the plain locale keep today's Spanish texts.
      {{"", "", "", ""}, "es"},
      {{"", "", "", "C"}, "es"},
      {{"", "", "", "POSIX"}, "es"},
      {{"", "", "", "C.UTF-8"}, "es"},
      {{"", "C", "", "en_US.UTF-8"}, "es"},
      // A Spanish locale, however spelled.
      {{"", "", "", "es_ES.UTF-8"}, "es"},
      {{"", "", "", "es"}, "es"},
      {{"", "", "", "es_MX"}, "es"},
      {{"", "", "", "ES_es.utf8@euro"}, "es"},
      // Any other language: English.
      {{"", "", "", "en_US.UTF-8"}, "en"},
      {{"", "", "", "en_GB"}, "en"},
      {{"", "", "", "de_DE.UTF-8"}, "en"},
      {{"", "", "", "pt_BR.UTF-8"}, "en"},
      // In the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG; an empty one counts as unset.
      {{"", "", "en_US.UTF-8", "es_ES.UTF-8"}, "en"},
      {{"", "es_ES.UTF-8", "en_US.UTF-8", "en_US.UTF-8"}, "es"},
      {{"", "en_US.UTF-8", "es_ES.UTF-8", "es_ES.UTF-8"}, "en"},
      {{"es", "en_US.UTF-8", "", ""}, "es"},
      {{"en", "es_ES.UTF-8", "", ""}, "en"},
      // LANGUAGE is a list: the first language there is a catalog for wins.
      {{"de:es:en", "", "", ""}, "es"},
      {{"de_AT:de", "", "", "es_ES.UTF-8"}, "en"},
      {{"en_GB:es", "", "", ""}, "en"},
      {{":es", "", "", ""}, "es"},
      {{"C", "", "", "en_US.UTF-8"}, "es"},
      {{":", "", "", "en_US.UTF-8"}, "en"},
  };
  for (const Case& c : cases) {
    const LocaleVariables& v = c.variables;
    EXPECT_EQ(languageOfLocale(v, AVAILABLE), c.language)
        << "LANGUAGE=" << v.language << " LC_ALL=" << v.lcAll << " LC_MESSAGES=" << v.lcMessages << " LANG=" << v.lang;
  }
}

// French is chosen by the same rule as Spanish, but only when a "fr" catalog is in the list. With
// AVAILABLE the same fr_FR locale gives English. In "de:fr:en", de has no catalog and is skipped,
// and fr comes before en.
TEST(LanguageChoice, ALanguageWithACatalogIsChosenAsSpanishIs) {
  EXPECT_EQ(languageOfLocale({"", "", "", "fr_FR.UTF-8"}, WITH_FRENCH), "fr");
  EXPECT_EQ(languageOfLocale({"", "", "", "fr_FR.UTF-8"}, AVAILABLE), "en");
  EXPECT_EQ(languageOfLocale({"de:fr:en", "", "", ""}, WITH_FRENCH), "fr");
  EXPECT_EQ(languageOfWindowsUi(0x040C, "fr", WITH_FRENCH), "fr");
}

// 0x540A with an empty ISO name still gives "es", so the id alone can decide Spanish. A zero id
// with no name gives English. The failure message prints the id in hexadecimal.
TEST(LanguageChoice, WindowsInterfaceLanguageSpanishOrElseEnglish) {
  struct Case {
    std::uint16_t languageId;
    const char* isoName;
    const char* language;
  } cases[] = {
      {0x0C0A, "es", "es"},  // Spanish (Spain, modern sort)
      {0x080A, "es", "es"},  // Spanish (Mexico)
      {0x540A, "", "es"},    // Spanish (United States), even without its name
      {0x0409, "en", "en"},  // English (United States)
      {0x0809, "en", "en"},  // English (United Kingdom)
      {0x0407, "de", "en"},  // German
      {0x040C, "fr", "en"},  // French, without a French catalog
      {0x0416, "pt", "en"},  // Portuguese (Brazil)
      {0x0000, "", "en"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(languageOfWindowsUi(c.languageId, c.isoName, AVAILABLE), c.language) << std::hex << c.languageId;
  }
}

// The catalogs the programs carry.
const std::vector<std::string> ALL{"es", "en", "pt_BR", "de", "fr", "ru", "ja", "zh_CN", "zh_TW"};

// ALL holds regional catalogs (pt_BR, zh_CN, zh_TW), and any region of that language lands on its
// single catalog. For Chinese the script subtag outranks the region: zh-Hant-CN gives zh_TW and
// zh-Hans-HK gives zh_CN. Case and the .codeset or @modifier suffixes do not matter, as PT_pt@euro
// shows.
TEST(LanguageChoice, ARegionalCatalogSpeaksForItsLanguage) {
  struct Case {
    const char* name;
    const char* language;
  } cases[] = {
      {"pt_BR.UTF-8", "pt_BR"}, {"pt_PT.UTF-8", "pt_BR"}, {"pt", "pt_BR"},        {"PT_pt@euro", "pt_BR"},
      {"zh_CN.UTF-8", "zh_CN"}, {"zh_SG.GB2312", "zh_CN"}, {"zh", "zh_CN"},        {"zh-Hans", "zh_CN"},
      {"zh_TW.UTF-8", "zh_TW"}, {"zh_HK.Big5-HKSCS", "zh_TW"}, {"zh_MO", "zh_TW"}, {"zh-Hant", "zh_TW"},
      {"zh-Hant-CN", "zh_TW"},  {"zh-Hans-HK", "zh_CN"},   {"de_AT.UTF-8", "de"},  {"de_CH", "de"},
      {"fr_CA.UTF-8", "fr"},    {"ru_UA.UTF-8", "ru"},     {"ja_JP.eucJP", "ja"},  {"en_AU", "en"},
      {"es_AR.UTF-8", "es"},    {"de", "de"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(catalogLanguageOfName(c.name, ALL), c.language) << c.name;
    EXPECT_EQ(languageOfLocale({"", "", "", c.name}, ALL), c.language) << c.name;
  }
  // Names with no catalog give an empty string, and so do C, POSIX and the empty name. The
  // plain-locale fallback to Spanish is therefore decided by the caller of this mapping, not by
  // the mapping itself.
  for (const char* none : {"it_IT.UTF-8", "ko_KR", "C", "POSIX", "", "zz"}) {
    EXPECT_EQ(catalogLanguageOfName(none, ALL), "") << none;
  }
}

// unavailable holds the name exactly as it was found. LC_ALL=ko_KR.UTF-8 wins over
// LANG=de_DE.UTF-8, so Korean is named and English is chosen even though de has a catalog. In
// "it:nl" only the first entry, "it", is named. "it:ja" finds ja, so nothing is named. A plain or
// unset locale chooses Spanish without naming anything.
TEST(LanguageChoice, AnUnavailableLanguageFallsBackToEnglishAndIsNamed) {
  struct Case {
    LocaleVariables variables;
    const char* language;
    const char* unavailable;
  } cases[] = {
      {{"", "", "", "it_IT.UTF-8"}, "en", "it_IT.UTF-8"},
      {{"", "ko_KR.UTF-8", "", "de_DE.UTF-8"}, "en", "ko_KR.UTF-8"},
      {{"it:nl", "", "", ""}, "en", "it"},
      {{"it:ja", "", "", ""}, "ja", ""},
      {{"", "", "", "C.UTF-8"}, "es", ""},
      {{"", "", "", ""}, "es", ""},
      {{"", "", "", "en_US.UTF-8"}, "en", ""},
  };
  for (const Case& c : cases) {
    const LanguageChoice choice = chooseLanguageOfLocale(c.variables, ALL);
    EXPECT_EQ(choice.language, c.language) << c.variables.language << " " << c.variables.lcAll << " " << c.variables.lang;
    EXPECT_EQ(choice.unavailable, c.unavailable) << c.variables.language << " " << c.variables.lang;
  }
}

// A language without a catalog is named by its ISO name ("it"). When the ISO name is empty, it is
// named by the id in hexadecimal with a 0x prefix, as in "0x0476".
TEST(LanguageChoice, WindowsInterfaceLanguageWithRegionalCatalogs) {
  struct Case {
    std::uint16_t languageId;
    const char* isoName;
    const char* language;
    const char* unavailable;
  } cases[] = {
      {0x0416, "pt", "pt_BR", ""},  // Portuguese (Brazil)
      {0x0816, "pt", "pt_BR", ""},  // Portuguese (Portugal)
      {0x0404, "zh", "zh_TW", ""},  // Chinese (Taiwan)
      {0x0C04, "zh", "zh_TW", ""},  // Chinese (Hong Kong)
      {0x1404, "zh", "zh_TW", ""},  // Chinese (Macao)
      {0x7C04, "zh", "zh_TW", ""},  // Chinese (Traditional)
      {0x0804, "zh", "zh_CN", ""},  // Chinese (China)
      {0x1004, "zh", "zh_CN", ""},  // Chinese (Singapore)
      {0x0004, "zh", "zh_CN", ""},  // Chinese (Simplified)
      {0x0407, "de", "de", ""},     {0x0C07, "de", "de", ""},  // German (Germany, Austria)
      {0x040C, "fr", "fr", ""},     {0x0419, "ru", "ru", ""},  {0x0411, "ja", "ja", ""},
      {0x0C0A, "es", "es", ""},     {0x0409, "en", "en", ""},
      {0x0410, "it", "en", "it"},   // Italian: no catalog
      {0x0476, "", "en", "0x0476"},
  };
  for (const Case& c : cases) {
    const LanguageChoice choice = chooseLanguageOfWindowsUi(c.languageId, c.isoName, ALL);
    EXPECT_EQ(choice.language, c.language) << std::hex << c.languageId;
    EXPECT_EQ(choice.unavailable, c.unavailable) << std::hex << c.languageId;
  }
}

}  // namespace
