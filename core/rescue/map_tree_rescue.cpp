#include "core/rescue/map_tree_rescue.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

#include "core/tree/map_tree_check.h"
#include "core/tree/map_tree_format.h"
#include "core/tree/map_tree_numbers.h"
#include "core/tree/map_tree_reader.h"
#include "core/tree/plain_tree.h"

namespace {

std::int64_t parentOf(const TreeNode& node) { return node.parent == NODE_FIELD_ABSENT ? 0 : node.parent; }

// The node that stands for the root: node 0, or without one the first node
// whose kind says root (its number damaged); source.nodes.size() when none.
std::size_t rootIndex(const TreeRecord& source) {
  std::size_t byKind = source.nodes.size();
  for (std::size_t i = 0; i < source.nodes.size(); ++i) {
    if (source.nodes[i].number.value == 0) return i;
    if (source.nodes[i].kind == NODE_KIND_ROOT && byKind == source.nodes.size()) byKind = i;
  }
  return byKind;
}

}  // namespace

std::string_view nameAsRead(const TreeRescue& rescue, const NodeAsRead& node) {
  return std::string_view(rescue.namesAsRead).substr(node.nameAt, node.nameSize);
}

bool rescueNeedsTitle(const TreeRecord& source) { return rootIndex(source) == source.nodes.size(); }

namespace {

// What the new tree `tree` keeps of the start block: kept only when it was read
// whole and the party's map has its map file, since New Game starts there.
void tellStart(TreeRescue& rescue, const TreeRecord& tree, bool readWhole, const MapIdList& mapIds) {
  const std::int32_t party = startPartyMap(tree);
  const bool partyMapHere =
      party != NODE_FIELD_ABSENT && std::find(mapIds.begin(), mapIds.end(), party) != mapIds.end();
  rescue.startKept = readWhole && partyMapHere;
  rescue.startMapMissing = party != NODE_FIELD_ABSENT && !partyMapHere ? party : NODE_FIELD_ABSENT;
  rescue.startPartial = !rescue.startKept && rescue.startMapMissing == NODE_FIELD_ABSENT && !tree.startChunks.empty();
}

bool startReadWhole(const TreeRecord& tree) {
  return tree.startBlockRead && std::none_of(tree.chunkFaults.begin(), tree.chunkFaults.end(),
                                             [](const TreeChunkFault& fault) { return fault.node == -1; });
}

void tellRootName(TreeRescue& rescue, const TreeRecord& tree, const std::string& title) {
  if (rescue.rootMade || title.empty() || tree.nodes.empty()) return;
  const TreeNode& root = tree.nodes[0];
  rescue.rootNameDiffers = root.number.value == 0 && root.name() != title;
  if (rescue.rootNameDiffers) rescue.rootName = std::string(root.name());
}

// Drops the chunks of `node` that break their layout, and in a node of a
// damaged stretch those of no known meaning; where `plain` (the plain
// regeneration's node of its kind) has a chunk of the dropped id, its value
// takes the place. Returns how many were dropped.
std::uint32_t cleanChunks(TreeNode& node, const TreeNode& plain) {
  // The reader found each chunk of most nodes fitting: nothing to look at.
  if (node.chunkBytes.sound() && !node.suspect) return 0;
  // Most nodes keep every chunk, and most chunks have a one-byte id and
  // length: those are walked here byte by byte, the rest below.
  const auto* bytes = reinterpret_cast<const unsigned char*>(node.chunkBytes.data());
  const std::size_t size = node.chunkBytes.size();
  std::size_t p = 0;
  while (size - p >= 2 && (bytes[p] | bytes[p + 1]) < 0x80 && bytes[p + 1] <= size - p - 2) {
    const std::uint32_t id = bytes[p];
    const std::string_view value(reinterpret_cast<const char*>(bytes) + p + 2, bytes[p + 1]);
    if (!nodeChunkFits(id, value) || (node.suspect && !isKnownNodeChunk(id))) break;
    p += 2 + value.size();
  }
  if (p == size) return 0;
  std::uint32_t dropped = 0;
  std::string chunks;
  for (const TreeChunkView& chunk : nodeChunks(node)) {
    const std::uint32_t id = chunk.id.value;
    if (nodeChunkFits(id, chunk.bytes) && (!node.suspect || isKnownNodeChunk(id))) continue;
    if (dropped++ == 0) chunks.reserve(node.chunkBytes.size());
  }
  if (dropped == 0) return 0;
  for (const TreeChunkView& chunk : nodeChunks(node)) {
    const std::uint32_t id = chunk.id.value;
    if (nodeChunkFits(id, chunk.bytes) && (!node.suspect || isKnownNodeChunk(id))) {
      appendChunkBytes(chunks, chunk.id, chunk.lengthPadding, chunk.bytes);
    } else if (const auto stand = findNodeChunk(plain, id)) {
      appendChunkBytes(chunks, stand->id, stand->lengthPadding, stand->bytes);
    }
  }
  node.chunkBytes = std::move(chunks);
  return dropped;
}

// A name that holds a control byte keeps its text up to it; with none, the
// plain run's name for the node. Returns whether the name was cut.
bool cutDamagedName(TreeNode& node, std::uint32_t number, const std::string& title) {
  const std::string_view name = node.name();
  const std::size_t at = nameDamageAt(name);
  if (at == name.size()) return false;
  const std::string kept = at > 0 ? std::string(name.substr(0, at)) : number == 0 ? title : mapName(number);
  setNodeChunk(node, NODE_CHUNK_NAME, kept);
  return true;
}

// Whether the node's chunk ids rise, so that none repeats (the usual shape).
bool chunkIdsRise(const TreeNode& node) {
  if (node.chunkBytes.sound()) return true;  // as the reader found them
  // Most chunks have a one-byte id and length: walked here byte by byte,
  // else by the chunk reader.
  const auto* bytes = reinterpret_cast<const unsigned char*>(node.chunkBytes.data());
  const std::size_t size = node.chunkBytes.size();
  std::uint32_t previous = 0;
  std::size_t p = 0;
  while (size - p >= 2 && (bytes[p] | bytes[p + 1]) < 0x80 && bytes[p + 1] <= size - p - 2) {
    if (bytes[p] <= previous) return false;
    previous = bytes[p];
    p += 2 + bytes[p + 1];
  }
  if (p == size) return true;
  previous = 0;
  for (const TreeChunkView& chunk : nodeChunks(node)) {
    if (chunk.id.value <= previous) return false;
    previous = chunk.id.value;
  }
  return true;
}

// The node with one copy of each chunk id, in rising id order: of the copies
// of an id, the last that fits its layout and the node's neighbours (`fits`),
// else the last, as readers take it; its decoded fields follow the copies
// kept. `dropped` counts the copies left out.
template <typename Fits>
TreeNode keepOneCopyOfEachChunk(const TreeNode& node, Fits fits, std::uint32_t& dropped) {
  std::vector<TreeChunkView> chunks;
  for (const TreeChunkView& chunk : nodeChunks(node)) chunks.push_back(chunk);
  std::stable_sort(chunks.begin(), chunks.end(),
                   [](const TreeChunkView& a, const TreeChunkView& b) { return a.id.value < b.id.value; });
  TreeNode kept = node;
  kept.parent = kept.depth = kept.kind = NODE_FIELD_ABSENT;
  std::string bytes;
  bytes.reserve(node.chunkBytes.size());
  for (std::size_t first = 0; first < chunks.size();) {
    std::size_t last = first;
    while (last + 1 < chunks.size() && chunks[last + 1].id.value == chunks[first].id.value) ++last;
    std::size_t chosen = last;
    for (std::size_t k = last + 1; k-- > first;) {
      if (nodeChunkFits(chunks[k].id.value, chunks[k].bytes) && fits(kept, chunks[k])) {
        chosen = k;
        break;
      }
    }
    const TreeChunkView& chunk = chunks[chosen];
    appendChunkBytes(bytes, chunk.id, chunk.lengthPadding, chunk.bytes);
    std::int32_t value = 0;
    if (chunk.id.value >= NODE_CHUNK_PARENT && chunk.id.value <= NODE_CHUNK_KIND && decodeChunkNumber(chunk.bytes, value)) {
      (chunk.id.value == NODE_CHUNK_PARENT ? kept.parent : chunk.id.value == NODE_CHUNK_DEPTH ? kept.depth : kept.kind) =
          value;
    }
    dropped += static_cast<std::uint32_t>(last - first);
    first = last + 1;
  }
  kept.chunkBytes = std::move(bytes);
  return kept;
}

// A tree with nothing serious to fix is kept as it is (told from `tree`,
// which the caller puts in rescue.tree or not).
TreeRescue tellHealthyTreeKept(const TreeRecord& tree, const MapIdList& mapIds, const std::string& title) {
  TreeRescue rescue;
  rescue.kept.reserve(tree.nodes.size());
  for (const TreeNode& node : tree.nodes) rescue.kept.push_back(static_cast<std::int32_t>(node.number.value));
  rescue.unchanged = true;
  tellStart(rescue, tree, startReadWhole(tree), mapIds);
  tellRootName(rescue, tree, title);
  return rescue;
}

TreeRescue keepHealthyTree(TreeRecord tree, const MapIdList& mapIds, const std::string& title) {
  TreeRescue rescue = tellHealthyTreeKept(tree, mapIds, title);
  rescue.tree = std::move(tree);
  return rescue;
}

// Healthy: nothing serious, and no fault the rescue mends (what the check
// says the rescue mends, it mends).
bool isHealthy(const TreeRecord& source, const std::vector<TreeFinding>& findings) {
  return !source.nodes.empty() && !rescueRebuilds(findings);
}

// A rescue that builds a new tree, in phases that each read what the
// earlier ones decided.
class TreeRebuild {
 public:
  // `namesChecked`: the check found no name with a control byte and no
  // number that two nodes have, so each node read as it is has a sound name.
  TreeRebuild(const TreeRecord& source, const MapIdList& mapIds, const std::string& title, bool namesChecked)
      : source_(source),
        mapIds_(mapIds),
        title_(title),
        root_(rootIndex(source)),
        denseSize_(denseSizeFor(source, mapIds)),
        first_(source.nodes.size(), 0),
        keep_(source.nodes.size(), 0),
        namesChecked_(namesChecked) {
    for (const std::int32_t m : mapIds) files_.insert(m);
    mapCount_ = static_cast<std::size_t>(mapIds.count);
  }

  TreeRescue run() {
    settleRepeatedChunks();
    chooseOneNodePerNumber();
    keepMapsRootAndAreas();
    for (std::size_t i = 0; i < source_.nodes.size(); ++i) {
      if (keep_[i] && numberAt(i) != 0) newParent_.set(numberAt(i), standingParent(parentOf(sourceNode(i))));
    }
    takeKeptNodes(plainNode(0, title_), plainNode(1));
    addMissingMaps();
    // The root goes first even when a source file had it further down.
    const auto isRoot = [](const TreeNode& n) { return n.number.value == 0; };
    if (nodes_.empty() || !isRoot(nodes_[0]) || std::any_of(nodes_.begin() + 1, nodes_.end(), isRoot)) {
      std::stable_partition(nodes_.begin(), nodes_.end(), isRoot);
    }
    breakParentLoops();
    rankChildren();
    writeOrderListAndDepths();
    setParentAndDepthChunks();
    finishTree();
    std::sort(rescue_.namesCut.begin(), rescue_.namesCut.end());
    tellStart(rescue_, rescue_.tree, startReadWhole(source_), mapIds_);
    tellRootName(rescue_, rescue_.tree, title_);
    return std::move(rescue_);
  }

 private:
  static constexpr std::int64_t NONE = std::numeric_limits<std::int64_t>::min();

  // Past the highest node and map number: the tables hold every usual key in their vectors.
  static std::size_t denseSizeFor(const TreeRecord& source, const MapIdList& mapIds) {
    std::int64_t highest = 0;
    for (const TreeNode& node : source.nodes) highest = std::max<std::int64_t>(highest, node.number.value);
    for (const TreeNode& node : source.cutNodes) highest = std::max<std::int64_t>(highest, node.number.value);
    for (const std::int32_t m : mapIds) highest = std::max<std::int64_t>(highest, m);
    return static_cast<std::size_t>(highest) + 1;
  }

  // The source node at `i`, with one copy of each chunk id (settleRepeatedChunks).
  const TreeNode& sourceNode(std::size_t i) const {
    return settledAt_.empty() || settledAt_[i] < 0 ? source_.nodes[i] : settled_[static_cast<std::size_t>(settledAt_[i])];
  }

  // A node that holds a chunk id more than once keeps one copy of each: the
  // last that fits its layout and its neighbours (a name without control
  // bytes, a parent that is another node or a map, a kind that fits its
  // number, an area only on a node other than the root), else the last.
  void settleRepeatedChunks() {
    NodeNumberSet numbers;  // made when a node first needs it: most trees have no node to settle
    bool numbersMade = false;
    auto fits = [&](const TreeNode& node, const TreeChunkView& chunk) {
      std::int32_t value = 0;
      const std::uint32_t id = chunk.id.value;
      if (id == NODE_CHUNK_NAME) {  // a name is text: a control byte is another chunk's bytes
        return std::none_of(chunk.bytes.begin(), chunk.bytes.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x20; });
      }
      if (id != NODE_CHUNK_PARENT && id != NODE_CHUNK_KIND) return true;
      if (!decodeChunkNumber(chunk.bytes, value)) return false;
      if (id == NODE_CHUNK_PARENT) {
        if (!numbersMade) {
          for (const TreeNode& each : source_.nodes) numbers.insert(each.number.value);
          numbersMade = true;
        }
        return value != static_cast<std::int64_t>(node.number.value) &&
               (value == 0 || numbers.contains(value) || files_.contains(value));
      }
      return value <= NODE_KIND_AREA && (value == NODE_KIND_ROOT) == (node.number.value == 0) &&
             (value != NODE_KIND_AREA || parentOf(node) != 0);  // the parent is settled first: ids rise
    };
    for (std::size_t i = 0; i < source_.nodes.size(); ++i) {
      if (chunkIdsRise(source_.nodes[i])) continue;
      std::uint32_t dropped = 0;
      TreeNode settled = keepOneCopyOfEachChunk(source_.nodes[i], fits, dropped);
      if (dropped == 0) continue;
      if (settledAt_.empty()) settledAt_.assign(source_.nodes.size(), -1);
      settledAt_[i] = static_cast<std::int64_t>(settled_.size());
      settled_.push_back(std::move(settled));
      rescue_.chunksDropped += dropped;
      rescue_.oneCopyKept.push_back(static_cast<std::int32_t>(numberAt(i)));
    }
  }

  // Each node's number: its own, but 0 for the node that stands for the root.
  std::int64_t numberAt(std::size_t i) const { return i == root_ ? 0 : source_.nodes[i].number.value; }

  // Of several nodes with one number, one is kept: the first whose kind fits
  // the number (0 for the root alone) and whose number lies between its
  // neighbours' in the file (nodes are written by rising number, so a number
  // out of step is a damaged one), else the first whose kind fits, else the
  // first. The others are dropped. Of two neighbours with one number, the one
  // on the side of a map with no node is that map's node with a damaged number.
  void chooseOneNodePerNumber() {
    const std::size_t count = source_.nodes.size();
    NodeNumberSet present;
    for (std::size_t i = 0; i < count; ++i) present.insert(numberAt(i));
    auto mapWithoutNodeBetween = [&](std::int64_t low, std::int64_t high) {
      for (std::int64_t m = low + 1; m < high; ++m) {
        if (files_.contains(m) && !present.contains(m)) return true;
      }
      return false;
    };
    std::vector<std::uint8_t> inStepWithTwin(count, 0);
    for (std::size_t i = 0; i + 1 < count; ++i) {
      const std::int64_t number = numberAt(i);
      if (numberAt(i + 1) != number) continue;
      const std::int64_t below = i == 0 ? -1 : numberAt(i - 1);
      const std::int64_t above = i + 2 == count ? TREE_NODE_NUMBER_LIMIT + 1 : numberAt(i + 2);
      const bool lowerLost = mapWithoutNodeBetween(below, number);
      const bool higherLost = mapWithoutNodeBetween(number, above);
      if (lowerLost && !higherLost) inStepWithTwin[i + 1] = 1;  // the first was the lower map's
      if (higherLost && !lowerLost) inStepWithTwin[i] = 1;      // the second was the higher map's
    }
    auto fitness = [&](std::size_t i) {
      const std::int32_t kind = sourceNode(i).kind;
      const bool kindFits = kind == NODE_FIELD_ABSENT || (kind == NODE_KIND_ROOT) == (numberAt(i) == 0);
      const bool lowInStep = i == 0 || numberAt(i - 1) < numberAt(i) ||
                             (numberAt(i - 1) == numberAt(i) && inStepWithTwin[i]);
      const bool highInStep = i + 1 == count || numberAt(i) < numberAt(i + 1) ||
                              (numberAt(i) == numberAt(i + 1) && inStepWithTwin[i]);
      return (kindFits ? 2 : 0) + (lowInStep && highInStep ? 1 : 0);
    };
    std::vector<std::uint8_t> fit(count, 0);
    bool allFit = true;
    for (std::size_t i = 0; i < count; ++i) {
      fit[i] = static_cast<std::uint8_t>(fitness(i));
      allFit = allFit && fit[i] == 3;
    }
    for (int wanted = 3; wanted >= (allFit ? 3 : 0); --wanted) {
      for (std::size_t i = 0; i < count; ++i) {
        if (fit[i] == wanted && indexOf_.setFirst(numberAt(i), static_cast<std::int64_t>(i))) first_[i] = 1;
      }
    }
  }

  // Maps and the root first: a node whose map file exists is a map, whatever
  // its kind says. Areas depend on the map they lie on.
  void keepMapsRootAndAreas() {
    for (std::size_t i = 0; i < source_.nodes.size(); ++i) {
      if (first_[i] && (numberAt(i) == 0 || files_.contains(numberAt(i)))) keep_[i] = 1;
    }
    for (std::size_t i = 0; i < source_.nodes.size(); ++i) {
      const TreeNode& node = sourceNode(i);
      if (!first_[i] || keep_[i] || node.kind != NODE_KIND_AREA || numberAt(i) == 0) continue;
      const std::int64_t parent = parentOf(node);
      if (parent != 0 && files_.contains(parent)) {
        keep_[i] = 1;
        keptAreas_.insert(numberAt(i));
      }
    }
  }

  // What stands in the new tree: the root, every map file's node (kept or
  // added) and the kept areas.
  bool stands(std::int64_t number) const { return number == 0 || files_.contains(number) || keptAreas_.contains(number); }

  // The new parent: the nearest node up the source chain that stands, else the
  // root. What a dropped node leads to is found once, so long chains of
  // dropped nodes cost their length only once.
  std::int64_t standingParent(std::int64_t at) {
    std::vector<std::int64_t> passed;
    ++walk_;
    while (!stands(at)) {
      const std::int64_t known = keptAbove_.get(at);
      if (known != NONE) {
        at = known;
        break;
      }
      const std::int64_t index = indexOf_.get(at);
      if (index < 0 || onWalk_.get(at) == walk_) {
        at = 0;  // a missing parent, or dropped nodes in a loop
        break;
      }
      onWalk_.set(at, walk_);
      passed.push_back(at);
      at = parentOf(sourceNode(static_cast<std::size_t>(index)));
    }
    for (std::int64_t dropped : passed) keptAbove_.set(dropped, at);
    return at;
  }

  // The root (made when there is none), then the kept nodes in file order,
  // each cleaned and given the kind its number calls for.
  void takeKeptNodes(const TreeNode& plainRoot, const TreeNode& plainMap) {
    // The kept nodes' bytes in one block that the list holds and the nodes
    // show: one allocation for the tree rather than one a node. A node
    // changed later gets bytes of its own.
    std::size_t keptSize = 0;
    for (std::size_t i = 0; i < source_.nodes.size(); ++i) {
      if (keep_[i]) keptSize += sourceNode(i).chunkBytes.size();
    }
    auto kept = std::make_unique_for_overwrite<char[]>(keptSize);
    char* keptEnd = kept.get();
    for (std::size_t i = 0; i < source_.nodes.size(); ++i) {
      if (!keep_[i]) continue;
      const NodeChunkBytes& bytes = sourceNode(i).chunkBytes;
      if (!bytes.empty()) std::memcpy(keptEnd, bytes.data(), bytes.size());
      keptEnd += bytes.size();
    }
    nodes_.takeFile(std::move(kept), keptSize);
    std::size_t keptAt = 0;
    // Room for every node at once: nodes that grow their list copy their bytes.
    nodes_.reserve(static_cast<std::size_t>(std::count(keep_.begin(), keep_.end(), 1)) + mapCount_ + 1);
    if (rescueNeedsTitle(source_)) {
      nodes_.push_back(plainRoot);
      rescue_.rootMade = true;
    }
    rescue_.droppedAsRead.reserve(static_cast<std::size_t>(std::count(keep_.begin(), keep_.end(), 0)));
    for (std::size_t i = 0; i < source_.nodes.size(); ++i) {
      (keep_[i] ? rescue_.kept : rescue_.dropped).push_back(static_cast<std::int32_t>(numberAt(i)));
      if (!keep_[i]) {
        rescue_.droppedAsRead.push_back(asRead(sourceNode(i), numberAt(i)));
        continue;
      }
      TreeNode& node = nodes_.emplace_back();
      showKeptNode(node, sourceNode(i), keptAt);
      const bool isRoot = numberAt(i) == 0;
      if (isRoot && node.number.value != 0) {
        node.number = TreeNumber();  // a root whose number was damaged
        rescue_.retyped.push_back(0);
      }
      const std::uint32_t chunksDropped = cleanChunks(node, isRoot ? plainRoot : plainMap);
      rescue_.chunksDropped += chunksDropped;
      // A node whose bytes are as read, when the check found every name sound, needs no look at its name.
      const bool nameAsChecked = namesChecked_ && chunksDropped == 0 && (settledAt_.empty() || settledAt_[i] < 0);
      if (!nameAsChecked && cutDamagedName(node, node.number.value, title_)) {
        rescue_.namesCut.push_back(static_cast<std::int32_t>(node.number.value));
      }
      // The kind the number calls for: the root's 0, a map file's 1. A node
      // without a kind chunk gets one, as the plain run writes it, so that
      // every node of the new tree says what it is.
      const std::int32_t kind = isRoot                               ? NODE_KIND_ROOT
                                : keptAreas_.contains(node.number.value) ? NODE_KIND_AREA
                                                                     : NODE_KIND_MAP;
      if (node.kind != kind) {
        if (node.kind != NODE_FIELD_ABSENT) rescue_.retyped.push_back(static_cast<std::int32_t>(node.number.value));
        setNodeNumberChunk(node, NODE_CHUNK_KIND, kind);
      }
    }
    for (const TreeNode& node : nodes_) numbers_.insert(node.number.value);
  }

  // Makes `node`, one of nodes_, the kept `source`, its bytes shown from the
  // block nodes_ holds at `keptAt`, which moves past them.
  void showKeptNode(TreeNode& node, const TreeNode& source, std::size_t& keptAt) {
    node.number = source.number;
    node.offset = source.offset;
    node.parent = source.parent;
    node.depth = source.depth;
    node.kind = source.kind;
    node.endPadding = source.endPadding;
    node.suspect = source.suspect;
    nodes_.showFileBytes(node, keptAt, source.chunkBytes.size());
    if (source.chunkBytes.sound()) node.chunkBytes.saySound();
    keptAt += source.chunkBytes.size();
  }

  // A map file with no node gets the plain regeneration's node under the
  // root, or where damage cut its source node, that node's name and parent.
  void addMissingMaps() {
    NumberTable<const TreeNode*> cut(nullptr, denseSize_);  // the first cut node of each number
    for (const TreeNode& node : source_.cutNodes) cut.setFirst(node.number.value, &node);
    files_.forEach([&](std::int64_t m) {
      if (numbers_.contains(m) || m <= 0) return;
      nodes_.push_back(plainNode(static_cast<std::uint32_t>(m)));
      newParent_.set(m, 0);
      numbers_.insert(m);
      rescue_.added.push_back(static_cast<std::int32_t>(m));
      const TreeNode* cutNode = cut.get(m);
      if (cutNode == nullptr) {
        rescue_.plainAdded.push_back(static_cast<std::int32_t>(m));
        return;
      }
      // What damage left whole of its source node: the name, and the parent.
      setNodeChunk(nodes_.back(), NODE_CHUNK_NAME, cutNode->name());
      if (cutDamagedName(nodes_.back(), static_cast<std::uint32_t>(m), title_)) {
        rescue_.namesCut.push_back(static_cast<std::int32_t>(m));
      }
      newParent_.set(m, standingParent(parentOf(*cutNode)));
      rescue_.salvaged.push_back(static_cast<std::int32_t>(m));
    });
  }

  // The children of each node, by rising number.
  void gatherChildren() {
    children_.clear();
    childrenAt_ = NumberTable<std::int64_t>(-1, denseSize_);
    newParent_.forEach([&](std::int64_t number, std::int64_t parent) { childrenOf(parent).push_back(number); });
  }

  std::vector<std::int64_t>& childrenOf(std::int64_t parent) {
    std::int64_t at = childrenAt_.get(parent);
    if (at < 0) {
      at = static_cast<std::int64_t>(children_.size());
      childrenAt_.set(parent, at);
      children_.emplace_back();
    }
    return children_[static_cast<std::size_t>(at)];
  }

  // The children of `parent` when it has any, without making room for a node that has none (most are leaves).
  const std::vector<std::int64_t>& childrenFound(std::int64_t parent) const {
    static const std::vector<std::int64_t> none;
    const std::int64_t at = childrenAt_.get(parent);
    return at < 0 ? none : children_[static_cast<std::size_t>(at)];
  }

  // Whether following parents up from `number` comes back to it.
  bool onParentLoop(std::int64_t number) const {
    std::int64_t at = number;
    for (std::size_t steps = 0; steps <= nodes_.size(); ++steps) {
      at = newParent_.get(at);
      if (at == number) return true;
      if (at == NONE || at == 0) return false;
    }
    return false;
  }

  // Break parent loops: a node the root cannot reach goes under the root. A
  // loop is broken first where its parent is least sure: at a map that kept
  // what damage left of its node, then at a node read in a damaged stretch.
  void breakParentLoops() {
    gatherChildren();
    childrenGathered_ = true;
    NodeNumberSet reached;
    auto reach = [&](std::int64_t from) {
      std::vector<std::int64_t> stack{from};
      while (!stack.empty()) {
        const std::int64_t at = stack.back();
        stack.pop_back();
        if (!reached.insert(at)) continue;
        for (std::int64_t child : childrenFound(at)) stack.push_back(child);
      }
    };
    reach(0);
    auto moveUp = [&](std::int64_t number) {
      newParent_.set(number, 0);
      childrenGathered_ = false;
      reach(number);
    };
    for (const std::int32_t m : rescue_.salvaged) {
      if (!reached.contains(m) && onParentLoop(m)) moveUp(m);
    }
    // An area is never the place to break a loop: under the root it would
    // stand off a map. The loop's map is moved up below instead.
    for (const TreeNode& node : nodes_) {
      if (node.suspect && !reached.contains(node.number.value) && !keptAreas_.contains(node.number.value) &&
          onParentLoop(node.number.value)) {
        moveUp(node.number.value);
      }
    }
    // Maps first: an area is reached through its map once the map is.
    for (const bool areas : {false, true}) {
      for (const TreeNode& node : nodes_) {
        if (reached.contains(node.number.value) || keptAreas_.contains(node.number.value) != areas) continue;
        moveUp(node.number.value);
      }
    }
  }

  // Children in the source order list's order, then the rest of the source nodes in
  // file order, then the added maps by number.
  void rankChildren() {
    NumberTable<std::int64_t> rank(NONE, denseSize_);
    for (std::size_t i = 0; i < source_.order.size(); ++i) {
      const std::int64_t entry = source_.order[i].value;
      const bool again = !rank.setFirst(entry, static_cast<std::int64_t>(i));
      sourceEntryAt_.setFirst(entry, static_cast<std::int64_t>(i));
      // A node dropped is told as such; an entry that named no node, or one again, is dropped here.
      if (again || (!numbers_.contains(entry) && !indexOf_.has(entry))) ++rescue_.orderEntriesDropped;
    }
    const std::int64_t afterList = static_cast<std::int64_t>(source_.order.size());
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      rank.setFirst(nodes_[i].number.value, afterList + static_cast<std::int64_t>(i));
    }
    // Gathered again only when a loop was broken: else the children stand as breakParentLoops found them.
    if (!childrenGathered_) gatherChildren();
    for (std::vector<std::int64_t>& below : children_) {
      // Children whose ranks already rise strictly (the usual tree) are in
      // the one order the sort gives them.
      bool rising = true;
      for (std::size_t k = 1; rising && k < below.size(); ++k) rising = rank.get(below[k - 1]) < rank.get(below[k]);
      if (rising) continue;
      std::sort(below.begin(), below.end(), [&](std::int64_t x, std::int64_t y) { return rank.get(x) < rank.get(y); });
    }
  }

  // Depth first from the root: the order list and every node's depth.
  void writeOrderListAndDepths() {
    std::vector<std::pair<std::int64_t, std::int32_t>> stack{{0, 0}};
    while (!stack.empty()) {
      const auto [at, d] = stack.back();
      stack.pop_back();
      depth_.set(at, d);
      const std::int64_t entry = sourceEntryAt_.get(at);
      rescue_.tree.order.push_back(entry >= 0 ? source_.order[static_cast<std::size_t>(entry)]
                                              : TreeNumber{static_cast<std::uint32_t>(at), 0});
      const std::vector<std::int64_t>& below = childrenFound(at);
      for (auto it = below.rbegin(); it != below.rend(); ++it) stack.push_back({*it, d + 1});
    }
  }

  // Only the parent and depth chunks that no longer fit are rewritten.
  void setParentAndDepthChunks() {
    for (TreeNode& node : nodes_) {
      const std::int64_t number = node.number.value;
      if (number == 0) continue;
      const std::int64_t parent = newParent_.get(number);
      const bool hadParent = node.parent != NODE_FIELD_ABSENT;
      const bool added =
          std::binary_search(rescue_.added.begin(), rescue_.added.end(), static_cast<std::int32_t>(number));
      if (parent != parentOf(node) && !added) {
        rescue_.moved.push_back(static_cast<std::int32_t>(number));
        rescue_.movedFrom.push_back(parentAsRead(node));
      }
      if (hadParent ? node.parent != parent : parent != 0) {
        setNodeNumberChunk(node, NODE_CHUNK_PARENT, static_cast<std::int32_t>(parent));
      }
      const std::int32_t depth = depth_.get(number);
      if (node.depth != depth) setNodeNumberChunk(node, NODE_CHUNK_DEPTH, depth);
    }
  }

  // The counts, the selected node and the start block.
  void finishTree() {
    TreeRecord& tree = rescue_.tree;
    tree.bannerRead = true;
    tree.nodeCountRead = true;
    tree.nodeCount = {static_cast<std::uint32_t>(nodes_.size()), source_.nodeCount.padding};
    tree.nodes = std::move(nodes_);
    tree.orderListRead = true;
    tree.orderCount = {static_cast<std::uint32_t>(tree.order.size()), source_.orderCount.padding};
    tree.selectedRead = true;
    if (source_.selectedRead && depth_.has(source_.selected.value)) tree.selected = source_.selected;
    tree.startBlockRead = true;
    if (source_.startBlockRead) {
      for (const TreeChunk& chunk : source_.startChunks) {
        if (startChunkFits(chunk.id.value, chunk.bytes)) {
          tree.startChunks.push_back(chunk);
        } else {
          ++rescue_.chunksDropped;
        }
      }
      // Chunk ids rise in a start block; one read out of order after damage
      // is put in order, the first chunk of an id kept.
      std::stable_sort(tree.startChunks.begin(), tree.startChunks.end(),
                       [](const TreeChunk& a, const TreeChunk& b) { return a.id.value < b.id.value; });
      const auto repeated = std::unique(tree.startChunks.begin(), tree.startChunks.end(),
                                        [](const TreeChunk& a, const TreeChunk& b) { return a.id.value == b.id.value; });
      rescue_.chunksDropped += static_cast<std::uint32_t>(tree.startChunks.end() - repeated);
      tree.startChunks.erase(repeated, tree.startChunks.end());
      tree.startEndPadding = source_.startEndPadding;
    }
  }

  NodeAsRead asRead(const TreeNode& node, std::int64_t number) {
    NodeAsRead read;
    read.number = static_cast<std::int32_t>(number);
    read.parent = node.parent > 0 ? node.parent : 0;
    read.area = number != 0 && node.kind == NODE_KIND_AREA;
    keepName(read, node.name());
    return read;
  }

  void keepName(NodeAsRead& read, std::string_view name) {
    read.nameAt = static_cast<std::uint32_t>(rescue_.namesAsRead.size());
    read.nameSize = static_cast<std::uint32_t>(name.size());
    rescue_.namesAsRead.append(name);
  }

  // The parent a kept node had in the source, named as its first node of that number there.
  NodeAsRead parentAsRead(const TreeNode& node) {
    NodeAsRead parent;
    parent.number = node.parent > 0 ? node.parent : 0;
    if (parent.number == 0) return parent;
    if (firstOfNumber_.empty()) {
      firstOfNumber_.reserve(source_.nodes.size());
      for (std::size_t i = 0; i < source_.nodes.size(); ++i) firstOfNumber_.push_back({numberAt(i), i});
      std::stable_sort(firstOfNumber_.begin(), firstOfNumber_.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    const auto at = std::lower_bound(firstOfNumber_.begin(), firstOfNumber_.end(), parent.number,
                                     [](const auto& entry, std::int64_t n) { return entry.first < n; });
    if (at != firstOfNumber_.end() && at->first == parent.number) {
      const TreeNode& read = sourceNode(at->second);
      parent.area = read.kind == NODE_KIND_AREA;
      keepName(parent, read.name());
    }
    return parent;
  }

  const TreeRecord& source_;
  const MapIdList& mapIds_;
  std::vector<TreeNode> settled_;          // source nodes that held a chunk id twice, with one copy of each
  std::vector<std::int64_t> settledAt_;    // by source node: where in settled_ (-1: as read); empty when none
  const std::string& title_;
  const std::size_t root_;  // the node that stands for the root (source.nodes.size(): none)
  const std::size_t denseSize_;
  NodeNumberSet files_;
  NumberTable<std::int64_t> indexOf_{-1, denseSize_};  // the node kept of each number
  std::vector<std::uint8_t> first_;         // by source node: the one of its number
  std::vector<std::uint8_t> keep_;          // by source node
  const bool namesChecked_;
  NodeNumberSet keptAreas_;
  NumberTable<std::int64_t> keptAbove_{NONE, denseSize_};  // of dropped nodes
  NumberTable<std::uint32_t> onWalk_{0, denseSize_};       // the walk up that last passed each node
  std::uint32_t walk_ = 0;
  NumberTable<std::int64_t> newParent_{NONE, denseSize_};
  TreeNodeList nodes_;
  std::size_t mapCount_ = 0;
  NodeNumberSet numbers_;  // of nodes_
  std::vector<std::vector<std::int64_t>> children_;
  bool childrenGathered_ = false;  // children_ holds newParent_'s children as they stand
  NumberTable<std::int64_t> childrenAt_{-1, denseSize_};  // where in children_ a parent's children are
  NumberTable<std::int64_t> sourceEntryAt_{-1, denseSize_};  // the source order list's first entry of each number
  NumberTable<std::int32_t> depth_{std::numeric_limits<std::int32_t>::min(), denseSize_};
  std::vector<std::pair<std::int64_t, std::size_t>> firstOfNumber_;  // (number, source node), by number; made at the first move
  TreeRescue rescue_;
};

// `findings`, when given, are checkMapTree's for `source` and `mapIds`.
TreeRescue rebuildTree(const TreeRecord& source, const MapIdList& mapIds, const std::string& title,
                       const std::vector<TreeFinding>* findings = nullptr) {
  const bool namesChecked = findings != nullptr && std::none_of(findings->begin(), findings->end(), [](const TreeFinding& f) {
    return f.kind == FINDING_NAME_DAMAGED || f.kind == FINDING_REPEATED_NUMBER;
  });
  return TreeRebuild(source, mapIds, title, namesChecked).run();
}

}  // namespace

TreeRescue rescueMapTree(const TreeRecord& source, const MapIdList& mapIds, const std::string& title) {
  const std::vector<TreeFinding> findings = checkMapTree(source, mapIds);
  return isHealthy(source, findings) ? keepHealthyTree(source, mapIds, title)
                                     : rebuildTree(source, mapIds, title, &findings);
}

TreeRescue rescueMapTree(TreeRecord&& source, const MapIdList& mapIds, const std::string& title) {
  const std::vector<TreeFinding> findings = checkMapTree(source, mapIds);
  return isHealthy(source, findings) ? keepHealthyTree(std::move(source), mapIds, title)
                                     : rebuildTree(source, mapIds, title, &findings);
}

TreeRescue rescueCheckedMapTree(const TreeRecord& source, const MapIdList& mapIds, const std::string& title,
                                const std::vector<TreeFinding>& findings) {
  return isHealthy(source, findings) ? tellHealthyTreeKept(source, mapIds, title)
                                     : rebuildTree(source, mapIds, title, &findings);
}
