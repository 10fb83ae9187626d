#include "core/project/project_title.h"

#include <cstdint>
#include <utility>

#include "lib/ascii_case.h"
#include "lib/file_system.h"
#include "lib/file_table.h"

namespace {

constexpr char QUOTE = '"';

std::string trimSpaces(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Reads the settings file one byte at a time with one byte of look-ahead,
// handed back to the file table when it is not consumed.
struct ItemReader {
  std::int32_t number = 0;
  const std::string* path = nullptr;  // given when the caller wants the system's words for a failed read
  bool ended = false;                 // a read found nothing more
  std::string failedRead;             // the failed read's call, path and system's words, taken at once
};

// One byte at the current position; false at the end of the file.
bool readByte(ItemReader& reader, char& byte) {
  if (fileTableRead(reader.number, 0, &byte, 1) == 1) return true;
  reader.ended = true;
  if (reader.path != nullptr) reader.failedRead = failedCallText("read", *reader.path);
  return false;
}

void unreadByte(ItemReader& reader, char byte) { fileTableUnread(reader.number, &byte, 1); }

// After a CR, an LF belongs to the same line end; anything else is handed back.
void consumeLineEndAfterCr(ItemReader& reader) {
  char next;
  if (readByte(reader, next) && next != '\n') unreadByte(reader, next);
}

// Reads one item. Leading spaces and tabs are skipped; a leading double quote
// makes the item run to the next double quote (commas included); otherwise it
// runs to the next comma or line end, which is consumed. Either kind also
// stops at a line end, at the end of the file and after TITLE_ITEM_LIMIT
// characters; the byte after the cut stays in place for the next item.
std::string readItem(ItemReader& reader) {
  std::string item;
  char byte;
  do {
    if (!readByte(reader, byte)) return item;
  } while (byte == ' ' || byte == '\t');

  const bool quoted = byte == QUOTE;
  if (!quoted) unreadByte(reader, byte);

  while (item.size() < TITLE_ITEM_LIMIT) {
    if (!readByte(reader, byte)) return item;
    if (byte == '\n') return item;
    if (byte == '\r') {
      consumeLineEndAfterCr(reader);
      return item;
    }
    if (quoted ? byte == QUOTE : byte == ',') break;
    item.push_back(byte);
  }
  if (!quoted || item.size() >= TITLE_ITEM_LIMIT) return item;

  // After the closing quote: skip spaces and tabs, consume one comma or line
  // end, and leave anything else for the next item.
  do {
    if (!readByte(reader, byte)) return item;
  } while (byte == ' ' || byte == '\t');
  if (byte == '\r') {
    consumeLineEndAfterCr(reader);
  } else if (byte != ',' && byte != '\n') {
    unreadByte(reader, byte);
  }
  return item;
}

bool isGameTitleKey(const std::string& item) { return equalIgnoringAsciiCase(item.substr(0, 9), "GameTitle"); }

// A read that finds nothing before the last byte of the file has failed, and
// the item it cut short must not be taken for the title.
bool readToTheEnd(std::int32_t number) {
  const std::int64_t position = fileTablePosition(number);  // 1-based: length + 1 past the end
  // A length of 0 is also a length that could not be told, which proves no end
  // once bytes were read.
  const std::int64_t length = fileTableLength(number);
  return position > 0 && position > length && (length > 0 || position == 1);
}

}  // namespace

std::string titleOfItem(const std::string& item) {
  const std::string trimmed = trimSpaces(item);
  if (trimmed.size() <= 10 || !isGameTitleKey(trimmed)) return std::string();
  // The tenth character, normally '=', is dropped without being looked at.
  return trimSpaces(trimmed.substr(10));
}

std::string readProjectTitle(const std::string& settingsPath, std::string* systemSays) {
  const std::int32_t number = fileTableFreeNumber();
  // A failed open leaves the slot free, and a free slot reads as being at its end.
  fileTableOpen(settingsPath, FILE_MODE_INPUT, number, 0);
  const bool opened = fileTableLastError() == FILE_ERR_NONE;
  if (systemSays != nullptr && !opened) {
    // Taken before the look below changes the system's last error; a missing file is no failure.
    std::string said = failedCallText("open", settingsPath);
    if (fileSystem().entryKind(settingsPath) != EntryKind::Missing) *systemSays = std::move(said);
  }
  ItemReader reader;
  reader.number = number;
  if (systemSays != nullptr && opened) reader.path = &settingsPath;
  std::string title;
  // A qualifying item never gives an empty title, so the first non-empty one
  // is the first qualifying item. A read that finds nothing also ends the
  // search, so a file whose reads fail cannot keep the loop going.
  while (title.empty() && !reader.ended && fileTableAtEnd(number) == 0) {
    title = titleOfItem(readItem(reader));
  }
  if (reader.ended && !readToTheEnd(number)) {
    title.clear();
    if (reader.path != nullptr) *systemSays = std::move(reader.failedRead);
  }
  fileTableClose(number);
  return title;
}
