#include "cli/console_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A run as "u:<bytes>" (UTF-8) or "x:<bytes>" (other bytes).
std::vector<std::string> describedRuns(const std::string& text) {
  std::vector<std::string> described;
  for (const TextRun& run : utf8Runs(text)) {
    described.push_back(std::string(run.utf8 ? "u:" : "x:") + text.substr(run.begin, run.size));
  }
  return described;
}

TEST(ConsoleText, CutsTextIntoUtf8AndOtherRuns) {
  struct Case {
    std::string text;
    std::vector<std::string> runs;
  };
  const Case cases[] = {
      {"", {}},
      {"Mapas: 2\n", {"u:Mapas: 2\n"}},
      {"T\xC3\xADtulo: Demo\n", {"u:T\xC3\xADtulo: Demo\n"}},
      {"\xE2\x82\xAC \xF0\x9F\x97\xBA", {"u:\xE2\x82\xAC \xF0\x9F\x97\xBA"}},
      // A title in Windows-1252 (an i with acute accent is 0xED there).
      {"T\xC3\xADtulo: D\xED" "a\n", {"u:T\xC3\xADtulo: D", "x:\xED", "u:a\n"}},
      // Shift-JIS bytes of a Japanese title.
      {"\x83\x65\x83\x58\x83\x67", {"x:\x83", "u:\x65", "x:\x83", "u:\x58", "x:\x83", "u:\x67"}},
      // Cut short, overlong, surrogate and past U+10FFFF: not UTF-8.
      {"a\xC3", {"u:a", "x:\xC3"}},
      {"\xC0\xAF", {"x:\xC0\xAF"}},
      {"\xE0\x80\xAF", {"x:\xE0\x80\xAF"}},
      {"\xED\xA0\x80", {"x:\xED\xA0\x80"}},
      {"\xF4\x90\x80\x80", {"x:\xF4\x90\x80\x80"}},
      {std::string("a\0b", 3), {std::string("u:a\0b", 5)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describedRuns(c.text), c.runs) << testing::PrintToString(c.text);
  }
}

TEST(ConsoleText, WaitsForEnterOnlyAloneOnAConsoleOfItsOwn) {
  struct Case {
    unsigned long processes;
    bool inputIsConsole;
    bool outputIsConsole;
    bool waits;
  };
  const Case cases[] = {
      {1, true, true, true},     // started by a drop: the window is the tool's own
      {2, true, true, false},    // started from cmd.exe, which shares the console
      {1, false, true, false},   // input redirected
      {1, true, false, false},   // output redirected
      {0, false, false, false},  // no console at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(waitsForEnterAtEnd(c.processes, c.inputIsConsole, c.outputIsConsole), c.waits)
        << c.processes << " " << c.inputIsConsole << " " << c.outputIsConsole;
  }
}

}  // namespace

namespace {

TEST(ConsoleText, LongLinesWrapBetweenWordsAtTheConsolesWidth) {
  struct Case {
    std::string text;
    std::size_t width;
    std::string wrapped;
  };
  const std::vector<Case> cases = {
      // Lines stay one column short of the width; the break falls between words.
      {"uno dos tres cuatro cinco seis siete\n", 20, "uno dos tres cuatro\ncinco seis siete\n"},
      // Accents count as one character each, never split.
      {"regeneración regeneración regeneración", 27, "regeneración regeneración\nregeneración"},
      // A continuation keeps the line's indent, and an item's.
      {"  - uno dos tres cuatro cinco seis\n", 20, "  - uno dos tres\n    cuatro cinco\n    seis\n"},
      // A word longer than a line is cut; a short text, or no console, is left as it is.
      {"abcdefghijklmnopqrstuvwxyz", 20, "abcdefghijklmnopqrs\ntuvwxyz"},
      {"corto\n\ndos\n", 80, "corto\n\ndos\n"},
      {"uno dos tres cuatro cinco seis siete", 0, "uno dos tres cuatro cinco seis siete"},
      // Chinese and Japanese characters take two columns each and break between
      // them, never before a closing mark nor after an opening one.
      {"\u30de\u30c3\u30d7\u30c4\u30ea\u30fc\u3092\u4fee\u5fa9\u3057\u307e\u3057\u305f\u3002", 20,
       "\u30de\u30c3\u30d7\u30c4\u30ea\u30fc\u3092\u4fee\u5fa9\n\u3057\u307e\u3057\u305f\u3002"},
      {"\u5730\u56fe\u6811\u5df2\u4fee\u590d\u3002\u4fdd\u7559\u4e09\u5f20\u5730\u56fe", 20,
       "\u5730\u56fe\u6811\u5df2\u4fee\u590d\u3002\u4fdd\u7559\n\u4e09\u5f20\u5730\u56fe"},
      {"\u5730\u56fe\u6811\u5df2\u4fee\u590d\u3002\u4fdd\u7559 3 \u5f20\u5730\u56fe", 20,
       "\u5730\u56fe\u6811\u5df2\u4fee\u590d\u3002\u4fdd\u7559\n3 \u5f20\u5730\u56fe"},
      {"\u5f00\u5934\u7684\u201cLcfMapTree\u201d\u6807\u8bb0", 20,
       "\u5f00\u5934\u7684\u201cLcfMapTree\u201d\n\u6807\u8bb0"},
      // Never before a closing mark: the line breaks one character earlier.
      {"\u5730\u56fe\u6811\u5df2\u4fee\u590d\u597d\u4e86\u554a\u3002\u4fdd", 20,
       "\u5730\u56fe\u6811\u5df2\u4fee\u590d\u597d\u4e86\n\u554a\u3002\u4fdd"},
      // Cyrillic letters take one column, as Latin ones do.
      {"\u0414\u0435\u0440\u0435\u0432\u043e \u043a\u0430\u0440\u0442 \u0432\u043e\u0441\u0441\u0442\u0430\u043d\u043e\u0432\u043b\u0435\u043d\u043e.", 20,
       "\u0414\u0435\u0440\u0435\u0432\u043e \u043a\u0430\u0440\u0442\n\u0432\u043e\u0441\u0441\u0442\u0430\u043d\u043e\u0432\u043b\u0435\u043d\u043e."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(wrapText(c.text, c.width), c.wrapped);
  }
}

}  // namespace
