#pragma once
// How the Windows file system hands the program's paths to the system and
// takes the names the system gives back. The console tool and the rescue
// window spell paths in UTF-8, as every other text of theirs, and the file
// system makes the system's wide calls, so that a folder named in any script
// opens whatever the system's ANSI code page (system_path_win32.cpp). The
// dialog's paths are byte texts in the ANSI code page, as its file chooser
// gives them, and its size limit leaves no room for a conversion: it compiles
// the file system with QUORVEL_ANSI_PATHS, which makes the byte calls with
// the paths as they are, exactly as before wide paths.

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <string>

#ifdef QUORVEL_ANSI_PATHS

// The system's call or type of this build's paths: FindFirstFileA, WIN32_FIND_DATAA.
#define SYSTEM_CALL(name) name##A
#define SYSTEM_RUNTIME(byteName, wideName) byteName

struct SystemPath {
  const char* text;
};

inline bool systemPathOf(const std::string& path, SystemPath& system) {
  system.text = path.c_str();
  return true;
}

// A name the system gave, with c_str() as the program spells names.
struct ProgramName {
  const char* text;
  const char* c_str() const { return text; }
};
inline ProgramName programNameOf(const char* name) { return ProgramName{name}; }

#else

#define SYSTEM_CALL(name) name##W
#define SYSTEM_RUNTIME(byteName, wideName) wideName

// A path as the wide calls take it, zero-terminated, in a buffer of its own.
struct SystemPath {
  wchar_t text[MAX_PATH];
};

// `path` as the wide calls take it. False, with `system` empty and the
// system's last error set, when it names nothing the system could: a byte
// sequence that is no character or a zero byte (ERROR_INVALID_NAME), or more
// than MAX_PATH - 1 units (ERROR_FILENAME_EXCED_RANGE, as the byte calls).
bool systemPathOf(const std::string& path, SystemPath& system);

using ProgramName = std::string;
// A name the system gave, as the program spells names.
ProgramName programNameOf(const wchar_t* name);

#endif
