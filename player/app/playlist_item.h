// One playlist item's document loaded, with a failure said in words.
#pragma once

#include <string>

#include "platform/core/hresult.h"
#include "scene_model/data_file.h"

namespace player::app {

// Loads an item's document from the path ResolvePlaylistItemPath gave. The
// error scene shows only a code: a failure is said in the log with the item's
// path and why (what stands there when it is no file), and that line, code
// included, is left in *problem for the trace; *problem is emptied on success.
HRESULT LoadPlaylistItem(scene_model::CdxDataFile& document, const std::u16string& path, std::string* problem);

}  // namespace player::app
