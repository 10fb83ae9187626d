#pragma once
// Reads a whole map tree file into a tree record (the writer is in
// core/tree/map_tree_writer.h).
// Pure: bytes in, record out; no I/O.
//
// The reader never trusts a length or a count: each is checked against the
// bytes left, and nothing is allocated beyond what the file holds. Where the
// bytes stop making sense it records the damage and reads on from the nearest
// offset at which a whole, plausible node parses, or at which the trailer
// begins. The trailer (order list, selected node, start block) ends the file,
// so after damage it is looked for from the end (see findTrailerFromEnd in the
// source); the nodes must end where it begins. A node is kept only when it
// parsed whole; where the structure puts a node and only its first chunks are
// whole, its number, name and parent are kept as a cut node.
//
// The decoded fields (name, parent, depth, kind) come from the first chunk of
// their id. A compact number here has at most 4 bytes (values below 2^28); a
// longer one is damage. A node is plausible when its number is at most 9999,
// it has a name chunk, its parent, depth and kind chunks each hold exactly one
// compact number, and its kind is 0, 1 or 2. Where a node is looked for after
// damage it must also start with its name chunk, keep its chunk ids rising,
// have at most 64 chunks, every chunk fitting its layout (nodeChunkFits), have
// a kind (and a depth unless it is the root), and hold no such node inside (a
// chunk of any bytes swallowing the nodes after it); that bounds the work at
// each offset (a node found is looked through once more), so resynchronising
// costs a fixed amount per byte.
//
// A file with damage, a chunk that breaks its layout or a node that does not
// say what it is may hold a node whose damaged length swallowed what follows.
// Where refusing such swallowers would refuse a node the first reading took,
// the file is read a second time refusing, where the structure puts a node,
// one of an unusual shape that has a node of the usual shape inside it (or,
// when it does not say what it is, beginning inside it), and a map or area
// with neither a kind nor a depth (the tail of another node). In a node of the
// usual shape a swallowed node can only begin within a long chunk of any bytes
// (its name, an unknown chunk): its other chunks each fit their layout, and a
// parent chunk "02 01 00" with the depth and kind after it reads as a node of
// its own but is the node's own chunks. The reading that keeps more nodes of a
// kind that fits their number, less the chunks that break their layout, is
// taken; on a tie, the one whose nodes with a kind or a depth have more of the
// numbers the order list names, then the one with fewer nodes with neither,
// then the one with more nodes, whole or cut. Where damage follows a node of
// an unusual shape, a node of the usual shape that begins inside it (as above)
// and runs past the damage is taken, and the unusual one is kept as cut.
//
// Every chunk read whole whose value breaks its layout is recorded
// (chunkFaults); its node is kept, marked suspect. A chunk id that a node holds
// again is recorded (chunkRepeats); the node is kept as read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/tree/map_tree_format.h"
#include "core/tree/map_tree_record.h"
#include "core/tree/map_tree_writer.h"  // what reads a tree changes and writes it too

TreeRecord readMapTree(const std::string& bytes);

// How many files readMapTree has read in this process: a run decodes each map
// tree file once, and a test holds it to that.
std::uint64_t mapTreeReadCount();
// Counts a file decoded without readMapTree, to the record it would give (the
// plain run's file read in one pass, core/tree/plain_tree_reading.h).
void countMapTreeRead();

// Whether the node says what it is: a kind, 0 for the root (number 0) alone.
bool nodeSaysWhatItIs(const TreeNode& node);

// Whether a node chunk's value fits the layout of its id: number chunks (2
// parent, 3 depth, 4 kind, 5 and 6 scroll, 11 music kind, 21 background kind,
// 31 to 33 teleport, escape and save, 44 encounter steps) hold exactly one
// compact number of at most five bytes (a 32-bit value); 7 is one byte, 0 or
// 1; 12 (music) is chunks up to a 0 that ends exactly at the chunk's end, its
// 2 to 5 numbers; 41 (encounters) is a count, then per entry an index and
// chunks up to a 0 (1: a number), filling the chunk; 51 (area) is 16 bytes.
// Names and ids of no known layout take any bytes.
bool nodeChunkFits(std::uint32_t id, std::string_view bytes);

// Whether a start block chunk fits: a party, boat, ship or airship chunk holds
// exactly one compact number; other ids take any bytes.
bool startChunkFits(std::uint32_t id, std::string_view bytes);

// Whether the node chunk id is one whose meaning is known (those above, the
// name and the background name 22).
bool isKnownNodeChunk(std::uint32_t id);

// The party's start map of the start block, NODE_FIELD_ABSENT when none.
std::int32_t startPartyMap(const TreeRecord& record);
