// libFuzzer target: the framing check over arbitrary bytes, as a map file and
// as a database, read whole and through the in-memory file system's seam.
// Checks that both ways agree, that the break lies inside the file (or at its
// end), and that a sound file's chunks really run to its end.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/tree/map_tree_format.h"
#include "core/project/project_file_framing.h"
#include "testing/memory_file_system.h"

namespace {

// Walks the chunks again, plainly, to confirm a sound verdict.
bool framedToTheEnd(const std::string& bytes, ProjectFileKind kind) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // The banner's length is a compact number too (a padded one, 80 0A, reads as 10).
  std::size_t pos = 0;
  std::uint64_t bannerLength = 0;
  std::uint8_t bannerPadding = 0;
  if (!readCompactNumber(data, bytes.size(), pos, 5, bannerLength, bannerPadding) ||
      bannerLength != (kind == PROJECT_FILE_DATABASE ? 11u : 10u) || bannerLength > bytes.size() - pos) {
    return false;
  }
  pos += static_cast<std::size_t>(bannerLength);
  for (;;) {
    if (pos == bytes.size()) return kind == PROJECT_FILE_DATABASE;
    std::uint64_t id = 0;
    std::uint64_t length = 0;
    std::uint8_t padding = 0;
    if (!readCompactNumber(data, bytes.size(), pos, 5, id, padding)) return false;
    if (id == 0) return kind == PROJECT_FILE_MAP && pos == bytes.size();
    if (!readCompactNumber(data, bytes.size(), pos, 5, length, padding) || length > bytes.size() - pos) return false;
    pos += static_cast<std::size_t>(length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (ProjectFileKind kind : {PROJECT_FILE_MAP, PROJECT_FILE_DATABASE}) {
    const FileFraming whole = frameBytes(bytes, kind);
    if (whole.state == FRAMING_DAMAGED && (whole.brokenAt < 0 || whole.brokenAt > static_cast<std::int64_t>(size))) {
      std::abort();
    }
    if (whole.state == FRAMING_SOUND && !framedToTheEnd(bytes, kind)) std::abort();
    if (whole.state == FRAMING_EMPTY && (size != 0 || kind != PROJECT_FILE_MAP)) std::abort();

    MemoryFileSystem disk;
    disk.addFile("C:\\Juego\\Map0001.lmu", bytes);
    ScopedFileSystem installed(disk);
    const FileFraming read = frameFile("C:\\Juego\\Map0001.lmu", kind);
    if (read.state != whole.state || read.broken != whole.broken || read.brokenAt != whole.brokenAt) std::abort();
    if (read.bytesRead != disk.counts().bytesRead || disk.openStreamCount() != 0) std::abort();
  }
  return 0;
}
