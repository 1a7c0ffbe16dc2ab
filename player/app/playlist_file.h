// Playlist files (".pmdliq"): documents shown one after the other, each for its
// own number of seconds. The stored form follows the document format's record
// stream: the base folder string, 64-bit flags, a 16-bit item count and the
// item records. Item paths are resolved when played: as stored, or relative to
// where the playlist lies now, so a playlist moved with its documents plays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene_model/cdx_data_base.h"
#include "scene_model/data_file.h"
#include "scene_model/embedded_data_map.h"
#include "scene_model/format_constants.h"

namespace player::app {

// Bit 0: the left, right and middle mouse buttons step through the playlist.
inline constexpr uint64_t kPlaylistMouseSteps = 0x1;
// The item count is stored in 16 bits.
inline constexpr size_t kMaxPlaylistItems = 65535;

class CPlaylistItem : public scene_model::CdxDataBase {
 public:
  static constexpr uint32_t kTag = scene_model::format::MakeTag("[qi]");
  static constexpr uint32_t kVersion = 1;

  CPlaylistItem();

  HRESULT Read(scene_model::ByteStream* stream, uint32_t flags, scene_model::EmbeddedDataMap* map) override;
  HRESULT Write(scene_model::ByteStream* stream, uint32_t flags, scene_model::EmbeddedDataMap* map) override;
  void Reset() override;
  void Clear(bool reset) override;

  std::u16string path;          // as saved
  uint32_t displayTime = 60;    // seconds
  uint64_t reserved = 0;        // carried unchanged
  std::u16string fileName;      // not stored: the path's last part, filled by SplitItemPath
};

class CPlaylistFile : public scene_model::CdxDataBase {
 public:
  static constexpr uint32_t kTag = scene_model::format::MakeTag("Q(c)");
  using Items = std::vector<std::unique_ptr<CPlaylistItem>>;

  CPlaylistFile();
  ~CPlaylistFile() override;
  CPlaylistFile(const CPlaylistFile&) = delete;
  CPlaylistFile& operator=(const CPlaylistFile&) = delete;

  // A failed read keeps the items read before the failure.
  HRESULT Read(scene_model::ByteStream* stream, uint32_t flags, scene_model::EmbeddedDataMap* map) override;
  // Writes at most kMaxPlaylistItems items, exactly as many as the stored count says.
  HRESULT Write(scene_model::ByteStream* stream, uint32_t flags, scene_model::EmbeddedDataMap* map) override;
  // Folders emptied and flags 1; the items stay.
  void Reset() override;
  void Clear(bool reset) override;

  std::u16string baseFolder;      // the folder item paths were relative to when saved
  std::u16string playlistFolder;  // not stored: the folder of the file opened, ending with '/'
  uint64_t flags = kPlaylistMouseSteps;
  Items items;
  scene_model::EmbeddedDataMap embedded;
};

// Opens and reads a playlist file (UTF-8 on disk). 0x80070002, 0x80070005 or
// 0x80070006 when it cannot be opened, the read's result otherwise. Whatever
// the result, the playlist folder becomes the file's folder, or the current
// folder for a path without one.
HRESULT OpenPlaylist(CPlaylistFile& playlist, const std::u16string& path);

// Fills the item's file name from its path (empty when the path has no folder).
void SplitItemPath(CPlaylistItem& item);

// The path to load for an item: the stored path when it exists, else the
// playlist folder + the item's folder relative to the base folder + its file
// name when that exists, else the stored path (whose load then fails).
std::u16string ResolvePlaylistItemPath(const std::u16string& baseFolder, const std::u16string& playlistFolder,
                                       CPlaylistItem& item);

}  // namespace player::app
