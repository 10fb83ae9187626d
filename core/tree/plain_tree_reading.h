#pragma once
// The plain run's map tree file read in one pass: what readTreeFile gives,
// for the file a check or a rescue meets most, at a fraction of its work.
// readTreeFile first tells whether the bytes are the plain run's file
// (isPlainTreeFile), then reads them (readMapTree), copying them for the
// record; here the bytes are read once, into memory the record keeps, and
// told plain while the nodes are made. Any other file is read as
// readTreeFile reads it. The dialog reads with readTreeFile alone, so none of
// this adds to it.

#include <cstddef>
#include <memory>
#include <string>

#include "core/tree/map_tree_record.h"
#include "core/tree/tree_file.h"

// Reads `size` bytes at `bytes` as the plain run's file, into `record`, which
// then holds exactly what readMapTree gives for them, and takes the bytes (the
// nodes look into them). False when they are not the plain run's file
// (isPlainTreeFile): then `record` is to be thrown away and the bytes are gone.
bool readPlainTreeFile(std::unique_ptr<char[]> bytes, std::size_t size, TreeRecord& record);

// What readTreeFile(path) gives, field for field, through the same calls of the
// file system; the plain run's file is read by readPlainTreeFile.
TreeFile readTreeFilePlainFirst(const std::string& path);
