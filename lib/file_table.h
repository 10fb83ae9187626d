#pragma once
// The process-wide table of numbered open files (1 to 254) with 1-based
// positions, a 4-byte hand-back area per file and a last file error that every
// operation on an open file sets. Each slot's stream comes from the installed
// FileSystem (lib/file_system.h) and stays with the file system that opened it.
// Input files read a carriage return followed by a line feed as one line feed;
// every other transfer is byte-exact on every platform.

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::int32_t FILE_TABLE_SIZE = 254;
constexpr std::size_t FILE_BUFFER_SIZE = 8192;
constexpr std::size_t HANDBACK_LIMIT = 4;
constexpr std::int32_t DEFAULT_RECORD_LENGTH = 128;

// Open modes of the file table.
constexpr std::int32_t FILE_MODE_OUTPUT = 1;
constexpr std::int32_t FILE_MODE_INPUT = 2;
constexpr std::int32_t FILE_MODE_APPEND = 3;
constexpr std::int32_t FILE_MODE_RANDOM = 4;
constexpr std::int32_t FILE_MODE_BINARY = 5;

// Values of the last file error.
constexpr std::int32_t FILE_ERR_NONE = 0;
constexpr std::int32_t FILE_ERR_BAD_CALL = 1;
constexpr std::int32_t FILE_ERR_OPEN_FAILED = 2;
constexpr std::int32_t FILE_ERR_IO = 3;

std::int32_t fileTableFreeNumber();
void fileTableOpen(const std::string& path, std::int32_t mode, std::int32_t number,
                   std::int32_t recordLength);
void fileTableClose(std::int32_t number);
void fileTableWrite(std::int32_t number, std::int64_t position, const void* bytes, std::size_t count);
std::size_t fileTableRead(std::int32_t number, std::int64_t position, void* buffer, std::size_t count);
void fileTableUnread(std::int32_t number, const void* bytes, std::size_t count);
void fileTableWriteText(std::int32_t number, const std::string& text, bool endLine);
std::string fileTableReadLine(std::int32_t number);
std::int64_t fileTablePosition(std::int32_t number);
void fileTableSeek(std::int32_t number, std::int64_t position);
std::int64_t fileTableLength(std::int32_t number);
std::int32_t fileTableAtEnd(std::int32_t number);  // -1 (true) or 0
std::int32_t fileTableLastError();

// Closes every open slot (errors ignored; the last file error is left alone).
// For tests, which must leave the process-wide table empty.
void fileTableCloseAll();
