/*
 * Cuts the chosen file's last eleven bytes to leave its folder.
 */
#include "ui/chosen_file.h"

std::string folderOfChosenFile(const std::string& chosenPath) {
  // A path of exactly 11 bytes, such as "\RPG_RT.EXE" alone, also gives an empty folder.
  if (chosenPath.size() <= CHOSEN_FILE_SUFFIX_LENGTH) return std::string();
  return chosenPath.substr(0, chosenPath.size() - CHOSEN_FILE_SUFFIX_LENGTH);
}
