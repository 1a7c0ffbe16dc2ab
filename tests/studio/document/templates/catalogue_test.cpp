/*
 * Tests the template catalogue. ParseTemplateCatalogue turns text into entries (operation, group,
 * title and remote name), records the numbers of refused lines, and only counts lines after a
 * marker found within the first three lines. ReadTemplateCatalogue loads a file into the same form
 * and refuses links and pipes. ApplyTemplateCatalogue then writes or removes placeholder files in
 * the per-user tree of folders_, and reports the changed and new groups, the placeholders and
 * removals, and any failures. Parse cases are plain string tables, while file cases use
 * TemplatesTest's temporary root with installed and user trees.
 */
#include "studio/document/templates/template_catalogue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "templates_fixture.h"

using namespace studio::document::templates;
using namespace templates_test;

namespace {

// A std::string copy, so the marker can be joined to the test text with +.
const std::string kMarker(kCatalogueMarker);

// Joins the four fields of each entry with '|', so a whole parse compares as one vector. An empty
// remote name leaves a trailing '|'.
std::vector<std::string> Flatten(const TemplateCatalogue& c) {
  std::vector<std::string> out;
  for (const TemplateCatalogEntry& e : c.entries) {
    out.push_back(std::string(1, e.operation) + "|" + e.group + "|" + e.title + "|" + e.remoteName);
  }
  return out;
}

}  // namespace

TEST(TemplateCatalogue, ParsesEntriesAndRefusesHostileLines) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> entries;
    std::vector<size_t> refused;
  } cases[] = {
      {"plain entries", kMarker + "\n+\"Demos\\Fire\" Fire2013\n-\"Demos\\Old\" Old2010\n",
       {"+|Demos|Fire|Fire2013", "-|Demos|Old|Old2010"}, {}},
      {"blanks trimmed, CRLF", "header\r\n" + kMarker + "\r\n+\" Demos \\ Fire  \"  Fire 2013 \r\n",
       {"+|Demos|Fire|Fire 2013"}, {}},
      {"marker on the third line", "a\nb\nxx" + kMarker + "yy\n+\"Demos\\Fire\" F\n", {"+|Demos|Fire|F"}, {}},
      {"marker on the fourth line is too late", "a\nb\nc\n" + kMarker + "\n+\"Demos\\Fire\" F\n", {}, {}},
      {"entries before the marker do not count", "+\"Demos\\Fire\" F\n" + kMarker + "\n", {}, {}},
      {"other lines ignored", kMarker + "\n+\"ab\n# comment\nxx\"Demos\\Fire\" F\n\n", {}, {}},
      {"Windows-1252 text", kMarker + "\n+\"Caf\xE9\\Cr\xE8me\" C\n", {"+|Caf\xC3\xA9|Cr\xC3\xA8me|C"}, {}},
      {"unknown operation", kMarker + "\n*\"Demos\\Fire\" F\n", {}, {2}},
      {"no backslash", kMarker + "\n+\"DemosFire\" F\n", {}, {2}},
      {"no closing quote", kMarker + "\n+\"Demos\\Fire F\n", {}, {2}},
      {"group climbs out", kMarker + "\n+\"..\\Fire\" F\n", {}, {2}},
      {"title climbs out", kMarker + "\n+\"Demos\\..\" F\n", {}, {2}},
      {"title with a second backslash", kMarker + "\n+\"Demos\\..\\..\\x\" F\n", {}, {2}},
      {"title with a slash", kMarker + "\n+\"Demos\\a/b\" F\n", {}, {2}},
      {"group with a slash", kMarker + "\n+\"/etc\\passwd\" F\n", {}, {2}},
      {"hidden title", kMarker + "\n+\"Demos\\.profile\" F\n", {}, {2}},
      {"dots inside", kMarker + "\n+\"Demos\\a..b\" F\n", {}, {2}},
      {"empty title", kMarker + "\n+\"Demos\\  \" F\n", {}, {2}},
      {"control character", kMarker + "\n+\"Demos\\a\x01" "b\" F\n", {}, {2}},
      {"C1 control character", kMarker + "\n+\"Demos\\a\xC2\x85" "b\" F\n", {}, {2}},
      {"no remote name", kMarker + "\n+\"Demos\\Fire\"  \n-\"Demos\\Old\"\n", {"-|Demos|Old|"}, {2}},
      {"control character in the remote name", kMarker + "\n+\"Demos\\Fire\" F\x7F\n", {}, {2}},
      {"title too long", kMarker + "\n+\"Demos\\" + std::string(101, 'a') + "\" F\n", {}, {2}},
      {"title at the limit", kMarker + "\n+\"Demos\\" + std::string(100, 'a') + "\" F\n",
       {"+|Demos|" + std::string(100, 'a') + "|F"}, {}},
  };
  for (const Case& c : cases) {
    const TemplateCatalogue cat = ParseTemplateCatalogue(c.text);
    // The loop has no SCOPED_TRACE, so each check names its case with c.what.
    EXPECT_EQ(Flatten(cat), c.entries) << c.what;
    EXPECT_EQ(cat.refusedLines, c.refused) << c.what;
  }
}

TEST(TemplateCatalogue, LineBeyondTheLimitIsRefusedWholeAndItsTailForgesNothing) {
  const std::string forged = "+\"Demos\\Evil\" Evil";
  // A line exactly at the limit is read; one unit more and it is refused, tail and all.
  const std::string atLimit = "+\"Demos\\Long\" " + std::string(kCatalogueMaxLine - 14, 'r');
  ASSERT_EQ(atLimit.size(), kCatalogueMaxLine);
  // The forged entry sits past the limit, so refusing the whole line keeps it from becoming an
  // entry named Evil.
  const std::string overLimit = std::string(kCatalogueMaxLine, 'x') + forged;
  const std::string text = kMarker + "\n" + atLimit + "\r\n" + overLimit + "\n+\"Demos\\Fire\" F\n";
  const TemplateCatalogue cat = ParseTemplateCatalogue(text);
  ASSERT_EQ(cat.entries.size(), 2u);
  EXPECT_EQ(cat.entries[0].title, "Long");
  EXPECT_EQ(cat.entries[1].title, "Fire");
  EXPECT_EQ(cat.refusedLines, std::vector<size_t>{3});

  // An over-long first line still counts as one of the three that may hold the marker.
  const TemplateCatalogue late = ParseTemplateCatalogue(std::string(5000, 'a') + kMarker + "\nb\nc\n" + kMarker +
                                                        "\n+\"Demos\\Fire\" F\n");
  EXPECT_FALSE(late.hasMarker);
  EXPECT_TRUE(late.entries.empty());
}

TEST(TemplateCatalogue, EntriesBeyondTheCapArePassedOver) {
  std::string text = kMarker + "\n";
  for (size_t i = 0; i < kCatalogueMaxEntries + 3; ++i) text += "+\"G\\T" + std::to_string(i) + "\" r\n";
  const TemplateCatalogue cat = ParseTemplateCatalogue(text);
  ASSERT_EQ(cat.entries.size(), kCatalogueMaxEntries);
  EXPECT_EQ(cat.entries.back().title, "T" + std::to_string(kCatalogueMaxEntries - 1));
  // Only the first entry past the cap is listed as refused; the two after it are passed over
  // unlisted.
  EXPECT_EQ(cat.refusedLines, std::vector<size_t>{kCatalogueMaxEntries + 2});  // the marker is line 1
}

class CatalogueFiles : public TemplatesTest {};

TEST_F(CatalogueFiles, ReadsAFileButNotThroughALink) {
  WriteText(root_ / "templates.dat", kMarker + "\n+\"Demos\\Fire\" Fire2013\n");
  TemplateCatalogue cat;
  // The read fills cat, and the later failing reads must empty it again.
  ASSERT_EQ(ReadTemplateCatalogue((root_ / "templates.dat").string(), cat), S_OK);
  EXPECT_EQ(Flatten(cat), std::vector<std::string>{"+|Demos|Fire|Fire2013"});

  fs::create_symlink(root_ / "templates.dat", root_ / "link.dat");
  EXPECT_TRUE(FAILED(ReadTemplateCatalogue((root_ / "link.dat").string(), cat)));
  // A refused link leaves no entries, even though the earlier read had filled the same catalogue.
  EXPECT_TRUE(cat.entries.empty());
  EXPECT_EQ(ReadTemplateCatalogue((root_ / "missing.dat").string(), cat), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));

  // A pipe in its place is refused at once: read in a child that a generous
  // alarm ends, so a wait on the pipe fails the test instead of hanging it.
  ASSERT_EQ(::mkfifo((root_ / "pipe.dat").c_str(), 0600), 0);
  // The child reads the pipe. Exit 0 means the read failed as required, and alarm kills the child
  // if the open or read blocks.
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(60);
    TemplateCatalogue piped;
    ::_exit(FAILED(ReadTemplateCatalogue((root_ / "pipe.dat").string(), piped)) ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // The test passes only if the child exited normally with 0; a child killed by the alarm or
  // exiting 1 fails, and the status is printed.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(CatalogueFiles, ApplyingWritesPlaceholdersOnlyInThePerUserTree) {
  // An installed Fire template makes both catalogue lines for Demos\Fire pass over.
  WriteText(Installed("Demos/Fire.pmdlit"), "local");
  // The upper-case extension still counts as a local template.
  WriteText(User("Demos/Upper.PMDLIT"), "local");
  WriteText(User("Demos/Old.pmdlit-downloadable"), "Old2010");
  // Removing Old must take its picture with it, not only its placeholder.
  WriteText(User("Demos/Old.jpg"), "jpeg");
  WriteText(User("Demos/Kept.pmdlit-downloadable"), "Kept1");
  const TemplateCatalogue cat = ParseTemplateCatalogue(kMarker +
                                                       "\n+\"Demos\\Fire\" Fire2013"    // a local template: passed over
                                                       "\n-\"Demos\\Fire\" Fire2013"    // likewise
                                                       "\n+\"Demos\\Upper\" Upper1"     // likewise, whatever the case
                                                       "\n+\"Demos\\Ice\" Ice 2013"
                                                       "\n+\"Demos\\Kept\" Kept2"       // rewritten, not new
                                                       "\n+\"Nature\\Tree\" Tree1"
                                                       "\n-\"Demos\\Old\" Old2010"
                                                       "\n-\"Demos\\Never\" Never\n");
  const CatalogueChanges changes = ApplyTemplateCatalogue(cat, folders_);

  EXPECT_EQ(ReadText(Installed("Demos/Fire.pmdlit")), "local");
  EXPECT_FALSE(fs::exists(User("Demos/Fire.pmdlit-downloadable")));
  EXPECT_FALSE(fs::exists(User("Demos/Upper.pmdlit-downloadable")));
  EXPECT_FALSE(fs::exists(Installed("Demos/Ice.pmdlit-downloadable")));
  EXPECT_EQ(ReadText(User("Demos/Ice.pmdlit-downloadable")), "Ice 2013");
  EXPECT_EQ(ReadText(User("Demos/Kept.pmdlit-downloadable")), "Kept2");
  EXPECT_EQ(ReadText(User("Nature/Tree.pmdlit-downloadable")), "Tree1");
  EXPECT_FALSE(fs::exists(User("Demos/Old.pmdlit-downloadable")));
  EXPECT_FALSE(fs::exists(User("Demos/Old.jpg")));

  // Groups are listed in catalogue order. Only Nature is new, because the Demos folder already
  // existed in the user tree.
  EXPECT_EQ(changes.changedGroups, (std::vector<std::string>{"Demos", "Nature"}));
  EXPECT_EQ(changes.newGroups, std::vector<std::string>{"Nature"});
  ASSERT_EQ(changes.addedPlaceholders.size(), 2u);
  EXPECT_EQ(changes.addedPlaceholders[0].title, "Ice");
  EXPECT_EQ(changes.addedPlaceholders[1].title, "Tree");
  ASSERT_EQ(changes.removedTemplates.size(), 1u);
  EXPECT_EQ(changes.removedTemplates[0].title, "Old");
  // Removing Never, which has no file, is not counted as a failure.
  EXPECT_EQ(changes.failedEntries, 0u);

  // Applying again changes nothing new.
  const CatalogueChanges again = ApplyTemplateCatalogue(cat, folders_);
  EXPECT_TRUE(again.changedGroups.empty());
  EXPECT_TRUE(again.newGroups.empty());
}

TEST_F(CatalogueFiles, AGroupFolderThatIsALinkIsNotWrittenThrough) {
  WriteText(root_ / "elsewhere" / "Gone.pmdlit-downloadable", "g");
  WriteText(root_ / "elsewhere" / "Gone.jpg", "g");
  fs::create_directories(folders_.user);
  // The user tree's Demos folder is a directory link into elsewhere.
  fs::create_directory_symlink(root_ / "elsewhere", User("Demos"));
  WriteText(User("Other/Free.pmdlit-downloadable"), "x");
  fs::create_symlink(root_ / "elsewhere" / "target", User("Other/Link.pmdlit-downloadable"));
  const TemplateCatalogue cat =
      ParseTemplateCatalogue(kMarker + "\n+\"Demos\\Fire\" Fire2013\n-\"Demos\\Gone\" G\n+\"Other\\Link\" L\n");
  const CatalogueChanges changes = ApplyTemplateCatalogue(cat, folders_);
  // One entry counts as failed across the two entries under the linked group and the one under
  // Other; the checks below show nothing was written or removed inside the link target.
  EXPECT_EQ(changes.failedEntries, 1u);
  EXPECT_FALSE(fs::exists(root_ / "elsewhere" / "Fire.pmdlit-downloadable"));
  EXPECT_TRUE(fs::exists(root_ / "elsewhere" / "Gone.pmdlit-downloadable"));
  EXPECT_TRUE(fs::exists(root_ / "elsewhere" / "Gone.jpg"));
  EXPECT_TRUE(changes.removedTemplates.empty());
  // A placeholder that is a link is replaced by a file, never written through.
  EXPECT_FALSE(fs::is_symlink(User("Other/Link.pmdlit-downloadable")));
  // The replacing file holds the entry's remote name.
  EXPECT_EQ(ReadText(User("Other/Link.pmdlit-downloadable")), "L");
}

TEST_F(CatalogueFiles, EachChangedOrNewGroupIsListedOnceInTheCataloguesOrder) {
  // Old exists only in the installed tree, so it is reported as changed but not as new.
  fs::create_directories(Installed("Old"));
  const TemplateCatalogue cat = ParseTemplateCatalogue(kMarker +
                                                       "\n+\"B\\One\" 1"
                                                       "\n+\"Old\\One\" 1"
                                                       "\n+\"A\\One\" 1"
                                                       "\n+\"B\\Two\" 2"
                                                       "\n+\"Old\\Two\" 2"
                                                       "\n+\"A\\Two\" 2\n");
  const CatalogueChanges changes = ApplyTemplateCatalogue(cat, folders_);
  // Each group appears once, in the order it is first seen, although every group has two entries.
  EXPECT_EQ(changes.changedGroups, (std::vector<std::string>{"B", "Old", "A"}));
  EXPECT_EQ(changes.newGroups, (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(changes.addedPlaceholders.size(), 6u);
  EXPECT_FALSE(changes.stopped);

  // A stop asked for before the first entry writes nothing.
  std::stop_source stop;
  stop.request_stop();
  const TemplateCatalogue more = ParseTemplateCatalogue(kMarker + "\n+\"C\\One\" 1\n");
  // The stop was requested before the call, so it returns stopped, and group C's folder is never
  // created.
  const CatalogueChanges none = ApplyTemplateCatalogue(more, folders_, {}, stop.get_token());
  EXPECT_TRUE(none.stopped);
  EXPECT_FALSE(fs::exists(User("C")));
}
