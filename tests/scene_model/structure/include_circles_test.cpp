// The model's files form no include circle: a header and its .cpp are one unit,
// and no unit may reach itself again through the units it includes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Graph = std::map<std::string, std::set<std::string>>;

// Unit (file name without extension) -> the model's units it includes.
Graph ReadIncludes(const fs::path& folder) {
  Graph graph;
  const std::regex include(R"(^\s*#\s*include\s*"scene_model/([A-Za-z0-9_]+)\.h")");
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    const std::string unit = entry.path().stem().string();
    auto& edges = graph[unit];
    std::ifstream in(entry.path());
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
      if (std::regex_search(line, m, include) && m[1] != unit) edges.insert(m[1]);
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

TEST(SceneModelStructure, CirclesAreFound) {
  EXPECT_EQ(FindCircle({{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}), "a -> b -> c -> a");
  EXPECT_EQ(FindCircle({{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}}), "");
}

}  // namespace
