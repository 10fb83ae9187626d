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

// Built by appending: GCC 12's release build wrongly calls `"text" + std::string`
// overlapping (-Werror=restrict).
std::string olderBackupCopyName(int number) {
  std::string name = "RPG_RT (copia de seguridad anterior";
  if (number > 1) {
    name += ' ';
    name += std::to_string(number);
  }
  name += ").lmt";
  return name;
}
