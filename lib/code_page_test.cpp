/*
 * Tests the code-page reading on real names as makers' editors store them in each known code page,
 * on byte sequences that must be shown as escapes, on the cut into characters, and on the names of
 * encodings. The name table and the broken-byte table are each checked two ways, by the text shown
 * and by whether it reads whole, so the two functions must agree.
 */
#include "lib/code_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/hex_bytes.h"

namespace {

struct WrittenName {
  CodePage codePage;
  const char* bytes;     // as the editor of a maker on that system stores them
  const char* expected;  // UTF-8
};

// Names and titles in each code page, their bytes written out here one by one.
// The same table passes natively (iconv) and under Wine (MultiByteToWideChar):
// both systems read a maker's bytes alike.
const WrittenName WRITTEN_NAMES[] = {
    {932, "\x90X\x97\xD1", "森林"},
    {932, "\x8Fh\x89\xAE", "宿屋"},
    {932, "\x82\xCD\x82\xB6\x82\xDC\x82\xE8\x82\xCC\x91\xBA", "はじまりの村"},
    {932, "\x83h\x83\x89\x83S\x83\x93\x83N\x83G\x83X\x83g\x8AO\x93`", "ドラゴンクエスト外伝"},
    {932, "\x93\xB4\x8C" "A \x92n\x89\xBA" "1\x8AK", "洞窟 地下1階"},
    {932, "\xB1\xB2\xB3", "ｱｲｳ"},
    {932, "\x81\x5C\x81\x60\x5C", "―～\\"},
    {936, "\xC9\xAD\xC1\xD6", "森林"},
    {936, "\xBF\xCD\xD5\xBB", "客栈"},
    {936, "\xCA\xC0\xBD\xE7\xB5\xD8\xCD\xBC", "世界地图"},
    {936, "\xCF\xC9\xBD\xA3\xC6\xE6\xCF\xC0\xB4\xAB", "仙剑奇侠传"},
    {936, "\x80", "€"},
    {950, "\xB4\xCB\xAAL", "森林"},
    {950, "\xAB\xC8\xB4\xCC", "客棧"},
    {950, "\xA5@\xAC\xC9\xA6" "a\xB9\xCF", "世界地圖"},
    {950, "\xB5\xB4\xA5N\xC2\xF9\xC5\xBA\xAB" "e\xB6\xC7\xA4\xA7\xA4Q\xA4j\xB4" "c\xA4H", "絕代雙驕前傳之十大惡人"},
    {949, "\xBD\xA3", "숲"},
    {949, "\xBF\xA9\xB0\xFC", "여관"},
    {949, "\xBC\xBC\xB0\xE8 \xC1\xF6\xB5\xB5", "세계 지도"},
    {949, "\xBF\xEB\xBB\xE7\xC0\xC7 \xC0\xFC\xBC\xB3", "용사의 전설"},
    {949, "\x81\x41", "갂"},
    {1250, "\xC1pol\xF3n\xF5", "Ápolónő"},
    {1250, "\x8Cwi\xB9tynia", "Świątynia"},
    {1250, "\x8E" "al\xE1\xF8", "Žalář"},
    {1250, "\xC6uprija", "Ćuprija"},
    {1251, "\xD2\xE0\xE2\xE5\xF0\xED\xE0", "Таверна"},
    {1251, "\xCB\xE5\xF1", "Лес"},
    {1251, "\xCB\xB3\xF1", "Ліс"},
    {1251, "\xD2\xB8\xEC\xED\xFB\xE9 \xEB\xE5\xF1", "Тёмный лес"},
    {1252, "Jard\xEDn", "Jardín"},
    {1252, "Ch\xE2teau", "Château"},
    {1252, "H\xF6hle", "Höhle"},
    {1252, "\xC6ngen", "Ængen"},
    {1252, "\x80\x8A\x9F", "€ŠŸ"},
    {1253, "\xD4\xE1\xE2\xDD\xF1\xED\xE1", "Ταβέρνα"},
    {1253, "\xC4\xDC\xF3\xEF\xF2", "Δάσος"},
    {1254, "\xDE" "ato", "Şato"},
    {1254, "Ma\xF0" "ara", "Mağara"},
    {1254, "\xDDstasyon", "İstasyon"},
    {1255, "\xE9\xF2\xF8", "יער"},
    {1255, "\xF4\xE5\xF0\xE3\xF7", "פונדק"},
    {1256, "\xDB\xC7\xC8\xC9", "غابة"},
    {1256, "\xDE\xE1\xDA\xC9", "قلعة"},
    {1257, "Mi\xF0kas", "Miškas"},
    {1257, "\xCD\xE7ni\xF2\xF0", "Ķēniņš"},
    {1257, "K\xF5rts", "Kõrts"},
    // Vietnamese tone marks are characters of their own, kept after their letter.
    {1258, "R\xFD\xCCng", "R\u01B0\u0300ng"},
    {1258, "L\xE2u \xF0\xE0i", "Lâu đài"},
    {874, "\xBB\xE8\xD2", "ป่า"},
    {874, "\xB6\xE9\xD3", "ถ้ำ"},
    {CODE_PAGE_UTF8, "Jard\xC3\xADn \xE6\xA3\xAE", "Jardín 森"},
};

// textInCodePage and readsWholeInCodePage take the same walk, so every written name must both
// match and read whole.
TEST(CodePage, ReadsEachMakersNameAsWritten) {
  for (const WrittenName& name : WRITTEN_NAMES) {
    EXPECT_EQ(textInCodePage(name.bytes, name.codePage), name.expected)
        << name.codePage << ": " << hexBytes(name.bytes);
    EXPECT_TRUE(readsWholeInCodePage(name.bytes, name.codePage)) << name.codePage << ": " << hexBytes(name.bytes);
  }
}

struct BrokenBytes {
  CodePage codePage;
  std::string bytes;
  const char* shown;
};

// Bytes that hold no character are shown one by one, and the character next
// to them keeps its own place.
TEST(CodePage, ShowsEachByteOfNoCharacter) {
  // In UTF-8, E6 A3 is a three-byte lead cut short: E6 is reported alone, and A3, a continuation
  // byte, starts nothing, so both show as escapes. In 932, 90 58 forms 森, and the final 82 has no
  // second byte.
  const BrokenBytes cases[] = {
      {1252, "A\x81" "B", "A\\x81B"},                   // left undefined by Windows-1252
      {1253, "\xC1\xAA\xC2", "Α\\xAAΒ"},                // left undefined by Windows-1253
      {932, "\x90X\x82", "森\\x82"},                     // a lead byte at the end
      {932, "\x82 \x90X", "\\x82 森"},                   // a lead byte before a byte that cannot follow it
      {932, "\x85\x40!", "\\x85\\x40!"},                 // a pair the code page does not assign
      {932, "\xA0\xFD", "\\xA0\\xFD"},                   // single bytes it leaves out
      {936, "\xFF\xC9\xAD", "\\xFF森"},
      {950, "\xFA\x40", "\\xFA\\x40"},                   // user-defined: no character a maker wrote
      {949, "\xC9\xA1", "\\xC9\\xA1"},                   // user-defined
      {CODE_PAGE_UTF8, "a\xC3(\xE6\xA3", "a\\xC3(\\xE6\\xA3"},
      {CODE_PAGE_UTF8, "\xED\xA0\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {CODE_PAGE_UTF8, "\xC0\xAF", "\\xC0\\xAF"},           // an overlong form
  };
  // Each case must show its escapes and also fail readsWholeInCodePage.
  for (const BrokenBytes& c : cases) {
    EXPECT_EQ(textInCodePage(c.bytes, c.codePage), c.shown) << c.codePage << ": " << hexBytes(c.bytes);
    EXPECT_FALSE(readsWholeInCodePage(c.bytes, c.codePage)) << c.codePage << ": " << hexBytes(c.bytes);
  }
}

TEST(CodePage, CutsTextIntoCharactersCoveringEveryByte) {
  std::vector<CodePageCharacter> characters;
  // Traced: 90 58 is 森 (U+68EE), two bytes at 0, and a is at 2. 82 at 3 is followed by a space,
  // below 0x40 and so no second byte, and stands alone. The space is at 4, and 85 40 at 5 is a
  // well-formed pair that 932 leaves unassigned, kept as one entry of two bytes.
  codePageCharacters("\x90X" "a\x82 \x85\x40", 932, characters);
  ASSERT_EQ(characters.size(), 5u);
  const std::uint32_t offsets[] = {0, 2, 3, 4, 5};
  const std::uint8_t sizes[] = {2, 1, 1, 1, 2};
  const char32_t values[] = {0x68EE, 'a', NO_CHARACTER, ' ', NO_CHARACTER};
  for (std::size_t i = 0; i < characters.size(); ++i) {
    EXPECT_EQ(characters[i].offset, offsets[i]) << i;
    EXPECT_EQ(characters[i].size, sizes[i]) << i;
    EXPECT_EQ(characters[i].value, values[i]) << i;
  }
}

TEST(CodePage, AsciiReadsTheSameInEveryCodePage) {
  // Backslash and tilde are below 0x80 and pass without conversion in every known code page, UTF-8
  // included.
  const std::string ascii = "Map0001 [a\\b] ~";
  for (std::size_t i = 0; i < KNOWN_CODE_PAGE_COUNT; ++i) {
    EXPECT_EQ(textInCodePage(ascii, KNOWN_CODE_PAGES[i]), ascii) << KNOWN_CODE_PAGES[i];
  }
}

TEST(CodePage, ControlBytesStayAsTheyAre) {
  // Built with an explicit length of 5 so that the NUL byte is kept in both strings.
  EXPECT_EQ(textInCodePage(std::string("a\tb\0c", 5), 932), std::string("a\tb\0c", 5));
}

TEST(CodePage, NamesOfEncodingsGiveTheirCodePage) {
  const struct {
    const char* name;
    CodePage codePage;
  } cases[] = {
      {"932", 932},         {"shift_jis", 932},   {"Shift-JIS", 932},     {"SJIS", 932},       {"cp932", 932},
      {"windows-932", 932}, {"gbk", 936},         {"GB2312", 936},        {"936", 936},        {"big5", 950},
      {"cp950", 950},       {"cp949", 949},       {"euc-kr", 949},        {"UHC", 949},        {"cp1251", 1251},
      {"windows-1251", 1251}, {"1250", 1250},     {"CP1252", 1252},       {"windows-1258", 1258}, {"874", 874},
      {"tis-620", 874},     {"utf-8", CODE_PAGE_UTF8}, {"UTF8", CODE_PAGE_UTF8}, {"65001", CODE_PAGE_UTF8},
  };
  // Case and '-' or '_' do not matter; a bare number, cpNNNN, windows-NNNN and the other names all
  // reach the same number.
  for (const auto& c : cases) EXPECT_EQ(codePageOfName(c.name), c.codePage) << c.name;
}

TEST(CodePage, NamesOfNoKnownCodePageGiveNone) {
  // Each name fails a different way: no digits at all (the empty name, cp, windows-), a number
  // that is no known code page (437, cp437), a name that is neither in the table nor a number
  // (koi8-r, latin1), a non-digit (93 2, 1252x), zero, or more than five digits.
  for (const char* name : {"", "437", "cp437", "koi8-r", "latin1", "cp", "windows-", "93 2", "0", "99999999", "1252x"}) {
    EXPECT_EQ(codePageOfName(name), CODE_PAGE_NONE) << name;
  }
}

TEST(CodePage, EveryKnownCodePageHasAnEncodingName) {
  for (std::size_t i = 0; i < KNOWN_CODE_PAGE_COUNT; ++i) {
    const CodePage codePage = KNOWN_CODE_PAGES[i];
    // Also checks that each code page's decimal name leads back to it.
    EXPECT_NE(std::string(codePageEncodingName(codePage)), "") << codePage;
    EXPECT_EQ(codePageOfName(std::to_string(codePage)), codePage);
  }
}

TEST(CodePage, ATestStandsInForTheSystemsCodePage) {
  const CodePage real = systemCodePage();
  {
    const ScopedSystemCodePage japanese{SystemCodePageStandIn{932}};
    EXPECT_EQ(systemCodePage(), 932);
  }
  EXPECT_EQ(systemCodePage(), real);
}

}  // namespace
