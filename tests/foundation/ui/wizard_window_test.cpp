/*
 * Builds real wxWidgets wizard sheets from TestPage pages. It checks which navigation buttons
 * CpsWizardBase shows after Prepare, the fonts of page titles and captions, and how FinishPages
 * calls each page's OnWizardFinish in order and stops at a refusal. TestPage logs its name on each
 * finish call and returns its accept flag. The last test loads CImagePlus pictures from files, PNG
 * resources and raw bytes, including inputs that fail.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include <filesystem>
#include <fstream>

#include "foundation/ui/image_plus.h"
#include "foundation/ui/wizard_base.h"
#include "wx_test_app.h"

using namespace nsTolvar;

namespace {

class TestPage : public CppWizardBase {
 public:
  // The page's kind and buttons are set in the constructor, before the page is added to a sheet.
  TestPage(WizardPageKind k, std::vector<std::string>* log, const char* name)
      : CppWizardBase(name, 100), log_(log), name_(name) {
    kind = k;
    // Finish pages declare Back and Finish; other kinds keep what CppWizardBase gives them.
    if (k == WizardPageKind::Finish) buttons.declared = buttons.current = PSWIZB_BACK | PSWIZB_FINISH;
    titleControlName = "ID_TITLE";
  }
  bool CreatePage(wxWindow* book) override {
    Create(book);
    // Named ID_TITLE, as titleControlName says, so the tests can find the title by name and check
    // its font.
    new wxStaticText(this, wxID_ANY, "Title", wxDefaultPosition, wxDefaultSize, 0, "ID_TITLE");
    return true;
  }
  bool OnWizardFinish() override {
    log_->push_back(name_);
    // Returning false makes FinishPages stop at this page.
    return accept;
  }
  bool accept = true;

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

bool Shown(wxWindow* w) { return w->IsShown(); }

}  // namespace

TEST(WizardSheet, OneAutomaticPageIsAPlainDialogWithOk) {
  std::vector<std::string> log;
  // SetFinishText is called on the class, before the sheet exists.
  CpsWizardBase::SetFinishText("OK");
  CpsWizardBase sheet(nullptr, "Sheet");
  sheet.AddPage(new TestPage(WizardPageKind::AutoButtons, &log, "only"));
  sheet.Prepare();
  // A single automatic page shows only Finish, labelled with the set text, like a plain dialog's
  // OK.
  EXPECT_TRUE(Shown(sheet.FinishButton()));
  EXPECT_EQ(sheet.FinishButton()->GetLabel(), "OK");
  EXPECT_FALSE(Shown(sheet.BackButton()));
  EXPECT_FALSE(Shown(sheet.NextButton()));
  EXPECT_TRUE(sheet.FinishPages());
  EXPECT_EQ(log, std::vector<std::string>{"only"});
}

TEST(WizardSheet, FinishPageFirstShowsFinishWithoutBackInTheTitleFont) {
  std::vector<std::string> log;
  CpsWizardBase sheet(nullptr, "Sheet");
  auto* page = new TestPage(WizardPageKind::Finish, &log, "finish");
  sheet.AddPage(page);
  sheet.Prepare();
  // A Finish page at index 0 has its Back dropped, leaving Finish alone.
  EXPECT_EQ(sheet.WizardButtons(), PSWIZB_FINISH);
  EXPECT_FALSE(Shown(sheet.BackButton()));
  EXPECT_TRUE(Shown(sheet.FinishButton()));
  EXPECT_NE(sheet.FinishButton()->GetLabel(), "OK");
  wxWindow* title = page->FindWindow("ID_TITLE");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
  // The finish page's pass applies the ordinary pages only; this sheet has none.
  EXPECT_TRUE(sheet.FinishPages());
  EXPECT_TRUE(log.empty());
}

TEST(WizardSheet, InteriorPageCaptionIsTheWindowFontInBold) {
  std::vector<std::string> log;
  CpsWizardBase sheet(nullptr, "Sheet");
  auto* page = new TestPage(WizardPageKind::Ordinary, &log, "inside");
  page->headerTitle = "Caption of the page";
  sheet.AddPage(page);
  sheet.Prepare();
  wxWindow* caption = wxWindow::FindWindowByLabel("Caption of the page", &sheet);
  ASSERT_NE(caption, nullptr);
  const wxFont plain = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  EXPECT_EQ(caption->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
  // Same point size and face as the default GUI font; only the weight differs.
  EXPECT_EQ(caption->GetFont().GetFractionalPointSize(), plain.GetFractionalPointSize());
  EXPECT_EQ(caption->GetFont().GetFaceName(), plain.GetFaceName());
}

TEST(WizardSheet, FinishPagesStopsAtAPageThatRefuses) {
  std::vector<std::string> log;
  CpsWizardBase sheet(nullptr, "Sheet");
  auto* first = new TestPage(WizardPageKind::AutoButtons, &log, "first");
  auto* second = new TestPage(WizardPageKind::Ordinary, &log, "second");
  auto* third = new TestPage(WizardPageKind::Ordinary, &log, "third");
  second->accept = false;
  for (auto* p : {first, second, third}) sheet.AddPage(p);
  sheet.Prepare();
  EXPECT_EQ(sheet.WizardButtons(), PSWIZB_NEXT);  // the first of several only goes on
  // second refuses, so FinishPages returns false and third is never asked, as the log shows.
  EXPECT_FALSE(sheet.FinishPages());
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

TEST(Picture, MissingFileLeavesAnEmptyPictureAndALaterLoadWorks) {
  CImagePlus picture;
  // The failed load leaves the picture empty, with width 0.
  EXPECT_TRUE(FAILED(picture.Load("/no/such/picture.png")));
  EXPECT_TRUE(picture.IsNull());
  EXPECT_EQ(picture.GetWidth(), 0);
  EXPECT_EQ(picture.Load(nullptr), E_POINTER);
  // The same object loads a resource after the failure.
  EXPECT_EQ(picture.LoadFromPngResource(1007), S_OK);
  EXPECT_EQ(picture.GetWidth(), 159);
  EXPECT_EQ(picture.GetHeight(), 56);
  EXPECT_EQ(picture.GetBPP(), 32);
  // Destroy returns the picture to the empty state.
  picture.Destroy();
  EXPECT_TRUE(picture.IsNull());
  {
    CImagePlus other;
    EXPECT_EQ(other.LoadFromPngResource(1009), S_OK);
    EXPECT_EQ(other.GetBPP(), 24);
  }
  // An unknown resource id reports ERROR_NOT_FOUND as an HRESULT.
  EXPECT_EQ(picture.LoadFromPngResource(424242), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
  const unsigned char junk[] = {1, 2, 3};
  // Bytes that are not a PNG give E_FAIL, and so does an empty span.
  EXPECT_EQ(picture.LoadFromPngBytes(junk), E_FAIL);
  EXPECT_EQ(picture.LoadFromPngBytes({}), E_FAIL);
  // A damaged file on disk.
  const std::string path = ::testing::TempDir() + "/damaged.png";
  // The PNG signature followed by junk; loading it fails with E_FAIL, like the junk bytes in
  // memory.
  std::ofstream(path) << "\x89PNG\r\n\x1a\nbroken";
  EXPECT_EQ(picture.Load(path.c_str()), E_FAIL);
  // Removed so the temporary directory keeps no file from this test.
  std::filesystem::remove(path);
}
