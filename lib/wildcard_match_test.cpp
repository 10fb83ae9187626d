#include "lib/wildcard_match.h"

#include <gtest/gtest.h>

TEST(WildcardMatch, FollowsTheWindowsMatcher) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"map????.lmu", "map0001.lmu", true},
      {"map????.lmu", "MAP0042.LMU", true},
      {"map????.lmu", "Map0001.lmu", true},
      {"map????.lmu", "map12.lmu", true},  // a '?' before the dot may match nothing
      {"map????.lmu", "map.lmu", true},
      {"map????.lmu", "map12345.lmu", false},
      {"map????.lmu", "map0001.lmu.bak", false},
      {"map????.lmu", "map0001.lmt", false},
      {"map????.lmu", "map0001lmu", false},
      {"map????.lmu", "map1.2.lmu", false},  // '?' never takes a dot
      {"map????.lmu", "xmap0001.lmu", false},
      {"a?b", "ab", false},  // nothing is matched only before a dot or at the end
      {"a?b", "axb", true},
      {"a??", "a", true},
      {"a??", "abcd", false},
      {"*", "anything.at.all", true},
      {"*", "", true},
      {"*.lmu", "map0001.lmu", true},
      {"*.lmu", "a.b.lmu", true},
      {"*.lmu", "lmu", false},
      {"*.*", "README", true},  // a '.' followed only by wildcards may meet the end
      {"map.*", "map", true},
      {"map.txt", "map", false},
      {"m*1.lmu", "map0001.lmu", true},
      {"m*2.lmu", "map0001.lmu", false},
      {"RPG_RT.lmt", "rpg_rt.LMT", true},
      {"", "", true},
      {"", "a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
  }
}

TEST(WildcardMatch, ManyStarsStayFast) {
  // A backtracking matcher would take exponential time here.
  const std::string name(200, 'a');
  EXPECT_FALSE(wildcardMatch("*a*a*a*a*a*a*a*a*a*a*a*a*b", name));
}
