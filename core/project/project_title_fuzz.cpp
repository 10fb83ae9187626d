// libFuzzer target: the title reader over arbitrary settings file bytes, read
// through the in-memory file system. Checks what every title must be and that
// the reader leaves no file open.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/project/project_title.h"
#include "lib/file_table.h"
#include "testing/memory_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryFileSystem disk;
  disk.addFile("C:\\Juego\\RPG_RT.ini", std::string(reinterpret_cast<const char*>(data), size));
  std::string title;
  {
    ScopedFileSystem installed(disk);
    title = readProjectTitle("C:\\Juego\\rpg_rt.ini");
  }
  // A title is the trimmed rest of one item: no line end, no spaces at its
  // ends, never longer than an item, and only what the file holds.
  if (title.size() > TITLE_ITEM_LIMIT) std::abort();
  if (!title.empty() && (title.front() == ' ' || title.back() == ' ')) std::abort();
  if (title.find('\n') != std::string::npos) std::abort();
  if (title.size() > size) std::abort();
  if (disk.openStreamCount() != 0 || fileTableFreeNumber() != 1) std::abort();
  return 0;
}
