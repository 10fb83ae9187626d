// The Windows heap takes large blocks from the system on their own already.

#include "lib/memory_use.h"

void returnLargeBlocksToTheSystem() {}
