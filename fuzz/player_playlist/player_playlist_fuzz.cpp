// Feeds arbitrary bytes to the playlist reader; a playlist that reads without
// error must write and read back to the same bytes. The first item's path and
// the base folder also go through the relative-folder logic.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "player/app/player_paths.h"
#include "player/app/playlist_file.h"

using namespace player::app;
using namespace scene_model;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryStream in(std::span<const uint8_t>(data, size));
  CPlaylistFile playlist;
  const HRESULT hr = playlist.Read(&in, 0, &playlist.embedded);
  if (playlist.items.size() > kMaxPlaylistItems) std::abort();
  if (!playlist.items.empty()) {
    CPlaylistItem& item = *playlist.items.front();
    if (const auto relative = RelativeFolderPath(playlist.baseFolder, item.path)) {
      if (relative->empty() || relative->back() != u'/') std::abort();
    }
    SplitItemPath(item);
  }
  if (FAILED(hr)) return 0;
  MemoryStream first;
  if (FAILED(playlist.Write(&first, 0, &playlist.embedded))) return 0;  // e.g. an embedded source
  CPlaylistFile again;
  MemoryStream back(first.Bytes());
  if (FAILED(again.Read(&back, 0, &again.embedded)) || back.Remaining() != 0) std::abort();
  MemoryStream second;
  if (FAILED(again.Write(&second, 0, &again.embedded)) || second.Bytes() != first.Bytes()) std::abort();
  return 0;
}
