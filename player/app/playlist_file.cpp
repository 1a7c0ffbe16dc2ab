/*
 * Reads and writes playlist records through the record stream and turns each stored item path into
 * one that exists on this machine. OpenPlaylist reads the file and records its folder;
 * ResolvePlaylistItemPath later uses that folder and the stored base folder, with SplitItemPath
 * filling the file name when first needed.
 */
#include "player/app/playlist_file.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/core/file_checks.h"
#include "platform/core/text.h"
#include "player/app/player_paths.h"
#include "scene_model/record_stream.h"

namespace player::app {

using namespace scene_model;

// Items hold only a path and a time; any source kind a newer editor stores is read and kept.
CPlaylistItem::CPlaylistItem() : CdxDataBase(kTag, 0xFFFF) { Reset(); }

// Fields are read in the order Write emits them: header, reserved, path, display time; Clear(true)
// first restores the defaults.
HRESULT CPlaylistItem::Read(ByteStream* stream, uint32_t, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    Clear(true);
    ThrowIfFailed(ReadHeader(stream, *this, kVersion, map));
    reserved = stream->ReadU64();
    ReadString(stream, path);
    displayTime = stream->ReadU32();
  });
}

HRESULT CPlaylistItem::Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    ThrowIfFailed(WriteHeader(stream, *this, kVersion, flags, map));
    stream->WriteU64(reserved);
    WriteString(stream, path);
    stream->WriteU32(displayTime);
  });
}

// fileName is cleared too, so SplitItemPath fills it again for a new path.
void CPlaylistItem::Reset() {
  ResetBase();
  path.clear();
  displayTime = 60;
  reserved = 0;
  fileName.clear();
}

void CPlaylistItem::Clear(bool reset) {
  if (reset) Reset();
}

CPlaylistFile::CPlaylistFile() : CdxDataBase(kTag, 0) { Reset(); }

CPlaylistFile::~CPlaylistFile() { Clear(false); }

HRESULT CPlaylistFile::Read(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    // Earlier items go first; the stream's flags land in the member, while the caller's flags
    // parameter is handed to every item.
    Clear(true);
    if (!stream) ThrowHr(E_POINTER);
    ReadString(stream, baseFolder);
    this->flags = stream->ReadU64();
    // The 16-bit count allows at most 65535 items, each appended as soon as it is read.
    const uint16_t count = stream->ReadU16();
    for (uint16_t i = 0; i < count; ++i) {
      auto item = std::make_unique<CPlaylistItem>();
      ThrowIfFailed(item->Read(stream, flags, map));
      items.push_back(std::move(item));
    }
  });
}

HRESULT CPlaylistFile::Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    if (!stream) ThrowHr(E_POINTER);
    WriteString(stream, baseFolder);
    stream->WriteU64(this->flags);
    // The count is what a reader trusts: never more items than it says.
    const size_t count = items.size() < kMaxPlaylistItems ? items.size() : kMaxPlaylistItems;
    stream->WriteU16(static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i) ThrowIfFailed(items[i]->Write(stream, flags, map));
  });
}

void CPlaylistFile::Reset() {
  ResetBase();
  baseFolder.clear();
  playlistFolder.clear();
  flags = kPlaylistMouseSteps;
}

// Items are dropped even when reset is false; the destructor relies on this.
void CPlaylistFile::Clear(bool reset) {
  items.clear();
  if (reset) Reset();
}

HRESULT OpenPlaylist(CPlaylistFile& playlist, const std::u16string& path) {
  FileStream file;
  // The file is closed and the folder set whatever the open or the read returned.
  HRESULT hr = file.Open(StoredPathToDisk(path), "rb");
  if (SUCCEEDED(hr)) hr = playlist.Read(&file, 0, &playlist.embedded);
  file.Close();
  playlist.playlistFolder = FolderOfPath(path);
  // If getcwd fails the folder stays empty.
  if (playlist.playlistFolder.empty()) {
    // A bare file name lies in the current folder, not in whatever folder start-up moves to.
    if (char* cwd = getcwd(nullptr, 0)) {
      playlist.playlistFolder = platform::Utf8ToUtf16(cwd) + u"/";
      std::free(cwd);
    }
  }
  return hr;
}

void SplitItemPath(CPlaylistItem& item) {
  // Example: D:\Shows\a.pmdl gives a.pmdl; a bare a.pmdl gives an empty name.
  item.fileName = FolderOfPath(item.path).empty() ? std::u16string() : FileNameOfPath(item.path);
}

std::u16string ResolvePlaylistItemPath(const std::u16string& baseFolder, const std::u16string& playlistFolder,
                                       CPlaylistItem& item) {
  // Example: base folder D:\Shows\, stored path D:\Shows\intro\a.pmdl missing here, playlist
  // folder /home/u/list/: the relative folder is ./intro/, so /home/u/list/./intro/a.pmdl is
  // tried.
  if (platform::IsRegularFile(StoredPathToDisk(item.path))) return item.path;
  if (const auto relative = RelativeFolderPath(baseFolder, item.path)) {
    if (item.fileName.empty()) SplitItemPath(item);
    std::u16string moved = playlistFolder + *relative + item.fileName;
    if (platform::IsRegularFile(platform::Utf16ToUtf8(moved))) return moved;
  }
  return item.path;
}

}  // namespace player::app
