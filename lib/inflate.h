#pragma once
// Unpacks a raw DEFLATE stream (RFC 1951: stored, fixed and dynamic Huffman
// blocks), the compression that zlib and gzip write. The programs carry their
// texts packed this way (report/translation.h) and unpack only the language
// they speak; nothing here allocates beyond the output the caller sizes.

#include <cstddef>

// Unpacks `packed` into `output`, which holds exactly `size` bytes when the
// stream is whole. False when the stream is damaged or cut, refers back
// before its start, or unpacks to more or fewer than `size` bytes; `output`
// then holds an unspecified part of the bytes.
bool inflateBytes(const unsigned char* packed, std::size_t packedLength, unsigned char* output, std::size_t size);
