/*
 * readWholeFile hands readWholeFileInto a std::string as its room, resized once to the size the
 * file tells. fileIsAt counts a path as present when it opens for reading or when its listing
 * yields any entry.
 */
#include "lib/whole_file.h"

#include "lib/file_system.h"

bool fileIsAt(const std::string& path) {
  FileSystem& fs = fileSystem();
  if (FileStream* stream = fs.open(path, StreamMode::Read)) {
    fs.close(*stream);
    return true;
  }
  bool listed = false;
  fs.listFolder(path, [&](const std::string&) {
    listed = true;
    return false;
  });
  return listed;
}

WholeFileRead readWholeFile(const std::string& path, std::string& bytes, std::size_t limit, FileFailure* why,
                            std::string* systemSays) {
  bytes.clear();
  const WholeFileRead read = readWholeFileInto(
      path, limit,
      [&](std::size_t size) {
        bytes.resize(size);
        return bytes.data();
      },
      why, systemSays);
  // A failed read leaves a sized but partly filled string, so bytes are kept only with
  // WHOLE_FILE_READ.
  if (read != WHOLE_FILE_READ) bytes.clear();
  return read;
}
