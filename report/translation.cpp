/*
 * Unpacks the DEFLATE-packed Spanish texts and each language's table into catalogs, then looks
 * texts up in the catalog that LanguageSlot holds. spanishTexts unpacks the shared Spanish strings
 * once. unpackCatalog splits a language's table into forms and pairs each text with its Spanish
 * msgid and msgid_plural by position; the result is never freed, so the pointers stay valid.
 * catalogOfLanguage caches each catalog by its index in packedCatalogs. translated and
 * translatedPlural fall back to the Spanish, and formatText fills in the {N} placeholders.
 */
#include "report/translation.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "lib/inflate.h"

namespace {

constexpr char FORM_END = '\x01';
constexpr char ENTRY_END = '\x02';

// `packed` unpacked; empty when it does not unpack whole.
std::unique_ptr<char[]> unpack(const PackedTexts& packed) {
  // The extra byte holds a '\0', so the last string is ended even without a trailing FORM_END.
  std::unique_ptr<char[]> texts(new char[packed.size + 1]);
  if (!inflateBytes(packed.bytes, packed.length, reinterpret_cast<unsigned char*>(texts.get()), packed.size)) {
    return nullptr;
  }
  texts[packed.size] = '\0';
  return texts;
}

// The Spanish texts, unpacked once for every catalog: each text's msgid and
// msgid_plural, as C strings.
struct SpanishTexts {
  std::unique_ptr<char[]> texts;
  std::vector<const char*> strings;
};

const SpanishTexts* spanishTexts() {
  // Set only once an unpack succeeds; after a failure, each later call tries again.
  static SpanishTexts* spanish = nullptr;
  if (spanish != nullptr) return spanish;
  const PackedTexts packed = packedSpanishTexts();
  std::unique_ptr<char[]> texts = unpack(packed);
  if (!texts) return nullptr;
  spanish = new SpanishTexts{std::move(texts), {}};
  char* at = spanish->texts.get();
  char* const end = at + packed.size;
  while (at < end) {
    spanish->strings.push_back(at);
    // Each FORM_END becomes '\0'. Text k's msgid is then string 2k and its msgid_plural is string
    // 2k+1.
    at = static_cast<char*>(std::memchr(at, FORM_END, static_cast<std::size_t>(end - at)));
    if (at == nullptr) break;
    *at++ = '\0';
  }
  return spanish;
}

// One language's catalog as the lookups read it, built from its packed table.
struct UnpackedCatalog {
  std::unique_ptr<char[]> texts;
  std::vector<const char*> forms;
  std::vector<CatalogEntry> entries;
  Catalog catalog;
};

Catalog* unpackCatalog(const PackedCatalog& packed) {
  const SpanishTexts* spanish = spanishTexts();
  if (spanish == nullptr) return nullptr;
  std::unique_ptr<char[]> texts = unpack(packed.texts);
  if (!texts) return nullptr;
  char* const begin = texts.get();
  char* const end = begin + packed.texts.size;
  std::unique_ptr<UnpackedCatalog> unpacked(new UnpackedCatalog{});
  // The forms are pointed at from the entries: room for all of them first.
  unpacked->forms.reserve(static_cast<std::size_t>(std::count(begin, end, FORM_END)));
  std::size_t text = 0;
  for (char* at = begin; at < end; ++text) {
    // Text k needs strings 2k and 2k+1. A table with more entries than Spanish texts fails as a
    // whole.
    if (2 * text + 1 >= spanish->strings.size()) return nullptr;
    const std::size_t firstForm = unpacked->forms.size();
    while (at < end && *at != ENTRY_END) {
      unpacked->forms.push_back(at);
      at = std::find(at, end, FORM_END);
      // A form with no FORM_END after it fails the whole catalog; the unique_ptrs free what was
      // built.
      if (at == end) return nullptr;
      *at++ = '\0';
    }
    ++at;  // the entry's end
    const std::size_t formCount = unpacked->forms.size() - firstForm;
    if (formCount == 0) continue;  // not translated
    CatalogEntry entry{spanish->strings[2 * text], unpacked->forms[firstForm]};
    // Only a text with a non-empty msgid_plural gets its forms; any other text keeps nullptr and
    // 0.
    if (*spanish->strings[2 * text + 1] != '\0') {
      entry.spanishPlural = spanish->strings[2 * text + 1];
      entry.forms = unpacked->forms.data() + firstForm;
      entry.formCount = formCount;
    }
    unpacked->entries.push_back(entry);
  }
  unpacked->texts = std::move(texts);
  // Safe to take entries.data() here, since nothing is pushed after this point.
  unpacked->catalog = {packed.language, unpacked->entries.data(), unpacked->entries.size(), packed.pluralForm};
  // Kept for the life of the program, as a built-in table would be.
  return &unpacked.release()->catalog;
}

}  // namespace

std::vector<std::string> availableLanguages() {
  std::vector<std::string> languages{"es"};
  for (const PackedCatalog& catalog : packedCatalogs()) languages.push_back(catalog.language);
  return languages;
}

const Catalog* catalogOfLanguage(const std::string& language) {
  // Never destroyed, like the catalogs it points to: they stay reachable to the end.
  static std::vector<const Catalog*>& unpacked = *new std::vector<const Catalog*>(packedCatalogs().size(), nullptr);
  const std::span<const PackedCatalog> packed = packedCatalogs();
  for (std::size_t i = 0; i < packed.size(); ++i) {
    if (language != packed[i].language) continue;
    if (unpacked[i] == nullptr) unpacked[i] = unpackCatalog(packed[i]);
    return unpacked[i];
  }
  return nullptr;
}

std::span<const Catalog* const> builtInCatalogs() {
  static std::vector<const Catalog*>& catalogs = *new std::vector<const Catalog*>;
  // Filled while empty: if no catalog unpacks, every call tries again.
  if (catalogs.empty()) {
    for (const PackedCatalog& packed : packedCatalogs()) {
      if (const Catalog* catalog = catalogOfLanguage(packed.language)) catalogs.push_back(catalog);
    }
  }
  return catalogs;
}

const char* translated(const char* spanish) {
  const Catalog* catalog = LanguageSlot::current();
  if (catalog == nullptr) return spanish;
  // A few hundred entries, looked up a few times a run: a plain search does.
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
      // With no rule, 1 gives form 0 and any other count gives form 1. A rule's index past the
      // last form is clamped, so 2 with two forms uses form 1.
      const std::size_t form = catalog->pluralForm != nullptr ? catalog->pluralForm(count) : (count != 1 ? 1 : 0);
      return entry.forms[form < entry.formCount ? form : entry.formCount - 1];
    }
  }
  return count == 1 ? spanish : spanishPlural;
}

std::string translated(const std::string& spanish) {
  const char* text = translated(spanish.c_str());
  // Pointer equality means no entry matched; the caller's string is returned rather than copied.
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
    // Accumulation stops once number exceeds the argument count, so a long digit run cannot
    // overflow. With 2 arguments, "{12}" reads 12, which is not a placeholder.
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
      // Only the '{' is copied and the scan resumes right after it, so "{{1}}" with "a" gives
      // "{a}".
      at = open + 1;
    }
  }
  // Copies the text after the last '{', or the whole text when it has none.
  result.append(text, at, std::string::npos);
  return result;
}
