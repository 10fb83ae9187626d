#pragma once
// The program's paths are UTF-8; the system's wide calls on Windows take
// UTF-16. A Windows name may hold a surrogate without its pair, which no
// UTF-8 text spells: such a surrogate is carried as the three bytes UTF-8's
// pattern gives its value (ED A0..BF xx), so that every name a listing gives
// opens again. Pure: no platform calls.

#include <string>
#include <string_view>

// `utf8` as UTF-16. False, with `wide` cleared, when `utf8` holds a byte
// sequence that is no character (a stray or missing continuation byte, an
// overlong form, a value beyond U+10FFFF, a surrogate pair spelled as two
// halves) or a zero byte: such a text names no file, and naming a similar
// one instead would act on the wrong file.
bool utf16OfUtf8(std::string_view utf8, std::u16string& wide);

// `wide` as UTF-8, a lone surrogate as its three bytes (see above).
std::string utf8OfUtf16(std::u16string_view wide);
