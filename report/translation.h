#pragma once
// The command-line tool's texts in the user's language. Every text is written in
// the code in Spanish, wrapped in tr(); the catalogs (report/po/<language>.po,
// turned into tables at build time) give each Spanish text in another language.
// {1}, {2}... in a text stand for tr()'s arguments, in whatever order a
// language needs them. report/po/README tells how to add a text or a language.
//
//   text += tr("Mapas: {1}\n", report.mapCount);
//   text += trn("{1} mapa", "{1} mapas", count, count);  // a form for each count
//
// The dialog does not use this: it keeps its Spanish texts.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "lib/scoped_override.h"

struct CatalogEntry {
  const char* spanish;     // the text as the code writes it (the msgid)
  const char* translated;  // the msgstr; of a text with plural forms, its first form
  // A text with plural forms (msgid_plural, msgstr[0], msgstr[1]...): the
  // Spanish plural and the language's forms; nullptr and 0 for the others.
  const char* spanishPlural = nullptr;
  const char* const* forms = nullptr;
  std::size_t formCount = 0;
};

// One language's texts: the entries of one .po file, in the file's order.
struct Catalog {
  const char* language;  // "en": the .po file's name
  const CatalogEntry* entries;
  std::size_t count;
  // Which form a count takes: the .po header's Plural-Forms expression; nullptr: n != 1.
  std::size_t (*pluralForm)(unsigned long n) = nullptr;
};

// The texts as the programs carry them: a DEFLATE stream (lib/inflate.h) and
// the size it unpacks to. The Spanish texts of every catalog come once, each as
// its msgid and msgid_plural (empty when it has none), each ended by a 1 byte;
// a language's table gives, in the same order, each text's forms ended by a 1
// byte, then a 2 byte (right away for a text the language does not translate).
struct PackedTexts {
  const unsigned char* bytes;
  std::size_t length;
  std::size_t size;
};
struct PackedCatalog {
  const char* language;
  PackedTexts texts;
  std::size_t (*pluralForm)(unsigned long n);
};
// Made at build time from the .po files that report/CMakeLists.txt names (cmake/po_catalog.cmake).
PackedTexts packedSpanishTexts();
std::span<const PackedCatalog> packedCatalogs();

// The catalogs built into the program, each unpacked (tests; a program
// unpacks only the language it speaks, through catalogOfLanguage).
std::span<const Catalog* const> builtInCatalogs();

// "es" (the texts as written) and the language of every built-in catalog.
std::vector<std::string> availableLanguages();

// The catalog of `language` ("en"), unpacked the first time it is asked for;
// nullptr for "es" and for a language without one.
const Catalog* catalogOfLanguage(const std::string& language);

// The language the texts come out in; nullptr (the start) is Spanish, the texts
// as written. main installs the user's language for the run; tests their own.
using LanguageSlot = OverrideSlot<const Catalog*>;
using ScopedLanguage = ScopedOverride<LanguageSlot>;

// `spanish` in the installed language: the catalog's text, or `spanish` itself
// when Spanish is installed or the catalog lacks it. Also for the Spanish
// sentences the tool takes from core (causeMessage).
const char* translated(const char* spanish);
std::string translated(const std::string& spanish);

// The form of a text with plural forms that `count` calls for, in the
// installed language: in Spanish `spanish` for 1 and `spanishPlural` for any
// other count; else the catalog's form for the count (the Spanish ones when
// the catalog lacks the text).
const char* translatedPlural(const char* spanish, const char* spanishPlural, unsigned long count);

// `text` with each {N} (N from 1) replaced by the N-th argument, in one pass (an
// argument holding "{1}" stays as it is); braces around anything else are kept.
std::string formatText(const std::string& text, std::initializer_list<std::string> arguments);

inline std::string textArgument(const std::string& text) { return text; }
inline std::string textArgument(const char* text) { return text; }
template <std::integral Number>
  requires(!std::same_as<Number, char> && !std::same_as<Number, bool>)
std::string textArgument(Number number) {
  return std::to_string(number);
}

// The marker that the catalog test looks for: a Spanish literal first, then the
// arguments that its {1}, {2}... stand for.
template <typename... Arguments>
std::string tr(const char* spanish, const Arguments&... arguments) {
  return formatText(translated(spanish), {textArgument(arguments)...});
}

// A text whose words follow a count ("1 mapa", "3 mapas"): the singular and
// the plural in Spanish, the count, then the arguments ({1} is usually the count).
template <typename... Arguments>
std::string trn(const char* spanish, const char* spanishPlural, std::uint64_t count, const Arguments&... arguments) {
  return formatText(translatedPlural(spanish, spanishPlural, static_cast<unsigned long>(count)),
                    {textArgument(arguments)...});
}

// Marks a Spanish literal that is translated where it is used (translated(TEXT)),
// such as a constant; the catalog test finds it as it finds tr("...").
#define N_(text) text
