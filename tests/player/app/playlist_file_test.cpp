/*
 * Tests the path helpers that turn an item's stored folder into one relative to the playlist, the
 * binary round trip of CPlaylistFile through a MemoryStream, and how reading stops on damaged
 * bytes while keeping the items already read. On disk, it checks that OpenPlaylist sets the
 * playlist folder whether or not the open succeeds, and that ResolvePlaylistItemPath finds
 * documents that were moved together with their playlist.
 */
#include "player/app/playlist_file.h"

#include <fstream>

#include "app_test_env.h"
#include "platform/core/text.h"
#include "player/app/player_paths.h"

using namespace player::app;
using namespace scene_model;

namespace {

using platform::Utf16ToUtf8;

// Worked: from /a/b/c/ to /a/x/y.pmdli the common part is /a/, which is two levels up, so the
// result is ../../x/; a different drive, an item without a folder or an empty origin gives no
// result.
TEST(PlayerPaths, RelativeFolderTable) {
  const struct {
    const char16_t* from;
    const char16_t* to;
    const char16_t* expected;  // null: no relative folder
  } cases[] = {
      {u"C:\\Shows\\List.pmdliq", u"C:\\Shows\\Docs\\A.pmdli", u"./Docs/"},
      {u"C:\\Shows\\Sub\\L.pmdliq", u"C:\\Shows\\Docs\\A.pmdli", u"../Docs/"},
      {u"C:\\Shows\\Doc\\L.pmdliq", u"C:\\Shows\\Docs\\A.pmdli", u"../Docs/"},  // common part ends at a separator
      {u"C:\\A\\L.pmdliq", u"D:\\B\\A.pmdli", nullptr},
      {u"C:\\Shows\\L.pmdliq", u"C:\\Shows\\A.pmdli", u"./"},
      {u"d:\\shows\\", u"D:\\Shows\\Intro\\a.pmdli", u"./Intro/"},  // compared blind to case, kept in the item's
      {u"/home/u/shows/", u"/home/u/shows/Clips/x.pmdli", u"./Clips/"},
      {u"/a/b/c/", u"/a/x/y.pmdli", u"../../x/"},
      {u"/home/u/shows/", u"a.pmdli", nullptr},  // no folder in the item
      {u"", u"/a/b.pmdli", nullptr},
      {u"C:\\Shows/", u"c:/shows\\Docs\\A.pmdli", u"./Docs/"},  // either separator
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.from) + " -> " + Utf16ToUtf8(c.to));
    const auto result = RelativeFolderPath(c.from, c.to);
    // The ASSERT stops the row before a missing result would be dereferenced.
    ASSERT_EQ(result.has_value(), c.expected != nullptr);
    if (c.expected) {
      EXPECT_EQ(*result, c.expected);
    }
  }
}

// The cut keeps everything up to and including the last separator; with no separator the result is
// empty.
TEST(PlayerPaths, FolderOfPathCutsAfterTheLastSeparator) {
  const struct {
    const char16_t* path;
    const char16_t* folder;
  } cases[] = {
      {u"C:\\Lists\\Show.pmdliq", u"C:\\Lists\\"},
      {u"/home/u/Lists/Show.pmdliq", u"/home/u/Lists/"},
      {u"/home/u/Lists/", u"/home/u/Lists/"},
      {u"Show.pmdliq", u""},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderOfPath(c.path), c.folder) << Utf16ToUtf8(c.path);
}

// Writes the whole playlist, with its embedded member as the third argument, and returns the
// bytes.
std::vector<uint8_t> Written(CPlaylistFile& playlist) {
  MemoryStream out;
  EXPECT_EQ(playlist.Write(&out, 0, &playlist.embedded), S_OK);
  return out.Bytes();
}

// Appends an item with the given path and display time; the playlist owns it through a unique_ptr.
void AddItem(CPlaylistFile& playlist, std::u16string path, uint32_t seconds) {
  auto item = std::make_unique<CPlaylistItem>();
  item->path = std::move(path);
  item->displayTime = seconds;
  playlist.items.push_back(std::move(item));
}

TEST(PlaylistFile, RoundTrip) {
  CPlaylistFile playlist;
  EXPECT_EQ(playlist.flags, 1u);  // mouse buttons step unless the file says otherwise
  playlist.baseFolder = u"D:\\Shows\\";
  // The top bit is set to check that all 64 bits of the flags survive.
  playlist.flags = 0x8000000000000005ull;
  AddItem(playlist, u"D:\\Shows\\Intro\\a.pmdli", 10);
  AddItem(playlist, u"/home/u/b.pmdli", 0);
  playlist.items[1]->reserved = 0x1122334455667788ull;
  MemoryStream in(Written(playlist));
  CPlaylistFile back;
  ASSERT_EQ(back.Read(&in, 0, &back.embedded), S_OK);
  // A count of 0 means the reader used up exactly the bytes the writer made.
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(back.baseFolder, u"D:\\Shows\\");
  EXPECT_EQ(back.flags, 0x8000000000000005ull);
  ASSERT_EQ(back.items.size(), 2u);
  EXPECT_EQ(back.items[0]->path, u"D:\\Shows\\Intro\\a.pmdli");
  EXPECT_EQ(back.items[0]->displayTime, 10u);
  EXPECT_EQ(back.items[1]->displayTime, 0u);
  EXPECT_EQ(back.items[1]->reserved, 0x1122334455667788ull);
}

TEST(PlaylistFile, MoreItemsThanTheCountHoldsWriteOnlyTheCount) {
  CPlaylistFile playlist;
  // 65536 items is one more than a 16-bit count holds; only 65535 are written and read back.
  for (int i = 0; i < 65536; ++i) AddItem(playlist, u"x", 1);
  MemoryStream in(Written(playlist));
  CPlaylistFile back;
  ASSERT_EQ(back.Read(&in, 0, &back.embedded), S_OK);
  EXPECT_EQ(back.items.size(), 65535u);
  EXPECT_EQ(in.Remaining(), 0u);  // nothing after the counted items
}

TEST(PlaylistFile, DamagedFilesKeepWhatWasRead) {
  CPlaylistFile playlist;
  playlist.baseFolder = u"/shows/";
  AddItem(playlist, u"/shows/a.pmdli", 5);
  AddItem(playlist, u"/shows/b.pmdli", 5);
  AddItem(playlist, u"/shows/third.pmdli", 5);
  const std::vector<uint8_t> good = Written(playlist);
  // The display time takes the last 4 bytes, so the third path ends 4 bytes before the end.
  const size_t thirdPathEnd = good.size() - 4;  // the display time follows the path

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    HRESULT result;
    size_t items;
  };
  // Cutting 3 bytes before the end of the third path leaves the first two items whole; they are
  // kept, and the result is HR_SHORT_DATA.
  std::vector<uint8_t> truncated(good.begin(), good.begin() + thirdPathEnd - 3);
  std::vector<uint8_t> newer = good;
  // Worked: the base folder "/shows/" takes 2 + 7 × 2 = 16 bytes, the flags take 8 and the count
  // 2, so the first item starts at 26; cutting at 25 ends inside the count.
  const size_t firstItem = 2 + 2 * 7 + 8 + 2;  // base folder, flags, count
  // Raising the first item's version byte gives HR_NEWER_VERSION, with no items read.
  newer[firstItem + 4] = 2;                    // the first item's version
  std::vector<uint8_t> wrongTag = good;
  // The item record's first byte is a tag; any other byte gives TYPE_E_TYPEMISMATCH.
  wrongTag[firstItem] = 'X';
  const Case cases[] = {
      {"ends inside the third path", truncated, HR_SHORT_DATA, 2},
      {"first item from a newer version", newer, HR_NEWER_VERSION, 0},
      {"not an item record", wrongTag, TYPE_E_TYPEMISMATCH, 0},
      {"ends inside the count", std::vector<uint8_t>(good.begin(), good.begin() + 25), HR_SHORT_DATA, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStream in(c.bytes);
    CPlaylistFile back;
    EXPECT_EQ(back.Read(&in, 0, &back.embedded), c.result);
    EXPECT_EQ(back.items.size(), c.items);
  }
}

class PlaylistFiles : public PlayerAppTest {
 protected:
  void WriteFile(const std::filesystem::path& path, CPlaylistFile& playlist) {
    std::filesystem::create_directories(path.parent_path());
    const std::vector<uint8_t> bytes = Written(playlist);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  // A one-byte file is enough for the existence checks that path resolution makes.
  void Touch(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }
  std::u16string U(const std::filesystem::path& p) { return platform::Utf8ToUtf16(p.string()); }
};

TEST_F(PlaylistFiles, OpenSetsThePlaylistFolderWhateverTheResult) {
  CPlaylistFile playlist;
  // Even when the file is missing, the folder is set, ending in "/".
  EXPECT_EQ(OpenPlaylist(playlist, U(root_ / "none" / "list.pmdliq")), HR_FILE_NOT_FOUND);
  EXPECT_EQ(playlist.playlistFolder, U(root_ / "none") + u"/");

  CPlaylistFile saved;
  AddItem(saved, u"/shows/a.pmdli", 7);
  WriteFile(root_ / "list.pmdliq", saved);
  const auto cwd = std::filesystem::current_path();
  // A bare file name is looked up in the current folder; the folder is restored right after,
  // before any ASSERT could leave the test early.
  std::filesystem::current_path(root_);
  EXPECT_EQ(OpenPlaylist(playlist, u"list.pmdliq"), S_OK);  // no folder: the current one
  std::filesystem::current_path(cwd);
  EXPECT_EQ(playlist.playlistFolder, U(root_) + u"/");
  ASSERT_EQ(playlist.items.size(), 1u);
  EXPECT_EQ(playlist.items[0]->displayTime, 7u);
}

TEST_F(PlaylistFiles, MovedPlaylistsFindTheirDocuments) {
  // Saved on Windows below D:\Shows\, copied with its documents to <root>/copy/.
  const auto copy = root_ / "copy";
  Touch(copy / "Intro" / "a.pmdli");
  Touch(copy / "beside.pmdli");
  Touch(root_ / "stored" / "here.pmdli");
  Touch(copy / "here.pmdli");
  const std::u16string folder = U(copy) + u"/";
  // Rule shown by the rows: a stored path that exists is kept; otherwise the item's folder
  // relative to the base is joined to the playlist folder, if a file exists there; otherwise the
  // stored path is returned unchanged, as for "nowhere" and for "other drive".
  const struct {
    const char* name;
    std::u16string base, path, expected;
  } cases[] = {
      {"sub-folder, other case in the base", u"d:\\shows\\", u"D:\\Shows\\Intro\\a.pmdli",
       folder + u"./Intro/a.pmdli"},
      {"directly in the base folder", u"D:\\Shows\\", u"D:\\Shows\\beside.pmdli", folder + u"./beside.pmdli"},
      {"made here, moved", u"/old/shows/", u"/old/shows/Intro/a.pmdli", folder + u"./Intro/a.pmdli"},
      {"stored path exists", U(root_ / "stored") + u"/", U(root_ / "stored" / "here.pmdli"),
       U(root_ / "stored" / "here.pmdli")},
      {"nowhere", u"D:\\Shows\\", u"D:\\Shows\\Gone\\x.pmdli", u"D:\\Shows\\Gone\\x.pmdli"},
      {"other drive", u"D:\\Shows\\", u"E:\\Intro\\a.pmdli", u"E:\\Intro\\a.pmdli"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPlaylistItem item;
    item.path = c.path;
    // The arguments are the base folder saved in the playlist, the playlist's current folder, and
    // the item.
    const std::u16string resolved = ResolvePlaylistItemPath(c.base, folder, item);
    EXPECT_EQ(resolved, c.expected);
  }
}

}  // namespace
