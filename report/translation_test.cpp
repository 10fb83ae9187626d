#include "report/translation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/writing/outcome_texts.h"

namespace {

TEST(Translation, FormatPutsEachArgumentAtItsNumber) {
  struct Case {
    const char* text;
    std::vector<std::string> arguments;
    const char* formatted;
  } cases[] = {
      {"Mapas: {1}\n", {"2"}, "Mapas: 2\n"},
      {"{2} before {1}", {"a", "b"}, "b before a"},
      {"{1} and {1}", {"x"}, "x and x"},
      // An argument is put in as it is, never read for numbers again.
      {"Title: {1}", {"{1}{2}"}, "Title: {1}{2}"},
      // Braces around anything but an argument's number stay.
      {"{0} {3} {x} {} {1", {"a", "b"}, "{0} {3} {x} {} {1"},
      {"{{1}}", {"a"}, "{a}"},
      {"no arguments {1}", {}, "no arguments {1}"},
      {"", {"a"}, ""},
  };
  for (const Case& c : cases) {
    std::string formatted;
    switch (c.arguments.size()) {
      case 0: formatted = formatText(c.text, {}); break;
      case 1: formatted = formatText(c.text, {c.arguments[0]}); break;
      default: formatted = formatText(c.text, {c.arguments[0], c.arguments[1]}); break;
    }
    EXPECT_EQ(formatted, c.formatted) << c.text;
  }
}

TEST(Translation, SpanishIsTheTextAsWrittenAndACatalogGivesItsOwn) {
  EXPECT_EQ(tr("Título: {1}\n", "Demo"), "Título: Demo\n");
  EXPECT_EQ(tr("Mapas: {1}\n", 2048), "Mapas: 2048\n");
  const ScopedLanguage english{catalogOfLanguage("en")};
  EXPECT_EQ(tr("Título: {1}\n", "Demo"), "Title: Demo\n");
  EXPECT_EQ(translated(std::string("La carpeta del proyecto no existe.")), "The project folder does not exist.");
  // A text no catalog knows comes out as written.
  EXPECT_EQ(tr("sin traducir {1}", std::int64_t{-3}), "sin traducir -3");
}

// A language of three forms, as Polish counts: 1, 2 to 4 (not 12 to 14), and the rest.
std::size_t threeForms(unsigned long n) {
  return n == 1 ? 0 : n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20) ? 1 : 2;
}

TEST(Translation, PluralFormsFollowTheCountInEachLanguage) {
  // Spanish: the singular for 1, the plural for any other count.
  EXPECT_EQ(trn("{1} mapa", "{1} mapas", 1, 1), "1 mapa");
  EXPECT_EQ(trn("{1} mapa", "{1} mapas", 0, 0), "0 mapas");
  EXPECT_EQ(trn("{1} mapa", "{1} mapas", 21, 21), "21 mapas");
  // The built-in English catalog, from its .po file's msgstr[0] and msgstr[1].
  {
    const ScopedLanguage english{catalogOfLanguage("en")};
    EXPECT_EQ(trn("{1} mapa", "{1} mapas", 1, 1), "1 map");
    EXPECT_EQ(trn("{1} mapa", "{1} mapas", 2, 2), "2 maps");
    EXPECT_EQ(trn("{1} mapa", "{1} mapas", 0, 0), "0 maps");
    // A text the catalog lacks keeps the Spanish forms.
    EXPECT_EQ(trn("{1} cosa", "{1} cosas", 3, 3), "3 cosas");
  }
  // A catalog of three forms picks each by its own rule.
  const char* const forms[] = {"{1} mapa-one", "{1} mapy-few", "{1} map-many"};
  const CatalogEntry entries[] = {{"{1} mapa", forms[0], "{1} mapas", forms, 3}};
  const Catalog polish{"pl", entries, 1, threeForms};
  const ScopedLanguage three{&polish};
  for (const auto& [count, text] : std::vector<std::pair<unsigned long, std::string>>{
           {1, "1 mapa-one"}, {3, "3 mapy-few"}, {5, "5 map-many"}, {12, "12 map-many"}, {22, "22 mapy-few"}}) {
    EXPECT_EQ(trn("{1} mapa", "{1} mapas", count, count), text);
  }
}

// Each language's own count words, from the catalogs built into the programs,
// for the counts where the languages' rules part: Russian has three forms
// (1, 21, 101; 2 to 4; 0, 5, 11), French and Brazilian Portuguese count 0 as
// one, Japanese and Chinese have one form.
TEST(Translation, EachLanguageCountsWithItsOwnForms) {
  const unsigned long counts[] = {0, 1, 2, 5, 11, 21, 101};
  struct Case {
    const char* language;
    std::size_t formCount;
    const char* texts[7];
  } cases[] = {
      {"es", 2, {"0 mapas", "1 mapa", "2 mapas", "5 mapas", "11 mapas", "21 mapas", "101 mapas"}},
      {"en", 2, {"0 maps", "1 map", "2 maps", "5 maps", "11 maps", "21 maps", "101 maps"}},
      {"pt_BR", 2, {"0 mapa", "1 mapa", "2 mapas", "5 mapas", "11 mapas", "21 mapas", "101 mapas"}},
      {"de", 2, {"0 Karten", "1 Karte", "2 Karten", "5 Karten", "11 Karten", "21 Karten", "101 Karten"}},
      {"fr", 2, {"0 carte", "1 carte", "2 cartes", "5 cartes", "11 cartes", "21 cartes", "101 cartes"}},
      {"ru", 3,
       {"0 \u043a\u0430\u0440\u0442", "1 \u043a\u0430\u0440\u0442\u0430", "2 \u043a\u0430\u0440\u0442\u044b",
        "5 \u043a\u0430\u0440\u0442", "11 \u043a\u0430\u0440\u0442", "21 \u043a\u0430\u0440\u0442\u0430",
        "101 \u043a\u0430\u0440\u0442\u0430"}},
      {"ja", 1,
       {"\u30de\u30c3\u30d7 0 \u500b", "\u30de\u30c3\u30d7 1 \u500b", "\u30de\u30c3\u30d7 2 \u500b",
        "\u30de\u30c3\u30d7 5 \u500b", "\u30de\u30c3\u30d7 11 \u500b", "\u30de\u30c3\u30d7 21 \u500b",
        "\u30de\u30c3\u30d7 101 \u500b"}},
      {"zh_CN", 1,
       {"0 \u5f20\u5730\u56fe", "1 \u5f20\u5730\u56fe", "2 \u5f20\u5730\u56fe", "5 \u5f20\u5730\u56fe",
        "11 \u5f20\u5730\u56fe", "21 \u5f20\u5730\u56fe", "101 \u5f20\u5730\u56fe"}},
      {"zh_TW", 1,
       {"0 \u5f35\u5730\u5716", "1 \u5f35\u5730\u5716", "2 \u5f35\u5730\u5716", "5 \u5f35\u5730\u5716",
        "11 \u5f35\u5730\u5716", "21 \u5f35\u5730\u5716", "101 \u5f35\u5730\u5716"}},
  };
  for (const Case& c : cases) {
    const Catalog* catalog = catalogOfLanguage(c.language);
    if (std::string(c.language) != "es") {
      ASSERT_NE(catalog, nullptr) << c.language;
    }
    const ScopedLanguage language{catalog};
    for (std::size_t i = 0; i < std::size(counts); ++i) {
      EXPECT_EQ(trn("{1} mapa", "{1} mapas", counts[i], counts[i]), c.texts[i]) << c.language << " " << counts[i];
    }
    if (catalog == nullptr) continue;
    // Every text with plural forms gives as many as the language's rule picks from.
    for (std::size_t i = 0; i < catalog->count; ++i) {
      const CatalogEntry& entry = catalog->entries[i];
      if (entry.spanishPlural != nullptr) {
        EXPECT_EQ(entry.formCount, c.formCount) << c.language << ": " << entry.spanish;
      }
    }
    for (unsigned long n = 0; n < 1000; ++n) EXPECT_LT(catalog->pluralForm(n), c.formCount) << c.language << " " << n;
  }
}

TEST(Translation, LanguagesAreSpanishAndOnePerCatalog) {
  const std::vector<std::string> languages = availableLanguages();
  ASSERT_GE(languages.size(), 2u);
  EXPECT_EQ(languages[0], "es");
  EXPECT_EQ(languages[1], "en");
  EXPECT_EQ(catalogOfLanguage("es"), nullptr);
  EXPECT_EQ(catalogOfLanguage("xx"), nullptr);
  for (const Catalog* catalog : builtInCatalogs()) EXPECT_EQ(catalogOfLanguage(catalog->language), catalog);
}

// --- The catalogs against the code: every Spanish text that the tool's code
// marks with tr("...") or N_("...") (adjacent literals joined, escapes read) and
// every sentence it takes from core must be in every catalog, with the same
// {N} arguments; and a catalog holds nothing the code no longer says.

// The folders whose code speaks through the catalogs: the tool's, the report's and the rescue window's.
std::vector<std::string> sourceFolders() {
  std::vector<std::string> folders;
  for (const char* name : {"/cli", "/report", "/ui"}) {
    std::string folder = QUORVEL_SOURCE_DIR + std::string(name);
#ifdef _WIN32
    if (!folder.empty() && folder[0] == '/') folder = "Z:" + folder;  // under Wine, the Unix root
#endif
    folders.push_back(folder);
  }
  return folders;
}

// The string literal starting at `at` (a '"'), read, and the position after it.
std::string readLiteral(const std::string& code, std::size_t& at) {
  std::string text;
  for (++at; at < code.size() && code[at] != '"'; ++at) {
    if (code[at] != '\\') {
      text += code[at];
      continue;
    }
    const char escaped = code[++at];
    text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
  }
  ++at;
  return text;
}

// Between a plural text's singular and its plural, as the catalog test keys them.
const std::string PLURAL_MARK = "\x1F";

bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The marked texts of one source file; comments and other literals are passed over.
std::vector<std::string> markedTexts(const std::string& code) {
  std::vector<std::string> texts;
  std::size_t at = 0;
  while (at < code.size()) {
    if (code.compare(at, 2, "//") == 0) {
      at = code.find('\n', at);
      if (at == std::string::npos) break;
    } else if (code.compare(at, 2, "/*") == 0) {
      at = code.find("*/", at);
      if (at == std::string::npos) break;
      at += 2;
    } else if (code[at] == '"') {
      readLiteral(code, at);
    } else if (code[at] == '\'') {
      at = code.find('\'', at + (code[at + 1] == '\\' ? 3 : 2)) + 1;
    } else if ((code.compare(at, 3, "tr(") == 0 || code.compare(at, 3, "N_(") == 0 ||
                code.compare(at, 4, "trn(") == 0) &&
               (at == 0 || !isIdentifierChar(code[at - 1]))) {
      const bool plural = code[at + 2] == 'n';
      at += plural ? 4 : 3;
      // Adjacent literals joined; a plural text is its singular, PLURAL_MARK and its plural.
      auto literals = [&](std::string& text) {
        bool literal = false;
        for (;;) {
          while (at < code.size() && std::isspace(static_cast<unsigned char>(code[at]))) ++at;
          if (at >= code.size() || code[at] != '"') break;
          text += readLiteral(code, at);
          literal = true;
        }
        return literal;
      };
      std::string text;
      if (!literals(text)) continue;
      if (plural) {
        while (at < code.size() && (code[at] == ',' || std::isspace(static_cast<unsigned char>(code[at])))) ++at;
        std::string pluralText;
        if (!literals(pluralText)) continue;
        text += PLURAL_MARK + pluralText;
      }
      texts.push_back(text);
    } else {
      ++at;
    }
  }
  return texts;
}

std::set<std::string> textsTheToolSays() {
  std::set<std::string> texts;
  for (const std::string& folder : sourceFolders()) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".cpp" || name.ends_with("_test.cpp")) continue;
      std::ifstream file(entry.path(), std::ios::binary);
      const std::string code{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
      for (const std::string& text : markedTexts(code)) texts.insert(text);
    }
  }
  // What the tool takes from core and translates as it prints it.
  for (int cause = CAUSE_NONE + 1; cause <= 255; ++cause) {
    const std::string sentence = causeMessage(static_cast<RunCause>(cause));
    if (!sentence.empty()) texts.insert(sentence);
  }
  return texts;
}

// "{1}", "{2}"... in a text: the arguments it shows.
std::set<std::string> argumentsOf(const std::string& text) {
  std::set<std::string> arguments;
  for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
    const std::size_t close = text.find_first_not_of("0123456789", open + 1);
    if (close != std::string::npos && close > open + 1 && text[close] == '}') {
      arguments.insert(text.substr(open, close - open + 1));
    }
  }
  return arguments;
}

TEST(Catalogs, TheScanFindsTheMarkedTexts) {
  EXPECT_EQ(markedTexts("a = tr(\"uno {1}\\n\", x) + tr( \"dos\"\n  \" tres\") + N_(\"\\\"cuatro\\\"\");\n"
                        "// tr(\"comment\")\n str(\"no\"); \"tr(\\\"no\\\")\"; '\"'; tr(variable);"),
            (std::vector<std::string>{"uno {1}\n", "dos tres", "\"cuatro\""}));
  EXPECT_EQ(markedTexts("trn(\"{1} mapa\", \"{1} \"\n \"mapas\", n, n); untrn(\"no\", \"no\", 1);"),
            (std::vector<std::string>{"{1} mapa" + PLURAL_MARK + "{1} mapas"}));
  const std::set<std::string> texts = textsTheToolSays();
  for (const char* known : {"Título: {1}\n", "Pulse Intro para cerrar esta ventana.\n", "Problemas:",
                            "La carpeta del proyecto no existe."}) {
    EXPECT_EQ(texts.count(known), 1u) << known;
  }
}

TEST(Catalogs, EveryCatalogGivesEveryTextWithTheSameArguments) {
  const std::set<std::string> texts = textsTheToolSays();
  ASSERT_FALSE(builtInCatalogs().empty());
  for (const Catalog* catalog : builtInCatalogs()) {
    // Each text with its translations: one, or each plural form.
    std::map<std::string, std::vector<std::string>> entries;
    for (std::size_t i = 0; i < catalog->count; ++i) {
      const CatalogEntry& entry = catalog->entries[i];
      std::string key = entry.spanish;
      std::vector<std::string> translations{entry.translated};
      if (entry.spanishPlural != nullptr) {
        key += PLURAL_MARK + entry.spanishPlural;
        translations.assign(entry.forms, entry.forms + entry.formCount);
        EXPECT_GE(entry.formCount, 1u) << key;
      }
      EXPECT_TRUE(entries.emplace(key, translations).second) << catalog->language << ".po gives twice: " << key;
    }
    for (const std::string& key : texts) {
      const auto found = entries.find(key);
      if (found == entries.end()) {
        ADD_FAILURE() << catalog->language << ".po misses:\nmsgid \"" << key << "\"";
        continue;
      }
      // A plural text is checked against its plural.
      const std::string text = key.substr(key.find(PLURAL_MARK) == std::string::npos ? 0 : key.find(PLURAL_MARK) + 1);
      for (const std::string& translation : found->second) {
        EXPECT_EQ(argumentsOf(translation), argumentsOf(text))
            << catalog->language << ".po: the arguments differ for: " << text;
        // As msgfmt --check: a text and its translation begin and end alike with a line end.
        EXPECT_EQ(translation.starts_with('\n'), text.starts_with('\n')) << catalog->language << ".po: " << text;
        EXPECT_EQ(translation.ends_with('\n'), text.ends_with('\n')) << catalog->language << ".po: " << text;
      }
    }
    for (const auto& [spanish, translations] : entries) {
      EXPECT_EQ(texts.count(spanish), 1u) << catalog->language << ".po holds a text the tool no longer says: "
                                          << spanish;
    }
  }
}

}  // namespace
