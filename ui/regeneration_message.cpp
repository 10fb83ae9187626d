/*
 * Pairs a result code's outcome text with the information icon for REGEN_OK, and the error icon
 * otherwise.
 */
#include "ui/regeneration_message.h"

#include "core/writing/outcome_texts.h"
#include "core/writing/regeneration.h"

RegenerationMessage regenerationMessage(std::uint8_t resultCode) {
  return {outcomeMessage(resultCode), resultCode == REGEN_OK ? MESSAGE_ICON_INFORMATION : MESSAGE_ICON_ERROR};
}
