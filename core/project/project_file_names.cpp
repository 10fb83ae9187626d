/*
 * Respells the program's lower-case project file names the way the project's runtime spells them,
 * decides which folder entry a wanted name reaches when several entries differ only in case, and
 * builds and reads back the names of older backup copies. chooseExistingName relies on
 * conventionalFileName for its first choice. olderBackupCopyName and olderBackupCopyNumber undo
 * each other for numbers 1 to 99999.
 */
#include "core/project/project_file_names.h"

#include <cstddef>

#include "lib/ascii_case.h"

std::string conventionalFileName(const std::string& name) {
  static const std::string stem = "rpg_rt";
  const std::size_t dot = name.find('.');
  // The stem ends at the first dot, or at the end of a name without one: "Rpg_Rt" has a stem of 6
  // characters and becomes "RPG_RT".
  const std::size_t stemEnd = dot == std::string::npos ? name.size() : dot;
  // Only a stem of exactly six characters that matches in any case is respelled. "rpg_rtx.lmt",
  // "xrpg_rt.lmt" and "" are returned as given.
  if (stemEnd != stem.size() || !equalIgnoringAsciiCase(name.substr(0, stemEnd), stem)) return name;
  // Everything from the first dot on keeps the case it was given in.
  return "RPG_RT" + name.substr(stemEnd);
}

std::string chooseExistingName(const std::vector<std::string>& entries, const std::string& wanted) {
  const std::string conventional = conventionalFileName(wanted);
  const std::string* best = nullptr;
  for (const std::string& entry : entries) {
    // The exact conventional spelling wins wherever it stands in the list.
    if (entry == conventional) return entry;
    // The pointer into `entries` stays valid because the vector is never changed. Keeping the
    // smallest entry in lessIgnoringAsciiCase order makes the result independent of the listing
    // order.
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
  // Numbers of 1 and below get no number, so the first copy is "...anterior).lmt".
  if (number > 1) {
    name += ' ';
    name += std::to_string(number);
  }
  name += ").lmt";
  return name;
}

int olderBackupCopyNumber(const std::string& name) {
  const std::string stem = "RPG_RT (copia de seguridad anterior";
  const std::string end = ").lmt";
  if (name.size() < stem.size() + end.size() || !equalIgnoringAsciiCase(name.substr(0, stem.size()), stem) ||
      !equalIgnoringAsciiCase(name.substr(name.size() - end.size()), end)) {
    return 0;
  }
  // What lies between the fixed start and the ".lmt" ending, for example " 7" in "...ANTERIOR
  // 7).LMT".
  const std::string middle = name.substr(stem.size(), name.size() - stem.size() - end.size());
  if (middle.empty()) return 1;
  // " 2" to " 99999": a space, then digits without a leading zero.
  if (middle.size() < 2 || middle.size() > 6 || middle[0] != ' ' || middle[1] == '0') return 0;
  int number = 0;
  for (std::size_t i = 1; i < middle.size(); ++i) {
    if (middle[i] < '0' || middle[i] > '9') return 0;
    number = number * 10 + (middle[i] - '0');
  }
  // " 1" parses to 1 but is refused, because copy 1 is always spelled without a number.
  return number >= 2 ? number : 0;
}
