#pragma once
// How the project spells its own files: the program names them in lower case
// (joinPath(folder, "rpg_rt.lmt")), while the project's runtime
// spells them RPG_RT.lmt. A file system that tells capitals from small letters
// (the POSIX one) is handed conventionalFileName (ScopedFileNameSpelling,
// lib/file_system.h) by the program at its start.

#include <string>
#include <vector>

// The spelling under which a new file is created: the stem "rpg_rt" (the part
// before the first dot) in capitals, as the project's runtime spells it
// ("rpg_rt.lmt.bak" becomes "RPG_RT.lmt.bak"); any other name as given.
std::string conventionalFileName(const std::string& name);

// Which entry of a folder `wanted` reaches: the conventional spelling of
// `wanted` (conventionalFileName) when present, otherwise the first entry
// equal without regard to case in the order of lessIgnoringAsciiCase; "" when
// none matches. The choice does not depend on which entries were looked at
// before, so the steps of a run never part ways over two files that differ
// only in case (and every spelling of an RPG_RT name reaches the same entry).
// The POSIX file system follows this rule with the spelling it is handed.
std::string chooseExistingName(const std::vector<std::string>& entries, const std::string& wanted);

// The name under which a plain run keeps an older backup that knew what the
// map tree file taking its place did not (the backup slot holds one file):
// "RPG_RT (copia de seguridad anterior).lmt" for 1, then "... anterior 2).lmt".
// The rescue finds it like any copy of the map tree.
std::string olderBackupCopyName(int number);
// Which of those names `name` is (any case): its number, or 0 when it is none
// of them. Any number is recognised, however many the run that made it tried.
int olderBackupCopyNumber(const std::string& name);
// How many such names a run tries before it gives up (and changes nothing).
constexpr int OLDER_BACKUP_COPY_NAMES = 99;
