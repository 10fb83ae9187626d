/*
 * Tests the check, tree and rescue reports: the shape of their JSON document, their verdicts, the
 * text told after an interrupted run, and the counts and their plural forms. `readingOf` builds a
 * `ProjectReading` directly from tree bytes, map numbers and an optional backup, and some tests
 * change its state fields before `checkReading` turns it into a check. A small strict JSON reader
 * parses what `reportJson` writes into `Json` values. `expectDocumentedShape` then holds each
 * field to its type and allowed words, and the tree and counts to the `ProjectReport` they came
 * from.
 */
#include "cli/project_report.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cli/translation.h"
#include "testing/map_tree_test_builder.h"
#include "core/project_reading.h"

namespace {

// --- A strict JSON reader, enough to hold the document to its shape.

struct Json {
  // A parsed value: only the fields that match `type` are filled, and a default `Json` is a null.
  enum Type { NUL, BOOLEAN, NUMBER, STRING, ARRAY, OBJECT } type = NUL;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> members;

  // A missing key gives one shared static null instead of inserting into `members`, so chained
  // lookups such as `json["start"]["map"]` on an absent member read as null and fail only the type
  // check that follows.
  const Json& operator[](const std::string& key) const {
    static const Json missing;
    const auto found = members.find(key);
    return found == members.end() ? missing : found->second;
  }
};

// Recursive descent over `text_`, with `at_` as the cursor that every step moves past what it
// accepted; it keeps a reference, so the text must outlive the reader.
class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : text_(text) {}

  // The document, or a failure naming where it broke.
  bool read(Json& out, std::string& error) {
    // After the value only whitespace may follow: one trailing byte, such as a second document,
    // fails, and the error gives the byte where reading stopped.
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
  // Appends to `out` without clearing it, and fails on a raw control byte below 0x20 or on a text
  // with no closing quote.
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
  // Chooses the kind of value by its first byte after whitespace; anything that is not an object,
  // array, string or literal is read as a number.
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
        // The count comes first because `members[key]` would insert the key, so a key given twice
        // fails instead of its second value replacing the first.
        if (out.members.count(key) != 0 || !value(out.members[key])) return false;
        space();
        if (at_ < text_.size() && text_[at_] == ',') {
          ++at_;
          continue;
        }
        // Only ',' or '}' may follow a member; a trailing comma before '}' fails, because
        // `string(key)` then finds no quote.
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
    // Only an optional minus and digits are taken, so in "1.5" reading stops at '.' and the
    // enclosing object or array fails; a lone "-" moves the cursor, passes the empty check and
    // reaches `stod` with no digits.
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

// The backup is set only for non-empty bytes, so an empty string leaves the reading's default
// backup.
ProjectReading readingOf(const std::string& tree, const std::vector<std::int32_t>& maps,
                         const std::string& backup = std::string()) {
  ProjectReading reading;
  // The quote and backslashes test that JSON escapes text taken from the project.
  reading.folder = "C:\\Juegos\\\"Mi\" juego";  // a quote and backslashes to escape
  reading.title = "Demo";
  reading.mapIds = mapIdListOf(maps);
  reading.current = treeFileOf(tree);
  if (!backup.empty()) reading.backup = treeFileOf(backup);
  return reading;
}

// Counts must be numbers no lower than zero; nodes and offsets may also be null.
bool isCount(const Json& value) { return value.type == Json::NUMBER && value.number >= 0; }
bool isNumberOrNull(const Json& value) { return value.type == Json::NUMBER || value.type == Json::NUL; }

// The documented shape, and that its parts agree with each other.
void expectDocumentedShape(const std::string& document, const ProjectReport& report) {
  Json json;
  std::string error;
  // The ASSERTs end only this helper when the document does not parse; the test that called it
  // carries on with its own checks.
  ASSERT_TRUE(JsonReader(document).read(json, error)) << error << "\n" << document;
  ASSERT_EQ(json.type, Json::OBJECT);
  EXPECT_EQ(json["schema"].number, REPORT_JSON_SCHEMA);
  EXPECT_EQ(std::set<std::string>({"check", "tree", "rescue-dry-run", "rescue"}).count(json["command"].text), 1u);
  EXPECT_EQ(std::set<std::string>({"sound", "small-faults", "backup-holds-more", "damaged", "cannot-check"})
                .count(json["verdict"].text),
            1u);
  // `reportSummary` ends in a newline that the JSON summary does not hold.
  EXPECT_EQ(json["summary"].text + "\n", reportSummary(report));
  EXPECT_TRUE(json["cause"].type == Json::STRING || json["cause"].type == Json::NUL);
  EXPECT_EQ(json["newGameCanStart"].type, Json::BOOLEAN);
  for (const char* count : {"maps", "named", "areas", "nested", "added", "fromBackup", "moved", "dropped"}) {
    EXPECT_TRUE(isCount(json["counts"][count])) << count;
  }
  ASSERT_EQ(json["findings"].type, Json::ARRAY);
  ASSERT_EQ(json["findings"].items.size(), report.findings.size());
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
  // One JSON node for each drawn line, in the same order, so index i compares node and line.
  ASSERT_EQ(json["tree"].items.size(), report.drawing.lines.size());
  std::size_t maps = 0;
  std::size_t areas = 0;
  for (std::size_t i = 0; i < json["tree"].items.size(); ++i) {
    const Json& node = json["tree"].items[i];
    const TreeLine& line = report.drawing.lines[i];
    EXPECT_EQ(node["number"].number, line.number);
    EXPECT_EQ(node["depth"].number, line.depth);
    EXPECT_EQ(node["area"].boolean, line.area);
    EXPECT_EQ(node["name"].text, line.name);
    EXPECT_TRUE(isNumberOrNull(node["movedFrom"]));
    EXPECT_EQ(std::set<std::string>({"none", "kept", "name-recovered", "from-backup", "added", "new-root", "dropped"})
                  .count(node["fate"].text),
              1u);
    // Neither the root (number 0) nor a dropped node is counted, so in a rescue dry run a dropped
    // map 4 is missing from `counts.maps`.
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
  // Set after the array is built: case 5, "not read", has a current file that cannot be read at
  // all, which gives "cannot-check".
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

// What a run stopped part-way left: without RPG_RT.lmt the project cannot
// open, whatever the backup holds, and running again finishes it; beside a
// map tree file its temporary files are only named.
TEST(ProjectReport, AnInterruptedRunIsToldAndRunningAgainFinishesIt) {
  const std::string nested = nestedTree().bytes();
  struct Case {
    const char* what;
    ProjectReading reading;
    ReportVerdict verdict;
    const char* firstWords;
  } cases[] = {
      {"no map tree file, the backup holds the tree", readingOf("", {1, 2, 4, 200}, nested), VERDICT_DAMAGED,
       "Una ejecución se detuvo a medias y el proyecto no tiene RPG_RT.lmt"},
      {"the map tree file is there", readingOf(nested, {1, 2, 4, 200}), VERDICT_SOUND, "Su árbol de mapas está sano"},
  };
  // Without RPG_RT.lmt the verdict is damaged even though the backup holds the whole tree.
  cases[0].reading.current.state = WHOLE_FILE_MISSING;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.reading.projectFilesRead = 1;
    c.reading.runLeftovers = {"RPG_RT.lmt.tmp", "RPG_RT.lmt.bak.tmp"};
    const ProjectReport report = checkReport(checkReading(c.reading), REPORT_CHECK);
    EXPECT_EQ(report.verdict, c.verdict);
    const std::string text = reportText(report, false);
    // `rfind` from position 0 finds only a match at the start, so the text must begin with these
    // words.
    EXPECT_EQ(text.rfind(c.firstWords, 0), 0u) << text;
    for (const char* leftover : {"RPG_RT.lmt.tmp", "RPG_RT.lmt.bak.tmp"}) {
      EXPECT_NE(text.find(std::string(leftover) + " lo dejó una ejecución que se detuvo a medias; ejecutar de nuevo la "
                                                  "termina y lo borra."),
                std::string::npos)
          << text;
    }
  }
}

TEST(ProjectReport, JsonOfARescueDryRunMarksEachNodesFate) {
  const std::string nested = nestedTree().bytes();
  const ProjectReading reading = readingOf(nested, {1, 2, 7, 200});
  // The map numbers {1, 2, 7, 200} differ from the tree's 4, so the plan has one node to drop and
  // one to add.
  RescueReport rescue = planRescue(reading);
  ASSERT_EQ(rescue.result, REGEN_OK);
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
  // Map 4 is in the tree but not in the project's maps, so it is dropped; map 7 is only in the
  // maps, so it is added.
  EXPECT_EQ(fates, (std::map<double, std::string>{
                       {0, "kept"}, {1, "kept"}, {2, "kept"}, {3, "kept"}, {4, "dropped"}, {7, "added"}, {200, "kept"}}));
  EXPECT_EQ(json["counts"]["dropped"].number, 1);
  EXPECT_EQ(json["counts"]["added"].number, 1);
  // Texts from the project are escaped: the folder's quote and backslashes.
  EXPECT_NE(json["summary"].text.find("C:\\Juegos\\\"Mi\" juego"), std::string::npos) << json["summary"].text;
}

// The counts the text gives add up: named and plain maps make the maps, maps
// and areas the nodes below the root.
TEST(ProjectReport, CountsAddUpAndComeInTheirPluralForms) {
  const ProjectReport report = checkReport(checkReading(readingOf(nestedTree().bytes(), {1, 2, 4, 200})), REPORT_TREE);
  std::size_t below = 0;
  // Every line but the root (number 0) is a node below it, and each one is a map or an area.
  for (const TreeLine& line : report.drawing.lines) below += line.number != 0 ? 1 : 0;
  EXPECT_EQ(report.counts.maps + report.counts.areas, below);
  const std::string text = reportText(report, false);
  EXPECT_NE(text.find("\n4 mapas y 1 área; 3 de ellos están bajo otro mapa.\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("(s)"), std::string::npos);
  // The report was built once; only its telling changes for the rest of this test, since the
  // scoped language is in force until the test ends.
  const ScopedLanguage english{catalogOfLanguage("en")};
  const std::string english_text = reportText(report, false);
  EXPECT_NE(english_text.find("\n4 maps and 1 area; 3 of them lie under another map.\n"), std::string::npos)
      << english_text;
}

}  // namespace
