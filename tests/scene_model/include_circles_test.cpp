// The model's files form no include circle: a header and its .cpp are one unit,
// and no unit may reach itself again through the units it includes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Graph = std::map<std::string, std::set<std::string>>;

// The model unit a line includes as "scene_model/NAME.h", or "" for any other line.
// (A hand parse: GCC 12 warns falsely inside std::regex at -O1.)
std::string IncludedUnit(const std::string& line) {
  constexpr auto npos = std::string::npos;
  size_t i = line.find_first_not_of(" \t");
  if (i == npos || line[i] != '#') return {};
  i = line.find_first_not_of(" \t", i + 1);
  if (i == npos || line.compare(i, 7, "include") != 0) return {};
  i = line.find_first_not_of(" \t", i + 7);
  const std::string prefix = "\"scene_model/";
  if (i == npos || line.compare(i, prefix.size(), prefix) != 0) return {};
  i += prefix.size();
  const size_t end = line.find(".h\"", i);
  if (end == npos || end == i) return {};
  const std::string name = line.substr(i, end - i);
  const char* kNameChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
  return name.find_first_not_of(kNameChars) == npos ? name : std::string();
}

// Unit (file name without extension) -> the model's units it includes.
Graph ReadIncludes(const fs::path& folder) {
  Graph graph;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    const std::string unit = entry.path().stem().string();
    auto& edges = graph[unit];
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      const std::string included = IncludedUnit(line);
      if (!included.empty() && included != unit) edges.insert(included);
    }
  }
  return graph;
}

// One circle as "a -> b -> a", or "" when there is none.
std::string FindCircle(const Graph& graph) {
  std::map<std::string, int> state;  // 1 on the current path, 2 done
  std::vector<std::string> path;
  std::string found;
  std::function<bool(const std::string&)> visit = [&](const std::string& unit) {
    state[unit] = 1;
    path.push_back(unit);
    if (auto it = graph.find(unit); it != graph.end()) {
      for (const auto& next : it->second) {
        if (state[next] == 1) {
          bool on = false;
          for (const auto& p : path) {
            on = on || p == next;
            if (on) found += p + " -> ";
          }
          found += next;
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
    if (state[unit] == 0 && visit(unit)) return found;
  }
  return "";
}

TEST(SceneModelStructure, NoIncludeCircles) {
  const char* root = std::getenv("PRISMADEL_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  const Graph graph = ReadIncludes(fs::path(root) / "scene_model");
  ASSERT_GT(graph.size(), 10u);
  EXPECT_EQ(FindCircle(graph), "");
}

TEST(SceneModelStructure, IncludeLinesAreRead) {
  const std::pair<const char*, const char*> cases[] = {
      {"#include \"scene_model/object_record.h\"", "object_record"},
      {"  #  include \"scene_model/a_b2.h\"  // why", "a_b2"},
      {"#include <scene_model/object_record.h>", ""},
      {"// #include \"scene_model/object_record.h\"", ""},
      {"#include \"platform/core/text.h\"", ""},
      {"#include \"scene_model/.h\"", ""},
      {"#include", ""},
  };
  for (const auto& [line, unit] : cases) EXPECT_EQ(IncludedUnit(line), unit) << line;
}

TEST(SceneModelStructure, CirclesAreFound) {
  EXPECT_EQ(FindCircle({{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}), "a -> b -> c -> a");
  EXPECT_EQ(FindCircle({{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}}), "");
}

}  // namespace
