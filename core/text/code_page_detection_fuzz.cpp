// libFuzzer target: arbitrary bytes as a project's texts (split at each zero
// byte), told and read in every known code page. Checks that the detection
// answers a known code page (or the fallback), and that every reading covers
// every byte once and shows as well-formed UTF-8.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/code_page_detection.h"

namespace {

bool wellFormedUtf8(const std::string& text) {
  std::vector<CodePageCharacter> characters;
  codePageCharacters(text, CODE_PAGE_UTF8, characters);
  for (const CodePageCharacter& character : characters) {
    if (character.value == NO_CHARACTER) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> texts;
  for (std::size_t begin = 0; begin <= bytes.size();) {
    const std::size_t end = std::min(bytes.find('\0', begin), bytes.size());
    texts.push_back(bytes.substr(begin, end - begin));
    begin = end + 1;
  }
  const CodePageDetection detection = detectCodePage(texts, 1252);
  if (!isKnownCodePage(detection.codePage)) std::abort();
  if (!detection.evidence && detection.detected) std::abort();
  std::vector<CodePageCharacter> characters;
  for (std::size_t i = 0; i < KNOWN_CODE_PAGE_COUNT; ++i) {
    for (const std::string_view text : texts) {
      codePageCharacters(text, KNOWN_CODE_PAGES[i], characters);
      std::size_t covered = 0;
      for (const CodePageCharacter& character : characters) {
        if (character.offset != covered || character.size == 0) std::abort();
        covered += character.size;
      }
      if (covered != text.size()) std::abort();
      if (!wellFormedUtf8(textInCodePage(text, KNOWN_CODE_PAGES[i]))) std::abort();
    }
  }
  return 0;
}
