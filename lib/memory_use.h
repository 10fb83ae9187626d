#pragma once
// How the process's heap gives memory back (memory_use_posix.cpp,
// memory_use_win32.cpp).

// Blocks of a megabyte and more are taken from the system on their own and
// given back when freed, so a run that reads, rebuilds and writes a large map
// tree holds at its peak only the buffers alive at once, not freed ones the
// heap kept. Call once at start-up.
void returnLargeBlocksToTheSystem();
