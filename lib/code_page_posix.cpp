// A character's value in a code page through the C library's iconv: each code
// page's converter is opened once, at its first use, and kept for the run. Each
// character is converted on its own, its converter's state set back first and
// flushed after, so that nothing of one character reaches the next (glibc's
// Windows-1255 and Windows-1258 would join a letter and the mark after it).
// What iconv said of a character is kept for the run: a project's names use
// few characters many times, and each conversion costs three calls.

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <memory>

#include "lib/code_page.h"

namespace {

// iconv's names of the known code pages; the same as Windows' tables where
// both have the character (glibc's CP950 gives the private-use values Windows
// gives for Big5's extension rows).
const char* iconvName(CodePage codePage) {
  switch (codePage) {
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 874: return "CP874";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    default: return nullptr;
  }
}

const iconv_t NOT_OPENED = reinterpret_cast<iconv_t>(-1);

// A value not asked for yet; no character of the known code pages beyond ASCII is 0.
constexpr char32_t NOT_ASKED = 0;

struct Converter {
  CodePage codePage = CODE_PAGE_NONE;
  bool tried = false;
  iconv_t handle = NOT_OPENED;
  // What it gave for each byte from 0x80, and for each pair (a lead byte from
  // 0x80, a second byte from 0x40), a row of pairs made at the first use of
  // its lead; NO_CHARACTER where it gave none.
  char32_t singles[128] = {};
  std::unique_ptr<char32_t[]> pairs[128];
};

// One converter per known code page, opened once and kept for the run.
Converter converters[16];

Converter* converterOf(CodePage codePage) {
  for (Converter& converter : converters) {
    if (converter.tried && converter.codePage != codePage) continue;
    if (!converter.tried) {
      converter.tried = true;
      converter.codePage = codePage;
      const char* name = iconvName(codePage);
      if (name != nullptr) converter.handle = iconv_open("UTF-32LE", name);
    }
    return &converter;
  }
  return nullptr;
}

// What iconv makes of one character's bytes: its value, or NO_CHARACTER.
char32_t converted(iconv_t handle, const char* bytes, std::size_t size) {
  iconv(handle, nullptr, nullptr, nullptr, nullptr);
  char input[2] = {bytes[0], size > 1 ? bytes[1] : '\0'};
  unsigned char output[16];
  char* in = input;
  std::size_t inLeft = size;
  char* out = reinterpret_cast<char*>(output);
  std::size_t outLeft = sizeof output;
  if (iconv(handle, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return NO_CHARACTER;
  if (iconv(handle, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1)) return NO_CHARACTER;
  // Exactly one character: four bytes, least significant first.
  if (sizeof output - outLeft != 4) return NO_CHARACTER;
  const char32_t value = static_cast<char32_t>(output[0]) | static_cast<char32_t>(output[1]) << 8 |
                         static_cast<char32_t>(output[2]) << 16 | static_cast<char32_t>(output[3]) << 24;
  return value == NOT_ASKED ? NO_CHARACTER : value;
}

}  // namespace

bool systemCharacterOf(CodePage codePage, const char* bytes, std::size_t size, char32_t& value) {
  Converter* converter = converterOf(codePage);
  if (converter == nullptr || converter->handle == NOT_OPENED) return false;
  const auto first = static_cast<unsigned char>(bytes[0]);
  const auto second = size > 1 ? static_cast<unsigned char>(bytes[1]) : 0;
  char32_t* kept = nullptr;
  if (size == 1 && first >= 0x80) {
    kept = &converter->singles[first - 0x80];
  } else if (size == 2 && first >= 0x80 && second >= 0x40) {
    std::unique_ptr<char32_t[]>& row = converter->pairs[first - 0x80];
    if (row == nullptr) row = std::make_unique<char32_t[]>(0x100 - 0x40);  // all NOT_ASKED
    kept = &row[second - 0x40];
  }
  if (kept == nullptr) {
    value = converted(converter->handle, bytes, size);
  } else {
    if (*kept == NOT_ASKED) *kept = converted(converter->handle, bytes, size);
    value = *kept;
  }
  return value != NO_CHARACTER;
}

CodePage platformCodePage() { return CODE_PAGE_WINDOWS_1252; }
