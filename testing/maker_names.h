#pragma once
// Test support: projects of makers on systems of each code page, their titles
// and map names as bytes in that code page beside the text they stand for, for
// the tests of reading code pages, telling them from the bytes, drawing and
// writing the names (testing/maker_names.cpp).

#include <cstddef>
#include <cstdint>
#include <vector>

struct MakerText {
  const char* bytes;  // in the project's code page
  const char* text;   // the same as UTF-8
};

struct MakerProject {
  std::uint16_t codePage;
  bool heldOut;  // written after the detection's weights were set
  MakerText title;
  std::vector<MakerText> names;
};

extern const MakerProject MAKER_PROJECTS[];
extern const std::size_t MAKER_PROJECT_COUNT;
