// The language on Windows: the user's interface language, the one Windows
// itself speaks to the user (the locale variables of a Unix-like shell, such as
// an MSYS LANG=C.UTF-8, are not the user's choice of language here).

#include <windows.h>

#include "report/language_choice.h"

LanguageChoice systemLanguageChoice(const std::vector<std::string>& available) {
  const LANGID languageId = GetUserDefaultUILanguage();
  char isoName[16] = "";
  if (GetLocaleInfoA(MAKELCID(languageId, SORT_DEFAULT), LOCALE_SISO639LANGNAME, isoName, sizeof isoName) == 0) {
    isoName[0] = '\0';
  }
  return chooseLanguageOfWindowsUi(languageId, isoName, available);
}
