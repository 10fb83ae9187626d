#include "core/text/code_page_detection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "testing/hex_bytes.h"
#include "testing/maker_names.h"

namespace {

std::vector<std::string_view> textsOf(const MakerProject& project) {
  std::vector<std::string_view> texts = {project.title.bytes};
  for (const MakerText& name : project.names) texts.push_back(name.bytes);
  return texts;
}

// Whether every text of the project reads in `codePage` as its maker wrote it
// (several code pages can read a project alike).
bool readsAsWritten(const MakerProject& project, CodePage codePage) {
  if (textInCodePage(project.title.bytes, codePage) != project.title.text) return false;
  for (const MakerText& name : project.names) {
    if (textInCodePage(name.bytes, codePage) != name.text) return false;
  }
  return true;
}

// Projects whose letters beyond ASCII another code page's language reads as
// well: Estonian's ü and õ are Hungarian's ü and ő in Windows-1250, and
// Turkish without ç or ü (ı, ğ, ş, ö) is Icelandic (ý, ð, þ, ö) in
// Windows-1252. Only the maker's own system's code page tells them.
bool readsAlikeElsewhere(const MakerProject& project) {
  const std::string title = project.title.text;
  return title == "Kangelase legend" || title == "Yıldızların hafızası";
}

TEST(CodePageDetection, ReadsEachProjectRightOnASpanishSystem) {
  for (std::size_t i = 0; i < MAKER_PROJECT_COUNT; ++i) {
    const MakerProject& project = MAKER_PROJECTS[i];
    if (readsAlikeElsewhere(project)) continue;
    const CodePageDetection detection = detectCodePage(textsOf(project), 1252);
    EXPECT_TRUE(readsAsWritten(project, detection.codePage))
        << project.title.text << " (" << project.codePage << ") read as " << detection.codePage;
  }
}

TEST(CodePageDetection, ReadsEachProjectRightOnAJapaneseSystem) {
  for (std::size_t i = 0; i < MAKER_PROJECT_COUNT; ++i) {
    const MakerProject& project = MAKER_PROJECTS[i];
    if (readsAlikeElsewhere(project)) continue;
    const CodePageDetection detection = detectCodePage(textsOf(project), 932);
    EXPECT_TRUE(readsAsWritten(project, detection.codePage))
        << project.title.text << " (" << project.codePage << ") read as " << detection.codePage;
  }
}

TEST(CodePageDetection, ReadsEachProjectRightOnItsMakersSystem) {
  for (std::size_t i = 0; i < MAKER_PROJECT_COUNT; ++i) {
    const MakerProject& project = MAKER_PROJECTS[i];
    const CodePageDetection detection = detectCodePage(textsOf(project), project.codePage);
    EXPECT_TRUE(readsAsWritten(project, detection.codePage))
        << project.title.text << " (" << project.codePage << ") read as " << detection.codePage;
  }
}

TEST(CodePageDetection, TellsShortNamesAlone) {
  const struct {
    CodePage codePage;
    const char* bytes;
  } names[] = {
      {932, "\x90X\x97\xD1"},                  // 森林
      {932, "\x8Fh\x89\xAE"},                  // 宿屋
      {950, "\xB4\xCB\xAAL"},                  // 森林
      {950, "\xA5@\xAC\xC9\xA6" "a\xB9\xCF"},  // 世界地圖
      {936, "\xCA\xC0\xBD\xE7\xB5\xD8\xCD\xBC"},  // 世界地图
      {949, "\xBF\xA9\xB0\xFC"},               // 여관
      {1251, "\xD2\xE0\xE2\xE5\xF0\xED\xE0"},  // Таверна
      {1253, "\xD4\xE1\xE2\xDD\xF1\xED\xE1"},  // Ταβέρνα
      {1255, "\xF4\xE5\xF0\xE3\xF7"},          // פונדק
  };
  for (const auto& name : names) {
    const CodePageDetection detection = detectCodePage({name.bytes}, 1252);
    EXPECT_TRUE(detection.detected) << hexBytes(name.bytes);
    EXPECT_EQ(detection.codePage, name.codePage) << hexBytes(name.bytes);
  }
}

// The share of single names (those with a byte beyond ASCII) each read right
// alone on a Spanish system: what a project of one named map gets. Printed;
// the test holds it above where it stood when the weights were set.
TEST(CodePageDetection, ReadsMostNamesRightAlone) {
  std::map<CodePage, std::pair<int, int>> byCodePage;  // right, all
  int right = 0;
  int all = 0;
  for (std::size_t i = 0; i < MAKER_PROJECT_COUNT; ++i) {
    const MakerProject& project = MAKER_PROJECTS[i];
    std::vector<MakerText> texts = project.names;
    texts.push_back(project.title);
    for (const MakerText& text : texts) {
      if (isAsciiText(text.bytes)) continue;
      const CodePageDetection detection = detectCodePage({text.bytes}, 1252);
      const bool read = textInCodePage(text.bytes, detection.codePage) == text.text;
      right += read ? 1 : 0;
      ++all;
      byCodePage[project.codePage].first += read ? 1 : 0;
      ++byCodePage[project.codePage].second;
    }
  }
  std::string figures;
  for (const auto& [codePage, counts] : byCodePage) {
    figures += std::to_string(codePage) + ": " + std::to_string(counts.first) + "/" + std::to_string(counts.second) + "  ";
  }
  std::printf("single names read right: %d of %d\n%s\n", right, all, figures.c_str());
  EXPECT_GE(right * 100, all * 85) << figures;
}

TEST(CodePageDetection, PlainAsciiIsNoEvidence) {
  const CodePageDetection detection = detectCodePage({"Map0001", "Castle", "Demo Game"}, 936);
  EXPECT_FALSE(detection.evidence);
  EXPECT_FALSE(detection.detected);
  EXPECT_EQ(detection.codePage, 936);
}

// Euro signs and no-break spaces, or bytes of no character.
TEST(CodePageDetection, BytesNoCodePageReadsAsTextKeepTheSystems) {
  const CodePageDetection detection = detectCodePage({"\x80\xA0\x80", "\x80\x80"}, 1251);
  EXPECT_TRUE(detection.evidence);
  EXPECT_FALSE(detection.detected);
  EXPECT_EQ(detection.codePage, 1251);
}

// "España" in Windows-1252 reads as Polish "Espańa" in Windows-1250, as well:
// the system's code page is kept, whichever it is.
TEST(CodePageDetection, AReadingAsGoodAsTheSystemsKeepsTheSystems) {
  for (const CodePage system : {1252, 1250}) {
    const CodePageDetection detection = detectCodePage({"Espa\xF1" "a"}, static_cast<CodePage>(system));
    EXPECT_FALSE(detection.detected) << system;
    EXPECT_EQ(detection.codePage, system);
  }
}

TEST(CodePageDetection, TellsUtf8) {
  const CodePageDetection detection = detectCodePage({"Jard\xC3\xADn", "S\xC3\xB3tano", "\xE6\xA3\xAE\xE6\x9E\x97"}, 1252);
  EXPECT_TRUE(detection.detected);
  EXPECT_EQ(detection.codePage, CODE_PAGE_UTF8);
}

TEST(CodePageDetection, ReadsOnlyTheFirstTextsUpToItsLimit) {
  std::vector<std::string> japanese(CODE_PAGE_EVIDENCE_LIMIT / 4 + 1, "\x90X\x97\xD1");  // 森林
  std::vector<std::string_view> texts(japanese.begin(), japanese.end());
  for (int i = 0; i < 50; ++i) texts.push_back("\xD2\xE0\xE2\xE5\xF0\xED\xE0");  // Таверна
  EXPECT_EQ(detectCodePage(texts, 1252).codePage, 932);
}

TEST(CodePageDetection, BytesOfNoCharacterCountAgainstACodePage) {
  // 森林 in Shift-JIS, then a byte Shift-JIS leaves out.
  EXPECT_LT(codePageScore({"\x90X\x97\xD1\xFD"}, 932), codePageScore({"\x90X\x97\xD1"}, 932));
}

}  // namespace
