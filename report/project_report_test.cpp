#include "report/project_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <regex>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "report/readable_text.h"
#include "report/translation.h"
#include "testing/map_tree_test_builder.h"
#include "report/check_messages.h"
#include "core/writing/backup_rule.h"
#include "core/project/map_tree_copies.h"
#include "core/tree/map_tree_format.h"
#include "core/project/project_reading.h"
#include "testing/strict_map_tree_reader.h"

namespace {

// --- A strict JSON reader, enough to hold the document to its shape.

struct Json {
  enum Type { NUL, BOOLEAN, NUMBER, STRING, ARRAY, OBJECT } type = NUL;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> members;

  const Json& operator[](const std::string& key) const {
    static const Json missing;
    const auto found = members.find(key);
    return found == members.end() ? missing : found->second;
  }
};

class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : text_(text) {}

  // The document, or a failure naming where it broke.
  bool read(Json& out, std::string& error) {
    if (!value(out) || (space(), at_ != text_.size())) {
      error = "not JSON at byte " + std::to_string(at_);
      return false;
    }
    return true;
  }

 private:
  void space() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  bool literal(const char* word) {
    const std::string w = word;
    if (text_.compare(at_, w.size(), w) != 0) return false;
    at_ += w.size();
    return true;
  }
  bool string(std::string& out) {
    if (at_ >= text_.size() || text_[at_] != '"') return false;
    for (++at_; at_ < text_.size(); ++at_) {
      const char c = text_[at_];
      if (c == '"') {
        ++at_;
        return true;
      }
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (++at_ >= text_.size()) return false;
      const char e = text_[at_];
      if (e == 'u') {
        if (at_ + 4 >= text_.size()) return false;
        out += static_cast<char>(std::stoi(text_.substr(at_ + 1, 4), nullptr, 16));
        at_ += 4;
      } else if (std::string("\"\\/bfnrt").find(e) != std::string::npos) {
        out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
      } else {
        return false;
      }
    }
    return false;
  }
  bool value(Json& out) {
    space();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '{') {
      out.type = Json::OBJECT;
      ++at_;
      space();
      if (at_ < text_.size() && text_[at_] == '}') return ++at_, true;
      for (;;) {
        space();
        std::string key;
        if (!string(key)) return false;
        space();
        if (at_ >= text_.size() || text_[at_++] != ':') return false;
        if (out.members.count(key) != 0 || !value(out.members[key])) return false;
        space();
        if (at_ < text_.size() && text_[at_] == ',') {
          ++at_;
          continue;
        }
        return at_ < text_.size() && text_[at_++] == '}';
      }
    }
    if (c == '[') {
      out.type = Json::ARRAY;
      ++at_;
      space();
      if (at_ < text_.size() && text_[at_] == ']') return ++at_, true;
      for (;;) {
        out.items.emplace_back();
        if (!value(out.items.back())) return false;
        space();
        if (at_ < text_.size() && text_[at_] == ',') {
          ++at_;
          continue;
        }
        return at_ < text_.size() && text_[at_++] == ']';
      }
    }
    if (c == '"') {
      out.type = Json::STRING;
      return string(out.text);
    }
    if (literal("null")) return out.type = Json::NUL, true;
    if (literal("true")) return out.type = Json::BOOLEAN, out.boolean = true, true;
    if (literal("false")) return out.type = Json::BOOLEAN, out.boolean = false, true;
    const std::size_t begin = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
    if (at_ == begin) return false;
    out.type = Json::NUMBER;
    out.number = std::stod(text_.substr(begin, at_ - begin));
    return true;
  }

  const std::string& text_;
  std::size_t at_ = 0;
};

ProjectReading readingOf(const std::string& tree, const std::vector<std::int32_t>& maps,
                         const std::string& backup = std::string()) {
  ProjectReading reading;
  reading.folder = "C:\\Juegos\\\"Mi\" juego";  // a quote and backslashes to escape
  reading.title = "Demo";
  reading.mapIds = mapIdListOf(maps);
  reading.current = treeFileOf(tree);
  if (!backup.empty()) reading.backup = treeFileOf(backup);
  return reading;
}

// Bytes as the document gives them: two small hexadecimal digits each.
std::string hexBytesOf(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    hex += digits[static_cast<unsigned char>(c) >> 4];
    hex += digits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

bool isCount(const Json& value) { return value.type == Json::NUMBER && value.number >= 0; }
bool isNumberOrNull(const Json& value) { return value.type == Json::NUMBER || value.type == Json::NUL; }

// The documented shape, and that its parts agree with each other.
void expectDocumentedShape(const std::string& document, const ProjectReport& report) {
  Json json;
  std::string error;
  ASSERT_TRUE(JsonReader(document).read(json, error)) << error << "\n" << document;
  ASSERT_EQ(json.type, Json::OBJECT);
  EXPECT_EQ(json["schema"].number, REPORT_JSON_SCHEMA);
  EXPECT_EQ(std::set<std::string>({"check", "tree", "rescue-dry-run", "rescue"}).count(json["command"].text), 1u);
  EXPECT_EQ(std::set<std::string>({"sound", "small-faults", "backup-holds-more", "damaged", "cannot-check"})
                .count(json["verdict"].text),
            1u);
  EXPECT_EQ(json["summary"].text + "\n", reportSummary(report));
  EXPECT_TRUE(json["cause"].type == Json::STRING || json["cause"].type == Json::NUL);
  EXPECT_EQ(json["newGameCanStart"].type, Json::BOOLEAN);
  EXPECT_EQ(json["codePage"].number, report.codePage.codePage);
  EXPECT_EQ(std::set<std::string>({"detected", "system", "chosen"}).count(json["codePageFrom"].text), 1u);
  // New Game can start exactly when the document names a start map.
  if (json["newGameCanStart"].boolean) {
    EXPECT_EQ(json["start"]["map"].type, Json::NUMBER);
  }
  for (const char* count : {"maps", "named", "areas", "nested", "kept", "salvaged", "added", "fromBackup", "fromCopies", "moved", "dropped"}) {
    EXPECT_TRUE(isCount(json["counts"][count])) << count;
  }
  ASSERT_EQ(json["findings"].type, Json::ARRAY);
  ASSERT_EQ(json["findings"].items.size(), report.findings.size() + report.projectFindings.size());
  for (const Json& finding : json["findings"].items) {
    EXPECT_FALSE(finding["kind"].text.empty());
    EXPECT_EQ(std::set<std::string>({"serious", "warning", "remark"}).count(finding["level"].text), 1u);
    EXPECT_TRUE(isNumberOrNull(finding["node"]));
    EXPECT_TRUE(isNumberOrNull(finding["offset"]));
    EXPECT_FALSE(finding["text"].text.empty());
  }
  EXPECT_TRUE(json["start"].type == Json::NUL ||
              (json["start"]["map"].type == Json::NUMBER && json["start"]["name"].type == Json::STRING));
  ASSERT_EQ(json["tree"].type, Json::ARRAY);
  ASSERT_EQ(json["tree"].items.size(), report.drawing.lines.size());
  std::size_t maps = 0;
  std::size_t areas = 0;
  for (std::size_t i = 0; i < json["tree"].items.size(); ++i) {
    const Json& node = json["tree"].items[i];
    const TreeLine& line = report.drawing.lines[i];
    EXPECT_EQ(node["number"].number, line.number);
    EXPECT_EQ(node["depth"].number, line.depth);
    EXPECT_EQ(node["area"].boolean, line.area);
    // The name as the code page reads it, and its bytes where it does not read them whole.
    EXPECT_EQ(node["name"].text, projectText(line.name, report.codePage));
    if (readsWholeInCodePage(line.name, report.codePage.codePage)) {
      EXPECT_EQ(node["nameBytes"].type, Json::NUL);
    } else {
      EXPECT_EQ(node["nameBytes"].text, hexBytesOf(line.name));
    }
    EXPECT_TRUE(isNumberOrNull(node["movedFrom"]));
    EXPECT_EQ(node["nameCut"].type, Json::BOOLEAN);
    EXPECT_EQ(node["nameCut"].boolean, line.nameCut);
    EXPECT_EQ(std::set<std::string>({"none", "kept", "name-recovered", "from-backup", "from-copy", "added", "new-root",
                                     "dropped"})
                  .count(node["fate"].text),
              1u);
    if (node["number"].number == 0 || node["fate"].text == "dropped") continue;
    ++(node["area"].boolean ? areas : maps);
  }
  // The counts are those of the tree.
  EXPECT_EQ(json["counts"]["maps"].number, maps);
  EXPECT_EQ(json["counts"]["areas"].number, areas);
}

TEST(ProjectReport, JsonDocumentHasItsDocumentedShapeOnEveryKindOfProject) {
  const std::string nested = nestedTree().bytes();
  const std::string plain = plainTreeFile("Demo", {1, 2, 4, 200});
  struct Case {
    const char* what;
    ProjectReading reading;
    ReportCommand command;
    const char* verdict;
  } cases[] = {
      {"healthy named", readingOf(nested, {1, 2, 4, 200}), REPORT_CHECK, "sound"},
      {"healthy named, its tree", readingOf(nested, {1, 2, 4, 200}), REPORT_TREE, "sound"},
      {"damaged named", readingOf(nested.substr(0, nested.size() - 40), {1, 2, 7, 200}), REPORT_CHECK, "damaged"},
      {"after a plain run", readingOf(plain, {1, 2, 4, 200}, nested), REPORT_CHECK, "backup-holds-more"},
      {"after a plain run over a damaged tree", readingOf(plain, {1, 2, 4, 200}, nested.substr(0, nested.size() - 40)),
       REPORT_CHECK, "backup-holds-more"},
      {"not read", readingOf("", {1}), REPORT_CHECK, "cannot-check"},
  };
  cases[5].reading.current.state = WHOLE_FILE_UNREADABLE;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProjectReport report = checkReport(checkReading(c.reading), c.command);
    const std::string document = reportJson(report);
    expectDocumentedShape(document, report);
    Json json;
    std::string error;
    ASSERT_TRUE(JsonReader(document).read(json, error));
    EXPECT_EQ(json["verdict"].text, c.verdict);
  }
}

// The rest of the project is in the document as in the text: its findings,
// and a verdict that agrees with the exit code (the one decision).
TEST(ProjectReport, JsonHoldsTheProjectFilesFindingsWithTheTextsVerdict) {
  const std::string nested = nestedTree().bytes();
  struct Case {
    const char* what;
    FramingState database;
    const char* kind;  // of the project file's finding; nullptr: none
    const char* verdict;
  } cases[] = {
      {"a sound database", FRAMING_SOUND, nullptr, "sound"},
      {"a damaged database", FRAMING_DAMAGED, "database-damaged", "damaged"},
      {"no database", FRAMING_MISSING, "database-missing", "damaged"},
      {"a database that cannot be read", FRAMING_UNREADABLE, "database-unreadable", "sound"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProjectReading reading = readingOf(nested, {1, 2, 4, 200});
    reading.projectFilesRead = true;
    reading.database.state = c.database;
    if (c.database == FRAMING_DAMAGED) {
      reading.database.broken = FRAMING_BREAK_RECORDS;
      reading.database.brokenAt = 4096;
    }
    const ProjectCheck check = checkReading(reading);
    const ProjectReport report = checkReport(check, REPORT_CHECK);
    const std::string document = reportJson(report);
    expectDocumentedShape(document, report);
    Json json;
    std::string error;
    ASSERT_TRUE(JsonReader(document).read(json, error));
    EXPECT_EQ(json["verdict"].text, c.verdict);
    EXPECT_EQ(std::string(c.verdict) == "damaged", decideCheck(check).trouble);
    std::vector<std::string> kinds;
    for (const Json& finding : json["findings"].items) {
      if (finding["file"].type == Json::STRING) kinds.push_back(finding["kind"].text);
    }
    EXPECT_EQ(kinds, c.kind == nullptr ? std::vector<std::string>() : std::vector<std::string>{c.kind});
    if (c.database == FRAMING_DAMAGED) {
      EXPECT_EQ(json["findings"].items.back()["offset"].number, 4096);
      EXPECT_EQ(json["findings"].items.back()["level"].text, "serious");
    }
  }
}

// What a run stopped part-way left: without RPG_RT.lmt the project cannot
// open, whatever the backup holds, and running again finishes it; beside a
// map tree file its temporary files are only named.
TEST(ProjectReport, AnInterruptedRunIsToldAndRunningAgainFinishesIt) {
  const std::string nested = nestedTree().bytes();
  struct Case {
    const char* what;
    ProjectReading reading;
    CheckVerdict verdict;
    const char* firstWords;
  } cases[] = {
      {"no map tree file, the backup holds the tree", readingOf("", {1, 2, 4, 200}, nested), VERDICT_DAMAGED,
       "Una ejecución se detuvo a medias y el proyecto no tiene RPG_RT.lmt"},
      {"the map tree file is there", readingOf(nested, {1, 2, 4, 200}), VERDICT_SOUND, "Su árbol de mapas está sano"},
  };
  cases[0].reading.current.state = WHOLE_FILE_MISSING;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.reading.projectFilesRead = true;
    c.reading.database.state = FRAMING_SOUND;
    c.reading.runLeftovers = {"RPG_RT.lmt.tmp", "RPG_RT.lmt.bak.tmp"};
    const ProjectReport report = checkReport(checkReading(c.reading), REPORT_CHECK);
    EXPECT_EQ(report.verdict, c.verdict);
    const std::string text = reportText(report, false);
    EXPECT_EQ(text.rfind(c.firstWords, 0), 0u) << text;
    for (const char* leftover : {"RPG_RT.lmt.tmp", "RPG_RT.lmt.bak.tmp"}) {
      EXPECT_NE(text.find(std::string(leftover) + " lo dejó una ejecución que se detuvo a medias; ejecutar de nuevo la "
                                                  "termina y lo borra."),
                std::string::npos)
          << text;
    }
  }
}

// The undo's own file and the lock file are named with what to do about each:
// undoing again finishes a stopped undo; a lock file is taken over by the
// next run, and alone it does not say that a run stopped.
TEST(ProjectReport, AStoppedUndoAndALockFileAreNamedWithWhatToDo) {
  const std::string nested = nestedTree().bytes();
  ProjectReading reading = readingOf(nested, {1, 2, 4, 200});
  reading.projectFilesRead = true;
  reading.database.state = FRAMING_SOUND;
  reading.runLeftovers = {"RPG_RT.lmt.undo", "RPG_RT.lmt.lock"};
  const ProjectReport report = checkReport(checkReading(reading), REPORT_CHECK);
  EXPECT_EQ(report.interruptedRun, 1);
  const std::string text = reportText(report, false);
  EXPECT_NE(text.find("RPG_RT.lmt.undo lo dejó un deshacer que se detuvo a medias y guarda lo que volvía a RPG_RT.lmt; "
                      "deshacer de nuevo lo termina y lo borra.\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("RPG_RT.lmt.lock lo deja una ejecución que está cambiando el proyecto, o una que se detuvo; la "
                      "próxima que lo cambie lo toma y lo borra al terminar.\n"),
            std::string::npos)
      << text;
  reading.runLeftovers = {"RPG_RT.lmt.lock"};
  EXPECT_EQ(checkReport(checkReading(reading), REPORT_CHECK).interruptedRun, 0);
}

// A 0-byte file at one of the tool's names is named with the one thing to do
// about it, deleting it: it holds nothing a run or an undo would finish from,
// so it neither says that a run stopped nor promises that running again helps.
TEST(ProjectReport, EmptyFilesAtTheToolsNamesAreNamedWithWhatToDo) {
  const std::string nested = nestedTree().bytes();
  ProjectReading reading = readingOf(nested, {1, 2, 4, 200});
  reading.projectFilesRead = true;
  reading.database.state = FRAMING_SOUND;
  reading.runLeftovers = {"RPG_RT.lmt.undo", "RPG_RT.lmt.tmp"};
  reading.emptyOwnFiles = {"RPG_RT.lmt.undo", "RPG_RT.lmt.tmp", "RPG_RT (copia de seguridad anterior).lmt"};
  const ProjectReport report = checkReport(checkReading(reading), REPORT_CHECK);
  EXPECT_EQ(report.interruptedRun, 0);
  const std::string text = reportText(report, false);
  for (const std::string& name : reading.emptyOwnFiles) {
    EXPECT_NE(text.find(name + " está vacío (0 bytes) y no guarda nada: lo deja una ejecución detenida mientras lo "
                               "escribía. Bórrelo; no se pierde nada.\n"),
              std::string::npos)
        << text;
  }
  EXPECT_EQ(text.find("deshacer de nuevo"), std::string::npos) << text;
  EXPECT_EQ(text.find("ejecutar de nuevo"), std::string::npos) << text;
}

TEST(ProjectReport, JsonOfARescueDryRunMarksEachNodesFate) {
  const std::string nested = nestedTree().bytes();
  const ProjectReading reading = readingOf(nested, {1, 2, 7, 200});
  RescueReport rescue = planRescue(reading);
  ASSERT_TRUE(rescue.ok);
  rescue.dryRun = 1;
  const ProjectReport report = rescueReport(checkReading(reading), rescue);
  const std::string document = reportJson(report);
  expectDocumentedShape(document, report);
  Json json;
  std::string error;
  ASSERT_TRUE(JsonReader(document).read(json, error));
  EXPECT_EQ(json["command"].text, "rescue-dry-run");
  std::map<double, std::string> fates;
  for (const Json& node : json["tree"].items) fates[node["number"].number] = node["fate"].text;
  EXPECT_EQ(fates, (std::map<double, std::string>{
                       {0, "kept"}, {1, "kept"}, {2, "kept"}, {3, "kept"}, {4, "dropped"}, {7, "added"}, {200, "kept"}}));
  EXPECT_EQ(json["counts"]["dropped"].number, 1);
  EXPECT_EQ(json["counts"]["added"].number, 1);
  // Texts from the project are escaped: the folder's quote and backslashes.
  EXPECT_NE(json["summary"].text.find("C:\\Juegos\\\"Mi\" juego"), std::string::npos) << json["summary"].text;
}

// A Japanese maker's tree: its names come in UTF-8 with the code page they
// were read in, and a name with a byte of no character keeps its bytes.
TEST(ProjectReport, JsonGivesTheNamesInTheirCodePageAndTheBytesItCannotRead) {
  TreeFileBuilder tree;
  tree.node(0, {chunk(1, "\x97" "E\x8E\xD2\x82\xCC\x93`\x90\xE0"), chunk(4, number(0))});  // 勇者の伝説
  tree.node(1, mapChunks("\x90X\x97\xD1", 0, 1));                                          // 森林
  tree.node(2, mapChunks("\x8Fh\x89\xAE\x82", 0, 1));                                     // 宿屋 and a lead byte alone
  tree.order = {0, 1, 2};
  tree.startChunks = {chunk(1, number(1))};
  ProjectReading reading = readingOf(tree.bytes(), {1, 2});
  reading.title = "\x97" "E\x8E\xD2\x82\xCC\x93`\x90\xE0";
  const ScopedSystemCodePage spanish{SystemCodePageStandIn{1252}};
  const ProjectReport report = checkReport(checkReading(reading), REPORT_TREE);
  const std::string document = reportJson(report);
  expectDocumentedShape(document, report);
  Json json;
  std::string error;
  ASSERT_TRUE(JsonReader(document).read(json, error));
  EXPECT_EQ(json["codePage"].number, 932);
  EXPECT_EQ(json["codePageFrom"].text, "detected");
  ASSERT_EQ(json["tree"].items.size(), 3u);
  EXPECT_EQ(json["tree"].items[0]["name"].text, "勇者の伝説");
  EXPECT_EQ(json["tree"].items[1]["name"].text, "森林");
  EXPECT_EQ(json["tree"].items[1]["nameBytes"].type, Json::NUL);
  EXPECT_EQ(json["tree"].items[2]["name"].text, "宿屋\\x82");
  EXPECT_EQ(json["tree"].items[2]["nameBytes"].text, "8f6889ae82");
  EXPECT_EQ(json["start"]["name"].text, "森林");
  // With --encoding the choice stands, whatever the names hold.
  const ScopedCodePageChoice chosen{CodePageChoice{1252}};
  Json chosenJson;
  ASSERT_TRUE(JsonReader(reportJson(checkReport(checkReading(reading), REPORT_TREE))).read(chosenJson, error));
  EXPECT_EQ(chosenJson["codePage"].number, 1252);
  EXPECT_EQ(chosenJson["codePageFrom"].text, "chosen");
  EXPECT_EQ(chosenJson["tree"].items[1]["name"].text, "\\x90X—Ñ");  // as Windows-1252 reads them
}

// The counts the text gives add up: named and plain maps make the maps, maps
// and areas the nodes below the root.
TEST(ProjectReport, CountsAddUpAndComeInTheirPluralForms) {
  const ProjectReport report = checkReport(checkReading(readingOf(nestedTree().bytes(), {1, 2, 4, 200})), REPORT_TREE);
  std::size_t below = 0;
  for (const TreeLine& line : report.drawing.lines) below += line.number != 0 ? 1 : 0;
  EXPECT_EQ(report.drawing.counts.maps + report.drawing.counts.areas, below);
  const std::string text = reportText(report, false);
  EXPECT_NE(text.find("\n4 mapas y 1 área; 3 de ellos están bajo otro mapa.\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("(s)"), std::string::npos);
  const ScopedLanguage english{catalogOfLanguage("en")};
  const std::string english_text = reportText(report, false);
  EXPECT_NE(english_text.find("\n4 maps and 1 area; 3 of them lie under another map.\n"), std::string::npos)
      << english_text;
}

}  // namespace

namespace {

// The window of a dropped folder shows its last lines: the tree and the
// details come first, then the first sentence and what the rescue does just
// above the question, or that nothing needs doing and no question at all.
TEST(ProjectReport, TheDropWindowEndsWithTheSentenceAndWhatTheRescueDoesAboveTheQuestion) {
  const std::string nested = nestedTree().bytes();
  const std::string question = "¿Rescatar el árbol de mapas ahora? (s/n): ";
  struct Case {
    const char* what;
    ProjectReading reading;
    std::string last;  // the text after the details
  } cases[] = {
      {"damaged", readingOf(nested.substr(0, nested.size() - 40), {1, 2, 7, 200}),
       "Su árbol de mapas está dañado: el proyecto no se abrirá o no se jugará como antes. Aun así, «Nueva partida» "
       "no tendrá dónde empezar: ponga la posición de inicio del grupo en el editor.\n"
       "Al rescatarlo (a partir de RPG_RT.lmt): 2 mapas se conservan, 1 mapa recupera el nombre que el daño cortó, "
       "1 mapa que faltaba en el árbol se añade como MapNNNN y 1 mapa se quita porque su archivo ya no está; el "
       "RPG_RT.lmt actual pasa a RPG_RT.lmt.bak.\n" +
           question},
      // No sentence about a file that is not there.
      {"no map tree file", readingOf("", {1, 2}),
       "El proyecto no tiene árbol de mapas (RPG_RT.lmt): el editor no lo abrirá. Aun así, «Nueva partida» no "
       "tendrá dónde empezar: ponga la posición de inicio del grupo en el editor.\n"
       "Al rescatarlo (a partir de los archivos de mapa): 2 mapas que faltaban en el árbol se añaden como MapNNNN; "
       "no hay RPG_RT.lmt que guardar.\n" +
           question},
      {"sound", readingOf(nested, {1, 2, 4, 200}),
       "Su árbol de mapas está sano: no hay nada que hacer.\n"
       "El rescate no cambiaría nada: no se ha tocado ningún archivo.\n"},
  };
  cases[1].reading.current = TreeFile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProjectReport report = dropReport(checkReading(c.reading));
    const std::string window = dropWindowText(report);
    const std::size_t details = window.find("Detalles:\n");
    ASSERT_NE(details, std::string::npos) << window;
    const std::size_t after = window.find("\n\n", details);
    ASSERT_NE(after, std::string::npos) << window;
    EXPECT_EQ(window.substr(after + 2), c.last);
    EXPECT_EQ(rescueOffered(report), c.last.find(question) != std::string::npos);
    // No advice the window cannot take: no command, no option.
    EXPECT_EQ(window.find("--"), std::string::npos) << window;
  }
}

}  // namespace

namespace {

struct ThreeFileFigures {
  std::size_t cases = 0;
  std::size_t intactNodes = 0;       // nodes of the original some file held whole (D, the backup or the copy)
  std::size_t intactLost = 0;        // of those, not in the file written with their name and parent
  std::size_t foreignWritten = 0;    // nodes of the other project's copy in the file written
  std::size_t previewDiffers = 0;    // the check's drawing is not the file the rescue writes
  std::size_t sourceMissing = 0;     // a line whose named source does not hold its node
  std::size_t countsDiffer = 0;      // the JSON's counts are not the text's
  std::size_t countsDontAddUp = 0;   // the sentence's (or the plan's) counts of maps are not the tree's maps
  std::size_t startSourceWrong = 0;  // the file the start block is said to come from holds no start block
  std::size_t planDiffers = 0;       // the rescue's plan is not the one the check previewed
  std::size_t secondRunChanges = 0;  // a rescue of the files the first left changes the tree again
};

// name and parent (0 for none) of each node the strict reader takes from `bytes`.
std::map<std::uint32_t, std::pair<std::string, std::int64_t>> strictNodes(const std::string& bytes) {
  std::map<std::uint32_t, std::pair<std::string, std::int64_t>> nodes;
  for (const StrictTreeNode& node : strictReadMapTree(bytes).nodes) {
    nodes.emplace(node.number, std::make_pair(node.name, std::max<std::int64_t>(node.parent, 0)));
  }
  return nodes;
}

// Whether `record` holds a node `number` named `name`.
bool holdsNamed(const TreeRecord& record, std::uint32_t number, const std::string& name) {
  for (const TreeNode& node : record.nodes) {
    if (node.number.value == number && node.name().substr(0, nameDamageAt(node.name())) == name) return true;
  }
  return false;
}

}  // namespace

// Damaged copies of a tree, each beside a backup damaged elsewhere, this
// project's copy cut short and another project's copy with the same map
// numbers: for every case the check's drawing is the file the rescue writes,
// the JSON counts are the text's, every line's named source holds its node,
// no node some file held whole is lost and no node of the other project is
// written.
TEST(ProjectReportSweep, ThreeFilesOneRescueEveryViewTellsIt) {
  TreeFileBuilder builder = nestedTree();
  for (std::uint32_t k = 5; k <= 12; ++k) builder.node(k, mapChunks("Sala " + std::to_string(k), k % 2 ? 1 : 4, k % 2 ? 2 : 4));
  builder.order = {0, 1, 2, 4, 6, 8, 10, 12, 3, 5, 7, 9, 11, 200};
  const std::string file = builder.bytes();
  const StrictTree original = strictReadMapTree(file);
  ASSERT_TRUE(original.accepted) << original.reason;
  std::vector<std::int32_t> maps;
  for (const StrictTreeNode& node : original.nodes) {
    if (node.number != 0 && node.kind != NODE_KIND_AREA) maps.push_back(static_cast<std::int32_t>(node.number));
  }
  TreeFileBuilder other;
  other.node(0, {chunk(1, "Otro juego"), chunk(4, number(0))});
  for (std::int32_t m : maps) other.node(static_cast<std::uint32_t>(m), mapChunks("Isla " + std::to_string(m), 0, 1));
  const std::string otherFile = other.bytes();
  // This project's copy, cut inside map 9: maps 1 to 8 whole.
  const std::string copyFile = file.substr(0, file.find("Sala 9") + 2);
  std::vector<std::size_t> nodeStarts;
  std::size_t at = 12;
  for (const std::string& node : builder.nodes) {
    nodeStarts.push_back(at);
    at += node.size();
  }
  ThreeFileFigures figures;
  std::vector<std::string> damaged;
  for (std::size_t cut = 13; cut < file.size(); cut += 3) damaged.push_back(file.substr(0, cut));
  for (std::size_t from = 11; from + 8 < file.size(); from += 3) {
    std::string zeroed = file;
    std::fill(zeroed.begin() + static_cast<std::ptrdiff_t>(from), zeroed.begin() + static_cast<std::ptrdiff_t>(from + 8), '\0');
    damaged.push_back(zeroed);
  }
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    const std::string& d = damaged[i];
    const std::string& backup = damaged[(i + damaged.size() / 2) % damaged.size()];
    ProjectReading reading;
    reading.folder = "C:\\Juego";
    reading.title = "Demo";
    reading.mapIds = mapIdListOf(maps);
    reading.current = treeFileOf(d);
    reading.backup = treeFileOf(backup);
    TreeCopy own;
    own.shownPath = "RPG_RT - copia.lmt";
    own.modified = 200;
    own.file = treeFileOf(copyFile);
    TreeCopy foreign;
    foreign.shownPath = "otro.lmt";
    foreign.modified = 100;
    foreign.file = treeFileOf(otherFile);
    reading.treeCopies.copies = {own, foreign};
    const ProjectCheck check = checkReading(reading);
    const RescueReport plan = planRescue(reading);
    if (!plan.ok) continue;
    ++figures.cases;
    const auto written = strictNodes(plan.plan.tree.bytes);
    const ProjectReport report = checkReport(check, REPORT_CHECK);

    // The preview is the file: every line not dropped, with its name and parent.
    std::size_t drawn = 0;
    std::vector<std::uint32_t> path;
    bool differs = false;
    for (const TreeLine& line : report.drawing.lines) {
      if (line.fate == FATE_DROPPED) continue;
      ++drawn;
      path.resize(line.depth);
      const auto it = written.find(line.number);
      differs = differs || it == written.end() || it->second.first != line.name ||
                (line.depth > 0 && it->second.second != path[line.depth - 1]);
      path.push_back(line.number);
      // Its named source holds it.
      const bool held = line.fate == FATE_FROM_BACKUP ? holdsNamed(reading.backup.record, line.number, line.name)
                        : line.fate == FATE_FROM_COPY
                            ? holdsNamed(line.takenFrom == own.shownPath ? own.file.record : foreign.file.record,
                                         line.number, line.name)
                        : line.fate == FATE_KEPT ? holdsNamed(reading.current.record, line.number, line.name) ||
                                                       line.nameCut
                                                 : true;
      if (!held) ++figures.sourceMissing;
    }
    if (differs || drawn != written.size()) ++figures.previewDiffers;

    // The JSON's counts are the text's.
    Json json;
    std::string error;
    ASSERT_TRUE(JsonReader(reportJson(report)).read(json, error));
    if (json["counts"]["maps"].number != report.drawing.counts.maps || json["counts"]["areas"].number != report.drawing.counts.areas ||
        json["counts"]["fromBackup"].number != report.drawing.counts.fromBackup ||
        json["counts"]["fromCopies"].number != report.drawing.counts.fromCopies) {
      ++figures.countsDiffer;
    }

    const TreeCounts& c = report.drawing.counts;
    if (json["counts"]["kept"].number != c.kept || json["counts"]["salvaged"].number != c.salvaged ||
        json["counts"]["added"].number != c.added) {
      ++figures.countsDiffer;
    }
    // The dry run's sentence counts each map of the tree once, as the plan does.
    const std::string sentence = reportSummary(rescueReport(check, plan));
    static const std::regex clause("(\\d+) mapas? (se conservan?|se tomae?n? de|recuperan? el nombre|que faltaban? en)");
    std::size_t told = 0;
    for (auto it = std::sregex_iterator(sentence.begin(), sentence.end(), clause); it != std::sregex_iterator(); ++it) {
      told += std::stoul((*it)[1].str());
    }
    const bool toldAll = told == c.maps || sentence.find("sano") != std::string::npos;
    if (!toldAll || c.kept + c.fromBackup + c.fromCopies + c.salvaged + c.added != c.maps) ++figures.countsDontAddUp;
    if (plan.plan.counts.maps != c.maps || plan.plan.counts.fromBackup != c.fromBackup ||
        plan.plan.counts.fromCopies != c.fromCopies || plan.plan.startSource != report.drawing.startSource) {
      ++figures.planDiffers;
    }
    // The start block comes from a file that holds one.
    const TreeRecord* startFile = report.drawing.startSource == SOURCE_BACKUP ? &reading.backup.record
                                  : report.drawing.startSource == SOURCE_COPY
                                      ? (report.drawing.startTakenFrom == own.shownPath ? &own.file.record : nullptr)
                                  : report.drawing.startSource == SOURCE_TREE_FILE ? &reading.current.record
                                                                                   : nullptr;
    if (report.drawing.startSource != SOURCE_NONE && (startFile == nullptr || !startFile->startBlockRead)) {
      ++figures.startSourceWrong;
    }

    // A second rescue, of the files the first left on disk, writes the same tree.
    ProjectReading after = reading;
    after.current = treeFileOf(plan.plan.tree.bytes);
    if (plan.plan.replacement == REPLACE_ROTATE) after.backup = treeFileOf(d);
    const RescueReport again = planRescue(after);
    if (!again.ok || again.plan.tree.bytes != plan.plan.tree.bytes) ++figures.secondRunChanges;

    // Nothing some file held whole is lost; nothing of the other project is written.
    const auto inD = strictNodes(d);
    const auto inBackup = strictNodes(backup);
    const auto inCopy = strictNodes(copyFile);
    for (std::size_t k = 0; k < original.nodes.size(); ++k) {
      const StrictTreeNode& was = original.nodes[k];
      const std::string& bytes = builder.nodes[k];
      auto whole = [&](const std::string& f) {
        return f.size() >= nodeStarts[k] + bytes.size() && f.compare(nodeStarts[k], bytes.size(), bytes) == 0;
      };
      // Whole where it stood in a file the strict reader reads, or in the copy.
      const bool held = (whole(d) && inD.count(was.number)) || (whole(backup) && inBackup.count(was.number)) ||
                        inCopy.count(was.number) != 0;
      if (!held) continue;
      ++figures.intactNodes;
      const auto now = written.find(was.number);
      if (now == written.end() || now->second.first != was.name ||
          now->second.second != std::max<std::int64_t>(was.parent, 0)) {
        ++figures.intactLost;
      }
    }
    for (const auto& [number, node] : written) {
      if (node.first.rfind("Isla ", 0) == 0 || node.first == "Otro juego") ++figures.foreignWritten;
    }
  }
  std::printf("three-file sweep: %zu cases; %zu nodes some file held whole, %zu lost; %zu foreign nodes written; "
              "preview differs from the file in %zu; %zu lines whose source does not hold them; counts differ in %zu; "
              "counts do not add up in %zu; the start's source holds none in %zu; the plan differs in %zu; "
              "a second rescue changes the tree in %zu\n",
              figures.cases, figures.intactNodes, figures.intactLost, figures.foreignWritten, figures.previewDiffers,
              figures.sourceMissing, figures.countsDiffer, figures.countsDontAddUp, figures.startSourceWrong,
              figures.planDiffers, figures.secondRunChanges);
  EXPECT_GT(figures.cases, 100u);
  EXPECT_EQ(figures.intactLost, 0u);
  EXPECT_EQ(figures.foreignWritten, 0u);
  EXPECT_EQ(figures.previewDiffers, 0u);
  EXPECT_EQ(figures.sourceMissing, 0u);
  EXPECT_EQ(figures.countsDiffer, 0u);
  EXPECT_EQ(figures.countsDontAddUp, 0u);
  EXPECT_EQ(figures.startSourceWrong, 0u);
  EXPECT_EQ(figures.planDiffers, 0u);
  EXPECT_EQ(figures.secondRunChanges, 0u);
}

namespace {

// A sentence with a clause left empty: a separator with nothing between, or
// nothing before the end.
// headings: a text of several lines, whose headings end in a colon.
std::string emptyClauseIn(const std::string& text, bool headings = false) {
  // In every language's punctuation: French sets a space before its colons and semicolons, Chinese and
  // Japanese write theirs full-width.
  for (const char* mark : {", ;", ": ;", ",  ;", ":  ;", ";;", "; ;", ", .", ": .", "; .", ",,", "()", "\"\"", "«»",
                           "« »", "„“", "「」", ": \n", ", \n", "; \n", ":\n", ",\n", ";\n", "：；", "，；", "：。",
                           "，。", "；。", "；；", "（）", "、；", "：\n", "；\n"}) {
    if (headings && (std::string(mark) == ":\n" || std::string(mark) == "：\n")) continue;
    if (text.find(mark) != std::string::npos) return mark;
  }
  return "";
}

// Every first sentence of every command and verdict, with every clause's
// counts empty and filled, the rescue's source its own or a copy, told in
// every language the tool speaks: none has an empty clause.
TEST(ProjectReport, NoSentenceInAnyLanguageHasAnEmptyClause) {
  TreeCounts none;
  TreeCounts some;
  some.maps = 9;
  some.named = 4;
  some.kept = 2;
  some.fromBackup = 1;
  some.fromCopies = 1;
  some.salvaged = 1;
  some.added = 2;
  some.moved = 1;
  some.dropped = 1;
  some.namedFromBackup = 1;
  some.nestedFromBackup = 1;
  some.areasFromBackup = 1;
  std::size_t rendered = 0;
  for (const std::string& language : availableLanguages()) {
    const ScopedLanguage installed{catalogOfLanguage(language)};
    for (int command = REPORT_CHECK; command <= REPORT_RESCUE; ++command) {
      for (int verdict = VERDICT_SOUND; verdict <= VERDICT_CANNOT_CHECK; ++verdict) {
        for (int advice = ADVICE_NOTHING; advice <= ADVICE_RUN_AGAIN; ++advice) {
          for (int replacement = REPLACE_NOTHING; replacement <= REPLACE_ROTATE_KEEPING_BACKUP_COPY; ++replacement) {
            for (int variant = 0; variant < 64; ++variant) {
              ProjectReport r;
              r.command = static_cast<ReportCommand>(command);
              r.verdict = static_cast<CheckVerdict>(verdict);
              r.decision.tree = r.verdict;
              r.decision.overall = r.verdict;
              r.decision.advice = static_cast<CheckAdvice>(advice);
              r.decision.treeWhole = (variant & 1) != 0;
              r.replacement = static_cast<MapTreeReplacement>(replacement);
              r.projectFolder = "C:\\Juego";
              r.sourcePath = (variant & 2) != 0 ? "C:\\Juego\\RPG_RT.lmt.bak" : "";
              r.hasMapTreeFile = (variant & 4) != 0;
              r.rescueUnchanged = (variant & 8) != 0;
              r.asked = (variant & 16) != 0;
              r.button = (variant & 32) != 0 && !r.asked;
              r.rescueCause = advice == ADVICE_CANNOT_RESCUE || advice == ADVICE_PUT_MAPS_BACK ? CAUSE_NO_MAP_FILES
                                                                                                : CAUSE_NONE;
              r.cause = verdict == VERDICT_CANNOT_CHECK ? CAUSE_SOURCE_UNREADABLE : CAUSE_NONE;
              for (const TreeCounts* counts : {&none, &some}) {
                r.drawing.counts = *counts;
                r.drawing.lines.assign(counts == &some ? 1 : 0, TreeLine());
                const std::string summary = reportSummary(r);
                SCOPED_TRACE(language + ": " + summary);
                EXPECT_EQ(emptyClauseIn(summary), "");
                ASSERT_FALSE(summary.empty());
                EXPECT_EQ(summary.back(), '\n');
                if (r.command == REPORT_CHECK) {
                  EXPECT_EQ(emptyClauseIn(dropWindowText(r), true), "");
                }
                ++rendered;
              }
            }
          }
        }
      }
    }
  }
  EXPECT_GT(rendered, 0u);
}

}  // namespace
