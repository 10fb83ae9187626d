#pragma once
// Text in the code pages of Windows, as the editor stores a project's map
// names and title: the bytes of the maker's system's code page (Shift-JIS on
// a Japanese system, Big5 on a Traditional Chinese one, Windows-1251 on a
// Russian one...). Which code pages there are and what they are called, how
// their bytes cut into characters (pure), and each character's Unicode value,
// which the system's own conversion gives (code_page_win32.cpp:
// MultiByteToWideChar; code_page_posix.cpp: iconv). A byte sequence that holds
// no character of the code page stays told apart as such, never dropped or
// merged into a neighbour: shown, it reads \xNN for each of its bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/scoped_override.h"

// A Windows code page number: 932, 936, 949, 950, 874, 1250 to 1258; 65001 for UTF-8.
using CodePage = std::uint16_t;
constexpr CodePage CODE_PAGE_NONE = 0;
constexpr CodePage CODE_PAGE_WINDOWS_1252 = 1252;
constexpr CodePage CODE_PAGE_UTF8 = 65001;

// The code pages a project is read in, the most common among makers first (the
// order in which equal readings are preferred).
extern const CodePage KNOWN_CODE_PAGES[];
extern const std::size_t KNOWN_CODE_PAGE_COUNT;

bool isKnownCodePage(CodePage codePage);
// Whether characters of the code page take one or two bytes (932, 936, 949, 950).
bool isDoubleByteCodePage(CodePage codePage);

// The code page a name stands for, in any case, with or without '-' and '_':
// its number ("932"), "cp932", "windows-1251", or a name the encoding goes by
// ("shift_jis", "sjis", "gbk", "gb2312", "big5", "euc-kr", "uhc", "tis-620",
// "utf-8"). CODE_PAGE_NONE when it names none of KNOWN_CODE_PAGES.
CodePage codePageOfName(std::string_view name);

// The encoding's usual name: "Shift-JIS", "GBK", "Big5", "UHC", "Windows-1252", "UTF-8".
const char* codePageEncodingName(CodePage codePage);

// The value of bytes that hold no character of the code page.
constexpr char32_t NO_CHARACTER = 0xFFFFFFFF;

// One character of a text in a code page: where its bytes are and its Unicode
// value, or NO_CHARACTER for bytes that hold none (a lead byte without its
// second byte, a byte or pair the code page leaves unassigned, one that only
// reaches a private-use or control value).
struct CodePageCharacter {
  std::uint32_t offset = 0;
  std::uint8_t size = 1;
  char32_t value = NO_CHARACTER;
};

// The characters of `bytes` in `codePage`, in order, covering every byte; a
// byte sequence that holds no character is one entry per byte, except a pair
// the code page's structure makes one (a lead and a second byte) that it does
// not assign, which stays one entry of two bytes. ASCII bytes are themselves
// in every known code page.
void codePageCharacters(std::string_view bytes, CodePage codePage, std::vector<CodePageCharacter>& characters);

// `bytes` as UTF-8 for people to read: each character of `codePage`, and each
// byte of a sequence that holds none as \xNN (two capital hexadecimal digits).
std::string textInCodePage(std::string_view bytes, CodePage codePage);
// The same at the end of `text`.
void appendTextInCodePage(std::string& text, std::string_view bytes, CodePage codePage);

// Whether every byte of `bytes` belongs to a character of `codePage`, so that
// textInCodePage shows it without a \xNN.
bool readsWholeInCodePage(std::string_view bytes, CodePage codePage);

// Whether every byte is ASCII: such a text reads the same in every known code page.
bool isAsciiText(std::string_view bytes);

// `codePoint` as UTF-8 at the end of `text`.
void appendUtf8(std::string& text, char32_t codePoint);

// The system's conversion of one character's bytes (1 or 2, never ASCII alone)
// in a known code page other than UTF-8: true with its value when the code page
// assigns them one. The value is not yet judged (see codePageCharacters).
bool systemCharacterOf(CodePage codePage, const char* bytes, std::size_t size, char32_t& value);

// The code page of the system's programs for text that is not Unicode: the
// ANSI code page on Windows (GetACP), Windows-1252 elsewhere.
CodePage platformCodePage();

// platformCodePage(), or the one a test stands in for it.
CodePage systemCodePage();

// A code page a test stands in for the system's (CODE_PAGE_NONE: the real one).
struct SystemCodePageStandIn {
  CodePage codePage = CODE_PAGE_NONE;
  friend bool operator==(const SystemCodePageStandIn&, const SystemCodePageStandIn&) = default;
};
using SystemCodePageSlot = OverrideSlot<SystemCodePageStandIn>;
using ScopedSystemCodePage = ScopedOverride<SystemCodePageSlot>;

// The code page the user chose to read projects in (--encoding, the rescue
// window's choice); CODE_PAGE_NONE: each project's own is told from its names.
struct CodePageChoice {
  CodePage codePage = CODE_PAGE_NONE;
  friend bool operator==(const CodePageChoice&, const CodePageChoice&) = default;
};
using CodePageChoiceSlot = OverrideSlot<CodePageChoice>;
using ScopedCodePageChoice = ScopedOverride<CodePageChoiceSlot>;

// What the user chose; CODE_PAGE_NONE when nothing.
inline CodePage chosenCodePage() { return CodePageChoiceSlot::current().codePage; }
