#include "lib/wide_text.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/hex_bytes.h"

namespace {

struct Spelling {
  const char* utf8;
  std::u16string utf16;
};

// Folder names in several scripts, their UTF-8 bytes and UTF-16 units written out.
const Spelling SPELLINGS[] = {
    {"", u""},
    {"C:\\Juego", u"C:\\Juego"},
    {"\xC3\x91" "and\xC3\xBA", {0x00D1, u'a', u'n', u'd', 0x00FA}},
    {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0",
     {0x65E5, 0x672C, 0x8A9E, 0x306E, 0x30B2, 0x30FC, 0x30E0}},  // 日本語のゲーム
    {"\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0", {0x0418, 0x0433, 0x0440, 0x0430}},  // Игра
    {"\xE9\x81\x8A\xE6\x88\xB2", {0x904A, 0x6232}},                          // 遊戲
    // 🎮 lies beyond the first plane: four bytes, a pair of surrogates.
    {"\xF0\x9F\x8E\xAE game", {0xD83C, 0xDFAE, u' ', u'g', u'a', u'm', u'e'}},
    {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},  // the last character there is
    {"\xEF\xBF\xBF", {0xFFFF}},
    // A Windows name may hold half a pair; it is carried in three bytes and comes back.
    {"a\xED\xA0\xBD" "b", {u'a', 0xD83D, u'b'}},
    {"\xED\xBE\xAE", {0xDFAE}},
    {"\xED\xBE\xAE\xED\xA0\xBC", {0xDFAE, 0xD83C}},  // a low half before a high one is no pair
};

TEST(WideText, EveryScriptAndEveryPlaneGoesToUtf16AndBack) {
  for (const Spelling& s : SPELLINGS) {
    std::u16string wide = u"left over";
    EXPECT_TRUE(utf16OfUtf8(s.utf8, wide)) << hexBytes(s.utf8);
    EXPECT_EQ(wide, s.utf16) << hexBytes(s.utf8);
    EXPECT_TRUE(sameBytes(s.utf8, utf8OfUtf16(s.utf16)));
  }
}

// A path that is no UTF-8 names nothing: it is refused whole, never read as a
// neighbouring name (an overlong '/' or '\\' would reach another folder).
TEST(WideText, AByteSequenceThatIsNoCharacterIsRefused) {
  const char* const REFUSED[] = {
      "\x80",                            // a continuation byte alone
      "a\xBF" "b",
      "\xE6\x97",                        // cut short at the end
      "\xE6\x97" "a",                    // cut short before a character
      "\xC0\xAF",                        // '/' overlong in two bytes
      "\xC1\x9C",                        // '\\' overlong in two bytes
      "\xE0\x80\xAF",                    // '/' overlong in three bytes
      "\xF0\x82\x82\xAC",                // '€' overlong in four bytes
      "\xF4\x90\x80\x80",                // beyond U+10FFFF
      "\xF8\x88\x80\x80\x80",            // a five-byte form
      "\xFE",
      "\xFF",
      "\xED\xA0\xBC\xED\xBE\xAE",        // 🎮 as two halves: only its four bytes name it
      "\xC3",                            // a Windows-1252 'Ñ' alone is no UTF-8
      "\xD1" "and\xFA",
  };
  for (const char* bytes : REFUSED) {
    std::u16string wide = u"left over";
    EXPECT_FALSE(utf16OfUtf8(bytes, wide)) << hexBytes(bytes);
    EXPECT_TRUE(wide.empty()) << hexBytes(bytes);
  }
}

// A zero byte would end the name at the system and so name a shorter one.
TEST(WideText, AZeroByteInsideIsRefused) {
  std::u16string wide;
  EXPECT_FALSE(utf16OfUtf8(std::string("C:\\Juego\0\\RPG_RT.lmt", 20), wide));
  EXPECT_FALSE(utf16OfUtf8(std::string(1, '\0'), wide));
}

}  // namespace
