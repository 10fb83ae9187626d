#pragma once
// Which code page a project's texts (its title, its map names) were written
// in, told from their bytes alone: each known code page reads them, and how
// well each reading reads scores it.
//
// - Bytes that hold no character of a code page count hard against it.
// - Double-byte code pages (Shift-JIS, GBK, Big5, UHC) score each character
//   by how common it is in what their makers write: kana and the first level
//   of kanji for Shift-JIS; the most frequent characters of Simplified
//   Chinese, Traditional Chinese and hangul (core/text/common_characters.h)
//   for GBK, Big5 and UHC, then the first level of their standard; rare
//   characters, symbols, and CJK characters glued to Latin letters score low.
// - Single-byte code pages score words: letters of the code page's own script
//   count for it, in plausible case patterns (a capital, then small letters),
//   with vowels, final forms where they belong (Hebrew, Greek), marks after a
//   letter (Thai, Hebrew, Arabic); a Latin word's letters beyond ASCII must
//   stand few at a time and, over all the texts, belong to one language of
//   the code page (Hungarian's ő, Czech's ř, Turkish's ş, Latvian's ķ...).
// - UTF-8 scores its characters beyond ASCII as valid sequences.
//
// Pure but for the system's conversion of each character (lib/code_page.h).

#include <cstdint>
#include <string_view>
#include <vector>

#include "lib/code_page.h"

// At most this many bytes of texts (whole texts, those with a byte beyond
// ASCII, in the order given) are read for the evidence.
constexpr std::size_t CODE_PAGE_EVIDENCE_LIMIT = 2048;

// How well the texts read in `codePage`, in tenths of a point: above 0, they
// read as text of its makers; the higher, the better.
std::int32_t codePageScore(const std::vector<std::string_view>& texts, CodePage codePage);

struct CodePageDetection {
  CodePage codePage = CODE_PAGE_NONE;
  bool evidence = false;  // some text holds a byte beyond ASCII
  bool detected = false;  // told from the texts; false: the fallback, for want of evidence
};

// The code page the texts read best in. The fallback (the system's) when no
// text holds a byte beyond ASCII, when no code page reads them as text, or
// when the fallback reads them about as well as the best: short or few texts
// often read alike in several.
CodePageDetection detectCodePage(const std::vector<std::string_view>& texts, CodePage fallback);
