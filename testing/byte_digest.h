#pragma once
// A digest of what a sweep produced (FNV-1a, 64 bits), printed beside its
// figures: a change that should leave every result as it was is checked by
// comparing the line before and after it.

#include <cstdint>
#include <string_view>
#include <vector>

class ByteDigest {
 public:
  void add(std::string_view bytes) {
    addNumber(bytes.size());
    for (const char c : bytes) addByte(static_cast<unsigned char>(c));
  }
  template <typename Number>
  void add(const std::vector<Number>& numbers) {
    addNumber(numbers.size());
    for (const Number n : numbers) addNumber(static_cast<std::uint64_t>(n));
  }
  void addNumber(std::uint64_t n) {
    for (int k = 0; k < 8; ++k) addByte(static_cast<unsigned char>(n >> (8 * k)));
  }
  unsigned long long value() const { return hash_; }

 private:
  void addByte(unsigned char byte) {
    hash_ ^= byte;
    hash_ *= 0x100000001b3ull;
  }
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};
