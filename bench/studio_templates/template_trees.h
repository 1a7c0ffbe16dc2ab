// What the template benchmarks share: a scratch installed tree with 20 local
// templates in "Demos" and an empty per-user tree, and catalogue texts.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "studio/document/templates/template_catalogue.h"
#include "studio/document/templates/template_folders.h"

namespace bench_templates {

// Removed at the end.
class Trees {
 public:
  Trees() {
    char tmpl[] = "/tmp/prismadel-catalogue-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) return;
    root_ = tmpl;
    folders.installed = (root_ / "installed").string() + "/";
    folders.user = (root_ / "user").string() + "/";
    std::filesystem::create_directories(root_ / "installed" / "Demos");
    for (int i = 0; i < 20; ++i)
      std::ofstream(root_ / "installed" / "Demos" / ("Local" + std::to_string(i) + ".pmdlit")) << "x";
  }
  ~Trees() {
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }
  bool ok() const { return !root_.empty(); }
  void ClearUser() { std::filesystem::remove_all(root_ / "user"); }
  std::filesystem::path root() const { return root_; }

  studio::document::templates::TemplateFolders folders;

 private:
  std::filesystem::path root_;
};

// `entries` entries, entry i in group i % groups ("Demos" when there is one group).
inline std::string Catalogue(int entries, int groups) {
  std::string text = std::string(studio::document::templates::kCatalogueMarker) + "\n";
  for (int i = 0; i < entries; ++i) {
    const std::string group = groups == 1 ? "Demos" : "Group " + std::to_string(i % groups);
    text += "+\"" + group + "\\Template " + std::to_string(i) + "\" remote" + std::to_string(i) + "\n";
  }
  return text;
}

}  // namespace bench_templates
