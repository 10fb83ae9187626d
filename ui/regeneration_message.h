#pragma once
// The message box text and icon that report the outcome of a regeneration; the
// text is the outcome message of core/writing/outcome_texts.h.

#include <cstdint>
#include <string>

// Message box icon styles, with the values of the Windows MB_ICON* flags, so that
// this unit stays free of platform headers.
constexpr std::uint32_t MESSAGE_ICON_ERROR = 0x10;        // MB_ICONERROR
constexpr std::uint32_t MESSAGE_ICON_INFORMATION = 0x40;  // MB_ICONINFORMATION

struct RegenerationMessage {
  std::string text;
  std::uint32_t iconStyle;
};

// REGEN_OK gives the success message; every other code is reported as a failure.
RegenerationMessage regenerationMessage(std::uint8_t resultCode);
