#include "lib/file_table.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "lib/file_system.h"

namespace {

struct Slot {
  bool inUse = false;
  std::int32_t mode = 0;
  std::int32_t recordLength = 1;  // DEFAULT_RECORD_LENGTH or more in random mode, else 1
  std::int64_t openLength = 0;
  FileSystem* system = nullptr;  // the file system that opened the stream
  FileStream* stream = nullptr;
  std::string handBack;  // bytes given back, the next to be read first
  bool metEnd = false;   // an input read ran into the end of the file
};

Slot slots[FILE_TABLE_SIZE + 1];  // index 0 unused: numbers are 1-based
std::int32_t lastError = FILE_ERR_NONE;

// The open slot named by `number`, or nullptr with FILE_ERR_BAD_CALL set.
Slot* openSlot(std::int32_t number) {
  if (number < 1 || number > FILE_TABLE_SIZE || !slots[number].inUse) {
    lastError = FILE_ERR_BAD_CALL;
    return nullptr;
  }
  return &slots[number];
}

// The byte offset of a 1-based position (records in random mode); false when
// it cannot be represented.
bool byteOffsetOf(const Slot& slot, std::int64_t position, std::int64_t* offset) {
  if (position < 1) return false;
  const std::int64_t index = position - 1;
  if (index > std::numeric_limits<std::int64_t>::max() / slot.recordLength) return false;
  *offset = index * slot.recordLength;
  return true;
}

// Moves to a 1-based position, throwing away bytes handed back.
bool seekTo(Slot& slot, std::int64_t position) {
  std::int64_t offset = 0;
  if (!byteOffsetOf(slot, position, &offset)) return false;
  slot.handBack.clear();
  slot.metEnd = false;
  return slot.system->seek(*slot.stream, offset);
}

// Reads up to `count` bytes of an input file, a CR LF pair as one LF.
std::size_t readText(Slot& slot, char* out, std::size_t count) {
  FileSystem& system = *slot.system;
  std::size_t filled = 0;
  while (filled < count) {
    const std::size_t got = system.read(*slot.stream, out + filled, count - filled);
    if (got == 0) {
      slot.metEnd = true;
      break;
    }
    const std::size_t end = filled + got;
    std::size_t kept = filled;
    for (std::size_t i = filled; i < end; ++i) {
      const char c = out[i];
      if (c == '\r') {
        if (i + 1 < end) {
          if (out[i + 1] == '\n') continue;  // the LF that follows stands for the pair
        } else {
          // A CR at the end of what was read: look at the byte after it.
          char next = 0;
          if (system.read(*slot.stream, &next, 1) == 1) {
            if (next == '\n') {
              out[kept++] = '\n';
              continue;
            }
            const std::int64_t at = system.tell(*slot.stream);
            if (at > 0) system.seek(*slot.stream, at - 1);
          }
        }
      }
      out[kept++] = c;
    }
    filled = kept;
  }
  return filled;
}

// Reads at the current position: bytes handed back first, then the stream.
std::size_t readHere(Slot& slot, char* out, std::size_t count) {
  std::size_t done = 0;
  if (!slot.handBack.empty()) {
    done = std::min(count, slot.handBack.size());
    std::memcpy(out, slot.handBack.data(), done);
    slot.handBack.erase(0, done);
  }
  if (done < count) {
    if (slot.mode == FILE_MODE_INPUT) {
      done += readText(slot, out + done, count - done);
    } else {
      const std::size_t got = slot.system->read(*slot.stream, out + done, count - done);
      if (got < count - done) slot.metEnd = true;
      done += got;
    }
  }
  return done;
}

// In random mode a transfer of other than one record is an error, and the
// position then moves on to the start of the next record.
void applyRecordRule(Slot& slot, std::size_t count, std::size_t transferred) {
  if (slot.mode != FILE_MODE_RANDOM) return;
  const auto length = static_cast<std::size_t>(slot.recordLength);
  if (count == length) return;
  lastError = FILE_ERR_IO;
  const std::size_t forward = (length - transferred % length) % length;
  if (forward == 0) return;
  const std::int64_t at = slot.system->tell(*slot.stream);
  if (at >= 0) slot.system->seek(*slot.stream, at + static_cast<std::int64_t>(forward));
}

// Opens the stream the way `mode` allows, or nullptr.
FileStream* openStream(FileSystem& system, const std::string& path, std::int32_t mode) {
  switch (mode) {
    case FILE_MODE_OUTPUT: return system.open(path, StreamMode::WriteTruncate);
    case FILE_MODE_INPUT: return system.open(path, StreamMode::Read);
    case FILE_MODE_APPEND: return system.open(path, StreamMode::Append);
    default: break;
  }
  // Random and binary: read and write; created when that fails; read only when that fails too.
  if (FileStream* stream = system.open(path, StreamMode::ReadWrite)) return stream;
  if (FileStream* stream = system.open(path, StreamMode::ReadWriteCreate)) return stream;
  // The creation's failure is the one to tell (a read-only folder), not the reading's "missing".
  const SystemFailure created = system.lastSystemFailure();
  if (FileStream* stream = system.open(path, StreamMode::Read)) return stream;
  system.keepSystemFailure(created);
  return nullptr;
}

// Reads at a 1-based position (0 = the current one) and sets the last file error.
std::size_t readAt(Slot& slot, std::int64_t position, char* out, std::size_t count) {
  if (position < 0) {
    lastError = FILE_ERR_BAD_CALL;
    return 0;
  }
  if (position > 0 && !seekTo(slot, position)) {
    lastError = FILE_ERR_IO;
    return 0;
  }
  lastError = FILE_ERR_NONE;
  const std::size_t done = readHere(slot, out, count);
  applyRecordRule(slot, count, done);
  return done;
}

}  // namespace

std::int32_t fileTableFreeNumber() {
  for (std::int32_t number = 1; number <= FILE_TABLE_SIZE; ++number) {
    if (!slots[number].inUse) return number;
  }
  return 0;
}

void fileTableOpen(const std::string& path, std::int32_t mode, std::int32_t number, std::int32_t recordLength) {
  if (number < 1 || number > FILE_TABLE_SIZE || slots[number].inUse || mode < FILE_MODE_OUTPUT ||
      mode > FILE_MODE_BINARY) {
    lastError = FILE_ERR_BAD_CALL;
    return;
  }
  FileSystem& system = fileSystem();
  FileStream* stream = openStream(system, path, mode);
  if (stream == nullptr) {
    lastError = FILE_ERR_OPEN_FAILED;
    return;
  }
  // The length at opening decides the end test; an append file stays at its end.
  std::int64_t length = -1;
  if (system.seekToEnd(*stream)) length = system.tell(*stream);
  if (length < 0 || (mode != FILE_MODE_APPEND && !system.seek(*stream, 0))) {
    system.close(*stream);
    lastError = FILE_ERR_OPEN_FAILED;
    return;
  }
  Slot& slot = slots[number];
  slot = Slot();
  slot.inUse = true;
  slot.mode = mode;
  if (mode == FILE_MODE_RANDOM) slot.recordLength = recordLength < 1 ? DEFAULT_RECORD_LENGTH : recordLength;
  slot.openLength = length;
  slot.system = &system;
  slot.stream = stream;
  lastError = FILE_ERR_NONE;
}

void fileTableClose(std::int32_t number) {
  Slot* slot = openSlot(number);
  if (slot == nullptr) return;
  // Flushed to the disk first, so a caller learns when the file did not get there.
  const bool flushed = slot->system->flush(*slot->stream);
  const SystemFailure flushFailure = flushed ? SystemFailure() : slot->system->lastSystemFailure();
  const bool closed = slot->system->close(*slot->stream);
  // The flush's failure is the one that told the bytes did not reach the disk.
  if (!flushed) slot->system->keepSystemFailure(flushFailure);
  *slot = Slot();
  lastError = flushed && closed ? FILE_ERR_NONE : FILE_ERR_IO;
}

void fileTableWrite(std::int32_t number, std::int64_t position, const void* bytes, std::size_t count) {
  Slot* slot = openSlot(number);
  if (slot == nullptr) return;
  if (position < 0) {
    lastError = FILE_ERR_BAD_CALL;
    return;
  }
  slot->handBack.clear();
  if (position > 0 && !seekTo(*slot, position)) {
    lastError = FILE_ERR_IO;
    return;
  }
  lastError = FILE_ERR_NONE;
  if (count == 0) return;
  const std::size_t written = slot->system->write(*slot->stream, bytes, count);
  if (written < count) lastError = FILE_ERR_IO;
  applyRecordRule(*slot, count, written);
}

std::size_t fileTableRead(std::int32_t number, std::int64_t position, void* buffer, std::size_t count) {
  char* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  if (Slot* slot = openSlot(number)) done = readAt(*slot, position, out, count);
  // The part of the buffer that was not filled holds zero bytes.
  if (done < count) std::memset(out + done, 0, count - done);
  return done;
}

void fileTableUnread(std::int32_t number, const void* bytes, std::size_t count) {
  Slot* slot = openSlot(number);
  if (slot == nullptr) return;
  if (slot->handBack.size() + count > HANDBACK_LIMIT) {
    lastError = FILE_ERR_IO;
    return;
  }
  slot->handBack.insert(0, static_cast<const char*>(bytes), count);
  lastError = FILE_ERR_NONE;
}

void fileTableWriteText(std::int32_t number, const std::string& text, bool endLine) {
  Slot* slot = openSlot(number);
  if (slot == nullptr) return;
  slot->handBack.clear();
  const std::string bytes = endLine ? text + "\r\n" : text;
  lastError = FILE_ERR_NONE;
  if (bytes.empty()) return;
  if (slot->system->write(*slot->stream, bytes.data(), bytes.size()) < bytes.size()) lastError = FILE_ERR_IO;
}

std::string fileTableReadLine(std::int32_t number) {
  Slot* slot = openSlot(number);
  if (slot == nullptr) return std::string();
  std::string line;
  char c = 0;
  while (readHere(*slot, &c, 1) == 1 && c != '\n') line += c;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  lastError = FILE_ERR_NONE;
  return line;
}

std::int64_t fileTablePosition(std::int32_t number) {
  Slot* slot = openSlot(number);
  if (slot == nullptr) return 0;
  const std::int64_t at = slot->system->tell(*slot->stream);
  if (at < 0) {
    lastError = FILE_ERR_IO;
    return 0;
  }
  lastError = FILE_ERR_NONE;
  const std::int64_t offset = at - static_cast<std::int64_t>(slot->handBack.size());
  // Rounds down, also for bytes handed back in front of the first record.
  std::int64_t record = offset / slot->recordLength;
  if (offset < 0 && offset % slot->recordLength != 0) --record;
  return record + 1;
}

void fileTableSeek(std::int32_t number, std::int64_t position) {
  Slot* slot = openSlot(number);
  if (slot == nullptr) return;
  if (position < 0) {
    lastError = FILE_ERR_BAD_CALL;
    return;
  }
  lastError = seekTo(*slot, position) ? FILE_ERR_NONE : FILE_ERR_IO;
}

std::int64_t fileTableLength(std::int32_t number) {
  Slot* slot = openSlot(number);
  if (slot == nullptr) return 0;
  FileSystem& system = *slot->system;
  // Going to the end writes out what is pending; then back to where it was.
  const std::int64_t at = system.tell(*slot->stream);
  std::int64_t length = -1;
  if (at >= 0 && system.seekToEnd(*slot->stream)) length = system.tell(*slot->stream);
  const bool back = at >= 0 && system.seek(*slot->stream, at);
  if (length < 0 || !back) {
    lastError = FILE_ERR_IO;
    return 0;
  }
  lastError = FILE_ERR_NONE;
  return length;
}

std::int32_t fileTableAtEnd(std::int32_t number) {
  if (number < 1 || number > FILE_TABLE_SIZE || !slots[number].inUse) return -1;
  Slot& slot = slots[number];
  if (slot.mode == FILE_MODE_OUTPUT || slot.mode == FILE_MODE_APPEND) return 0;
  if (!slot.handBack.empty()) return 0;
  if (slot.mode == FILE_MODE_INPUT && slot.metEnd) return -1;
  const std::int64_t at = slot.system->tell(*slot.stream);
  // A position that cannot be told ends the reading, so no reader loops for ever.
  return at < 0 || at >= slot.openLength ? -1 : 0;
}

std::int32_t fileTableLastError() { return lastError; }

void fileTableCloseAll() {
  for (std::int32_t number = 1; number <= FILE_TABLE_SIZE; ++number) {
    Slot& slot = slots[number];
    if (!slot.inUse) continue;
    slot.system->close(*slot.stream);
    slot = Slot();
  }
}

std::int32_t fileTableOpenCount() {
  std::int32_t open = 0;
  for (std::int32_t number = 1; number <= FILE_TABLE_SIZE; ++number) open += slots[number].inUse ? 1 : 0;
  return open;
}

void fileTableAbandonAll() {
  for (Slot& slot : slots) slot = Slot();
}
