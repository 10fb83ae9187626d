// The units of the source tree (a header with its .cpp; a platform file such
// as file_system_posix.cpp is a unit of its own) include one another without a
// circle: following a call down from the command line never comes back to a
// unit it has left.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// "core/tree/map_tree_reader.cpp" -> "core/map_tree_reader".
std::string unitOf(const std::string& path) { return path.substr(0, path.rfind('.')); }

bool isProductOrSupportFile(const fs::path& path) {
  const std::string name = path.filename().string();
  const std::string ext = path.extension().string();
  if (ext != ".h" && ext != ".cpp") return false;
  // Tests, benchmarks and fuzz targets sit on top: nothing includes them.
  for (const char* end : {"_test.cpp", "_bench.cpp", "_fuzz.cpp"}) {
    const std::string suffix = end;
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      return false;
    }
  }
  return true;
}

using Graph = std::map<std::string, std::set<std::string>>;

Graph includeGraph() {
  Graph graph;
  const fs::path root = QUORVEL_SOURCE_DIR;
  const std::regex include("^\\s*#\\s*include\\s+\"([^\"]+)\"");
  for (const char* folder : {"core", "lib", "report", "cli", "ui", "testing"}) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file() || !isProductOrSupportFile(entry.path())) continue;
      const std::string unit = unitOf(fs::relative(entry.path(), root).generic_string());
      graph[unit];
      std::ifstream in(entry.path());
      std::string line;
      std::smatch match;
      while (std::getline(in, line)) {
        if (!std::regex_search(line, match, include)) continue;
        const std::string included = unitOf(match[1].str());
        if (included != unit) graph[unit].insert(included);
      }
    }
  }
  return graph;
}

// The first circle found, as the units along it; empty when there is none.
std::vector<std::string> findCircle(const Graph& graph) {
  std::map<std::string, int> state;  // 1: on the path, 2: done
  std::vector<std::string> path;
  std::vector<std::string> circle;
  std::function<bool(const std::string&)> visit = [&](const std::string& unit) {
    state[unit] = 1;
    path.push_back(unit);
    const auto edges = graph.find(unit);
    if (edges != graph.end()) {
      for (const std::string& next : edges->second) {
        if (state[next] == 1) {
          circle.assign(std::find(path.begin(), path.end(), next), path.end());
          circle.push_back(next);
          return true;
        }
        if (state[next] == 0 && visit(next)) return true;
      }
    }
    path.pop_back();
    state[unit] = 2;
    return false;
  };
  for (const auto& [unit, edges] : graph) {
    if (state[unit] == 0 && visit(unit)) break;
  }
  return circle;
}

TEST(SourceLayout, NoUnitsIncludeEachOtherInACircle) {
  const Graph graph = includeGraph();
  ASSERT_GT(graph.size(), 50u) << "the source tree was not found at " << QUORVEL_SOURCE_DIR;
  const std::vector<std::string> circle = findCircle(graph);
  std::string shown;
  for (const std::string& unit : circle) shown += (shown.empty() ? "" : " -> ") + unit;
  EXPECT_TRUE(circle.empty()) << shown;
}

// The words of a run (report/) serve the command-line tool and the rescue
// window alike: neither they nor the window include the tool's own folder.
TEST(SourceLayout, TheReportAndTheWindowIncludeNothingOfTheTool) {
  const Graph graph = includeGraph();
  for (const auto& [unit, included] : graph) {
    if (unit.rfind("report/", 0) != 0 && unit.rfind("ui/", 0) != 0) continue;
    for (const std::string& other : included) EXPECT_NE(other.rfind("cli/", 0), 0u) << unit << " includes " << other;
  }
}

// The finder itself, on a small graph with and without a circle.
TEST(SourceLayout, TheCircleFinderFindsACircleAndOnlyACircle) {
  EXPECT_TRUE(findCircle({{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}}).empty());
  EXPECT_EQ(findCircle({{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}), (std::vector<std::string>{"a", "b", "c", "a"}));
}

}  // namespace
