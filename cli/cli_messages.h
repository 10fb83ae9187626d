#pragma once
// The texts that quorvel prints, chosen from an outcome without any I/O. The
// first line of every regeneration outcome is the dialog's own message, spaces
// included.

#include <cstdint>
#include <string>

#include "core/regeneration.h"

// The dialog's two messages.
extern const char* const REGEN_OK_MESSAGE;      // "El mapa se ha regenerado           ."
extern const char* const REGEN_FAILED_MESSAGE;  // "Error desconocido  ."

const char* outcomeMessage(std::uint8_t result);

// Why a regeneration failed, in one Spanish sentence; empty for REGEN_CAUSE_NONE.
std::string causeMessage(RegenerationCause cause);

// The whole report of a regeneration, each line ending in '\n': on success the
// message, the title, the number of maps and the backup kept (for stdout); on
// failure the message, the cause and where the previous map tree file lies
// (for stderr).
std::string regenerationText(const RegenerationReport& report);

// What --dry-run shows: title, maps, file size and the backup to come, or why
// a regeneration would fail.
std::string planText(const RegenerationPlan& plan);

std::string helpText();
std::string versionText();
std::string usageErrorText(const std::string& error);
