#pragma once
// Test support: a fresh folder under the system's temporary folder, removed
// with everything in it when the object goes away. Its paths and names are
// UTF-8, as the program's are on every platform.
//
// Usage:
//   TemporaryFolder folder;
//   folder.writeFile("RPG_RT.ini", "GameTitle=Demo\r\n");
//   regenerateMapTree(folder.windowsPath());
//   EXPECT_EQ(folder.readFile("RPG_RT.lmt"), expected);

#include <optional>
#include <string>
#include <vector>

class TemporaryFolder {
 public:
  TemporaryFolder();
  // A folder named `name` (UTF-8: "日本語のゲーム", "🎮 game") in a fresh one.
  explicit TemporaryFolder(const std::string& name);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  // The folder's path in the platform's own form, without a trailing separator.
  const std::string& path() const { return path_; }
  // The folder as the program names a project folder, to which joinPath
  // (lib/file_names.h) joins file names: with backslash separators on
  // Windows, as it is on POSIX.
  std::string windowsPath() const;
  // `name` inside the folder, in the platform's own form.
  std::string pathOf(const std::string& name) const;

  void writeFile(const std::string& name, const std::string& bytes) const;
  std::optional<std::string> readFile(const std::string& name) const;
  bool exists(const std::string& name) const;
  void makeFolder(const std::string& name) const;
  // The names in the folder (not below it), sorted byte-wise.
  std::vector<std::string> names() const;
  // What a run left in a project folder: names(), since no program of the
  // tool leaves its lock file (FOLDER_LOCK_FILE_NAME, lib/file_system.h).
  std::vector<std::string> projectNames() const;

 private:
  std::string root_;  // the fresh folder, which path_ is or lies in
  std::string path_;
};
