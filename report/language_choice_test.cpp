#include "report/language_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::vector<std::string> AVAILABLE{"es", "en"};
// As if a translator had added report/po/fr.po.
const std::vector<std::string> WITH_FRENCH{"es", "en", "fr"};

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

TEST(LanguageChoice, ALanguageWithACatalogIsChosenAsSpanishIs) {
  EXPECT_EQ(languageOfLocale({"", "", "", "fr_FR.UTF-8"}, WITH_FRENCH), "fr");
  EXPECT_EQ(languageOfLocale({"", "", "", "fr_FR.UTF-8"}, AVAILABLE), "en");
  EXPECT_EQ(languageOfLocale({"de:fr:en", "", "", ""}, WITH_FRENCH), "fr");
  EXPECT_EQ(languageOfWindowsUi(0x040C, "fr", WITH_FRENCH), "fr");
}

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

}  // namespace
