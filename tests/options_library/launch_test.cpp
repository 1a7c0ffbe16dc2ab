/*
 * Tests the launching helpers against the fixture's recording shell: command-line splitting,
 * process and shell starts, opening web pages with their failure prompts, help addresses, the
 * preview file path in the per-user cache, and writing a desktop launcher file. Setting
 * spawnResult or openResult makes the next launches fail, so the prompt texts can be checked.
 * Prompts and file contents are matched by substring, which pins down the parts that matter
 * without fixing the full wording.
 */
#include <sys/stat.h>

#include <chrono>
#include <cstring>

#include "options_fixture.h"
#include "options_library/launch.h"

using namespace mendrix;

TEST(CommandLine, SplitsLikeTheProgramsWrittenForIt) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  };
  // Quotes group words and are removed, and an empty pair gives an empty argument. An escaped
  // backslash before a quote gives one backslash, and a lone backslash before a quote gives a
  // literal quote. Backslashes elsewhere stay as they are, and shell symbols are plain text split
  // only at blanks.
  const Case cases[] = {
      {"\"/opt/a b/orvanta\" /c", {"/opt/a b/orvanta", "/c"}},
      {"  orvanta   /previewFS  ", {"orvanta", "/previewFS"}},
      {"a \"\" b", {"a", "", "b"}},
      {"a\\\\\"b c\"", {"a\\b c"}},
      {"a\\\"b", {"a\"b"}},
      {"C:\\x\\y.exe", {"C:\\x\\y.exe"}},
      {"x; rm -rf / $(id) `id`", {"x;", "rm", "-rf", "/", "$(id)", "`id`"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

class Launch : public OptionsTest {};

TEST_F(Launch, CreateProcessReportsFailureOnlyWhenAsked) {
  EXPECT_TRUE(EnsureCreateProcessImpl("\"/bin/prog\" /x", false));
  EXPECT_EQ(shell_.spawned.back(), (std::vector<std::string>{"/bin/prog", "/x"}));
  shell_.spawnResult = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  // A failed spawn returns false, and the second argument decides whether the failure prompt
  // appears.
  EXPECT_FALSE(EnsureCreateProcessImpl("nothing-here", false));
  EXPECT_TRUE(shell_.prompts.empty());
  EXPECT_FALSE(EnsureCreateProcessImpl("nothing-here", true));
  EXPECT_EQ(shell_.prompts.size(), 1u);
  shell_.spawnResult = S_OK;
  const size_t starts = shell_.spawned.size();
  EXPECT_FALSE(EnsureCreateProcessImpl("   ", false));  // names no program
  // A blank line names no program, so no spawn is attempted.
  EXPECT_EQ(shell_.spawned.size(), starts);
}

TEST_F(Launch, ShellExecuteOpensOnlyAddressesAndFilesAndStartsPrograms) {
  const fs::path program = root_ / "tool";
  std::ofstream(program) << "#!/bin/sh\n";
  fs::permissions(program, fs::perms::owner_all);
  // With a null verb and a program path, the parameters are split like a command line and the
  // program is spawned with them.
  EXPECT_TRUE(EnsureShellExecuteImpl(nullptr, program.c_str(), "-a \"b c\""));
  EXPECT_EQ(shell_.spawned.back(), (std::vector<std::string>{program.string(), "-a", "b c"}));
  EXPECT_TRUE(EnsureShellExecuteImpl("open", "https://example.org/", nullptr));
  EXPECT_EQ(shell_.opened.back(), "https://example.org/");
  EXPECT_TRUE(shell_.prompts.empty());
  // The verb "print" is refused with a prompt, while "open" passed without one.
  EXPECT_FALSE(EnsureShellExecuteImpl("print", "https://example.org/", nullptr));
  EXPECT_EQ(shell_.prompts.size(), 1u);
  shell_.openResult = E_INVALIDARG;  // the opener refuses what is neither an address nor a file
  EXPECT_FALSE(EnsureShellExecuteImpl(nullptr, "ftp://x", nullptr));
  EXPECT_EQ(shell_.prompts.size(), 2u);
}

TEST_F(Launch, WebPagesCarryTheVersionAndFailuresNameTheAddress) {
  struct Case {
    const char* address;
    const char* opened;
  };
  const Case cases[] = {
      {"www.example.org", "http://www.example.org"},
      {"https://x.org/a?", "https://x.org/a?ver=2.1.1.13006"},
      {"https://x.org/a?b=1", "https://x.org/a?b=1&ver=2.1.1.13006"},
      {"http://x.org/a b", "http://x.org/ab"},
  };
  for (const Case& c : cases) {
    const std::u16string address = platform::Utf8ToUtf16(c.address);
    EXPECT_EQ(OpenUrl(address.c_str()), 1);
    EXPECT_EQ(shell_.opened.back(), c.opened);
  }
  // Null or blank input returns 0 and shows no prompt.
  EXPECT_EQ(OpenUrl(nullptr), 0);
  EXPECT_EQ(OpenUrl(u"  "), 0);
  EXPECT_TRUE(shell_.prompts.empty());
  // Only web pages go to the desktop's opener; the others get the opener's failure message.
  const size_t openedBefore = shell_.opened.size();
  EXPECT_EQ(OpenUrl(u"file:///etc/passwd"), 0);
  EXPECT_EQ(OpenUrl(u"smb://host/share\nline"), 0);
  EXPECT_EQ(OpenWebLink(u"javascript:alert(1)"), 0);
  EXPECT_EQ(shell_.opened.size(), openedBefore);
  ASSERT_EQ(shell_.prompts.size(), 3u);
  EXPECT_NE(shell_.prompts[0].find("Web Browser.\nPlease open your Web Browser and visit:\n\nfile:///etc/passwd"),
            std::string::npos) << shell_.prompts[0];
  // The newline in the address shows as '?' in the prompt.
  EXPECT_NE(shell_.prompts[1].find("visit:\n\nsmb://host/share?line"), std::string::npos) << shell_.prompts[1];
  EXPECT_NE(shell_.prompts[2].find("javascript:alert(1)"), std::string::npos);
  shell_.prompts.clear();
  shell_.openResult = E_FAIL;
  EXPECT_EQ(OpenUrl(u"x.org/help/?"), 0);
  ASSERT_EQ(shell_.prompts.size(), 1u);
  EXPECT_NE(shell_.prompts[0].find("\n\nhttp://x.org/help/"), std::string::npos);
  EXPECT_EQ(shell_.prompts[0].back(), '/');  // the final "?" is not shown
}

TEST(Help, TopicsFollowTheCommand) {
  const std::u16string base = u"https://www.vexmora.example/products/Prismadel/help/?";
  // With a third argument of 1, the command 0x20000 + 10010 = 141082 becomes the topic itself,
  // while 0 and 0xFFFFFFFF add no topic.
  EXPECT_EQ(HelpAddress(u"Prismadel", 0x20000 + 10010, 1), base + u"topic=141082");
  EXPECT_EQ(HelpAddress(u"Prismadel", 0, 1), base);
  EXPECT_EQ(HelpAddress(u"Prismadel", 0xFFFFFFFFu, 1), base);
  // Command 7 maps to topic 100 when the third argument is 3 or 11, while 2 gives an empty
  // address.
  EXPECT_EQ(HelpAddress(u"Prismadel", 7, 3), base + u"topic=100");
  EXPECT_EQ(HelpAddress(u"Prismadel", 7, 11), base + u"topic=100");
  EXPECT_EQ(HelpAddress(u"Prismadel", 7, 2), u"");
}

TEST_F(Launch, PreviewPathIsInTheProductCacheFolder) {
  char out[512];
  // A null buffer gives E_POINTER and a zero size gives E_INVALIDARG, and the buffer is left as it
  // was.
  EXPECT_EQ(GetPreviewDatFileNameImpl(info(), nullptr, 10, nullptr), E_POINTER);
  std::strcpy(out, "keep");
  EXPECT_EQ(GetPreviewDatFileNameImpl(info(), out, 0, nullptr), E_INVALIDARG);
  EXPECT_STREQ(out, "keep");
  ASSERT_EQ(GetPreviewDatFileNameImpl(info(), out, sizeof out, nullptr), S_OK);
  const fs::path folder = root_ / "cache" / "Vexmora" / "Prismadel";
  EXPECT_EQ(std::string(out), (folder / "Preview.dat").string());
  // A successful call also creates the cache folder.
  EXPECT_TRUE(fs::is_directory(folder));
  ASSERT_EQ(GetPreviewDatFileNameImpl(info(), out, sizeof out, "Result.log"), S_OK);
  EXPECT_EQ(std::string(out), (folder / "Result.log").string());
  // The folder is private, and a link planted under the name is gone, its target untouched.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  std::ofstream(root_ / "victim") << "keep";
  fs::create_symlink(root_ / "victim", folder / "Preview.dat");
  ASSERT_EQ(GetPreviewDatFileNameImpl(info(), out, sizeof out, nullptr), S_OK);
  // symlink_status makes the check see the link itself, not its target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "Preview.dat")));
  EXPECT_TRUE(fs::exists(root_ / "victim"));
  // Too small: nothing written past the buffer, the text emptied.
  char small[8] = "xxxxxxx";
  // An 8-byte buffer cannot hold the path, so the call leaves an empty string instead of a
  // truncated one.
  EXPECT_EQ(GetPreviewDatFileNameImpl(info(), small, 8, nullptr), HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_STREQ(small, "");
  // The cache folder's parent cannot be made: the failure comes back, out empty.
  std::ofstream(root_ / "blocker") << "file";
  // Pointing XDG_CACHE_HOME at a regular file makes folder creation fail for a freshly loaded
  // ProductInfo.
  setenv("XDG_CACHE_HOME", (root_ / "blocker").c_str(), 1);
  nsTolvar::ProductInfo other;
  nsTolvar::ProductInfo::Load(other);
  std::strcpy(out, "x");
  EXPECT_TRUE(FAILED(GetPreviewDatFileNameImpl(other, out, sizeof out, nullptr)));
  EXPECT_STREQ(out, "");
}

TEST_F(Launch, DesktopShortcutIsALauncherFileWrittenWhole) {
  const fs::path desktop = root_ / "Desktop";
  fs::create_directories(desktop);
  const std::u16string target = u"\"/opt/pris madel/halvestra\"";
  // A launcher left without its execute bits, and what a killed earlier write left beside it.
  std::ofstream(desktop / "Vexmora Prismadel Studio.desktop") << "old";
  fs::permissions(desktop / "Vexmora Prismadel Studio.desktop", fs::perms::owner_read | fs::perms::owner_write);
  const fs::path leftover = desktop / ".Vexmora Prismadel Studio.desktop.0badf00d.tmp";
  std::ofstream(leftover) << "killed";
  // The leftover is backdated by an hour; after the writes only the launcher remains, so it must
  // have been cleared.
  fs::last_write_time(leftover, fs::file_time_type::clock::now() - std::chrono::hours(1));
  // Writing twice, with and without a trailing slash, still leaves a single launcher file.
  for (const std::string& folder : {desktop.string(), desktop.string() + "/"}) {
    const std::u16string f = platform::Utf8ToUtf16(folder);
    ASSERT_EQ(CreateDesktopShortcut(target.c_str(), f.c_str(), u"Vexmora Prismadel Studio", u"Edit 100% $HOME"), S_OK);
  }
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(desktop)) files.push_back(e.path().filename());
  EXPECT_EQ(files, std::vector<fs::path>{"Vexmora Prismadel Studio.desktop"});
  // The rewritten launcher regains the owner execute bit that the old file lacked.
  EXPECT_NE(fs::status(desktop / "Vexmora Prismadel Studio.desktop").permissions() & fs::perms::owner_exec,
            fs::perms::none);
  std::ifstream in(desktop / "Vexmora Prismadel Studio.desktop");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Exec=\"/opt/pris madel/halvestra\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Comment=Edit 100% $HOME\n"), std::string::npos);
  EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
  EXPECT_NE(text.find("Icon=halvestra\n"), std::string::npos) << text;
  // In Exec, '%' is doubled, and '$' and '"' each get a doubled backslash inside the quotes; with
  // an empty third argument no Comment line and no Icon line are written.
  EXPECT_EQ(DesktopEntryText("/a/b%c$d\"e", "n", ""), "[Desktop Entry]\nType=Application\nVersion=1.0\nName=n\n"
                                                         "Exec=\"/a/b%%c\\\\$d\\\\\"e\"\nTerminal=false\n");

  // A missing desktop folder gives HR_PATH_NOT_FOUND, a null target, folder or name gives
  // E_POINTER, and a name with a path part gives E_INVALIDARG.
  EXPECT_EQ(CreateDesktopShortcut(target.c_str(), u"/no/such/desktop", u"x", nullptr), HR_PATH_NOT_FOUND);
  EXPECT_EQ(CreateDesktopShortcut(nullptr, u"/tmp", u"x", nullptr), E_POINTER);
  EXPECT_EQ(CreateDesktopShortcut(target.c_str(), nullptr, u"x", nullptr), E_POINTER);
  EXPECT_EQ(CreateDesktopShortcut(target.c_str(), u"/tmp", nullptr, nullptr), E_POINTER);
  EXPECT_EQ(CreateDesktopShortcut(target.c_str(), platform::Utf8ToUtf16(desktop.string()).c_str(), u"../x", nullptr),
            E_INVALIDARG);
}
