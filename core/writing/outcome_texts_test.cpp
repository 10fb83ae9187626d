/*
 * Tests pin the two dialog texts exactly, require a non-empty sentence for each cause that is
 * unique among all the causes, check that the map limit appears in its sentence, and check that
 * mapName pads to at least four digits.
 */
#include "core/writing/outcome_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(OutcomeTexts, MessagesAreTheDialogsExactTexts) {
  EXPECT_STREQ(outcomeMessage(REGEN_OK), "El mapa se ha regenerado           .");
  EXPECT_STREQ(outcomeMessage(REGEN_FAILED), "Error desconocido  .");
}

TEST(OutcomeTexts, EveryCauseHasItsOwnSentence) {
  EXPECT_EQ(causeMessage(CAUSE_NONE), "");
  // Assumes the causes run contiguously from CAUSE_NO_TITLE to CAUSE_LAST; each pair a<b is
  // compared once.
  for (int a = CAUSE_NO_TITLE; a <= CAUSE_LAST; ++a) {
    EXPECT_FALSE(causeMessage(static_cast<RunCause>(a)).empty()) << a;
    for (int b = a + 1; b <= CAUSE_LAST; ++b) {
      EXPECT_NE(causeMessage(static_cast<RunCause>(a)), causeMessage(static_cast<RunCause>(b)));
    }
  }
}

TEST(OutcomeTexts, TooManyMapFilesNamesTheLimit) {
  EXPECT_EQ(causeMessage(CAUSE_TOO_MANY_MAP_FILES),
            "Hay más de 2048 archivos de mapa en la carpeta del proyecto.");
}

TEST(OutcomeTexts, MapNameHasAtLeastFourDigits) {
  struct Case {
    std::int64_t number;
    const char* name;
  } cases[] = {{1, "Map0001"}, {42, "Map0042"}, {9999, "Map9999"}, {10000, "Map10000"}, {0, "Map0000"}};
  for (const Case& c : cases) EXPECT_EQ(mapName(c.number), c.name) << c.number;
}

}  // namespace
