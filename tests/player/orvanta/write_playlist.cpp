// Writes a playlist for the end-to-end tests: write_playlist OUT.pmdliq ITEM...
// Each item is stored as given (with 60 seconds, or the N seconds of an ITEM
// written PATH@N); the base folder is the playlist's own, so relative
// resolution works when the files move together.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/text.h"
#include "player/app/playlist_file.h"
#include "scene_model/record_stream.h"

using namespace player::app;
using namespace scene_model;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: write_playlist OUT.pmdliq ITEM...\n");
    return 2;
  }
  const std::string out = argv[1];
  CPlaylistFile playlist;
  const size_t slash = out.rfind('/');
  playlist.baseFolder = platform::Utf8ToUtf16(slash == std::string::npos ? std::string() : out.substr(0, slash + 1));
  for (int i = 2; i < argc; ++i) {
    auto item = std::make_unique<CPlaylistItem>();
    std::string path = argv[i];
    if (const size_t at = path.rfind('@'); at != std::string::npos) {
      item->displayTime = static_cast<uint32_t>(std::stoul(path.substr(at + 1)));
      path.resize(at);
    }
    item->path = platform::Utf8ToUtf16(path);
    playlist.items.push_back(std::move(item));
  }
  FileStream file;
  if (FAILED(file.Open(out, "wb")) || FAILED(playlist.Write(&file, 0, &playlist.embedded)) || !file.Close()) {
    std::fprintf(stderr, "write_playlist: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
