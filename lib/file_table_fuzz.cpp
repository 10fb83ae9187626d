// libFuzzer target: sequences of file table operations on binary files of the
// in-memory file system, checked step by step against a small model (the
// file's bytes and a position). The input is read as a program, one operation
// after another: an opcode byte and its operands.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/file_table.h"
#include "testing/memory_file_system.h"

namespace {

struct Program {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool more() const { return at < size; }
  std::uint8_t next() { return at < size ? data[at++] : 0; }
};

// The model of one binary file: its bytes, and the open stream's 0-based position.
struct ModelFile {
  std::string bytes;
  std::int64_t position = 0;
  bool open = false;
};

void check(bool condition) {
  if (!condition) std::abort();
}

const char* const PATHS[2] = {"C:\\Juego\\a.bin", "C:\\Juego\\b.bin"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryFileSystem disk;
  disk.addFolder("C:\\Juego");
  ScopedFileSystem installed(disk);
  ModelFile files[2];
  std::int32_t numbers[2] = {0, 0};
  Program program{data, size};
  int steps = 0;
  while (program.more() && steps++ < 256) {
    const std::uint8_t op = program.next();
    const int f = (op >> 7) & 1;
    ModelFile& model = files[f];
    const std::int32_t number = numbers[f];
    switch (op & 7) {
      case 0: {  // open
        if (model.open) break;
        const std::int32_t free = fileTableFreeNumber();
        fileTableOpen(PATHS[f], FILE_MODE_BINARY, free, 1);
        check(fileTableLastError() == FILE_ERR_NONE);
        numbers[f] = free;
        model.open = true;
        model.position = 0;
        break;
      }
      case 1: {  // close: the bytes are on the disk
        if (!model.open) break;
        fileTableClose(number);
        check(fileTableLastError() == FILE_ERR_NONE);
        model.open = false;
        check(disk.fileContents(PATHS[f]).value_or("<none>") == model.bytes);
        break;
      }
      case 2: {  // write n bytes at a 1-based position (0: where it is)
        if (!model.open) break;
        const std::int64_t position = program.next() % 40;
        const std::size_t count = program.next() % 24;
        std::string bytes(count, '\0');
        for (char& byte : bytes) byte = static_cast<char>(program.next());
        fileTableWrite(number, position, bytes.data(), bytes.size());
        check(fileTableLastError() == FILE_ERR_NONE);
        if (position > 0) model.position = position - 1;
        const auto at = static_cast<std::size_t>(model.position);
        // Bytes past the end are zeros once a write lands beyond it.
        if (count > 0 && model.bytes.size() < at + count) model.bytes.resize(at + count, '\0');
        if (count > 0) model.bytes.replace(at, count, bytes);
        model.position += static_cast<std::int64_t>(count);
        break;
      }
      case 3: {  // read n bytes at a position
        if (!model.open) break;
        const std::int64_t position = program.next() % 40;
        const std::size_t count = program.next() % 24;
        char buffer[24];
        std::memset(buffer, 0x55, sizeof buffer);
        const std::size_t done = fileTableRead(number, position, buffer, count);
        check(fileTableLastError() == FILE_ERR_NONE);
        if (position > 0) model.position = position - 1;
        const auto at = static_cast<std::size_t>(model.position);
        const std::size_t available = at < model.bytes.size() ? model.bytes.size() - at : 0;
        const std::size_t expected = std::min(count, available);
        check(done == expected);
        check(std::memcmp(buffer, model.bytes.data() + std::min(at, model.bytes.size()), done) == 0);
        for (std::size_t i = done; i < count; ++i) check(buffer[i] == 0);
        model.position += static_cast<std::int64_t>(done);
        break;
      }
      case 4: {  // seek
        if (!model.open) break;
        const std::int64_t position = 1 + program.next() % 40;
        fileTableSeek(number, position);
        check(fileTableLastError() == FILE_ERR_NONE);
        model.position = position - 1;
        break;
      }
      case 5:  // position and length
        if (!model.open) break;
        check(fileTablePosition(number) == model.position + 1);
        check(fileTableLength(number) == static_cast<std::int64_t>(model.bytes.size()));
        check(fileTablePosition(number) == model.position + 1);
        break;
      case 6:  // a call on a free slot changes nothing
        if (model.open) break;
        fileTableWrite(250, 0, "x", 1);
        check(fileTableLastError() == FILE_ERR_BAD_CALL);
        break;
      default:  // remove the file while closed
        if (model.open) break;
        disk.remove(PATHS[f]);
        model.bytes.clear();
        break;
    }
  }
  fileTableCloseAll();
  check(disk.openStreamCount() == 0);
  return 0;
}
