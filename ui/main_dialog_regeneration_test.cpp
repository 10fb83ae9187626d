// The dialog with the real regeneration behind it: the chosen folder reaches the
// engine, and the message matches what happened to the project on disk.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "lib/ascii_case.h"
#include "lib/file_system.h"
#include "res/resource.h"
#include "testing/hex_bytes.h"
#include "testing/memory_file_system.h"
#include "testing/temporary_folder.h"
#include "ui/app_instance.h"
#include "ui/main_dialog.h"
#include "testing/win32_api_double.h"

namespace {

// The map tree file of the demo project (title Demo, maps 1 and 2), kept as hex
// text beside the end-to-end test that checks the same bytes under Wine.
std::string demoMapTree() {
  std::ifstream in(DEMO_MAP_TREE_HEX);
  std::string bytes;
  unsigned value = 0;
  while (in >> std::hex >> value) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// The file whose name equals `name` without regard to case, as Windows finds it;
// how a new file is spelled on a disk that tells case apart is not the dialog's business.
std::string readIgnoringCase(const TemporaryFolder& folder, const std::string& name) {
  for (const std::string& entry : folder.names()) {
    if (equalIgnoringAsciiCase(entry, name)) return folder.readFile(entry).value_or("<unreadable>");
  }
  return "<missing>";
}

class MainDialogRegeneration : public testing::Test {
 protected:
  void SetUp() override {
    resetWin32Double();
    std::memset(projectPathBuffer, 0, sizeof projectPathBuffer);
  }

  void chooseAndGenerate(const std::string& chosenFile) {
    win32Double().chooserWrites = chosenFile;
    win32Double().chooserResult = 1;
    mainDialogProc(fakeDialog(), WM_COMMAND, IDC_BROWSE, 0);
    mainDialogProc(fakeDialog(), WM_COMMAND, IDC_GENERATE, 0);
  }

  std::string lastMessage() {
    const Win32Double& w = win32Double();
    return w.messageBoxes.empty() ? std::string("<no message>") : w.messageBoxes.back().text;
  }
};

TEST_F(MainDialogRegeneration, TheTypicalRunWritesTheDemoMapTree) {
  MemoryFileSystem disk;
  disk.addFile("C:\\Juego\\RPG_RT.ini", "[RPG_RT]\r\nGameTitle=Demo\r\n");
  disk.addFile("C:\\Juego\\Map0001.lmu", "");
  disk.addFile("C:\\Juego\\Map0002.lmu", "");
  disk.addFile("C:\\Juego\\RPG_RT.EXE", "placeholder");
  disk.addFile("C:\\Juego\\RPG_RT.lmt", "old map tree");
  ScopedFileSystem installed(disk);

  chooseAndGenerate("C:\\Juego\\RPG_RT.EXE");

  EXPECT_EQ(win32Double().editText, "C:\\Juego");
  ASSERT_EQ(win32Double().messageBoxes.size(), 1u);
  EXPECT_TRUE(sameBytes("El mapa se ha regenerado           .", lastMessage()));
  EXPECT_EQ(win32Double().messageBoxes[0].type, static_cast<UINT>(MB_ICONINFORMATION));
  const std::string expected = demoMapTree();
  ASSERT_EQ(expected.size(), 209u);
  EXPECT_TRUE(sameBytes(expected, disk.fileContents("C:\\Juego\\rpg_rt.lmt").value_or("<missing>")));
  EXPECT_TRUE(sameBytes("old map tree", disk.fileContents("C:\\Juego\\rpg_rt.lmt.bak").value_or("<missing>")));
}

TEST_F(MainDialogRegeneration, AProjectOnDiskIsRegeneratedAndReportedAsDone) {
  TemporaryFolder project;
  project.writeFile("RPG_RT.ini", "GameTitle=Demo\r\n");
  project.writeFile("Map0001.lmu", "");
  project.writeFile("Map0002.lmu", "");
  project.writeFile("RPG_RT.EXE", "placeholder");
  project.writeFile("RPG_RT.lmt", "old map tree");

  chooseAndGenerate(project.windowsPath() + "\\RPG_RT.EXE");

  EXPECT_EQ(win32Double().editText, project.windowsPath());
  ASSERT_EQ(win32Double().messageBoxes.size(), 1u);
  EXPECT_TRUE(sameBytes("El mapa se ha regenerado           .", lastMessage()));
  // The listing order of the disk decides the order of the two map records, not their size.
  EXPECT_EQ(readIgnoringCase(project, "rpg_rt.lmt").size(), 209u);
  EXPECT_TRUE(sameBytes("old map tree", readIgnoringCase(project, "rpg_rt.lmt.bak")));
}

TEST_F(MainDialogRegeneration, AFolderWithoutSettingsIsReportedAsAnErrorAndLeftAlone) {
  TemporaryFolder folder;
  folder.writeFile("Map0001.lmu", "");
  folder.writeFile("RPG_RT.EXE", "placeholder");
  folder.writeFile("RPG_RT.lmt", "untouched");

  chooseAndGenerate(folder.windowsPath() + "\\RPG_RT.EXE");

  ASSERT_EQ(win32Double().messageBoxes.size(), 1u);
  EXPECT_TRUE(sameBytes("Error desconocido  .", lastMessage()));
  EXPECT_EQ(win32Double().messageBoxes[0].type, static_cast<UINT>(MB_ICONERROR));
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"Map0001.lmu", "RPG_RT.EXE", "RPG_RT.lmt"}));
  EXPECT_TRUE(sameBytes("untouched", folder.readFile("RPG_RT.lmt").value_or("<missing>")));
}

}  // namespace
