#pragma once
// The program's icon, drawn in code so the committed quorvel.ico can be
// regenerated and checked: a sheet of paper carrying a small tree of map nodes.

#include <string>

// The bytes of the whole .ico file: nine images in this order, 48, 32 and 16
// pixels square at 4 bits per pixel, then at 8, then at 32 (with alpha).
// Only integer arithmetic, so every platform and compiler yields the same bytes.
std::string iconArtFile();
