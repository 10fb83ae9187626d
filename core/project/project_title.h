#pragma once
// Finds the project title in the settings file RPG_RT.ini: the value of the
// first item that begins with GAMETITLE. The file is read as a sequence of
// items (cut at commas and line ends, or enclosed in double quotes), not as
// sections and keys.

#include <cstddef>
#include <string>

// The longest item; the rest of a longer line is read as further items.
constexpr std::size_t TITLE_ITEM_LIMIT = 4096;

// The title, or an empty text when the file cannot be read or holds no
// qualifying item. Opens and closes the file in the file table itself. When
// the file is there but cannot be opened or read, `systemSays` (when given)
// is set to the call that failed, the path and the system's words
// (failedCallText); it is left as it is otherwise.
std::string readProjectTitle(const std::string& settingsPath, std::string* systemSays = nullptr);

// The title that one item gives, or an empty text when the item does not
// qualify: spaces trimmed at both ends, longer than 10 characters, the first
// nine "GAMETITLE" in any case; the title is the rest after the tenth,
// trimmed of spaces.
std::string titleOfItem(const std::string& item);
