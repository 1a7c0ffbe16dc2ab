/*
 * Tests the logic behind the story-album and picture-album dialogs without any window. Editors
 * copy an album, are changed through plain calls, and write back only when Ok succeeds.
 * ScriptedPrompts stands in for every question: it records each text in asked and answers from the
 * queue in answers. NamedChecks is passed as the check on pictures and feeds. The album managers
 * take a callback in place of the edit dialog, so a test decides whether that dialog was
 * confirmed. The last tests run StandardInputChecks against real temporary files and a loopback
 * HTTP server.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/net/loopback_http_server.h"
#include "scene_model/data_file.h"
#include "scene_model/embedded_data_map.h"
#include "scene_model/text_fields.h"
#include "scripted_prompts.h"
#include "studio/dialogs/logic/picture_album_logic.h"
#include "studio/dialogs/logic/story_album_logic.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::dialogs {
namespace {

// Builds a clock field marker after the given prefix, so the same field can be written in its
// stored long form and in its shown short form.
std::u16string Marker(std::u16string_view prefix) { return std::u16string(prefix) + u"Clock=%c>"; }

// Makes a text article from title, body and footer. SetLines takes pointers, and the by-value
// parameters keep the strings alive for the call.
CdxDataText Article(std::u16string title, std::u16string body, std::u16string footer) {
  CdxDataText text;
  text.SetLines(&title, &body, &footer);
  return text;
}

// Makes an RSS-type entry that carries only a source address; ArticleContentText shows that
// address where a title would be.
CdxDataText Feed(const std::u16string& url) {
  CdxDataText text;
  text.SetSourceUrl(url);
  return text;
}

// Story albums ------------------------------------------------------------------

TEST(StoryAlbumList, ArticleTextsShowOneLine) {
  // The long marker must reach the list in its short form, as the sixth case checks.
  const std::u16string longMarker = Marker(kFieldMarkerPrefix);
  // Each case pairs an entry with its expected one-line list text and type column. The first
  // non-empty of title, body and footer is shown. A \r\n pair, a lone \r and a lone \n each become
  // one ¶, and a tab becomes a space, so a\rb\nc\td shows as a¶b¶c d.
  const struct {
    CdxDataText article;
    std::u16string content;
    std::u16string type;
  } cases[] = {
      {Article(u"Title", u"Body", u"Foot"), u"Title", u"Text"},
      {Article(u"", u"Body", u"Foot"), u"Body", u"Text"},
      {Article(u"", u"", u"Only footer"), u"Only footer", u"Text"},
      {Article(u"one\r\ntwo", u"", u""), u"one\u00B6two", u"Text"},
      {Article(u"a\rb\nc\td", u"", u""), u"a\u00B6b\u00B6c d", u"Text"},
      {Article(u"Now " + longMarker, u"", u""), u"Now " + Marker(kShortFieldMarkerPrefix), u"Text"},
      {Feed(u"http://127.0.0.1/feed.xml"), u"http://127.0.0.1/feed.xml", u"RSS"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ArticleContentText(c.article), c.content);
    EXPECT_EQ(ArticleTypeText(c.article), c.type);
  }
}

// Holds a three-entry album: a plain article, one whose title has a field marker and whose body
// has two lines, and a feed. Each test builds its own editor on it.
struct StoryFixture : ::testing::Test {
  void SetUp() override {
    album.SetName(&name);
    album.AddText(Article(u"First", u"", u""));
    album.AddText(Article(u"Clock " + Marker(kFieldMarkerPrefix), u"body\r\nline", u""));
    album.AddText(Feed(u"http://127.0.0.1/news"));
  }
  // Reads the album itself rather than an editor, so it shows only what was actually written back.
  std::vector<std::u16string> Titles() const {
    std::vector<std::u16string> out;
    for (const auto& t : album.TextList()) out.push_back(ArticleContentText(*t));
    return out;
  }
  std::u16string name = u"News";
  CdxDataTextAlbum album{1};
  ScriptedPrompts prompts;
  NamedChecks checks;
};

TEST_F(StoryFixture, OkRewritesTheAlbumInListOrderAndCancelLeavesIt) {
  {
    // This editor goes out of scope without Ok, so its move and its addition must never reach the
    // album.
    StoryAlbumEditor cancelled(album, prompts, checks);
    cancelled.selected = 0;
    cancelled.MoveDown();
    cancelled.AddText({u"Added", u"", u""});
  }  // closed without OK
  EXPECT_EQ(Titles().size(), 3u);
  EXPECT_EQ(Titles()[0], u"First");

  StoryAlbumEditor editor(album, prompts, checks);
  EXPECT_EQ(editor.name, u"News");
  editor.name = u"Renamed";
  editor.selected = 0;
  editor.MoveUp();  // first: nothing
  EXPECT_EQ(editor.selected, 0);
  // Swaps entries 0 and 1, which the expected final order below shows.
  editor.MoveDown();
  editor.selected = 2;
  editor.MoveDown();  // last: nothing
  EXPECT_EQ(editor.selected, 2);
  // Text typed with \n is stored with \r\n, as the check on TextList()[3] shows, while the list
  // still shows a ¶.
  editor.AddText({u"two\nlines", u"", u""});
  ASSERT_TRUE(editor.Ok());
  EXPECT_EQ(album.Name(), u"Renamed");
  EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"Clock " + Marker(kShortFieldMarkerPrefix), u"First",
                                                    u"http://127.0.0.1/news", u"two\u00B6lines"}));
  EXPECT_EQ(album.TextList()[3]->Title(), u"two\r\nlines");
  // None of these steps asks the user anything.
  EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(StoryFixture, EditingAFieldArticleStoresItBackUnchanged) {
  StoryAlbumEditor editor(album, prompts, checks);
  editor.selected = 1;
  ASSERT_EQ(editor.SelectedKind(), ArticleKind::Text);
  // The editing copy shows short markers and \n line breaks. Storing it back must restore the long
  // marker and \r\n exactly.
  const TextLines shown = editor.SelectedLinesForEditing();
  EXPECT_EQ(shown[0], u"Clock " + Marker(kShortFieldMarkerPrefix));
  EXPECT_EQ(shown[1], u"body\nline");
  editor.StoreSelectedLines(shown);
  ASSERT_TRUE(editor.Ok());
  EXPECT_EQ(album.TextList()[1]->Title(), u"Clock " + Marker(kFieldMarkerPrefix));
  EXPECT_EQ(album.TextList()[1]->Body(), u"body\r\nline");
}

TEST_F(StoryFixture, OkGuardsTheNameAndAnEmptyAlbum) {
  StoryAlbumEditor editor(album, prompts, checks);
  // An empty name blocks Ok and shows the AlbumNameMissing message once.
  editor.name.clear();
  EXPECT_FALSE(editor.Ok());
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0], DialogMessageText(DialogMessage::AlbumNameMissing));

  editor.name = u"Empty";
  // Row 0 is deleted on each pass, and a queued Yes confirms each deletion, so three passes empty
  // the list.
  for (int i = 0; i < 3; ++i) {
    editor.selected = 0;
    prompts.answers.push_back(PromptAnswer::Yes);
    editor.DeleteSelected();
  }
  EXPECT_EQ(editor.Count(), 0u);
  // Ok on an empty album asks first. No keeps the dialog open and the album untouched; Yes writes
  // the empty list and the new name.
  prompts.answers.push_back(PromptAnswer::No);
  EXPECT_FALSE(editor.Ok());
  EXPECT_EQ(album.TextList().size(), 3u);  // untouched while the dialog stays
  prompts.answers.push_back(PromptAnswer::Yes);
  EXPECT_TRUE(editor.Ok());
  EXPECT_TRUE(album.TextList().empty());
  EXPECT_EQ(album.Name(), u"Empty");
}

TEST_F(StoryFixture, FeedsThatDoNotAnswerAreAWarningTheUserMayPass) {
  StoryAlbumEditor editor(album, prompts, checks);
  // An empty address is refused without any message.
  EXPECT_FALSE(editor.AddFeed(u""));
  EXPECT_TRUE(prompts.asked.empty());
  // Not a web address: refused without a question.
  EXPECT_FALSE(editor.AddFeed(u"ftp://127.0.0.1/feed"));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0].find(u"Add it anyway"), std::u16string::npos);
  // A feed that does not answer now: No keeps it out, Yes adds it (prepared offline).
  prompts.answers = {PromptAnswer::No, PromptAnswer::Yes};
  EXPECT_FALSE(editor.AddFeed(u"http://127.0.0.1/bad"));
  ASSERT_EQ(prompts.asked.size(), 2u);
  EXPECT_NE(prompts.asked[1].find(u"http://127.0.0.1/bad"), std::u16string::npos);
  EXPECT_NE(prompts.asked[1].find(u"Add it anyway"), std::u16string::npos);
  // An https address is accepted too, and the queued Yes lets this feed in although it does not
  // answer.
  EXPECT_TRUE(editor.AddFeed(u"https://127.0.0.1/bad-later"));
  // Row 2 is the fixture's feed, so SelectedKind is Feed and the address setters apply to it.
  editor.selected = 2;
  ASSERT_EQ(editor.SelectedKind(), ArticleKind::Feed);
  prompts.answers = {PromptAnswer::No};
  // No refuses the address that does not answer, and the mailto and empty addresses are refused as
  // well; all three leave the stored address as it was.
  EXPECT_FALSE(editor.SetSelectedAddress(u"http://127.0.0.1/bad2"));
  EXPECT_FALSE(editor.SetSelectedAddress(u"mailto:news@example.com"));
  EXPECT_FALSE(editor.SetSelectedAddress(u""));
  EXPECT_EQ(editor.SelectedAddress(), u"http://127.0.0.1/news");
  prompts.answers = {PromptAnswer::Yes};
  EXPECT_TRUE(editor.SetSelectedAddress(u"http://127.0.0.1/bad3"));
  EXPECT_EQ(editor.SelectedAddress(), u"http://127.0.0.1/bad3");
  // No answer is queued here, so a working feed must be added without a question.
  EXPECT_TRUE(editor.AddFeed(u"http://127.0.0.1/good"));
  ASSERT_TRUE(editor.Ok());
  // Five entries: the fixture's three, with the feed now at bad3, then bad-later and good appended
  // in that order.
  EXPECT_EQ(Titles().size(), 5u);
  EXPECT_EQ(Titles()[3], u"https://127.0.0.1/bad-later");
  EXPECT_EQ(Titles().back(), u"http://127.0.0.1/good");
}

TEST(StoryAlbumManagerTest, AddCancelLeavesNoAlbumAndDeleteAsks) {
  CdxDataFile document;
  StoryAlbumManager manager(document);
  // The callback stands in for the edit dialog. Returning false means it was cancelled, so the new
  // album is removed and the manager reports no modification.
  manager.Add([](CdxDataTextAlbum&) { return false; });
  EXPECT_TRUE(document.TextAlbumMap().empty());
  EXPECT_FALSE(manager.Modified());

  manager.Add([](CdxDataTextAlbum& album) {
    const std::u16string name = u"Kept";
    album.SetName(&name);
    return true;
  });
  ASSERT_EQ(manager.Rows().size(), 1u);
  EXPECT_EQ(manager.Rows()[0].name, u"Kept");
  EXPECT_TRUE(manager.Modified());

  ScriptedPrompts prompts;
  // Deletion asks first. No keeps the album; Yes removes it from the document and from Rows.
  manager.selected = 0;
  prompts.answers = {PromptAnswer::No};
  manager.DeleteSelected(prompts);
  EXPECT_EQ(document.TextAlbumMap().size(), 1u);
  prompts.answers = {PromptAnswer::Yes};
  manager.DeleteSelected(prompts);
  EXPECT_TRUE(document.TextAlbumMap().empty());
  EXPECT_TRUE(manager.Rows().empty());
}

// Addresses ---------------------------------------------------------------------

TEST(WebAddress, NormalisedOrRefused) {
  const struct {
    std::u16string typed;
    std::optional<std::u16string> result;
  } cases[] = {
      {u"", u""},
      {u"example.com/feed", u"http://example.com/feed"},
      {u"localhost:8080/feed", u"http://localhost:8080/feed"},
      {u"http:\\\\host\\a?x\\y", u"http://host/a?x\\y"},
      {u"HTTPS://host/a", u"HTTPS://host/a"},
      {u"ftp://host/file", std::nullopt},
      {u"file:///etc/passwd", std::nullopt},
      {u"javascript:alert(1)", std::nullopt},
      {u"http://host/" + std::u16string(2100, u'a'), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeWebAddress(c.typed), c.result);

  // AcceptWebAddress shows one message only for the refused address, and returns the normalised
  // address without asking.
  ScriptedPrompts prompts;
  EXPECT_EQ(AcceptWebAddress(u"ftp://host/f", prompts), std::nullopt);
  EXPECT_EQ(AcceptWebAddress(u"host/f", prompts), u"http://host/f");
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0], u"The address must start with http:// or https://.\n\nftp://host/f");
}

// Picture albums ----------------------------------------------------------------

CdxDataTexture EmbeddedPicture(const std::u16string& name) {
  // Makes a picture whose source is an embedded entry looked up by name.
  CdxDataTexture picture;
  picture.AssignSource(SourceKind::Embedded, Guid{}, 0, name);
  return picture;
}

// Holds a four-source album (file, embedded, folder and URL). Its embedded entry is found in map
// with status S_OK.
struct PictureFixture : ::testing::Test {
  void SetUp() override {
    EmbeddedDataEntry entry;
    entry.status = S_OK;
    map.Put(u"packed.png", entry);
    album.SetMap(&map);
    album.SetName(&name);
    album.AddPictureFile(u"/pictures/a.png");
    album.AddPictureCopy(EmbeddedPicture(u"packed.png"));
    album.AddPictureFolder(u"/pictures/holiday/");
    album.AddPictureUrl(u"http://127.0.0.1/p.jpg");
    // LastPictureFolder outlives each test and AddFiles changes it, so it is cleared here so that
    // FileChooserFolder starts from its default.
    LastPictureFolder().clear();
  }
  std::vector<std::pair<SourceKind, std::u16string>> Sources() const {
    std::vector<std::pair<SourceKind, std::u16string>> out;
    for (const auto& p : album.PictureList()) out.emplace_back(p->GetSourceKind(), p->SourceText());
    return out;
  }
  std::u16string name = u"Pictures";
  EmbeddedDataMap map;
  CdxDataTextureAlbum album{3};
  ScriptedPrompts prompts;
  NamedChecks checks;
};

TEST_F(PictureFixture, OkKeepsEmbeddedSourcesInTheirPlace) {
  // -1 marks a new album that has no references.
  PictureAlbumEditor editor(album, -1, prompts, checks);
  ASSERT_EQ(editor.Rows().size(), 4u);
  EXPECT_EQ(editor.Rows()[1].type, u"Embedded");
  EXPECT_EQ(editor.Rows()[1].text, u"packed.png");
  editor.selected = 1;
  // Moves the embedded row above the file. After Ok it must still be embedded under the same name,
  // not turned into a file.
  editor.MoveUp();
  ASSERT_TRUE(editor.Ok());
  const auto sources = Sources();
  ASSERT_EQ(sources.size(), 4u);
  EXPECT_EQ(sources[0], std::make_pair(SourceKind::Embedded, std::u16string(u"packed.png")));
  EXPECT_EQ(sources[1], std::make_pair(SourceKind::File, std::u16string(u"/pictures/a.png")));
  EXPECT_TRUE(prompts.asked.empty());  // a new album (-1) is never asked about references
}

TEST_F(PictureFixture, FolderAlbumShorterThanItsReferences) {
  // The album has 4 sources but 5 references, so Ok asks once about them. Yes pads the album to 5
  // and closes, No closes with 4, and Cancel keeps the dialog open with 4.
  const struct {
    PromptAnswer answer;
    bool closes;
    size_t sources;
  } cases[] = {{PromptAnswer::Yes, true, 5}, {PromptAnswer::No, true, 4}, {PromptAnswer::Cancel, false, 4}};
  for (const auto& c : cases) {
    // A fresh copy on each pass keeps the fixture's album at 4 sources for the next case.
    CdxDataTextureAlbum copy;
    copy.CopyFrom(album, &map);
    PictureAlbumEditor editor(copy, 5, prompts, checks);
    EXPECT_EQ(editor.ReferenceText(), u"5");
    prompts.answers = {c.answer};
    prompts.asked.clear();
    EXPECT_EQ(editor.Ok(), c.closes);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_NE(prompts.asked[0].find(u"the 5 object materials"), std::u16string::npos);
    EXPECT_EQ(copy.PictureList().size(), c.sources);
  }
  CdxDataTextureAlbum copy;
  copy.CopyFrom(album, &map);
  PictureAlbumEditor editor(copy, 5, prompts, checks);
  prompts.answers = {PromptAnswer::Yes};
  ASSERT_TRUE(editor.Ok());
  // The copies follow the folder they copy.
  for (size_t i = 2; i < 4; ++i) {
    // The padding copy is inserted right after the folder it repeats, which moves the URL to index
    // 4.
    EXPECT_EQ(copy.PictureList()[i]->GetSourceKind(), SourceKind::Folder);
    EXPECT_EQ(copy.PictureList()[i]->SourceText(), u"/pictures/holiday/");
  }
  EXPECT_EQ(copy.PictureList()[4]->GetSourceKind(), SourceKind::Url);
}

TEST_F(PictureFixture, AddAndEditRowsAndRefuseBadPictures) {
  PictureAlbumEditor editor(album, 0, prompts, checks);
  // With LastPictureFolder empty, the chooser starts in the given folder with a slash added.
  EXPECT_EQ(editor.FileChooserFolder(u"/home/u/Pictures"), u"/home/u/Pictures/");
  // bad.png fails to load and is reported, and the empty name is skipped without a message. Two
  // rows are added (4 to 6), the first new one (row 4) is selected, and the last file's folder
  // becomes LastPictureFolder.
  editor.AddFiles({u"/x/one.png", u"/x/bad.png", u"", u"/y/three.png"});
  ASSERT_EQ(editor.Rows().size(), 6u);
  EXPECT_EQ(editor.selected, 4);
  EXPECT_EQ(editor.Rows()[4].type, u"File");
  EXPECT_EQ(LastPictureFolder(), u"/y/");
  EXPECT_EQ(editor.FileChooserFolder(u"/home/u/Pictures"), u"/y/");
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0], u"The picture file could not be loaded.\n\n/x/bad.png");

  editor.selected = 0;
  // A replacement file that fails to load leaves the row's old source in place.
  editor.EditFile(u"/x/bad2.png");
  EXPECT_EQ(editor.Rows()[0].text, u"/pictures/a.png");
  editor.selected = 3;
  editor.EditUrl(u"");  // clearing a download address removes it
  EXPECT_EQ(editor.Rows().size(), 5u);
  // A URL row is shown with the type Download.
  editor.AddUrl(u"http://127.0.0.1/q.png");
  EXPECT_EQ(editor.Rows().back().type, u"Download");

  // A folder without pictures: Yes chooses again, No adds it anyway.
  const std::string empty = ::testing::TempDir() + "album_empty_folder";
  std::filesystem::create_directories(empty);
  // Widens byte by byte, which gives the right path only for an ASCII temporary directory.
  const std::u16string folder(empty.begin(), empty.end());
  prompts.answers = {PromptAnswer::Yes, PromptAnswer::No};
  // Yes asks to choose again and adds nothing. No adds the empty folder with a trailing slash and
  // selects the new last row.
  EXPECT_EQ(editor.AddFolder(folder), FolderStep::ChooseAgain);
  EXPECT_EQ(editor.AddFolder(folder), FolderStep::Done);
  EXPECT_EQ(editor.Rows().back().text, folder + u"/");
  EXPECT_EQ(editor.Rows().back().type, u"Folder");
  EXPECT_EQ(editor.selected, static_cast<int>(editor.Rows().size() - 1));
}

TEST_F(PictureFixture, EditorClosedWithoutOkLeavesTheAlbum) {
  // The deletion is confirmed with Yes, but the editor closes without Ok, so the sources must
  // match this snapshot.
  const auto before = Sources();
  {
    PictureAlbumEditor editor(album, -1, prompts, checks);
    editor.AddFiles({u"/x/new.png"});
    editor.selected = 0;
    prompts.answers = {PromptAnswer::Yes};
    editor.DeleteSelected();
  }
  EXPECT_EQ(Sources(), before);
}

TEST(PictureAlbumManagerTest, RowsCountSourcesAndAddCancelRemovesTheAlbum) {
  CdxDataFile document;
  PictureAlbumManager manager(document);
  // For a new album the callback receives -1 references; returning false removes the album.
  manager.Add([](CdxDataTextureAlbum&, int64_t) { return false; });
  EXPECT_TRUE(document.TextureAlbumMap().empty());
  int64_t seen = 0;
  manager.Add([&](CdxDataTextureAlbum& album, int64_t references) {
    seen = references;
    album.AddPictureFolder(u"/p/");
    album.AddPictureFolder(u"/q/");
    return true;
  });
  EXPECT_EQ(seen, -1);
  ASSERT_EQ(manager.Rows().size(), 1u);
  // Rows give the number of sources and the number of references as text.
  EXPECT_EQ(manager.Rows()[0].items, u"2");
  EXPECT_EQ(manager.Rows()[0].references, u"0");
  manager.selected = 0;
  // Editing an existing album passes its reference count (0 here), and Rows follow the change.
  manager.EditSelected([&](CdxDataTextureAlbum& album, int64_t references) {
    seen = references;
    album.RemoveAllPictures();
    return true;
  });
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(manager.Rows()[0].items, u"0");
}

// The standard checks against a server of our own and files of our own.

std::string WriteFile(const std::string& name, const std::string& bytes) {
  // The temporary stream is flushed and closed at the end of this statement, before the path is
  // returned.
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Widens each byte to one char16_t, so it only suits ASCII paths.
std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A 1 x 1 picture, 24 bits per pixel.
std::string TinyBmp() {
  const unsigned char bytes[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0,
                                 0,   0,   1,  0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0,   0,   0,  0, 0, 0, 0, 0, 255, 0};
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST(StandardChecks, PicturesThatLoadAndOnesThatDoNot) {
  StandardInputChecks checks;
  // A complete picture loads. A text file with a picture extension, the same picture cut to its
  // first 30 bytes, and a missing file all fail.
  EXPECT_EQ(checks.CheckPicture(U16(WriteFile("good.bmp", TinyBmp()))), S_OK);
  EXPECT_TRUE(FAILED(checks.CheckPicture(U16(WriteFile("text.png", "not a picture")))));
  EXPECT_TRUE(FAILED(checks.CheckPicture(U16(WriteFile("cut.bmp", TinyBmp().substr(0, 30))))));
  EXPECT_TRUE(FAILED(checks.CheckPicture(U16(::testing::TempDir() + "missing.png"))));
}

TEST(StandardChecks, FeedsThatAnswerAndOnesThatDoNot) {
  // Serves two routes on loopback: an RSS document that must pass, and an HTML page that must fail
  // although it is served.
  testing_net::LoopbackHttpServer server;
  testing_net::Route feed;
  feed.body =
      "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>T</title>"
      "<item><title>One</title><description>D</description></item></channel></rss>";
  server.Set("/feed.xml", feed);
  testing_net::Route page;
  page.body = "<html><body>Not found</body></html>";
  server.Set("/page.html", page);
  StandardInputChecks checks;
  EXPECT_EQ(checks.CheckFeed(server.Url16("/feed.xml")), S_OK);
  EXPECT_TRUE(FAILED(checks.CheckFeed(server.Url16("/page.html"))));
  // A path with no route fails too.
  EXPECT_TRUE(FAILED(checks.CheckFeed(server.Url16("/missing"))));
  // A port nobody listens on.
  EXPECT_TRUE(FAILED(checks.CheckFeed(u"http://127.0.0.1:1/feed.xml")));
}

}  // namespace
}  // namespace studio::dialogs
