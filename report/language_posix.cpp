// The language on Linux and macOS: the locale variables of the environment.

#include <cstdlib>

#include "report/language_choice.h"

namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

LanguageChoice systemLanguageChoice(const std::vector<std::string>& available) {
  return chooseLanguageOfLocale(
      {variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG")}, available);
}
