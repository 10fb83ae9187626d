/*
 * Converts paths between UTF-8 and UTF-16 in both directions. decode reads one UTF-8 sequence at a
 * time for utf16OfUtf8, which splits values past U+FFFF into surrogate pairs. utf8OfUtf16 joins
 * pairs back and writes each value with appendUtf8Value. A lone surrogate keeps its three-byte
 * form both ways.
 */
#include "lib/wide_text.h"

#include <cstddef>
#include <cstdint>

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

bool isHighSurrogate(char32_t value) { return value >= 0xD800 && value <= 0xDBFF; }
bool isLowSurrogate(char32_t value) { return value >= 0xDC00 && value <= 0xDFFF; }

// The character at `at`, its size in `size`; false for a sequence that is none.
bool decode(std::string_view utf8, std::size_t at, char32_t& value, std::size_t& size) {
  const auto lead = static_cast<unsigned char>(utf8[at]);
  char32_t least = 0;
  if (lead < 0x80) {
    value = lead;
    size = 1;
    return true;
  }
  // The lead byte sets the length and gives the payload's top bits. `least` is the smallest value
  // that length may spell, so "\xC0\xAF" builds 0x2F, below 0x80, and is refused as overlong.
  if ((lead & 0xE0) == 0xC0) {
    value = lead & 0x1F;
    size = 2;
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    value = lead & 0x0F;
    size = 3;
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    value = lead & 0x07;
    size = 4;
    least = 0x10000;
  } else {
    return false;
  }
  // The caller keeps at below utf8.size(), so this cannot wrap. A sequence cut off by the end of
  // the text is refused.
  if (utf8.size() - at < size) return false;
  for (std::size_t i = 1; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(utf8[at + i]);
    if (!isContinuation(byte)) return false;
    value = (value << 6) | (byte & 0x3F);
  }
  return value >= least && value <= 0x10FFFF;
}

void appendUtf8Value(std::string& text, char32_t value) {
  if (value < 0x80) {
    text += static_cast<char>(value);
  } else if (value < 0x800) {
    text += static_cast<char>(0xC0 | (value >> 6));
    text += static_cast<char>(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    text += static_cast<char>(0xE0 | (value >> 12));
    text += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (value & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (value >> 18));
    text += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (value & 0x3F));
  }
}

}  // namespace

bool utf16OfUtf8(std::string_view utf8, std::u16string& wide) {
  wide.clear();
  // A character never yields more UTF-16 units than it has UTF-8 bytes (four bytes give two
  // units), so this one reservation is enough.
  wide.reserve(utf8.size());
  bool afterHighSurrogate = false;
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t value = 0;
    std::size_t size = 0;
    // A pair written as two halves has a four-byte spelling of its own: only
    // that one names the character, so that each UTF-16 name has one UTF-8 form.
    if (!decode(utf8, at, value, size) || value == 0 || (afterHighSurrogate && isLowSurrogate(value))) {
      wide.clear();
      return false;
    }
    afterHighSurrogate = isHighSurrogate(value);
    // Example U+1F3AE: minus 0x10000 gives 0xF3AE. Its top ten bits 0x3C give 0xD83C, and its low
    // ten bits 0x3AE give 0xDFAE.
    if (value >= 0x10000) {
      value -= 0x10000;
      wide += static_cast<char16_t>(0xD800 + (value >> 10));
      wide += static_cast<char16_t>(0xDC00 + (value & 0x3FF));
    } else {
      wide += static_cast<char16_t>(value);
    }
    at += size;
  }
  return true;
}

std::string utf8OfUtf16(std::u16string_view wide) {
  std::string utf8;
  utf8.reserve(wide.size());
  for (std::size_t at = 0; at < wide.size(); ++at) {
    char32_t value = wide[at];
    // Only a high half directly followed by a low half is joined. Any other surrogate goes out
    // alone as three bytes.
    if (isHighSurrogate(value) && at + 1 < wide.size() && isLowSurrogate(wide[at + 1])) {
      value = 0x10000 + ((value - 0xD800) << 10) + (wide[at + 1] - 0xDC00);
      ++at;
    }
    appendUtf8Value(utf8, value);
  }
  return utf8;
}
