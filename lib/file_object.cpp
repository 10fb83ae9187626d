/*
 * Implements file records over the numbered file table. fileOpen takes a free number and opens it
 * in the mode of the record's kind. Each later call checks isOpen first, then forwards to the
 * table and returns the table's last error. Byte and integer calls translate positions through
 * tablePosition and pack integers into four bytes, lowest first. fileReopen closes and reopens on
 * the same number, and fileCopy lets two records name one slot.
 */
#include "lib/file_object.h"

#include "lib/file_table.h"

namespace {

// The file-table mode that each kind opens; 0 for a kind outside 1 to 5.
std::int32_t modeOfKind(std::int32_t kind) {
  switch (kind) {
    case FILE_KIND_OUTPUT: return FILE_MODE_OUTPUT;
    case FILE_KIND_INPUT: return FILE_MODE_INPUT;
    case FILE_KIND_APPEND: return FILE_MODE_APPEND;
    case FILE_KIND_RANDOM: return FILE_MODE_RANDOM;
    case FILE_KIND_BINARY: return FILE_MODE_BINARY;
    default: return 0;
  }
}

// FILE_POSITION_CURRENT and 0 both mean the current position (file-table 0).
std::int64_t tablePosition(std::int64_t position) { return position == FILE_POSITION_CURRENT ? 0 : position; }

}  // namespace

void fileOpen(FileObject& file, const std::string& path, std::int32_t kind, std::int32_t recordLength) {
  // All fields are cleared first, so a failed open leaves nothing of an earlier file except the
  // number taken below.
  file.fileNumber = 0;
  file.path.clear();
  file.kind = 0;
  file.isOpen = 0;
  file.recordLength = 0;
  file.fileNumber = fileTableFreeNumber();
  if (file.fileNumber == 0) return;
  const std::int32_t mode = modeOfKind(kind);
  // An unknown kind keeps the number just taken, though nothing is opened on it.
  if (mode == 0) return;
  // Only random files pass their record length to the table; the record stores the given length
  // for every kind.
  fileTableOpen(path, mode, file.fileNumber, kind == FILE_KIND_RANDOM ? recordLength : 0);
  if (fileTableLastError() != FILE_ERR_NONE) return;
  file.isOpen = 1;
  file.path = path;
  file.kind = kind;
  file.recordLength = recordLength;
}

void fileDestroy(FileObject& file) {
  fileClose(file);
  // Swapping with an empty string releases the path's memory; number, kind and record length stay.
  std::string().swap(file.path);
}

std::int32_t fileClose(FileObject& file) {
  if (!file.isOpen) return -1;
  fileTableClose(file.fileNumber);
  file.isOpen = 0;
  return fileTableLastError();
}

std::int32_t filePrintLine(FileObject& file, const std::string& text, std::uint8_t endLine) {
  if (!file.isOpen) return -1;
  fileTableWriteText(file.fileNumber, text, endLine != 0);
  return fileTableLastError();
}

std::string fileReadLine(FileObject& file) {
  if (!file.isOpen) return std::string();
  return fileTableReadLine(file.fileNumber);
}

std::int8_t fileAtEnd(FileObject& file) {
  if (!file.isOpen) return -1;
  return static_cast<std::int8_t>(fileTableAtEnd(file.fileNumber));
}

std::int32_t filePutByte(FileObject& file, std::uint8_t value, std::int64_t position) {
  if (!file.isOpen) return -1;
  fileTableWrite(file.fileNumber, tablePosition(position), &value, 1);
  return fileTableLastError();
}

std::uint8_t fileGetByte(FileObject& file, std::int64_t position) {
  if (!file.isOpen) return 0;
  std::uint8_t value = 0;
  fileTableRead(file.fileNumber, tablePosition(position), &value, 1);
  return value;
}

std::int32_t filePutInt32(FileObject& file, std::int32_t value, std::int64_t position) {
  if (!file.isOpen) return -1;
  const auto bits = static_cast<std::uint32_t>(value);
  // Lowest byte first: 0x01020304 is written as 04 03 02 01.
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                                 static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
  fileTableWrite(file.fileNumber, tablePosition(position), bytes, sizeof bytes);
  return fileTableLastError();
}

std::int32_t fileGetInt32(FileObject& file, std::int64_t position) {
  if (!file.isOpen) return 0;
  // Zeroed so that bytes past the end read as 0: at position 3 of 01 02 03 04 only 03 04 are read,
  // giving 0x0403.
  std::uint8_t bytes[4] = {0, 0, 0, 0};
  fileTableRead(file.fileNumber, tablePosition(position), bytes, sizeof bytes);
  const std::uint32_t bits = bytes[0] | (std::uint32_t{bytes[1]} << 8) | (std::uint32_t{bytes[2]} << 16) |
                             (std::uint32_t{bytes[3]} << 24);
  return static_cast<std::int32_t>(bits);
}

std::int64_t filePosition(FileObject& file) {
  if (!file.isOpen) return -1;
  return fileTablePosition(file.fileNumber);
}

void fileSeek(FileObject& file, std::int64_t position) {
  if (!file.isOpen) return;
  fileTableSeek(file.fileNumber, position);
}

std::int64_t fileLength(FileObject& file) {
  if (!file.isOpen) return -1;
  return fileTableLength(file.fileNumber);
}

std::int32_t fileReopen(FileObject& file) {
  if (!file.isOpen) return -1;
  // Taken before the close, since filePosition of a closed record gives -1.
  const std::int64_t position = filePosition(file);
  fileTableClose(file.fileNumber);
  const std::int32_t closeError = fileTableLastError();
  file.isOpen = 0;
  // Output reopens in append mode, so that what was written stays in the file.
  const std::int32_t mode = file.kind == FILE_KIND_OUTPUT ? FILE_MODE_APPEND : modeOfKind(file.kind);
  fileTableOpen(file.path, mode, file.fileNumber, file.kind == FILE_KIND_RANDOM ? file.recordLength : 0);
  const std::int32_t openError = fileTableLastError();
  // A failed open returns before isOpen is set, leaving the record closed with its path, kind and
  // number.
  if (openError != FILE_ERR_NONE) return openError;
  file.isOpen = 1;
  // fileSeek ignores a closed record, so isOpen must be set first.
  fileSeek(file, position);
  // The file is open again, but what the close could not bring to the disk may be lost.
  return closeError;
}

void fileCopy(FileObject& destination, const FileObject& source) {
  // The number is copied too, so both records use one slot; closing either leaves the other marked
  // open.
  destination.fileNumber = source.fileNumber;
  destination.path = source.path;
  destination.kind = source.kind;
  destination.isOpen = source.isOpen;
  destination.recordLength = source.recordLength;
}
