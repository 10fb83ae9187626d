#pragma once
// What the tool says about a run, in one platform-free place: the dialog's two
// messages and the sentence for each cause of a failure.
// The dialog (ui/regeneration_message.cpp) shows the messages in a message box,
// the command-line tool (cli/) prints them with the cause; both only format
// these texts, so the two faces cannot drift apart. Limits in a sentence come
// from their constants (MAP_ID_LIMIT), not from a number written again.

#include <cstdint>
#include <string>

#include "core/writing/regeneration.h"

// The dialog's message after a regeneration, and after any failure (spaces
// before the full stop included).
extern const char* const REGEN_OK_MESSAGE;
extern const char* const REGEN_FAILED_MESSAGE;

// REGEN_OK_MESSAGE for REGEN_OK, REGEN_FAILED_MESSAGE for every other code.
const char* outcomeMessage(std::uint8_t result);

// Why a run failed (the plain run, the check, the rescue), in one Spanish
// sentence; empty for CAUSE_NONE.
std::string causeMessage(RunCause cause);
