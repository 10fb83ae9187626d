/*
 * Checks regenerationMessage for both named codes: the exact text bytes, including the runs of
 * spaces before the full stop, and icon style 0x40 for success and 0x10 for failure. Codes 2, 7
 * and 255 must all fall back to the failure text and icon.
 */
#include "ui/regeneration_message.h"

#include <gtest/gtest.h>

#include "core/writing/regeneration.h"
#include "testing/hex_bytes.h"

namespace {

struct MessageCase {
  std::uint8_t resultCode;
  std::string text;
  std::uint32_t iconStyle;
};

TEST(RegenerationMessage, EachResultCodeHasItsExactTextAndIcon) {
  const MessageCase cases[] = {
      {REGEN_OK, "El mapa se ha regenerado           .", 0x40},
      {REGEN_FAILED, "Error desconocido  .", 0x10},
  };
  for (const MessageCase& c : cases) {
    const RegenerationMessage message = regenerationMessage(c.resultCode);
    EXPECT_TRUE(sameBytes(c.text, message.text)) << "result " << int(c.resultCode);
    EXPECT_EQ(message.iconStyle, c.iconStyle) << "result " << int(c.resultCode);
  }
}

TEST(RegenerationMessage, SpacesBeforeTheFullStopAreKept) {
  // The word and its 11 spaces must start right after "El mapa se ha ", which is at index 14.
  EXPECT_EQ(regenerationMessage(REGEN_OK).text.find("regenerado" + std::string(11, ' ') + "."),
            std::string("El mapa se ha ").size());
  EXPECT_EQ(regenerationMessage(REGEN_FAILED).text, "Error desconocido" + std::string(2, ' ') + ".");
}

TEST(RegenerationMessage, AnyOtherCodeIsReportedAsAFailure) {
  for (int code : {2, 7, 255}) {
    const RegenerationMessage message = regenerationMessage(static_cast<std::uint8_t>(code));
    EXPECT_EQ(message.text, "Error desconocido  .") << "code " << code;
    EXPECT_EQ(message.iconStyle, MESSAGE_ICON_ERROR) << "code " << code;
  }
}

}  // namespace
