/*
 * Loads one item's document and, on failure, names the most likely cause in the log and in the
 * caller's problem text.
 */
#include "player/app/playlist_item.h"

#include <fmt/printf.h>

#include "platform/core/file_checks.h"
#include "player/app/playlist_file.h"
#include "player/runtime/base/diagnostic_log.h"
#include "scene_model/record_stream.h"

namespace player::app {

using namespace scene_model;

HRESULT LoadPlaylistItem(CdxDataFile& document, const std::u16string& path, std::string* problem) {
  const std::string disk = StoredPathToDisk(path);
  const HRESULT hr = document.Load(disk.c_str());
  // problem must be non-null; it is emptied after the load, so only a failure leaves text there.
  problem->clear();
  if (SUCCEEDED(hr)) return hr;
  std::string why;
  // Causes are checked in order: a non-file entry, a missing entry, then the load's code; any
  // other code counts as damage.
  if (const char* kind = platform::NonFileKind(disk)) {
    why = std::string("it is ") + kind + ", not a file";
  } else if (!platform::EntryExists(disk)) {
    why = "there is no file of that name";
  } else if (hr == E_ACCESSDENIED) {
    why = "it may not be read";
  } else if (hr == HR_NEWER_VERSION) {
    why = "it needs a newer version of this product";
  } else {
    why = "it is damaged or no document of this product";
  }
  player::runtime::WriteLog(hr, "Playlist item \"%s\" not loaded: %s", disk, why);
  *problem = fmt::sprintf("playlist item \"%s\" not loaded (0x%08X): %s", disk, static_cast<unsigned>(hr), why);
  return hr;
}

}  // namespace player::app
