/*
 * Scores how well a set of texts reads in each known code page and picks the best, keeping the
 * fallback unless another page clearly wins. detectCodePage gathers non-ASCII texts up to a byte
 * limit and calls codePageScore for every page in KNOWN_CODE_PAGES. codePageScore decodes each
 * text with codePageCharacters and scores it one of three ways: double-byte pages by how common
 * each character is, UTF-8 by the multi-byte characters that decode, and single-byte pages word by
 * word through WordScorer. WordScorer also collects the Latin letters of all texts for a final
 * language score. Weights are in tenths of a point per byte, and bytes that decode to no character
 * cost most.
 */
#include "core/text/code_page_detection.h"

#include <algorithm>
#include <string>

#include "core/text/common_characters.h"

namespace {

// --- what a character is (the few Unicode ranges the known code pages reach)

bool inRange(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

// Counts hiragana and katakana letters, the prolonged sound mark and the iteration marks. The
// middle dot 0x30FB is counted as punctuation instead.
bool isKana(char32_t c) {
  return inRange(c, 0x3041, 0x3096) || inRange(c, 0x30A1, 0x30FA) || c == 0x30FC || c == 0x309D || c == 0x309E ||
         c == 0x30FD || c == 0x30FE;
}

// Small kana and the long vowel mark, which follow another kana.
bool isKanaThatFollows(char32_t c) {
  // The set is searched as UTF-16 units. The cast to char16_t could fold a character above 0xFFFF
  // onto a listed unit, so the test also requires c below 0x10000.
  static const char16_t FOLLOWING[] = u"ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶー";
  return std::char_traits<char16_t>::find(FOLLOWING, std::size(FOLLOWING) - 1, static_cast<char16_t>(c)) != nullptr &&
         c < 0x10000;
}

bool isHan(char32_t c) { return inRange(c, 0x4E00, 0x9FFF) || inRange(c, 0x3400, 0x4DBF) || inRange(c, 0xF900, 0xFAFF); }
bool isHangul(char32_t c) { return inRange(c, 0xAC00, 0xD7A3); }
bool isCjkPunctuation(char32_t c) { return inRange(c, 0x3000, 0x303F) || inRange(c, 0xFF01, 0xFF5E) || c == 0x30FB; }
bool isHalfwidthKana(char32_t c) { return inRange(c, 0xFF61, 0xFF9F); }
bool isAsciiLetter(char32_t c) { return inRange(c, 'A', 'Z') || inRange(c, 'a', 'z'); }
bool isAsciiSmallLetter(char32_t c) { return inRange(c, 'a', 'z'); }

// SCRIPT_ASCII stands apart from SCRIPT_LATIN so that a Latin page's words can mix both without
// counting as foreign. SCRIPT_MARK lets a word keep its combining marks while its letters are
// counted without them.
enum Script : std::uint8_t { SCRIPT_NONE, SCRIPT_ASCII, SCRIPT_LATIN, SCRIPT_CYRILLIC, SCRIPT_GREEK, SCRIPT_HEBREW,
                             SCRIPT_ARABIC, SCRIPT_THAI, SCRIPT_MARK };

// A combining mark: Latin (and Vietnamese tone) marks, Hebrew points, Arabic
// vowel signs, Thai vowel and tone marks.
bool isMark(char32_t c) {
  return inRange(c, 0x0300, 0x036F) || (inRange(c, 0x0591, 0x05C7) && c != 0x05BE && c != 0x05C0 && c != 0x05C3 &&
                                        c != 0x05C6) ||
         inRange(c, 0x064B, 0x0652) || c == 0x0670 || c == 0x0E31 || inRange(c, 0x0E34, 0x0E3A) ||
         inRange(c, 0x0E47, 0x0E4E);
}

// The script of a letter or mark; SCRIPT_NONE for anything else (digits, punctuation, symbols).
Script scriptOf(char32_t c) {
  if (isAsciiLetter(c)) return SCRIPT_ASCII;
  if (isMark(c)) return SCRIPT_MARK;
  // ª, º and µ pass these range tests but get no script, so they split words instead of counting
  // as letters. × and ÷ are left out of the range.
  if ((inRange(c, 0x00C0, 0x00FF) && c != 0x00D7 && c != 0x00F7) || inRange(c, 0x0100, 0x024F) ||
      inRange(c, 0x1E00, 0x1EFF) || c == 0x00AA || c == 0x00BA || c == 0x00B5) {
    return c == 0x00AA || c == 0x00BA || c == 0x00B5 ? SCRIPT_NONE : SCRIPT_LATIN;
  }
  if (inRange(c, 0x0400, 0x0481) || inRange(c, 0x048A, 0x04FF)) return SCRIPT_CYRILLIC;
  if (c == 0x0386 || inRange(c, 0x0388, 0x038A) || c == 0x038C || inRange(c, 0x038E, 0x03A1) ||
      inRange(c, 0x03A3, 0x03CE)) {
    return SCRIPT_GREEK;
  }
  if (inRange(c, 0x05D0, 0x05EA) || inRange(c, 0x05F0, 0x05F2)) return SCRIPT_HEBREW;
  if (inRange(c, 0x0620, 0x064A) || inRange(c, 0x0671, 0x06D3)) return SCRIPT_ARABIC;
  if (inRange(c, 0x0E01, 0x0E30) || c == 0x0E32 || c == 0x0E33 || inRange(c, 0x0E40, 0x0E46)) return SCRIPT_THAI;
  return SCRIPT_NONE;
}

// Decides case by code point pattern. In Latin Extended-A, capitals are even in 0x0100–0x0137 and
// 0x014A–0x0177 and odd in 0x0139–0x0148 and 0x0179–0x017E. In 0x1E00–0x1EFF and Cyrillic
// 0x0460–0x04FF, capitals are even. All of 0x0400–0x042F is capital, as are Greek capitals with
// their accented forms. Letters of uncased scripts are never upper.
bool isUpper(char32_t c) {
  if (inRange(c, 'A', 'Z')) return true;
  if (inRange(c, 0x00C0, 0x00DE)) return c != 0x00D7;
  if (inRange(c, 0x0100, 0x0137) || inRange(c, 0x014A, 0x0177)) return c % 2 == 0;
  if (inRange(c, 0x0139, 0x0148) || inRange(c, 0x0179, 0x017E)) return c % 2 == 1;
  if (c == 0x0178 || c == 0x01A0 || c == 0x01AF || c == 0x0218 || c == 0x021A) return true;
  if (inRange(c, 0x1E00, 0x1EFF)) return c % 2 == 0;
  if (inRange(c, 0x0400, 0x042F)) return true;
  if (inRange(c, 0x0460, 0x04FF)) return c % 2 == 0;
  return c == 0x0386 || inRange(c, 0x0388, 0x038F) || inRange(c, 0x0391, 0x03AB);
}

// A letter is small only in the cased scripts, so a Hebrew, Arabic or Thai letter is neither upper
// nor lower.
bool isLower(char32_t c) {
  const Script script = scriptOf(c);
  return (script == SCRIPT_ASCII || script == SCRIPT_LATIN || script == SCRIPT_CYRILLIC || script == SCRIPT_GREEK) &&
         !isUpper(c);
}

// A linear search through a zero-ended UTF-16 set; the literal's terminator ends it.
bool among(const char16_t* set, char32_t c) {
  for (; *set != 0; ++set) {
    if (*set == c) return true;
  }
  return false;
}

// The list must be sorted. The check on c runs first so that the cast cannot fold a character
// beyond 0xFFFF onto a listed unit.
bool inSortedList(const char16_t* list, std::size_t count, char32_t c) {
  return c < 0x10000 && std::binary_search(list, list + count, static_cast<char16_t>(c));
}

// --- the weights, in tenths of a point per byte

constexpr std::int32_t NO_CHARACTER_WEIGHT = -50;  // for each byte that holds no character
// As an example, a common two-byte character adds 80, while two bytes that decode to nothing cost
// 100.
constexpr std::int32_t COMMON_WEIGHT = 40;         // a character common in what the code page's makers write
constexpr std::int32_t FIRST_LEVEL_WEIGHT = 5;     // in the first level of its standard
constexpr std::int32_t SECOND_LEVEL_WEIGHT = 2;    // in the second level
constexpr std::int32_t RARE_WEIGHT = -10;          // beyond them
constexpr std::int32_t OTHER_WEIGHT = -15;         // a symbol or a letter of another script
constexpr std::int32_t LETTER_WEIGHT = 25;         // a letter of a single-byte code page's own script
constexpr std::int32_t MARK_WEIGHT = 15;           // a mark after a letter (Thai, Hebrew, Arabic)
constexpr std::int32_t SYMBOL_WEIGHT = -15;        // a symbol of a single-byte code page beyond ASCII

// --- double-byte code pages

std::uint32_t pairOf(std::string_view text, const CodePageCharacter& character) {
  // Rebuilds the raw bytes at the character's offset, lead byte high. The bytes 0x88 0x9F give
  // 0x889F; a single-byte character stays as its byte.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])); };
  return character.size == 2 ? byte(character.offset) << 8 | byte(character.offset + 1) : byte(character.offset);
}

// The weight of a character beyond ASCII in a double-byte code page, by how
// common it is in what the code page's makers write.
std::int32_t doubleByteWeight(CodePage codePage, char32_t c, std::uint32_t pair) {
  // The lead and trail bytes let the level ranges be tested on the encoded pair rather than on the
  // Unicode value.
  const std::uint32_t lead = pair >> 8;
  const std::uint32_t trail = pair & 0xFF;
  // CJK punctuation and full-width forms weigh the same on every double-byte page, so they tell
  // none of those pages apart.
  if (isCjkPunctuation(c)) return FIRST_LEVEL_WEIGHT;
  switch (codePage) {
    case 932:
      if (isKana(c)) return COMMON_WEIGHT;
      // On 932, a Han character is common when its pair lies in 0x889F–0x9872 and rare elsewhere.
      if (isHan(c)) return pair >= 0x889F && pair <= 0x9872 ? COMMON_WEIGHT : RARE_WEIGHT;
      if (isHalfwidthKana(c)) return SECOND_LEVEL_WEIGHT;
      return OTHER_WEIGHT;
    case 936:
      if (!isHan(c)) return OTHER_WEIGHT;
      if (inSortedList(COMMON_SIMPLIFIED_CHINESE, COMMON_SIMPLIFIED_CHINESE_COUNT, c)) return COMMON_WEIGHT;
      // A Han character outside the common list falls back to its bytes. A lead of 0xB0–0xD7 with
      // a trail of at least 0xA1 is first level, 0xD8–0xF7 is second level, and anything else is
      // rare.
      if (trail >= 0xA1 && lead >= 0xB0 && lead <= 0xD7) return FIRST_LEVEL_WEIGHT;
      if (trail >= 0xA1 && lead >= 0xD8 && lead <= 0xF7) return SECOND_LEVEL_WEIGHT;
      return RARE_WEIGHT;
    case 950:
      if (!isHan(c)) return OTHER_WEIGHT;
      if (inSortedList(COMMON_TRADITIONAL_CHINESE, COMMON_TRADITIONAL_CHINESE_COUNT, c)) return COMMON_WEIGHT;
      // On 950, a Han character outside the common list is first level within 0xA440–0xC67E and
      // rare beyond it.
      return pair >= 0xA440 && pair <= 0xC67E ? FIRST_LEVEL_WEIGHT : RARE_WEIGHT;
    case 949:
      // Hangul is weighed by the common list, then by a lead of at least 0xB0 with a trail of at
      // least 0xA1 for first level. Han on this page is second level, and anything else counts as
      // other.
      if (isHangul(c)) {
        if (inSortedList(COMMON_HANGUL, COMMON_HANGUL_COUNT, c)) return COMMON_WEIGHT;
        return lead >= 0xB0 && trail >= 0xA1 ? FIRST_LEVEL_WEIGHT : RARE_WEIGHT;
      }
      return isHan(c) ? SECOND_LEVEL_WEIGHT : OTHER_WEIGHT;
    default:
      return OTHER_WEIGHT;
  }
}

// Sums each non-ASCII character's weight times its byte count, so a two-byte character counts
// twice. ASCII adds nothing, and a byte with no character costs 50.
std::int32_t doubleByteScore(std::string_view text, CodePage codePage, const std::vector<CodePageCharacter>& characters) {
  std::int32_t score = 0;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const CodePageCharacter& character = characters[i];
    const char32_t c = character.value;
    if (c == NO_CHARACTER) {
      score += NO_CHARACTER_WEIGHT * character.size;
      continue;
    }
    if (c < 0x80) continue;
    std::int32_t weight = doubleByteWeight(codePage, c, pairOf(text, character));
    // On 932, a small kana or long vowel mark that opens the text or follows a non-kana is taken
    // as rare, whatever its usual weight.
    if (codePage == 932 && isKanaThatFollows(c) && (i == 0 || !isKana(characters[i - 1].value))) weight = RARE_WEIGHT;
    // What CJK makers write stands apart from Latin words: a CJK character
    // glued to a small Latin letter is more likely a Latin letter misread.
    const bool besideSmallLetter = (i > 0 && isAsciiSmallLetter(characters[i - 1].value)) ||
                                   (i + 1 < characters.size() && isAsciiSmallLetter(characters[i + 1].value));
    // The weight is capped at zero and then lowered by 10. A kana worth 40 beside a small Latin
    // letter becomes -10, and an OTHER_WEIGHT of -15 becomes -25.
    if (besideSmallLetter) weight = std::min(weight, 0) + RARE_WEIGHT;
    score += weight * character.size;
  }
  return score;
}

// --- UTF-8

std::int32_t utf8Score(const std::vector<CodePageCharacter>& characters) {
  // Only characters of two or more bytes count, since ASCII bytes decode the same in UTF-8 and the
  // other pages. CJK letters weigh 30 per byte, letters of other scripts 20, and anything else
  // that decodes 5. A three-byte Han adds 90, while each undecodable byte costs 50.
  std::int32_t score = 0;
  for (const CodePageCharacter& character : characters) {
    const char32_t c = character.value;
    if (c == NO_CHARACTER) {
      score += NO_CHARACTER_WEIGHT * character.size;
    } else if (character.size > 1) {
      const Script script = scriptOf(c);
      const std::int32_t weight = isKana(c) || isHan(c) || isHangul(c) ? 30
                                  : script != SCRIPT_NONE && script != SCRIPT_MARK ? 20
                                                                                     : 5;
      score += weight * character.size;
    }
  }
  return score;
}

// --- single-byte code pages

// The letters beyond ASCII of a language written in a Latin code page.
struct Alphabet {
  CodePage codePage;
  const char16_t* letters;
};

// Each entry lists the letters beyond ASCII that one language uses. languageScore matches the
// Latin letters seen against every alphabet of the page and keeps the best fit.
const Alphabet LATIN_ALPHABETS[] = {
    {1252, u"áéíóúñüÁÉÍÓÚÑÜ"},                                  // Spanish
    {1252, u"àâæçéèêëîïôœùûüÿÀÂÆÇÉÈÊËÎÏÔŒÙÛÜŸ"},                  // French
    {1252, u"äöüßÄÖÜ"},                                         // German
    {1252, u"áâãàçéêíóôõúÁÂÃÀÇÉÊÍÓÔÕÚ"},                        // Portuguese
    {1252, u"àèéìíîòóùúÀÈÉÌÍÎÒÓÙÚ"},                            // Italian
    {1252, u"àçèéíïòóúüÀÇÈÉÍÏÒÓÚÜ"},                            // Catalan
    {1252, u"åäöÅÄÖ"},                                          // Swedish, Finnish
    {1252, u"æøåÆØÅ"},                                          // Danish, Norwegian
    {1252, u"áðéíóúýþæöÁÐÉÍÓÚÝÞÆÖ"},                            // Icelandic
    {1252, u"éëïóöüÉËÏÓÖÜ"},                                    // Dutch
    {1250, u"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"},                              // Polish
    {1250, u"áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ"},                  // Czech
    {1250, u"áäčďéíĺľňóôŕšťúýžÁÄČĎÉÍĹĽŇÓÔŔŠŤÚÝŽ"},              // Slovak
    {1250, u"áéíóöőúüűÁÉÍÓÖŐÚÜŰ"},                              // Hungarian
    {1250, u"čćđšžČĆĐŠŽ"},                                      // Croatian, Bosnian, Serbian, Slovenian
    {1250, u"ăâîşţĂÂÎŞŢ"},                                      // Romanian
    {1250, u"çëÇË"},                                            // Albanian
    {1254, u"çğıöşüÇĞİÖŞÜâîû"},                                 // Turkish
    {1257, u"ąčęėįšųūžĄČĘĖĮŠŲŪŽ"},                              // Lithuanian
    {1257, u"āčēģīķļņšūžĀČĒĢĪĶĻŅŠŪŽ"},                          // Latvian
    {1257, u"äöõüšžÄÖÕÜŠŽ"},                                    // Estonian
    {1258, u"ăâđêôơưĂÂĐÊÔƠƯàáãèéìíòóõùúýÀÁÃÈÉÌÍÒÓÕÙÚÝ"},        // Vietnamese (tone marks apart)
};

// Every page not listed here, including 1250, 1252, 1254, 1257 and 1258, is read as Latin.
Script nativeScriptOf(CodePage codePage) {
  switch (codePage) {
    case 1251: return SCRIPT_CYRILLIC;
    case 1253: return SCRIPT_GREEK;
    case 1255: return SCRIPT_HEBREW;
    case 1256: return SCRIPT_ARABIC;
    case 874: return SCRIPT_THAI;
    default: return SCRIPT_LATIN;
  }
}

// These vowel sets feed nativeScore's vowel-ratio checks, which penalise words too poor in vowels
// to be real words.
bool isCyrillicVowel(char32_t c) { return among(u"аеёиоуыэюяіїєАЕЁИОУЫЭЮЯІЇЄ", c); }
bool isGreekVowel(char32_t c) { return among(u"αεηιουωάέήίόύώϊϋΐΰΑΕΗΙΟΥΩΆΈΉΊΌΎΏ", c); }
bool isThaiVowel(char32_t c) { return among(u"ะาำๅเแโใไัิีึืุู็", c); }
bool isThaiLeadingVowel(char32_t c) { return inRange(c, 0x0E40, 0x0E44); }

// A word of a single-byte code page: its letters and marks in order.
struct WordScorer {
  CodePage codePage;
  Script native;
  std::vector<char32_t> latinLetters;  // the letters beyond ASCII of Latin words, for their languages
  // The running total, changed by word() and by singleByteScore's opening-capital and symbol
  // checks.
  std::int32_t score = 0;

  // The case of a word of a cased script: a capital then small letters, or
  // capitals alone; `letters` without marks.
  std::int32_t caseScore(const std::vector<char32_t>& letters, bool nativeCased) const {
    // Counts capitals, and those after the first letter, to tell mixed case from a title or all
    // capitals.
    std::size_t upperAfterFirst = 0;
    std::size_t upperBeyondAsciiAfterFirst = 0;
    std::size_t upper = 0;
    for (std::size_t i = 0; i < letters.size(); ++i) {
      if (!isUpper(letters[i])) continue;
      ++upper;
      if (i == 0) continue;
      ++upperAfterFirst;
      if (letters[i] >= 0x80) ++upperBeyondAsciiAfterFirst;
    }
    const bool allUpper = upper == letters.size();
    // A capital after the first letter of a word that is not all capitals is penalised. In a
    // native cased script each one costs 40. In Latin only those beyond ASCII cost 30 each, so
    // ASCII mixed case goes free. A five-letter Cyrillic word with capitals at 0 and 3 scores -40.
    if (!allUpper && upperAfterFirst > 0) {
      return nativeCased ? -40 * static_cast<std::int32_t>(upperAfterFirst)
                         : -30 * static_cast<std::int32_t>(upperBeyondAsciiAfterFirst);
    }
    // A native word of two or more letters, all capitals, costs 15 per letter. One capital letter
    // alone, and Latin words all in capitals, cost nothing.
    if (nativeCased && allUpper && letters.size() >= 2) return -15 * static_cast<std::int32_t>(letters.size());
    return 0;
  }

  std::int32_t nativeScore(const std::vector<char32_t>& word, const std::vector<char32_t>& letters) const {
    const auto count = [](std::size_t n) { return static_cast<std::int32_t>(n); };
    // Each letter of the page's own script starts at 25.
    std::int32_t sc = LETTER_WEIGHT * count(letters.size());
    const bool marked = native == SCRIPT_THAI || native == SCRIPT_HEBREW || native == SCRIPT_ARABIC;
    std::size_t marksInRow = 0;
    // A mark opening the word costs 40. Each mark after a letter earns 15 in Thai, Hebrew and
    // Arabic. Each mark beyond the third in a row costs 30.
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (!isMark(word[i])) {
        marksInRow = 0;
        continue;
      }
      if (i == 0) sc -= 40;
      if (marked && i > 0) sc += MARK_WEIGHT;
      if (++marksInRow > 3) sc -= 30;
    }
    if (native == SCRIPT_CYRILLIC || native == SCRIPT_GREEK) {
      sc += caseScore(letters, true);
      std::size_t vowels = 0;
      for (const char32_t c : letters) vowels += (native == SCRIPT_CYRILLIC ? isCyrillicVowel(c) : isGreekVowel(c)) ? 1 : 0;
      // A word of three or more letters with no vowel costs 20 per letter. A word of four or more
      // letters whose vowels are under a quarter costs 10 per letter. For 5 letters and 1 vowel, 4
      // < 5, so the word loses 50.
      if (letters.size() >= 3 && vowels == 0) {
        sc -= 20 * count(letters.size());
      } else if (letters.size() >= 4 && vowels * 4 < letters.size()) {
        sc -= 10 * count(letters.size());
      }
      // A Cyrillic word opening with ь, ъ or ы costs 40.
      if (native == SCRIPT_CYRILLIC && among(u"ьъыЬЪЫ", letters[0])) sc -= 40;
      if (native == SCRIPT_GREEK) {
        for (std::size_t i = 0; i < letters.size(); ++i) {
          // A final sigma before another letter costs 40, and ΐ or ΰ cost 30 each. After the loop,
          // a word ending in the medial σ costs 20.
          if (letters[i] == u'ς' && i + 1 < letters.size()) sc -= 40;
          if (letters[i] == u'ΐ' || letters[i] == u'ΰ') sc -= 30;
        }
        if (letters.back() == u'σ') sc -= 20;
      }
    }
    if (native == SCRIPT_HEBREW) {
      for (std::size_t i = 0; i < letters.size(); ++i) {
        const bool last = i + 1 == letters.size();
        // A Hebrew final form before the word's end costs 40. A non-final form of those letters
        // ending a word of more than one letter costs 30.
        if (among(u"ךםןףץ", letters[i]) && !last) sc -= 40;
        if (among(u"כמנפצ", letters[i]) && last && letters.size() > 1) sc -= 30;
      }
    }
    if (native == SCRIPT_ARABIC) {
      // ة or ى anywhere but last in the word costs 30 each.
      for (std::size_t i = 0; i + 1 < letters.size(); ++i) {
        if (letters[i] == u'ة' || letters[i] == u'ى') sc -= 30;
      }
    }
    if (native == SCRIPT_THAI) {
      std::size_t consonants = 0;
      std::size_t vowels = 0;
      for (std::size_t i = 0; i < word.size(); ++i) {
        const char32_t c = word[i];
        // Each rare Thai consonant costs 35, more than the 25 it earned. A mark after a leading
        // vowel costs 40, as does a leading vowel that ends the word or is followed by a mark or
        // another leading vowel. Three or more consonants with no vowel cost 25 per consonant.
        if (among(u"ฃฅฆฌฎฏฐฑฒฬฤฦ", c)) sc -= LETTER_WEIGHT + 10;
        if (inRange(c, 0x0E01, 0x0E2E)) ++consonants;
        if (isThaiVowel(c)) ++vowels;
        if (isMark(c) && i > 0 && isThaiLeadingVowel(word[i - 1])) sc -= 40;
        if (isThaiLeadingVowel(c) && (i + 1 == word.size() || isMark(word[i + 1]) || isThaiLeadingVowel(word[i + 1]))) {
          sc -= 40;
        }
      }
      if (consonants >= 3 && vowels == 0) sc -= LETTER_WEIGHT * count(consonants);
    }
    return sc;
  }

  // Finds the longest run of characters beyond ASCII, skipping marks, and counts them all.
  std::int32_t latinScore(const std::vector<char32_t>& word, const std::vector<char32_t>& letters) {
    std::int32_t sc = 0;
    std::size_t run = 0;
    std::size_t longestRun = 0;
    std::size_t beyondAscii = 0;
    for (const char32_t c : word) {
      if (isMark(c)) continue;
      run = c >= 0x80 ? run + 1 : 0;
      longestRun = std::max(longestRun, run);
      if (c >= 0x80) ++beyondAscii;
    }
    // Latin words hold their letters beyond ASCII few at a time.
    if (longestRun >= 3) sc -= 30 * static_cast<std::int32_t>(longestRun - 2);
    // Three or more letters with over 60 percent beyond ASCII cost 20 per such letter. For 5
    // letters with 4 beyond ASCII, 40 > 30, so the word loses 80.
    if (letters.size() >= 3 && beyondAscii * 10 > letters.size() * 6) sc -= 20 * static_cast<std::int32_t>(beyondAscii);
    sc += caseScore(letters, false);
    for (const char32_t c : word) {
      // Keeps the letters beyond ASCII for languageScore. On 1258 the combining marks are kept
      // too, since its alphabet leaves tone marks apart.
      if (c >= 0x80 && (!isMark(c) || codePage == 1258)) latinLetters.push_back(c);
    }
    return sc;
  }

  // Drops marks to get the letters and notes whether any letter is of another script. An ASCII
  // letter is foreign on a non-Latin page.
  void word(const std::vector<char32_t>& word) {
    if (word.empty()) return;
    std::vector<char32_t> letters;
    std::size_t beyondAscii = 0;
    bool foreign = false;
    for (const char32_t c : word) {
      if (c >= 0x80) ++beyondAscii;
      const Script script = scriptOf(c);
      if (script == SCRIPT_MARK) continue;
      letters.push_back(c);
      if (script != native && !(native == SCRIPT_LATIN && script == SCRIPT_ASCII)) foreign = true;
    }
    // Words wholly in ASCII say nothing of the page and score nothing.
    if (beyondAscii == 0) return;
    // A word mixing scripts, or made of marks alone, costs 30 per character beyond ASCII and is
    // not scored further.
    if (foreign || letters.empty()) {
      score -= 30 * static_cast<std::int32_t>(beyondAscii);
      return;
    }
    score += native == SCRIPT_LATIN ? latinScore(word, letters) : nativeScore(word, letters);
  }

  // Over all the texts: the letters beyond ASCII of Latin words belong to one
  // language of the code page.
  std::int32_t languageScore() const {
    // Each letter fitting the best alphabet earns 20, and each outside it costs 40. With 10
    // letters of which 8 fit, 160 - 80 = 80. A page with no listed alphabet keeps best at 0, so
    // all its Latin letters count against it.
    if (latinLetters.empty()) return 0;
    std::size_t best = 0;
    for (const Alphabet& alphabet : LATIN_ALPHABETS) {
      if (alphabet.codePage != codePage) continue;
      std::size_t known = 0;
      for (const char32_t c : latinLetters) known += among(alphabet.letters, c) || (codePage == 1258 && isMark(c)) ? 1 : 0;
      best = std::max(best, known);
    }
    return 20 * static_cast<std::int32_t>(best) - 40 * static_cast<std::int32_t>(latinLetters.size() - best);
  }
};

std::int32_t singleByteScore(const std::vector<std::string_view>& texts, CodePage codePage,
                             std::vector<CodePageCharacter>& characters) {
  // One scorer serves all texts, so languageScore sees every text's letters.
  WordScorer scorer{codePage, nativeScriptOf(codePage), {}, 0};
  const bool cased = scorer.native == SCRIPT_CYRILLIC || scorer.native == SCRIPT_GREEK;
  std::vector<char32_t> word;
  for (const std::string_view text : texts) {
    codePageCharacters(text, codePage, characters);
    // A title or a name of a cased script begins with a capital.
    for (const CodePageCharacter& character : characters) {
      // Only the first letter of each text is checked. A small letter opening a text in a cased
      // native script costs 30, then the loop stops.
      const Script script = character.value == NO_CHARACTER ? SCRIPT_NONE : scriptOf(character.value);
      if (script == SCRIPT_NONE || script == SCRIPT_MARK) continue;
      if (cased && script == scorer.native && isLower(character.value)) scorer.score -= 30;
      break;
    }
    word.clear();
    for (const CodePageCharacter& character : characters) {
      const char32_t c = character.value;
      // Letters and marks build the current word. Any other character ends it and is weighed
      // itself: 50 per byte with no character, and 15 for a symbol beyond ASCII other than ª and
      // º.
      if (c != NO_CHARACTER && scriptOf(c) != SCRIPT_NONE) {
        word.push_back(c);
        continue;
      }
      scorer.word(word);
      word.clear();
      if (c == NO_CHARACTER) {
        scorer.score += NO_CHARACTER_WEIGHT * character.size;
      } else if (c >= 0x80 && c != 0x00AA && c != 0x00BA) {  // ª and º after a number are ordinals
        scorer.score += SYMBOL_WEIGHT;
      }
    }
    // The text's last word has no separator after it, so it is scored here.
    scorer.word(word);
  }
  // The language fit is added once, after all texts.
  return scorer.score + scorer.languageScore();
}

}  // namespace

std::int32_t codePageScore(const std::vector<std::string_view>& texts, CodePage codePage) {
  std::vector<CodePageCharacter> characters;
  // Single-byte pages score all texts together so that words and languages span them. Double-byte
  // pages and UTF-8 score each text apart and sum the results.
  if (!isDoubleByteCodePage(codePage) && codePage != CODE_PAGE_UTF8) return singleByteScore(texts, codePage, characters);
  std::int32_t score = 0;
  for (const std::string_view text : texts) {
    codePageCharacters(text, codePage, characters);
    score += codePage == CODE_PAGE_UTF8 ? utf8Score(characters) : doubleByteScore(text, codePage, characters);
  }
  return score;
}

CodePageDetection detectCodePage(const std::vector<std::string_view>& texts, CodePage fallback) {
  CodePageDetection detection;
  detection.codePage = fallback;
  std::vector<std::string_view> evidence;
  std::size_t bytes = 0;
  for (const std::string_view text : texts) {
    // Texts are gathered until their bytes reach the limit. The text that crosses it is still
    // kept, so the evidence can run past the limit by one text.
    if (bytes >= CODE_PAGE_EVIDENCE_LIMIT) break;
    // Texts wholly in ASCII read the same in every page and are left out.
    if (isAsciiText(text)) continue;
    evidence.push_back(text);
    bytes += text.size();
  }
  // Without evidence the fallback stands and `evidence` is left unset.
  if (evidence.empty()) return detection;
  detection.evidence = true;
  CodePage best = CODE_PAGE_NONE;
  std::int32_t bestScore = 0;
  std::int32_t fallbackScore = 0;
  bool fallbackKnown = false;
  // The first page becomes the best whatever its score. A later page replaces it only with a
  // strictly higher score.
  for (std::size_t i = 0; i < KNOWN_CODE_PAGE_COUNT; ++i) {
    const CodePage codePage = KNOWN_CODE_PAGES[i];
    const std::int32_t score = codePageScore(evidence, codePage);
    if (codePage == fallback) {
      fallbackScore = score;
      fallbackKnown = true;
    }
    // Of equal readings, the more common code page (the list's order).
    if (best == CODE_PAGE_NONE || score > bestScore) {
      best = codePage;
      bestScore = score;
    }
  }
  // A point of difference is no evidence against the system's code page.
  if (bestScore <= 0 || (fallbackKnown && fallbackScore >= bestScore - 10)) return detection;
  // This line is reached only when the best scores above zero and, if the fallback was scored,
  // beats it by more than 10. A fallback at 300 keeps its place against a best of 308, but a best
  // of 311 takes over.
  detection.codePage = best;
  detection.detected = true;
  return detection;
}
