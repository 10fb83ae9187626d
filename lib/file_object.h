#pragma once
// A record that wraps one open file of the file table in one of five kinds, so
// that its user never handles open modes or error numbers; every operation on a
// closed record returns a fixed value instead of touching the file: -1 for
// codes, lengths and positions, 0 for values read, an empty text for text read.
// Positions are 1-based; FILE_POSITION_CURRENT and 0 mean the current one.
// Integers are 32-bit little-endian.

#include <cstdint>
#include <string>

constexpr std::int32_t FILE_KIND_OUTPUT = 1;
constexpr std::int32_t FILE_KIND_INPUT = 2;
constexpr std::int32_t FILE_KIND_APPEND = 3;
constexpr std::int32_t FILE_KIND_RANDOM = 4;
constexpr std::int32_t FILE_KIND_BINARY = 5;

constexpr std::int64_t FILE_POSITION_CURRENT = -1;

struct FileObject {
  std::int32_t fileNumber = 0;
  std::string path;
  std::int32_t kind = 0;
  std::uint8_t isOpen = 0;
  std::int32_t recordLength = 0;
};

void fileOpen(FileObject& file, const std::string& path, std::int32_t kind, std::int32_t recordLength);
void fileDestroy(FileObject& file);
std::int32_t fileClose(FileObject& file);
std::int32_t filePrintLine(FileObject& file, const std::string& text, std::uint8_t endLine);
std::string fileReadLine(FileObject& file);
std::int8_t fileAtEnd(FileObject& file);
std::int32_t filePutByte(FileObject& file, std::uint8_t value, std::int64_t position);
std::uint8_t fileGetByte(FileObject& file, std::int64_t position);
std::int32_t filePutInt32(FileObject& file, std::int32_t value, std::int64_t position);
std::int32_t fileGetInt32(FileObject& file, std::int64_t position);
std::int64_t filePosition(FileObject& file);
void fileSeek(FileObject& file, std::int64_t position);
std::int64_t fileLength(FileObject& file);
// Closes and reopens the same path on the same number (output files in append
// mode) and comes back to the same position. Returns the error of a failed
// open, leaving the record closed; when the open worked but the close before
// it failed, returns FILE_ERR_IO with the record open again, since what was
// written may not have reached the disk.
std::int32_t fileReopen(FileObject& file);
void fileCopy(FileObject& destination, const FileObject& source);
