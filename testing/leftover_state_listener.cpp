#include "testing/leftover_state_listener.h"

#include "lib/clock.h"
#include "lib/code_page.h"
#include "lib/file_system.h"
#include "lib/file_table.h"
#include "lib/processor_probe.h"
#include "lib/text_helpers.h"

namespace {

// Fails the test when a Slot still holds a replacement, and restores the real piece.
template <typename Slot>
void expectRestored(const char* piece) {
  if (!ScopedOverride<Slot>::overridden()) return;
  ADD_FAILURE() << "the test left " << piece << " installed";
  Slot::exchange(typename Slot::Value{});
}

}  // namespace

// Runs after the fixture is destroyed, so a scoped override the fixture held is
// already gone; a failure added here counts against the test that just ended.
void LeftoverStateListener::OnTestEnd(const ::testing::TestInfo&) {
  if (const std::int32_t open = fileTableOpenCount(); open > 0) {
    ADD_FAILURE() << "the test left " << open << " file-table slot(s) open";
    fileTableAbandonAll();
  }
  expectRestored<FileSystemSlot>("a file system");
  expectRestored<ClockSourceSlot>("a clock source");
  expectRestored<ProcessorBackendSlot>("a processor backend");
  expectRestored<WideTextHeapSlot>("a wide-text heap");
  expectRestored<FileNameSpellingSlot>("a file-name spelling");
  expectRestored<SystemCodePageSlot>("a stand-in for the system's code page");
  expectRestored<CodePageChoiceSlot>("a chosen code page");
}
