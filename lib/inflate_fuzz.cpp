// Any bytes as a DEFLATE stream: refused or unpacked, never read or written out of bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib/inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first two bytes ask for an output size, so that sizes too small and too large are tried.
  const std::size_t asked = static_cast<std::size_t>(data[0]) << 8 | data[1];
  std::vector<unsigned char> output(asked);
  (void)inflateBytes(data + 2, size - 2, output.data(), output.size());
  return 0;
}
