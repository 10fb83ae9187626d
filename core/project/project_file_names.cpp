#include "core/project/project_file_names.h"

#include <cstddef>

#include "lib/ascii_case.h"

std::string conventionalFileName(const std::string& name) {
  static const std::string stem = "rpg_rt";
  const std::size_t dot = name.find('.');
  const std::size_t stemEnd = dot == std::string::npos ? name.size() : dot;
  if (stemEnd != stem.size() || !equalIgnoringAsciiCase(name.substr(0, stemEnd), stem)) return name;
  return "RPG_RT" + name.substr(stemEnd);
}

std::string chooseExistingName(const std::vector<std::string>& entries, const std::string& wanted) {
  const std::string conventional = conventionalFileName(wanted);
  const std::string* best = nullptr;
  for (const std::string& entry : entries) {
    if (entry == conventional) return entry;
    if (equalIgnoringAsciiCase(entry, wanted) && (best == nullptr || lessIgnoringAsciiCase(entry, *best))) {
      best = &entry;
    }
  }
  return best ? *best : std::string();
}

std::string olderBackupCopyName(int number) {
  const std::string suffix = number <= 1 ? "" : " " + std::to_string(number);
  return "RPG_RT (copia de seguridad anterior" + suffix + ").lmt";
}
