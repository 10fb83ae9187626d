/*
 * Cuts bytes in a Windows code page into characters and turns them into readable UTF-8.
 * forEachCharacter is the single walk that codePageCharacters, appendTextInCodePage and
 * readsWholeInCodePage share. In that walk, ASCII bytes stand for themselves and UTF-8 is checked
 * here byte by byte. A double-byte code page needs a lead byte followed by a possible second byte,
 * and everything else goes to systemCharacterOf and is then judged by isWrittenCharacter. A
 * sequence that fails at any step is reported as NO_CHARACTER with its own length and is never
 * merged with the next.
 */
#include "lib/code_page.h"

#include <cstring>

namespace {

struct CodePageName {
  const char* name;  // lower case, without '-' and '_'
  CodePage codePage;
};

// The names an encoding goes by besides "cpNNNN", "windowsNNNN" and its number.
constexpr CodePageName OTHER_NAMES[] = {
    {"shiftjis", 932}, {"sjis", 932},  {"mskanji", 932}, {"ms932", 932}, {"gbk", 936},   {"gb2312", 936},
    {"euccn", 936},    {"ms936", 936}, {"big5", 950},     {"ms950", 950}, {"uhc", 949},   {"euckr", 949},
    {"ksc5601", 949},  {"ms949", 949}, {"tis620", 874},   {"utf8", CODE_PAGE_UTF8},
};

// A number made of decimal digits alone, or -1.
long decimalNumber(std::string_view digits) {
  // More than five digits is refused before the loop, so the number stays below 100000 and cannot
  // overflow, while 65535 still fits.
  if (digits.empty() || digits.size() > 5) return -1;
  long number = 0;
  for (const char c : digits) {
    // Any other character, such as the space of 93 2 or the x of 1252x, makes the whole name no
    // number.
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

bool isLeadByte(CodePage codePage, unsigned char byte) {
  switch (codePage) {
    case 932: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950: return byte >= 0x81 && byte <= 0xFE;
    default: return false;
  }
}

bool isTrailByte(CodePage codePage, unsigned char byte) {
  switch (codePage) {
    case 932: return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
    case 936: return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
    case 950: return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xFE);
    // 949 allows a second byte only among 0x41-0x5A, 0x61-0x7A and 0x81-0xFE, so a byte from
    // 0x5B-0x60 or 0x7B-0x80 does not complete a pair.
    case 949: return (byte >= 0x41 && byte <= 0x5A) || (byte >= 0x61 && byte <= 0x7A) || (byte >= 0x81 && byte <= 0xFE);
    default: return false;
  }
}

// Whether a value the system gives stands for a character a maker wrote: the
// control characters of 0x80-0x9F stand for bytes a code page leaves undefined
// (Windows-1252's 0x81), the private-use area for its user-defined or
// unassigned bytes, U+FFFD for what could not be converted.
bool isWrittenCharacter(char32_t value) {
  if (value >= 0x80 && value <= 0x9F) return false;
  if (value >= 0xD800 && value <= 0xDFFF) return false;
  if (value >= 0xE000 && value <= 0xF8FF) return false;
  return value != 0xFFFD && value <= 0x10FFFF;
}

// Length of the well-formed UTF-8 sequence at `at` with its value, or 0 when
// the bytes there are not one (overlong forms, surrogates and values past
// U+10FFFF included).
std::size_t utf8SequenceAt(std::string_view text, std::size_t at, char32_t& value) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // The lead byte sets the length and the bounds of the second byte. E0 needs A0 or more and F0
  // needs 90 or more, which rules out overlong forms. ED stops at 9F, which rules out surrogates,
  // and F4 stops at 8F to stay within U+10FFFF. C0, C1, F5-FF and a lone continuation byte start
  // nothing.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text holds no character; forEachCharacter only calls this
  // with `at` inside the text.
  if (text.size() - at < length) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    // The second byte was already held to low..high, so later ones need only be continuation
    // bytes.
    if (i > 1 && (byte(at + i) < 0x80 || byte(at + i) > 0xBF)) return 0;
    // Each continuation byte adds six bits: C3 AD gives (0x03 << 6) | 0x2D = 0xED, í.
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  return length;
}

// Calls onCharacter(offset, size, value) for each character of `bytes` in
// `codePage`, in order (see codePageCharacters).
template <typename OnCharacter>
void forEachCharacter(std::string_view bytes, CodePage codePage, OnCharacter onCharacter) {
  const std::size_t size = bytes.size();
  // `at` always moves on by a length of 1 to 4, so the walk ends and each byte belongs to exactly
  // one callback.
  for (std::size_t at = 0; at < size;) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte < 0x80) {
      onCharacter(at, 1, static_cast<char32_t>(byte));
      ++at;
      continue;
    }
    char32_t value = NO_CHARACTER;
    std::size_t length = 1;
    if (codePage == CODE_PAGE_UTF8) {
      const std::size_t sequence = utf8SequenceAt(bytes, at, value);
      // Only the first byte is reported: for C3 28, C3 stands alone and 28, '(', is read again as
      // its own character.
      if (sequence == 0) {
        value = NO_CHARACTER;
      } else {
        length = sequence;
      }
    } else if (isLeadByte(codePage, byte)) {
      // A lead byte without its second byte holds no character, and the byte
      // after it starts the next one.
      if (at + 1 < size && isTrailByte(codePage, static_cast<unsigned char>(bytes[at + 1]))) {
        length = 2;
        if (!systemCharacterOf(codePage, bytes.data() + at, 2, value) || !isWrittenCharacter(value)) value = NO_CHARACTER;
      }
    } else if (isKnownCodePage(codePage)) {
      if (!systemCharacterOf(codePage, bytes.data() + at, 1, value) || !isWrittenCharacter(value)) value = NO_CHARACTER;
    }
    onCharacter(at, length, value);
    at += length;
  }
}

// Writes \xNN with capital hex digits for every byte, so an unassigned two-byte pair shows as two
// escapes.
void appendEscapedBytes(std::string& text, std::string_view bytes) {
  static const char HEX[] = "0123456789ABCDEF";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text += "\\x";
    text += HEX[byte >> 4];
    text += HEX[byte & 0x0F];
  }
}

}  // namespace

const CodePage KNOWN_CODE_PAGES[] = {932, 1252, 936, 950, 949, 1251, 1250, 1254, 1257, 1253, 1258, 1255, 1256, 874,
                                     CODE_PAGE_UTF8};
const std::size_t KNOWN_CODE_PAGE_COUNT = sizeof KNOWN_CODE_PAGES / sizeof KNOWN_CODE_PAGES[0];

bool isKnownCodePage(CodePage codePage) {
  for (const CodePage known : KNOWN_CODE_PAGES) {
    if (known == codePage) return true;
  }
  return false;
}

bool isDoubleByteCodePage(CodePage codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

CodePage codePageOfName(std::string_view name) {
  std::string folded;
  for (const char c : name) {
    if (c == '-' || c == '_') continue;
    // Only ASCII capitals are lowered: Shift-JIS folds to shiftjis, the form stored in
    // OTHER_NAMES.
    folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  for (const CodePageName& other : OTHER_NAMES) {
    if (folded == other.name) return other.codePage;
  }
  std::string_view digits = folded;
  // At most one prefix is taken, with windows tried first. cp alone or windows- leaves no digits,
  // which ends in CODE_PAGE_NONE.
  for (const char* prefix : {"windows", "cp"}) {
    const std::size_t length = std::strlen(prefix);
    if (digits.substr(0, length) == prefix) {
      digits.remove_prefix(length);
      break;
    }
  }
  const long number = decimalNumber(digits);
  // The range check comes before the 16-bit cast: 66468 would otherwise narrow to 66468 - 65536 =
  // 932.
  if (number <= 0 || number > 65535 || !isKnownCodePage(static_cast<CodePage>(number))) return CODE_PAGE_NONE;
  return static_cast<CodePage>(number);
}

const char* codePageEncodingName(CodePage codePage) {
  switch (codePage) {
    case 932: return "Shift-JIS";
    case 936: return "GBK";
    case 949: return "UHC";
    case 950: return "Big5";
    case 874: return "Windows-874";
    case 1250: return "Windows-1250";
    case 1251: return "Windows-1251";
    case 1252: return "Windows-1252";
    case 1253: return "Windows-1253";
    case 1254: return "Windows-1254";
    case 1255: return "Windows-1255";
    case 1256: return "Windows-1256";
    case 1257: return "Windows-1257";
    case 1258: return "Windows-1258";
    case CODE_PAGE_UTF8: return "UTF-8";
    default: return "";
  }
}

void codePageCharacters(std::string_view bytes, CodePage codePage, std::vector<CodePageCharacter>& characters) {
  // Cleared first, so the vector holds only this text's characters. A size is at most 4 and fits
  // in its 8 bits.
  characters.clear();
  forEachCharacter(bytes, codePage, [&](std::size_t offset, std::size_t size, char32_t value) {
    characters.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint8_t>(size), value});
  });
}

bool isAsciiText(std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Picks the form by magnitude: 0x68EE takes three bytes, E6 A3 AE.
void appendUtf8(std::string& text, char32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void appendTextInCodePage(std::string& text, std::string_view bytes, CodePage codePage) {
  if (isAsciiText(bytes)) {
    text += bytes;
    return;
  }
  forEachCharacter(bytes, codePage, [&](std::size_t offset, std::size_t size, char32_t value) {
    if (value == NO_CHARACTER) {
      appendEscapedBytes(text, bytes.substr(offset, size));
    } else {
      appendUtf8(text, value);
    }
  });
}

std::string textInCodePage(std::string_view bytes, CodePage codePage) {
  std::string text;
  // Only a hint: an escape takes four output bytes per input byte, so the text may still grow.
  text.reserve(bytes.size() * 2);
  appendTextInCodePage(text, bytes, codePage);
  return text;
}

bool readsWholeInCodePage(std::string_view bytes, CodePage codePage) {
  if (isAsciiText(bytes)) return true;
  bool whole = true;
  forEachCharacter(bytes, codePage, [&](std::size_t, std::size_t, char32_t value) {
    // The walk runs to the end even after a failure, and a single NO_CHARACTER entry is enough for
    // false.
    whole = whole && value != NO_CHARACTER;
  });
  return whole;
}

CodePage systemCodePage() {
  const CodePage standIn = SystemCodePageSlot::current().codePage;
  // CODE_PAGE_NONE in the slot means no test stands in, so the platform's own code page is asked.
  if (standIn != CODE_PAGE_NONE) return standIn;
  return platformCodePage();
}
