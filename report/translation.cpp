#include "report/translation.h"

#include <cstring>

std::vector<std::string> availableLanguages() {
  std::vector<std::string> languages{"es"};
  for (const Catalog* catalog : builtInCatalogs()) languages.push_back(catalog->language);
  return languages;
}

const Catalog* catalogOfLanguage(const std::string& language) {
  for (const Catalog* catalog : builtInCatalogs()) {
    if (language == catalog->language) return catalog;
  }
  return nullptr;
}

const char* translated(const char* spanish) {
  const Catalog* catalog = LanguageSlot::current();
  if (catalog == nullptr) return spanish;
  // A hundred-odd entries, looked up a few times a run: a plain search does.
  for (std::size_t i = 0; i < catalog->count; ++i) {
    if (std::strcmp(catalog->entries[i].spanish, spanish) == 0) return catalog->entries[i].translated;
  }
  return spanish;
}

const char* translatedPlural(const char* spanish, const char* spanishPlural, unsigned long count) {
  const Catalog* catalog = LanguageSlot::current();
  if (catalog != nullptr) {
    for (std::size_t i = 0; i < catalog->count; ++i) {
      const CatalogEntry& entry = catalog->entries[i];
      if (entry.spanishPlural == nullptr || entry.formCount == 0 || std::strcmp(entry.spanish, spanish) != 0 ||
          std::strcmp(entry.spanishPlural, spanishPlural) != 0) {
        continue;
      }
      const std::size_t form = catalog->pluralForm != nullptr ? catalog->pluralForm(count) : (count != 1 ? 1 : 0);
      return entry.forms[form < entry.formCount ? form : entry.formCount - 1];
    }
  }
  return count == 1 ? spanish : spanishPlural;
}

std::string translated(const std::string& spanish) {
  const char* text = translated(spanish.c_str());
  return text == spanish.c_str() ? spanish : std::string(text);
}

std::string formatText(const std::string& text, std::initializer_list<std::string> arguments) {
  if (arguments.size() == 0) return text;
  std::string result;
  result.reserve(text.size() + 32);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    if (open == std::string::npos) break;
    std::size_t close = open + 1;
    std::size_t number = 0;
    while (close < text.size() && text[close] >= '0' && text[close] <= '9' && number <= arguments.size()) {
      number = number * 10 + static_cast<std::size_t>(text[close] - '0');
      ++close;
    }
    const bool placeholder =
        close > open + 1 && close < text.size() && text[close] == '}' && number >= 1 && number <= arguments.size();
    result.append(text, at, open - at);
    if (placeholder) {
      result += *(arguments.begin() + (number - 1));
      at = close + 1;
    } else {
      result += '{';
      at = open + 1;
    }
  }
  result.append(text, at, std::string::npos);
  return result;
}
