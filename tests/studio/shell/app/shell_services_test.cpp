/*
 * Tests for the shell's service helpers. WebPages builds help and web addresses and hands them to
 * an injected launcher, with an injected reporter for failures; plain functions pick text tags,
 * file-prompt extensions and starting folders, the picture menu, stored options, pane layouts and
 * failure texts. Each web test builds a WebPages over a LaunchRecord, so what would have been
 * opened or reported can be checked without a browser. The options test points the settings store
 * at a fresh temporary folder through an environment variable, sets it before the first load, and
 * clears it at the end.
 */
#include "studio/commands/command_ids.h"
#include "studio/shell/app/shell_services.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "foundation/settings.h"
#include "platform/core/text.h"

using namespace scene_model;

namespace studio::shell {
namespace {

// Collects, in call order, every address the launcher was handed and every text the failure
// reporter showed.
struct LaunchRecord {
  std::vector<std::string> launched;
  std::vector<std::u16string> reported;
};

// The launcher records the address and returns `result`, and the reporter records the text. Both
// lambdas capture `record` by reference, so it must outlive the returned WebPages. Passing a
// failing `result` such as E_INVALIDARG makes every launch fail.
WebPages MakePages(LaunchRecord& record, HRESULT result = S_OK) {
  return WebPages(
      [&record, result](const std::string& address) {
        record.launched.push_back(address);
        return result;
      },
      [&record](const std::u16string& shown) { record.reported.push_back(shown); }, u"Prismadel");
}

TEST(StudioWebPages, AddressTable) {
  const std::string help = "https://www.vexmora.example/products/Prismadel/help/?";
  struct Case {
    const char* what;
    std::function<bool(WebPages&)> call;
    std::string launched;  // empty: nothing opened
  };
  const Case cases[] = {
      {"help topic", [](WebPages& w) { return w.WinHelp(12345, 1); }, help + "topic=12345&ver=2.1.1.13006"},
      {"help index", [](WebPages& w) { return w.WinHelp(0, 3); }, help + "topic=100&ver=2.1.1.13006"},
      {"help finder", [](WebPages& w) { return w.WinHelp(0, 11); }, help + "topic=100&ver=2.1.1.13006"},
      {"context without topic", [](WebPages& w) { return w.WinHelp(0xFFFFFFFF, 1); }, help + "ver=2.1.1.13006"},
      {"other help command", [](WebPages& w) { return w.WinHelp(5, 2); }, ""},
      {"no scheme, blank, query", [](WebPages& w) { return w.OpenUrl(u"www.example.org/a b?"); },
       "http://www.example.org/ab?ver=2.1.1.13006"},
      {"query with a value", [](WebPages& w) { return w.OpenUrl(u"https://x.example/p?a=1"); },
       "https://x.example/p?a=1&ver=2.1.1.13006"},
      {"no query", [](WebPages& w) { return w.OpenUrl(u"https://x.example/p"); }, "https://x.example/p"},
      {"shapes page", [](WebPages& w) { return w.OpenProductWebPage(u"resources/objects/?"); },
       "https://www.vexmora.example/products/Prismadel/resources/objects/?ver=2.1.1.13006"},
      {"null address", [](WebPages& w) { return w.OpenUrl(nullptr); }, ""},
      {"null page", [](WebPages& w) { return w.OpenProductWebPage(nullptr); }, ""},
  };
  // Each case gets a fresh record and WebPages, so no launch or guard state carries over between
  // cases.
  for (const Case& c : cases) {
    LaunchRecord record;
    WebPages pages = MakePages(record);
    const bool opened = c.call(pages);
    // The return value must agree with the table: true exactly when something was expected to
    // open.
    EXPECT_EQ(opened, !c.launched.empty()) << c.what;
    if (c.launched.empty()) {
      EXPECT_TRUE(record.launched.empty()) << c.what;
    } else {
      // ASSERT ends the test here, so index 0 is never read from an empty vector.
      ASSERT_EQ(record.launched.size(), 1u) << c.what;
      EXPECT_EQ(record.launched[0], c.launched) << c.what;
    }
    EXPECT_TRUE(record.reported.empty()) << c.what;
  }
}

// The report carries the cleaned address: the blank is removed and the trailing `?` is dropped,
// with no version added. The second call shows that a failure leaves the object usable, and that
// each failed launch reports once more.
TEST(StudioWebPages, FailedLaunchIsReportedWithTheCleanAddressAndTheNextWorks) {
  LaunchRecord record;
  WebPages failing = MakePages(record, E_INVALIDARG);
  EXPECT_FALSE(failing.OpenUrl(u"ftp://files.example/a b?"));
  ASSERT_EQ(record.reported.size(), 1u);
  EXPECT_EQ(record.reported[0], u"ftp://files.example/ab");
  EXPECT_FALSE(failing.OpenUrl(u"https://x.example/"));
  EXPECT_EQ(record.reported.size(), 2u);
}

// The launcher calls back into the same WebPages while the first launch is still running. That
// nested OpenUrl must return false without launching, so `launches` stays 1.
TEST(StudioWebPages, ARequestWhileOpeningIsDropped) {
  int launches = 0;
  // Set only after construction, because the launcher lambda needs the very object it is stored
  // in.
  WebPages* self = nullptr;
  // Starts true, so checking it false afterwards proves the nested call actually ran and was
  // refused.
  bool inner = true;
  WebPages pages(
      [&](const std::string&) {
        ++launches;
        inner = self->OpenUrl(u"https://second.example/");
        return S_OK;
      },
      nullptr, u"Prismadel");
  self = &pages;
  EXPECT_TRUE(pages.OpenUrl(u"https://first.example/"));
  EXPECT_FALSE(inner);
  EXPECT_EQ(launches, 1);
  inner = true;
  EXPECT_TRUE(pages.OpenUrl(u"https://third.example/"));  // the guard was cleared
}

// The year argument 2027 appears only in the single countdown. Value-only mode strips the
// <!CLOCK=...> or <!COUNTDOWN=...> wrapper down to its value. Bullet characters come back the same
// either way, and an unknown id gives nullopt.
TEST(StudioTextTags, TagTable) {
  struct Case {
    uint32_t id;
    bool valueOnly;
    std::optional<std::u16string> text;
  };
  const Case cases[] = {
      {commands::kTagClockDateTimeShort, false, u"<!CLOCK=%c>"},
      {commands::kTagClockDateTimeShort, true, u"%c"},
      {commands::kTagClockDateTimeLong, false, u"<!CLOCK=%#c>"},
      {commands::kTagClockTimestamp, false, u"<!CLOCK=%Y/%m/%d %H:%M:%S>"},
      {commands::kTagCountdownFiveMinutes, false, u"<!COUNTDOWN=-5:00>"},
      {commands::kTagCountdownAnnual, true, u"12/31 23:59:59"},
      {commands::kTagCountdownSingle, false, u"<!COUNTDOWN=2027/12/31 23:59:59>"},
      {commands::kTagBulletAngleSingle, false, u"\u203A"},
      {commands::kTagBulletAngleSingle, true, u"\u203A"},
      {commands::kTagBulletTriangle, false, u"\u25BA"},
      {12345, false, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(TextTagFor(c.id, c.valueOnly, 2027), c.text) << c.id;
}

TEST(StudioFilePrompts, FilterExtensionMovieAndPathSplit) {
  // The default extension is the first pattern of the first filter, cut at `;`. A bare `*` gives
  // none.
  EXPECT_EQ(FilterDefaultExtension("Vexmora Prismadel Packages|*.pmdlip||"), ".pmdlip");
  EXPECT_EQ(FilterDefaultExtension("Windows Video Files|*.wmv|WMV|*.wmv||"), ".wmv");
  EXPECT_EQ(FilterDefaultExtension("All Mesh Files|*.pmdlo;*.obj;*.x|Objects|*.pmdlo||"), ".pmdlo");
  EXPECT_EQ(FilterDefaultExtension("Everything|*||"), "");
  EXPECT_TRUE(IsMovieExtension(".wmv"));
  // Movie extensions match without regard to case.
  EXPECT_TRUE(IsMovieExtension(".Avi"));
  EXPECT_FALSE(IsMovieExtension(".pmdlip"));
  std::string folder, name;
  // The folder keeps its trailing slash. A name with no folder at all makes the split fail.
  ASSERT_TRUE(SplitChosenPath("/home/u/Videos/clip.wmv", folder, name));
  EXPECT_EQ(folder, "/home/u/Videos/");
  EXPECT_EQ(name, "clip.wmv");
  // A Linux path with no backslash is still a path.
  ASSERT_TRUE(SplitChosenPath("/clip.wmv", folder, name));
  EXPECT_EQ(folder, "/");
  EXPECT_FALSE(SplitChosenPath("clip.wmv", folder, name));
}

// Only a movie save starts in the remembered movie folder. With none remembered, it starts in the
// videos folder with `create` set. Other saves start in the documents folder, and opens get no
// folder.
TEST(StudioFilePrompts, StartingFolderTable) {
  struct Case {
    const char* what;
    const char* extension;
    bool save;
    const char* lastMovie;
    const char* folder;
    bool create;
  };
  const Case cases[] = {
      {"first movie save", ".wmv", true, "", "/home/u/Videos", true},
      {"second movie save", ".wmv", true, "/media/clips/", "/media/clips/", false},
      {"package save", ".pmdlip", true, "/media/clips/", "/home/u/Documents", false},
      {"object open", ".pmdlo", false, "/media/clips/", "", false},
  };
  for (const Case& c : cases) {
    const PromptFolder f = InitialPromptFolder(c.extension, c.save, c.lastMovie, "/home/u/Videos", "/home/u/Documents");
    EXPECT_EQ(f.folder, c.folder) << c.what;
    EXPECT_EQ(f.create, c.create) << c.what;
  }
}

// The existence check is a lambda, so each case decides which folders exist. A 0 id is a separator
// between groups. The online item appears in every case. Separators sit only between groups with
// at least one existing folder, so the menu never ends on one. The default is the first folder
// item offered, or 0 when only online is left.
TEST(StudioPictureSources, MenuOffersTheFoldersThatExist) {
  PictureFolders folders{"/opt/p/Gallery/", "/home/u/Pictures", "/usr/share/pixmaps", "/home/u/.local/share/backgrounds",
                         "/usr/share/pixmaps/faces", "/usr/share/backgrounds"};
  auto ids = [](const PictureMenu& m) {
    std::vector<uint32_t> out;
    for (const auto& item : m.items) out.push_back(item.id);
    return out;
  };
  const PictureMenu all = BuildPictureMenu(folders, [](const std::string&) { return true; });
  EXPECT_EQ(ids(all), (std::vector<uint32_t>{kPictureGallery, kPictureOnline, 0, kPictureMine, kPictureShared,
                                             kPictureBackgrounds, 0, kPictureAccounts, kPictureWallpapers}));
  EXPECT_EQ(all.defaultItem, kPictureGallery);

  const PictureMenu noGallery =
      BuildPictureMenu(folders, [](const std::string& p) { return p == "/home/u/Pictures"; });
  // No folder of the last group: the menu ends on its last item, not a separator.
  EXPECT_EQ(ids(noGallery), (std::vector<uint32_t>{kPictureOnline, 0, kPictureMine}));
  EXPECT_EQ(noGallery.defaultItem, kPictureMine);

  const PictureMenu none = BuildPictureMenu(folders, [](const std::string&) { return false; });
  EXPECT_EQ(ids(none), (std::vector<uint32_t>{kPictureOnline}));
  const PictureMenu lastOnly =
      BuildPictureMenu(folders, [](const std::string& p) { return p == "/usr/share/backgrounds"; });
  EXPECT_EQ(ids(lastOnly), (std::vector<uint32_t>{kPictureOnline, 0, kPictureWallpapers}));
  EXPECT_EQ(none.defaultItem, 0u);
  EXPECT_EQ(PictureFolderFor(folders, kPictureWallpapers), "/usr/share/backgrounds");
  // An id of 0 maps to the first folder, the gallery.
  EXPECT_EQ(PictureFolderFor(folders, 0), "/opt/p/Gallery/");
}

TEST(StudioOptions, ValuesDefaultToOnAndRoundTrip) {
  // mkdtemp rewrites the XXXXXX in place, which is why the string's own buffer is passed and
  // checked for null.
  std::string root = (std::filesystem::temp_directory_path() / "studio-options-XXXXXX").string();
  ASSERT_NE(mkdtemp(root.data()), nullptr);
  setenv("PRISMADEL_REGISTRY_ROOT", root.c_str(), 1);
  // With nothing stored, every option loads as on.
  EXPECT_EQ(LoadAppOptions(), (AppOptionsValues{true, true, true}));
  ASSERT_EQ(SaveAppOptions({false, true, false}), S_OK);
  EXPECT_EQ(LoadAppOptions(), (AppOptionsValues{false, true, false}));
  // The setting reads the 0 the save just stored. The default 7 comes back only for a name that
  // was never written.
  EXPECT_EQ(ReadStudioSetting(u"StartShowTasks", 7), 0u);
  EXPECT_EQ(ReadStudioSetting(u"Missing", 7), 7u);
  // Only 0 switches the tasks off: any other value shows them, as a cleared box's 1 does.
  ASSERT_EQ(WriteStudioSetting(u"NewShowTasksForBlank", 2), S_OK);
  DWORD stored = 0;
  // Reads the raw DWORD to show that 2 is stored as written, not narrowed to 1.
  EXPECT_EQ(nsTolvar::ReadSettingDword(HKEY_CURRENT_USER, false, u"Vexmora", u"Prismadel", u"Studio\\Settings",
                                       u"NewShowTasksForBlank", &stored),
            S_OK);
  EXPECT_EQ(stored, 2u);
  EXPECT_EQ(LoadAppOptions(), (AppOptionsValues{false, true, true}));
  EXPECT_TRUE(ShowTasksSetting(u"NewShowTasksForBlank"));
  EXPECT_FALSE(ShowTasksSetting(u"StartShowTasks"));
  // Removes the temporary root and unsets the variable, so the settings location is not left
  // pointing at a deleted folder.
  std::filesystem::remove_all(root);
  unsetenv("PRISMADEL_REGISTRY_ROOT");
}

// A layout is usable only if it starts with layout2 and every pane section starts with name=. Each
// key must be known, with a numeric value where a number is expected. Every id in `panes` must be
// present. Each dock_size needs three indices and a numeric size.
TEST(StudioLayout, OnlyWholeLayoutsOfOurPanesAreUsable) {
  const std::vector<std::string> panes = {"134", "317"};
  const std::string good =
      "layout2|name=134;caption=Objects List;state=2099196;dir=4;layer=1;row=0;pos=0;prop=100000;bestw=200;"
      "besth=420;minw=150;minh=100;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;floath=-1|"
      "name=317;caption=Axis View Info;state=2099196;dir=4;layer=1;row=0;pos=1;prop=100000;bestw=200;besth=180|"
      "dock_size(4,1,0)=202|";
  struct Case {
    std::string layout;
    bool usable;
  };
  const Case cases[] = {
      {good, true},
      {"", false},
      {"layout1|name=134|name=317|", false},
      {"layout2|name=134;garbage|name=317|", false},
      {"layout2|name=134;colour=red|name=317|", false},
      {"layout2|name=134;bestw=wide|name=317|", false},
      {"layout2|name=134|", false},  // a pane of ours is missing
      {"layout2|caption=x|name=134|name=317|", false},
      {"layout2|name=134|name=317|dock_size(4,1)=5|", false},
      {"layout2|name=134|name=317|dock_size(4,1,0)=x|", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUsableLayout(c.layout, panes), c.usable) << c.layout;
}

TEST(StudioFailures, TextsSayWhat) {
  // Action failures name the out-of-date case specially, and other codes get the generic sentence.
  EXPECT_NE(ActionFailureText(HR_NEWER_VERSION).find(u"out-of-date"), std::u16string::npos);
  EXPECT_EQ(ActionFailureText(E_FAIL), u"There was a problem performing the requested action.");
  EXPECT_EQ(FailureReason(E_ACCESSDENIED), u"Access is denied.");
  // A code with no text of its own falls back to its hex value.
  EXPECT_EQ(FailureReason(MakeHr(0x80041234u)), u"Error 0x80041234.");
  // What a document load reports has words of its own.
  for (HRESULT load : {TYPE_E_TYPEMISMATCH, TYPE_E_UNSUPFORMAT, TYPE_E_OUTOFBOUNDS, TYPE_E_SIZETOOBIG,
                       TYPE_E_BUFFERTOOSMALL, HR_SHORT_DATA, HR_INTEGRITY_MISMATCH, HR_FILE_NOT_FOUND,
                       HR_PATH_NOT_FOUND, HR_NEWER_VERSION, E_HANDLE, E_OUTOFMEMORY, E_INVALIDARG})
    EXPECT_EQ(FailureReason(load).find(u"Error 0x"), std::u16string::npos) << std::hex << load;
  EXPECT_EQ(FailureReason(TYPE_E_TYPEMISMATCH), u"The file is not a document.");
  EXPECT_NE(FailureReason(HR_INTEGRITY_MISMATCH).find(u"damaged"), std::u16string::npos);
}

}  // namespace
}  // namespace studio::shell
