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

// The lowest free number, 0 when all are in use; asking does not reserve it.
std::int32_t fileTableFreeNumber();
// Output truncates or creates; input must exist; append opens or creates and
// writes at the end; random and binary read and write, create a missing file,
// and fall back to reading only. Random records are `recordLength` bytes
// (DEFAULT_RECORD_LENGTH below 1). Error 1 for a bad number, a used slot or an
// unknown mode; error 2 when the file cannot be opened.
void fileTableOpen(const std::string& path, std::int32_t mode, std::int32_t number,
                   std::int32_t recordLength);
// Flushes the file to the disk, closes it and frees the slot. Error 3 (the
// slot is freed all the same) when the flush or the close failed, so that a
// caller can tell that the file may not have reached the disk.
void fileTableClose(std::int32_t number);
// Positions are 1-based (records in random mode), 0 = the current position,
// negative = error 1; an unreachable position is error 3. A write, a seek and
// a read at a position other than 0 throw handed-back bytes away. In random
// mode a transfer of other than one record is error 3 and moves on to the
// start of the next record.
void fileTableWrite(std::int32_t number, std::int64_t position, const void* bytes, std::size_t count);
// Returns the bytes read; the rest of `buffer` is set to zero bytes. Meeting
// the end of the file is no error.
std::size_t fileTableRead(std::int32_t number, std::int64_t position, void* buffer, std::size_t count);
// Puts bytes in front of those already handed back (at most HANDBACK_LIMIT in
// all, else error 3 and nothing is handed back).
void fileTableUnread(std::int32_t number, const void* bytes, std::size_t count);
// Writes at the current position, then CR LF when `endLine` is set.
void fileTableWriteText(std::int32_t number, const std::string& text, bool endLine);
// The bytes up to the next line feed, less one carriage return before it;
// empty at the end of the file. Error 0 afterwards (1 for a free slot).
std::string fileTableReadLine(std::int32_t number);
// 1-based, less the bytes handed back; 0 when it cannot be told.
std::int64_t fileTablePosition(std::int32_t number);
void fileTableSeek(std::int32_t number, std::int64_t position);
// The length in bytes with pending writes counted; the position stays. 0 when
// it cannot be told.
std::int64_t fileTableLength(std::int32_t number);
// Leaves the last file error alone. -1 for a free slot; 0 for output and
// append files and while bytes are handed back; otherwise -1 at or past the
// length the file had when opened, or, for input files, after a read met the
// end (until the next seek).
std::int32_t fileTableAtEnd(std::int32_t number);  // -1 (true) or 0
std::int32_t fileTableLastError();

// Closes every open slot (errors ignored; the last file error is left alone).
// For tests, which must leave the process-wide table empty.
void fileTableCloseAll();
// How many slots are open.
std::int32_t fileTableOpenCount();
// Frees every slot without touching its stream, which may belong to a file
// system that is gone: after a test that failed to close its files.
void fileTableAbandonAll();
