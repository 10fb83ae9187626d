#include "core/rescue/folded_runs.h"

namespace {

// Whether two lines side by side at one depth are alike: one fate, one file
// (one copy), both moved or neither; for a run told by its ends, numbers rising.
bool alike(const TreeLine& last, const TreeLine& next, bool byEnds) {
  if (next.fate != last.fate || next.source != last.source || (next.movedFrom >= 0) != (last.movedFrom >= 0)) {
    return false;
  }
  if (next.takenFrom.size() != last.takenFrom.size() || (!next.takenFrom.empty() && next.takenFrom != last.takenFrom)) {
    return false;
  }
  return !byEnds || next.number > last.number;
}

}  // namespace

// One pass over the lines; whether a line has children is seen from the
// line after it, which the run looks at anyway.
std::vector<FoldedRun> foldedRuns(const RescuePlan& plan, const FoldRule& rule) {
  const TreeLine* const lines = plan.lines.data();
  const std::size_t size = plan.lines.size();
  const std::size_t shortest = rule.shortest < 2 ? 2 : rule.shortest;  // one line alone is no run
  const bool byEnds = rule.namedByEnds;
  const std::int64_t aloneStart = rule.startAlone && plan.startMap > 0 ? plan.startMap : -1;
  // Whether a line may stand in a run, but for its children.
  const auto mayJoin = [&](const TreeLine& line) {
    if (byEnds && !(line.plainName && !line.area && line.number != 0 && line.movedFrom == -1 &&
                    line.dropReason != DROP_NUMBER_IN_TREE)) {
      return false;
    }
    return static_cast<std::int64_t>(line.number) != aloneStart;
  };
  std::vector<FoldedRun> runs;
  std::size_t at = 0;
  while (at < size) {
    if (!mayJoin(lines[at])) {
      ++at;
      continue;
    }
    std::size_t end = at + 1;
    for (; end < size; ++end) {
      const TreeLine& last = lines[end - 1];
      const TreeLine& next = lines[end];
      if (next.depth != last.depth) {
        if (next.depth > last.depth) --end;  // the last line has children: they are shown under it, out of the run
        break;
      }
      if (!alike(last, next, byEnds) || !mayJoin(next)) break;
    }
    // A run that starts later inside [at, end) ends at `end` too, and is shorter.
    if (end - at >= shortest) runs.push_back({at, end - at});
    at = end > at ? end : at + 1;
  }
  return runs;
}
