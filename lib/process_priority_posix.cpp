// The priority of the own process on POSIX: the high class becomes a niceness of
// -10 (allowed only with the privilege to raise priority; otherwise nothing
// changes) and the normal class niceness 0. On Linux the niceness belongs to the
// calling thread, which is the one that runs the measurement.

#include <sys/resource.h>

#include "lib/processor_platform.h"

namespace {
constexpr int NICENESS_HIGH = -10;
constexpr int NICENESS_NORMAL = 0;
}  // namespace

void processSetPriorityClass(std::uint32_t priorityClass) {
  const int niceness = priorityClass == PRIORITY_CLASS_HIGH ? NICENESS_HIGH : NICENESS_NORMAL;
  setpriority(PRIO_PROCESS, 0, niceness);  // the result is ignored, as on Windows
}
