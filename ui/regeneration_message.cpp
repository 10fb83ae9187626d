#include "ui/regeneration_message.h"

#include "core/regeneration.h"

RegenerationMessage regenerationMessage(std::uint8_t resultCode) {
  if (resultCode == REGEN_OK) {
    return {"El mapa se ha regenerado           .", MESSAGE_ICON_INFORMATION};
  }
  return {"Error desconocido  .", MESSAGE_ICON_ERROR};
}
