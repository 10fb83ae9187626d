#include "res/icon_art.h"

#include <array>
#include <cstdint>
#include <vector>

namespace {

// What a point of the artwork shows. Paletted images store these as palette
// indices directly; the 32-bit images mix their colours by coverage.
enum Material : std::uint8_t {
  kClear = 0,
  kEdge,
  kPaper,
  kFold,
  kBranch,
  kRoot,
  kLeaf,
  kMaterialCount
};

struct Rgb {
  std::uint8_t r, g, b;
};

constexpr std::array<Rgb, kMaterialCount> kColours = {{
    {0, 0, 0},        // clear
    {92, 58, 28},     // edge of the sheet
    {246, 228, 180},  // paper
    {214, 188, 128},  // folded corner
    {104, 76, 48},    // branches between nodes
    {40, 128, 72},    // root node
    {48, 96, 168},    // map nodes
}};

// The design lives on a 1024 x 1024 grid. Each image snaps the design's
// edges to whole pixels (so small sizes stay crisp) and samples it in eighths
// of a pixel; thin parts are widened to at least one pixel.
constexpr int kGrid = 1024;
constexpr int kEighths = 8;

// A design coordinate as a whole number of pixels of a `size` image, in eighths.
int snap(int design, int size) { return (design * size + kGrid / 2) / kGrid * kEighths; }

// A design length of at least one pixel, in eighths.
int snapThickness(int design, int size) {
  const int snapped = snap(design, size);
  return snapped > kEighths ? snapped : kEighths;
}

bool inRect(int x, int y, int left, int top, int right, int bottom) {
  return x >= left && x < right && y >= top && y < bottom;
}

bool inRoundedRect(int x, int y, int left, int top, int right, int bottom, int radius) {
  if (!inRect(x, y, left, top, right, bottom)) return false;
  const int cx = x < left + radius ? left + radius : (x >= right - radius ? right - radius : x);
  const int cy = y < top + radius ? top + radius : (y >= bottom - radius ? bottom - radius : y);
  const long long dx = x - cx;
  const long long dy = y - cy;
  return dx * dx + dy * dy <= static_cast<long long>(radius) * radius;
}

bool inSquare(int x, int y, int centreX, int centreY, int half) {
  return inRoundedRect(x, y, centreX - half, centreY - half, centreX + half, centreY + half, half / 4);
}

// What point (x, y) of a `size` image shows, both in eighths of a pixel.
Material materialAt(int x, int y, int size) {
  const auto at = [size](int design) { return snap(design, size); };
  const int edge = snapThickness(40, size);
  const int line = snapThickness(48, size);

  const int left = at(128), top = at(64), right = at(896), bottom = at(960), radius = at(64);
  if (!inRoundedRect(x, y, left, top, right, bottom, radius)) return kClear;
  // The folded top-right corner: the triangle beyond the diagonal is cut off,
  // the one below it is the flap, outlined like the sheet.
  const int fold = at(224);
  if (x >= right - fold && y < top + fold) {
    const int intoCorner = (x - (right - fold)) + (top + fold - y);
    if (intoCorner > fold + edge / 2) return kClear;
    if (intoCorner > fold - edge / 2) return kEdge;
    if (x < right - fold + edge || y >= top + fold - edge) return kEdge;
    return kFold;
  }
  if (!inRoundedRect(x, y, left + edge, top + edge, right - edge, bottom - edge, radius - edge / 2)) {
    return kEdge;
  }

  // A root node over three map nodes, joined by square branches.
  const int rootX = at(512), rootY = at(320), rootHalf = at(128);
  const int leafY = at(736), leafHalf = at(88), barY = at(544);
  const std::array<int, 3> leafX = {at(288), at(512), at(736)};
  if (inSquare(x, y, rootX, rootY, rootHalf)) return kRoot;
  for (int centre : leafX) {
    if (inSquare(x, y, centre, leafY, leafHalf)) return kLeaf;
  }
  // A branch of `line` thickness around a centre line, starting on a whole pixel.
  const auto from = [line](int centre) { return (centre - line / 2) / kEighths * kEighths; };
  if (inRect(x, y, from(rootX), rootY, from(rootX) + line, barY)) return kBranch;
  if (inRect(x, y, from(leafX.front()), from(barY), from(leafX.back()) + line, from(barY) + line)) return kBranch;
  for (int centre : leafX) {
    if (inRect(x, y, from(centre), barY, from(centre) + line, leafY)) return kBranch;
  }
  return kPaper;
}

// Sample (sub of 4 across) of pixel `pixel`, in eighths of a pixel.
int samplePoint(int pixel, int sub) { return pixel * kEighths + sub * 2 + 1; }

Material materialAtPixelCentre(int px, int py, int size) {
  return materialAt(px * kEighths + kEighths / 2, py * kEighths + kEighths / 2, size);
}

void putLe16(std::string& out, unsigned value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void putLe32(std::string& out, std::uint32_t value) {
  putLe16(out, value & 0xFFFF);
  putLe16(out, value >> 16);
}

int rowBytes(int bitsPerRow) { return (bitsPerRow + 31) / 32 * 4; }

void putBitmapHeader(std::string& out, int size, int bitCount, std::uint32_t imageBytes) {
  putLe32(out, 40);
  putLe32(out, static_cast<std::uint32_t>(size));
  putLe32(out, static_cast<std::uint32_t>(size * 2));  // colour rows and mask rows
  putLe16(out, 1);
  putLe16(out, static_cast<unsigned>(bitCount));
  putLe32(out, 0);  // uncompressed
  putLe32(out, imageBytes);
  putLe32(out, 0);
  putLe32(out, 0);
  putLe32(out, 0);
  putLe32(out, 0);
}

// The AND mask: one bit per pixel, set where the pixel is transparent.
void putMask(std::string& out, int size, const std::vector<bool>& clear) {
  for (int row = size - 1; row >= 0; --row) {
    std::string bits(static_cast<std::size_t>(rowBytes(size)), '\0');
    for (int col = 0; col < size; ++col) {
      if (clear[static_cast<std::size_t>(row * size + col)]) bits[static_cast<std::size_t>(col / 8)] |= static_cast<char>(0x80 >> (col % 8));
    }
    out += bits;
  }
}

std::string palettedImage(int size, int bitCount) {
  const int colours = 1 << bitCount;
  const int colourRow = rowBytes(size * bitCount);
  const auto imageBytes = static_cast<std::uint32_t>((colourRow + rowBytes(size)) * size);
  std::string out;
  putBitmapHeader(out, size, bitCount, imageBytes);
  for (int i = 0; i < colours; ++i) {
    const Rgb c = i < kMaterialCount ? kColours[static_cast<std::size_t>(i)] : Rgb{0, 0, 0};
    out.push_back(static_cast<char>(c.b));
    out.push_back(static_cast<char>(c.g));
    out.push_back(static_cast<char>(c.r));
    out.push_back('\0');
  }
  std::vector<bool> clear(static_cast<std::size_t>(size * size));
  for (int row = size - 1; row >= 0; --row) {
    std::string bytes(static_cast<std::size_t>(colourRow), '\0');
    for (int col = 0; col < size; ++col) {
      const Material m = materialAtPixelCentre(col, row, size);
      clear[static_cast<std::size_t>(row * size + col)] = m == kClear;
      if (bitCount == 8) {
        bytes[static_cast<std::size_t>(col)] = static_cast<char>(m);
      } else {
        bytes[static_cast<std::size_t>(col / 2)] |= static_cast<char>(col % 2 == 0 ? m << 4 : m);
      }
    }
    out += bytes;
  }
  putMask(out, size, clear);
  return out;
}

std::string trueColourImage(int size) {
  const auto imageBytes = static_cast<std::uint32_t>((size * 4 + rowBytes(size)) * size);
  std::string out;
  putBitmapHeader(out, size, 32, imageBytes);
  std::vector<bool> clear(static_cast<std::size_t>(size * size));
  for (int row = size - 1; row >= 0; --row) {
    for (int col = 0; col < size; ++col) {
      // Average the 16 samples of the pixel: coverage gives alpha, the covered
      // samples give the colour (straight, not premultiplied, alpha).
      int covered = 0, r = 0, g = 0, b = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          const Material m = materialAt(samplePoint(col, sx), samplePoint(row, sy), size);
          if (m == kClear) continue;
          ++covered;
          r += kColours[m].r;
          g += kColours[m].g;
          b += kColours[m].b;
        }
      }
      const int alpha = covered * 255 / 16;
      clear[static_cast<std::size_t>(row * size + col)] = covered == 0;
      out.push_back(static_cast<char>(covered ? b / covered : 0));
      out.push_back(static_cast<char>(covered ? g / covered : 0));
      out.push_back(static_cast<char>(covered ? r / covered : 0));
      out.push_back(static_cast<char>(alpha));
    }
  }
  putMask(out, size, clear);
  return out;
}

}  // namespace

std::string iconArtFile() {
  struct Image {
    int size;
    int bitCount;
    std::string bytes;
  };
  std::vector<Image> images;
  for (int bitCount : {4, 8, 32}) {
    for (int size : {48, 32, 16}) {
      images.push_back({size, bitCount, bitCount == 32 ? trueColourImage(size) : palettedImage(size, bitCount)});
    }
  }

  std::string out;
  putLe16(out, 0);  // reserved
  putLe16(out, 1);  // icon
  putLe16(out, static_cast<unsigned>(images.size()));
  auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (const Image& image : images) {
    out.push_back(static_cast<char>(image.size));
    out.push_back(static_cast<char>(image.size));
    out.push_back(static_cast<char>(image.bitCount == 4 ? 16 : 0));  // colour count, 0 for 256 and more
    out.push_back('\0');
    putLe16(out, 1);  // planes
    putLe16(out, static_cast<unsigned>(image.bitCount));
    putLe32(out, static_cast<std::uint32_t>(image.bytes.size()));
    putLe32(out, offset);
    offset += static_cast<std::uint32_t>(image.bytes.size());
  }
  for (const Image& image : images) out += image.bytes;
  return out;
}
