/*
 * Checks texture albums built from album records: which pictures make it into an album, how
 * NextAlbumTexture hands them out in turn, how a folder entry steps through its files, and how
 * empty and address-based albums behave. CreateTextureAlbum registers each album by its number so
 * FindTextureAlbum can find it later, which is why TearDown releases every album before the base
 * fixture ends.
 */
#include <gtest/gtest.h>

#include "player/runtime/textures/texture_album.h"
#include "texture_fixture.h"

using namespace player::runtime;
using namespace scene_model;
using namespace texture_test;

namespace {

class TextureAlbumTest : public TextureTest {
 protected:
  void TearDown() override {
    ReleaseAllTextureAlbums();
    TextureTest::TearDown();
  }
};

// Entry starts null, so a call that fails without writing records a null in the result.
std::vector<CdxTexture*> HandOut(RuntimeTextureAlbum* album, platform::gfx::Device* device, int count) {
  std::vector<CdxTexture*> got;
  for (int i = 0; i < count; ++i) {
    CdxTexture* entry = nullptr;
    EXPECT_EQ(NextAlbumTexture(album, &entry, device), S_OK);
    got.push_back(entry);
  }
  return got;
}

}  // namespace

TEST_F(TextureAlbumTest, PicturesThatLoadAreHandedOutInTurn) {
  CdxDataTextureAlbum record(4);
  record.AddPictureFile(Write("one.bmp", Bmp(4, 4)));
  record.AddPictureFolder(u"");  // refused: a picture without a source, which cannot be acquired
  record.AddPictureFile(Write("three.bmp", Bmp(4, 4)));

  RuntimeTextureAlbum* album = nullptr;
  ASSERT_EQ(CreateTextureAlbum(&album, Device(), record), S_OK);
  ASSERT_EQ(FindTextureAlbum(4), album);
  EXPECT_EQ(FindTextureAlbum(5), nullptr);
  // Of the three sources, the empty folder is dropped, leaving the two files.
  ASSERT_EQ(album->Textures().size(), 2u);

  const auto& pictures = album->Textures();
  const std::vector<CdxTexture*> got = HandOut(album, Device(), 4);
  EXPECT_EQ(got[0], pictures.front());
  EXPECT_EQ(got[1], pictures.back());
  EXPECT_EQ(got[2], pictures.front());
  EXPECT_EQ(got[3], pictures.back());
  // Each hand-out counts a pending use on the picture returned; the front one was handed out twice
  // in four calls.
  EXPECT_EQ(pictures.front()->PendingUses(), 2u);
  EXPECT_FALSE(album->HasAlpha());
}

// A folder becomes one album entry whose path moves to the next file on each hand-out; with two
// files the third call returns to the first path.
TEST_F(TextureAlbumTest, FolderAlbumStepsWhileInUse) {
  for (const char* name : {"a.bmp", "b.bmp"}) Write(std::string("folder/") + name, Bmp(2, 2));
  CdxDataTextureAlbum record(1);
  record.AddPictureFolder(Folder("folder"));
  RuntimeTextureAlbum* album = nullptr;
  ASSERT_EQ(CreateTextureAlbum(&album, Device(), record), S_OK);
  ASSERT_EQ(album->Textures().size(), 1u);
  CdxTexture* entry = album->Textures()[0];
  std::vector<std::u16string> paths;
  for (int i = 0; i < 3; ++i) {
    CdxTexture* out = nullptr;
    ASSERT_EQ(NextAlbumTexture(album, &out, Device()), S_OK);
    EXPECT_EQ(out, entry);
    paths.push_back(entry->path);
  }
  EXPECT_NE(paths[0], paths[1]);
  EXPECT_EQ(paths[0], paths[2]);
}

TEST_F(TextureAlbumTest, EmptyAlbums) {
  CdxDataTextureAlbum record(9);
  RuntimeTextureAlbum runtime;
  EXPECT_EQ(LoadTextureAlbum(runtime, record, Device()), S_FALSE);
  // The sentinel shows that the failing call leaves the output untouched.
  CdxTexture* untouched = reinterpret_cast<CdxTexture*>(0x1);
  EXPECT_EQ(NextAlbumTexture(&runtime, &untouched, Device()), MakeHr(0x800700E8u));
  EXPECT_EQ(untouched, reinterpret_cast<CdxTexture*>(0x1));

  // An album made from an address is not supported; it stays, empty.
  CdxDataTextureAlbum fromUrl(2);
  fromUrl.SetSourceUrl(u"http://127.0.0.1:9/album");
  RuntimeTextureAlbum* album = nullptr;
  ASSERT_EQ(CreateTextureAlbum(&album, Device(), fromUrl), S_OK);
  EXPECT_TRUE(album->Textures().empty());
  RuntimeTextureAlbum direct;
  EXPECT_EQ(LoadTextureAlbum(direct, fromUrl, Device()), E_NOTIMPL);
  // Both a null texture and a default-constructed one are refused with E_POINTER.
  EXPECT_EQ(AddAlbumTexture(&direct, nullptr), E_POINTER);
  CdxTexture bare;
  EXPECT_EQ(AddAlbumTexture(&direct, &bare), E_POINTER);
}
