/*
 * Checks that equality folds only A to Z, so byte pairs 0x20 apart such as @ and ` stay unequal,
 * and that sorting folds case first and breaks ties by raw bytes.
 */
#include "lib/ascii_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(AsciiCase, EqualityIgnoresOnlyAsciiCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"RPG_RT.lmt", "rpg_rt.LMT", true},  {"Map0001.lmu", "map0001.lmu", true},
      {"map0001.lmu", "map0001.lm", false}, {"a_b", "A_B", true},
      {"\xC9", "\xE9", false},              {"", "", true},
      {"@", "`", false},                    {"[", "{", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(equalIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " vs " << c.b;
  }
}

TEST(AsciiCase, OrderFoldsCaseThenBreaksTiesByBytes) {
  std::vector<std::string> names = {"map0002.lmu", "Map0001.lmu", "MAP0001.LMU", "map0001.lmu", "b", "A", "_x", "\xE9"};
  // The three spellings of map0001.lmu fold equal and fall into raw byte order, capitals first;
  // byte 0xE9 sorts last, above every ASCII byte.
  std::sort(names.begin(), names.end(), lessIgnoringAsciiCase);
  // Letters fold to small ones, so '_' (0x5F) comes before every letter.
  EXPECT_EQ(names, (std::vector<std::string>{"_x", "A", "b", "MAP0001.LMU", "Map0001.lmu", "map0001.lmu",
                                             "map0002.lmu", "\xE9"}));
  EXPECT_FALSE(lessIgnoringAsciiCase("a", "a"));
  EXPECT_TRUE(lessIgnoringAsciiCase("ab", "abc"));
}
