/*
 * Tests DispatchOptionCode by routing each option code through a scripted FakeUi and the fixture's
 * recording shell, then checking the returned code, which dialogs opened, the registry marks and
 * the launches. FakeUi logs every opened dialog into opened and samples State().themeActive at
 * that moment into themeDuring, so a test can tell whether the library's own look was on while a
 * window was up. Failures are scripted through the failure and throwOther fields, which Answer
 * checks before returning endCode. The Dispatcher fixture's Run fills only the first text argument
 * and the number, and passes null for the other two texts.
 */
#include <stdexcept>

#include "options_fixture.h"
#include "options_library/dispatcher.h"
#include "options_library/option_codes.h"

using namespace mendrix;

namespace {

// Answers every dialog with a scripted end and notes what was opened and whether
// the library's own look was on meanwhile.
class FakeUi : public OptionUi {
 public:
  // A null caption or link is recorded as the marker text "<null>", so a test can tell null apart
  // from empty.
  int RunAbout(const char16_t* caption, const char16_t*, const char16_t* link) override {
    Note("about");
    aboutCaption = caption ? caption : u"<null>";
    aboutLink = link ? link : u"<null>";
    return Answer();
  }
  bool RunHint(int id) override {
    Note("hint " + std::to_string(id));
    return hintTicked;
  }
  int RunSettings(SettingsForm form) override {
    Note(form == SettingsForm::Full ? "settings" : "slots");
    return Answer();
  }
  int RunQuality() override {
    Note("quality");
    return Answer();
  }
  int RunEcoMode() override {
    Note("eco");
    return Answer();
  }
  int RunImport(const std::u16string& path) override {
    Note("import " + platform::Utf16ToUtf8(path));
    return Answer();
  }
  // The scripted choices are copied into the caller's struct whatever the outcome; only an endCode
  // of IDOK counts as finishing.
  bool RunSetupWizard(SetupChoices& choices) override {
    Note("wizard");
    choices = wizardChoices;
    return endCode == IDOK;
  }

  // Checked in this order: a scripted HRESULT is thrown through ThrowHr first, then a generic
  // exception, and only when neither is set does endCode come back.
  int Answer() {
    if (failure) ThrowHr(failure);
    if (throwOther) throw std::runtime_error("x");
    return endCode;
  }
  // Both vectors grow together, so themeDuring[i] is the look state while opened[i] was on screen.
  void Note(std::string what) {
    opened.push_back(std::move(what));
    themeDuring.push_back(State().themeActive);
  }

  int endCode = IDOK;
  bool hintTicked = false;
  HRESULT failure = S_OK;
  bool throwOther = false;
  SetupChoices wizardChoices;
  std::u16string aboutCaption, aboutLink;
  std::vector<std::string> opened;
  std::vector<bool> themeDuring;
};

class Dispatcher : public OptionsTest {
 protected:
  int Run(int code, const char16_t* s1 = nullptr, int n = -1) { return DispatchOptionCode(code, s1, nullptr, nullptr, n, ui_); }
  FakeUi ui_;
};

}  // namespace

TEST_F(Dispatcher, DialogCodesGiveZeroAfterOkAndOneOtherwise) {
  struct Case {
    int code;
    const char* dialog;
  };
  const Case cases[] = {{About, "about"},  {PlayerSettings, "settings"}, {ActiveSlots, "slots"},
                        {Quality, "quality"}, {EcoMode, "eco"}};
  for (const Case& c : cases) {
    for (int end : {IDOK, IDCANCEL}) {
      ui_.opened.clear();
      ui_.endCode = end;
      // OK maps to 0 and cancel to 1, not to the raw end codes.
      EXPECT_EQ(Run(c.code), end == IDOK ? 0 : 1) << c.code;
      EXPECT_EQ(ui_.opened, std::vector<std::string>{c.dialog});
    }
  }
}

TEST_F(Dispatcher, UnknownCodesAndMissingArgumentsOpenNothing) {
  // None of these values dispatches, so each yields E_FAIL; the checks after the loop confirm that
  // no dialog or shell call happened.
  for (int code : {0, 2, 5, 998, 1001, 1101, 1105, 1999, 2003, 2999, 3001, 5000, -1}) {
    EXPECT_EQ(Run(code), E_FAIL) << code;
  }
  EXPECT_EQ(Run(Hint), E_INVALIDARG);            // DoOption passes n = -1
  EXPECT_EQ(Run(ImportPackage), E_INVALIDARG);
  EXPECT_EQ(Run(OpenWebAddress), E_INVALIDARG);
  EXPECT_TRUE(ui_.opened.empty());
  EXPECT_TRUE(shell_.opened.empty());
  EXPECT_TRUE(shell_.spawned.empty());
}

TEST_F(Dispatcher, HintShowsUntilItsMarkIsADwordOfOne) {
  struct Case {
    const char* name;
    int stored;  // -1 absent, -2 a text "1"
    bool ticked;
    int result;
    bool shown;
    int64_t markAfter;
  };
  // Only a DWORD of exactly 1 suppresses the hint and returns 1, and a text "1" does not count;
  // ticking the box writes 1 where the mark was absent, while an unticked box leaves an absent
  // mark absent.
  const Case cases[] = {
      {"absent, not ticked", -1, false, 0, true, -1},
      {"absent, ticked", -1, true, 0, true, 1},
      {"zero", 0, false, 0, true, 0},
      {"text one", -2, false, 0, true, -1},
      {"one", 1, true, 1, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the HKCU folder under the fixture root clears the mark between cases.
    fs::remove_all(root_ / "registry" / "HKCU");
    if (c.stored >= 0) SetDword(kHintsSection, u"bf6b", static_cast<DWORD>(c.stored));
    if (c.stored == -2) SetString(kHintsSection, u"bf6b", u"1");
    ui_.opened.clear();
    ui_.hintTicked = c.ticked;
    EXPECT_EQ(Run(Hint, nullptr, HintWelcome), c.result);
    EXPECT_EQ(!ui_.opened.empty(), c.shown);
    // A text value cannot be read back as a DWORD, so the mark check is skipped for that case.
    if (c.stored != -2) {
      EXPECT_EQ(GetDword(kHintsSection, u"bf6b"), c.markAfter);
    }
  }
  ui_.opened.clear();
  EXPECT_EQ(Run(Hint, nullptr, -1), E_INVALIDARG);
  EXPECT_TRUE(ui_.opened.empty());
}

TEST_F(Dispatcher, StandaloneHostSwitchesTheOwnLookOnlyWhileEachWindowIsOpen) {
  EXPECT_EQ(Run(Quality), 0);
  EXPECT_EQ(ui_.themeDuring, std::vector<bool>{false});  // the studio's look
  EXPECT_EQ(Run(StandaloneHost), 0);
  EXPECT_EQ(Run(Quality), 0);
  EXPECT_FALSE(State().themeActive);
  EXPECT_EQ(Run(EcoMode), 0);
  EXPECT_FALSE(State().themeActive);
  ui_.failure = E_ACCESSDENIED;
  EXPECT_EQ(Run(About), E_ACCESSDENIED);
  EXPECT_FALSE(State().themeActive);  // also after a failure
  // Only the first Quality, run before StandaloneHost, had the look off; the later three,
  // including the failing About, had it on while open, and it is off again after each one.
  EXPECT_EQ((std::vector<bool>{false, true, true, true}), ui_.themeDuring);
  // A hint that is not shown needs no look.
  SetDword(kHintsSection, u"bf68", 1);
  // The bf68 mark is 1, so the hint returns 1 without opening a window and no look sample is
  // added.
  EXPECT_EQ(Run(Hint, nullptr, HintFullScreenPreview), 1);
  EXPECT_EQ(ui_.themeDuring.size(), 4u);
}

TEST_F(Dispatcher, FailuresInsideADialogBecomeTheResult) {
  ui_.failure = HRESULT_FROM_WIN32(1400);
  EXPECT_EQ(Run(PlayerSettings), HRESULT_FROM_WIN32(1400));
  ui_.failure = S_OK;
  ui_.throwOther = true;
  // An exception that carries no HRESULT becomes E_UNEXPECTED.
  EXPECT_EQ(Run(PlayerSettings), E_UNEXPECTED);
}

TEST_F(Dispatcher, AboutAndImportGetTheirTexts) {
  EXPECT_EQ(Run(About, u"Upgrade"), 0);
  EXPECT_EQ(ui_.aboutCaption, u"Upgrade");
  EXPECT_EQ(ui_.aboutLink, u"<null>");
  ui_.endCode = IDCANCEL;
  EXPECT_EQ(Run(ImportPackage, u"/p/a.pmdlip"), IDCANCEL);  // the dialog's own end code
  EXPECT_EQ(ui_.opened.back(), "import /p/a.pmdlip");
}

TEST_F(Dispatcher, WebAddressOpensAndStillReportsFailure) {
  // The page is still opened, yet the call returns E_FAIL; the space is dropped and a version
  // query follows the trailing '?'.
  EXPECT_EQ(Run(OpenWebAddress, u"www.example.org/a b?"), E_FAIL);
  EXPECT_EQ(shell_.opened, std::vector<std::string>{"http://www.example.org/ab?ver=2.1.1.13006"});
}

TEST_F(Dispatcher, ScreenSaverConfigurationStartsThePlayerOrSaysItFailed) {
  EXPECT_EQ(Run(ScreenSaverConfiguration), 0);
  ASSERT_EQ(shell_.spawned.size(), 1u);
  EXPECT_EQ(shell_.spawned[0], (std::vector<std::string>{Install() + "orvanta", "/c"}));
  EXPECT_TRUE(shell_.prompts.empty());
  shell_.spawnResult = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Run(ScreenSaverConfiguration), E_FAIL);
  ASSERT_EQ(shell_.prompts.size(), 1u);
  // rfind at position 0 compares only the start of the prompt.
  EXPECT_EQ(shell_.prompts[0].rfind("The requested operation failed.", 0), 0u);
}

TEST_F(Dispatcher, WizardCarriesOutTheTickedActionsOnlyAfterFinish) {
  for (int code : {SetupWizard, UpgradeWizard}) {
    shell_.spawned.clear();
    ui_.endCode = IDCANCEL;
    ui_.wizardChoices = {true, true, true};
    // Cancel returns 1, and none of the ticked actions run.
    EXPECT_EQ(Run(code), 1);
    EXPECT_TRUE(shell_.spawned.empty());
    EXPECT_TRUE(shell_.prompts.empty());

    ui_.endCode = IDOK;
    ui_.wizardChoices = {false, true, false};
    EXPECT_EQ(Run(code), 0);
    // Only the studio choice is ticked, so the one spawn is the studio program in the install
    // folder.
    EXPECT_EQ(shell_.spawned, (std::vector<std::vector<std::string>>{{Install() + "halvestra"}}));
  }
}
