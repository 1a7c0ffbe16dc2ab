/*
 * Opens the options library's dialogs inside the test's own wx application and checks what they
 * show, what they store and how they answer keys, clicks and failing writes. Controls are found by
 * window name and driven by direct calls, posted events or simulated input, and in two tests they
 * are read back as pixels from the X server. Modal runs are steered with CallAfter, so the queued
 * steps run inside ShowModal. Message boxes go to the fixture's shell_, which records prompts,
 * styles and opened addresses. The last test runs each option code through RunOption and checks
 * every dialog it opens for placement and for GTK complaints on standard error.
 */
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/hyperlink.h>
#include <wx/dataview.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/dcclient.h>
#include <wx/valtext.h>

#include "options_fixture.h"
#include "options_library/option_codes.h"
#include "options_library/player_settings.h"
#include "options_library/ui_app.h"
#include "options_library/ui_about_dialog.h"
#include "options_library/ui_eco_mode_dialog.h"
#include "options_library/ui_hint_dialog.h"
#include "options_library/ui_import_slot_dialog.h"
#include "options_library/ui_quality_dialog.h"
#include "options_library/ui_settings_dialog.h"
#include "options_library/ui_setup_finish_page.h"
#include "platform/registry/registry.h"
#include "support/dialog_steps.h"
#include "support/placement_faults.h"
#include "support/stderr_capture.h"
#include "wx_test_app.h"

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace mendrix;
using namespace scene_model;

namespace {

// Finds a descendant by window name and casts it to T. A missing or differently typed control
// records a non-fatal failure naming it and yields null.
template <typename T>
T* Named(wxWindow* parent, const char* name) {
  T* control = dynamic_cast<T*>(parent->FindWindow(name));
  EXPECT_NE(control, nullptr) << name;
  return control;
}

class Dialogs : public OptionsTest {
 protected:
  // The base set-up runs first, then message boxes are routed to shell_ so tests can read them
  // back from its lists.
  void SetUp() override {
    OptionsTest::SetUp();
    ASSERT_EQ(EnsureWindowSystem(), S_OK);  // the test's own application serves the library
    SetShell(&shell_);
  }
};

// The slot list's first column: the check box and the slot's label.
wxDataViewCheckIconText ActiveCell(wxDataViewListCtrl* list, unsigned row) {
  // Column 0 holds a wxDataViewCheckIconText inside a wxVariant, and operator<< unpacks it into
  // the cell.
  wxVariant value;
  list->GetValue(value, row, 0);
  wxDataViewCheckIconText cell;
  cell << value;
  return cell;
}

// Declared here for the tests above its definition in the later anonymous namespace, which is the
// same unnamed namespace of this file.
void Click(wxButton* button);

// Changes the tick through the list's stored value, keeping the label and icon that ActiveCell
// reads.
void Tick(wxDataViewListCtrl* list, unsigned row, bool ticked) {
  wxDataViewCheckIconText cell = ActiveCell(list, row);
  cell.SetCheckedState(ticked ? wxCHK_CHECKED : wxCHK_UNCHECKED);
  list->SetValue(wxVariant(cell), row, 0);
}

// The darkest and the lightest grey level (0 black, 255 white) the screen shows
// in a rectangle given in screen coordinates: the text and its background.
struct Greys {
  // Both start outside 0..255 so the first pixel sets them. If no pixel is read, darkest stays 256
  // and lightest stays -1.
  int darkest = 256, lightest = -1;
};

// Reads the rectangle from the root window of the X display, so it sees whatever is on screen
// there, including any window lying over the dialog.
Greys GreysOnScreen(const wxRect& rect) {
  Greys greys;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return greys;
  if (XImage* image = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, rect.width, rect.height,
                                AllPlanes, ZPixmap)) {
    const auto channel = [](unsigned long pixel, unsigned long mask) {
      const int shift = __builtin_ctzl(mask);
      // Scales a channel to 0..255 whatever its bit width. A 5-bit mask 0x1F shifts by 0 and maps
      // 31 to 31 * 255 / 31 = 255, and an 8-bit mask 0xFF00 shifts by 8 and maps 0x80 to 128.
      return static_cast<int>((pixel & mask) >> shift) * 255 / static_cast<int>(mask >> shift);
    };
    for (int y = 0; y < rect.height; ++y)
      for (int x = 0; x < rect.width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        const int level = (channel(pixel, image->red_mask) + channel(pixel, image->green_mask) +
                           channel(pixel, image->blue_mask)) / 3;
        greys.darkest = std::min(greys.darkest, level);
        greys.lightest = std::max(greys.lightest, level);
      }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return greys;
}

}  // namespace

TEST_F(Dialogs, SettingsListsSixSlotsAndOkWritesTheirFlags) {
  // Slot 2 gets a document and Slot-G001 is stored as 0 before the dialog reads them, so row 1
  // shows the title 'Second' and row 3 starts unticked while row 0 starts ticked.
  WriteDocument(UserSlot(2), u"Second");
  SetDword(kScreenSaverActiveSection, u"Slot-G001", 0);
  SettingsDialog full(nullptr, SettingsForm::Full);
  for (const char* name : {"ID_QUALITY", "ID_ECO_MODE", "ID_ABOUT"}) {
    auto* button = Named<wxButton>(&full, name);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->IsEnabled()) << name;
  }
  for (const char* name : {"ID_HEADER", "ID_BANNER", "ID_PRODUCT", "ID_ICON"}) EXPECT_NE(full.FindWindow(name), nullptr);
  auto* list = Named<wxDataViewListCtrl>(&full, "ID_SLOT_LIST");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetItemCount(), 6);
  EXPECT_EQ(list->GetTextValue(1, 1), "Second");
  EXPECT_EQ(ActiveCell(list, 4).GetText(), "Global Slot 2");
  EXPECT_EQ(list->GetItemData(list->RowToItem(3)), 0x1000001u);
  EXPECT_EQ(ActiveCell(list, 3).GetCheckedState(), wxCHK_UNCHECKED);
  EXPECT_EQ(ActiveCell(list, 0).GetCheckedState(), wxCHK_CHECKED);
  Tick(list, 0, false);
  Tick(list, 3, true);
  // Unticking row 0 and ticking row 3 are expected to store 0 under Slot-U001 and 1 under
  // Slot-G001.
  EXPECT_EQ(full.StoreSlotFlags(), S_OK);
  EXPECT_EQ(GetDword(kScreenSaverActiveSection, u"Slot-U001"), 0);
  EXPECT_EQ(GetDword(kScreenSaverActiveSection, u"Slot-G001"), 1);
  EXPECT_EQ(GetDword(kScreenSaverActiveSection, u"Slot-G003"), -1);  // untouched: not written

  SettingsDialog slots(nullptr, SettingsForm::SlotsOnly);
  EXPECT_FALSE(Named<wxButton>(&slots, "ID_QUALITY")->IsEnabled());
  EXPECT_FALSE(Named<wxButton>(&slots, "ID_ECO_MODE")->IsEnabled());
  EXPECT_FALSE(Named<wxButton>(&slots, "ID_ABOUT")->IsShown());
  EXPECT_LT(slots.GetSize().GetWidth(), full.GetSize().GetWidth());
}

// OK on a settings store that cannot be written (a full disk, no rights): the
// user is told why and the dialog stays with the choice made; once the store
// takes the flags, OK closes.
TEST_F(Dialogs, SettingsOkOnAStoreThatCannotBeWrittenSaysSoAndStaysOpen) {
  SettingsDialog dialog(nullptr, SettingsForm::SlotsOnly);
  auto* list = Named<wxDataViewListCtrl>(&dialog, "ID_SLOT_LIST");
  ASSERT_NE(list, nullptr);
  auto* ok = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK));
  ASSERT_NE(ok, nullptr);
  Tick(list, 1, false);
  bool stayedOpen = false;
  // CallAfter queues the steps to run once ShowModal's loop is going, so the clicks reach a modal
  // dialog. The store is unwritable for the first click only.
  dialog.CallAfter([&] {
    platform::registry::SetHiveWritableForTesting(platform::registry::Hive::CurrentUser, false);
    Click(ok);
    platform::registry::SetHiveWritableForTesting(platform::registry::Hive::CurrentUser, true);
    stayedOpen = dialog.IsModal();
    EXPECT_EQ(ActiveCell(list, 1).GetCheckedState(), wxCHK_UNCHECKED);  // the choice is still there
    // Only a dialog still open gets the second OK, which now succeeds and ends ShowModal with
    // wxID_OK.
    if (stayedOpen) Click(ok);
  });
  EXPECT_EQ(dialog.ShowModal(), wxID_OK);
  EXPECT_TRUE(stayedOpen);
  // There is exactly one prompt, from the failed OK, with the reason after a blank line; the
  // successful OK adds none.
  ASSERT_EQ(shell_.prompts.size(), 1u);
  EXPECT_EQ(shell_.prompts[0], "The choice of active screen saver slots could not be saved.\n\nAccess is denied.");
  EXPECT_EQ(shell_.styles[0], PromptStyle::OkError);
  // Row 1's untick reached the store on the second OK as 0 under Slot-U002.
  EXPECT_EQ(GetDword(kScreenSaverActiveSection, u"Slot-U002"), 0);
}

TEST_F(Dialogs, SettingsGreysOnlyTheTitleOfASlotWithoutFile) {
  WriteDocument(UserSlot(2), u"Second");
  SettingsDialog dialog(nullptr, SettingsForm::Full);
  auto* list = Named<wxDataViewListCtrl>(&dialog, "ID_SLOT_LIST");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetTextValue(2, 1), "Unused");
  dialog.Show();
  // Focus on OK and no selection keep selection colours off the cells whose greys are compared.
  dialog.FindWindow(wxID_OK)->SetFocus();
  list->UnselectAll();
  // A cell as the screen shows it; the list draws when the toolkit gets to it.
  const auto cell = [&](unsigned row, unsigned column) {
    wxRect rect = list->GetItemRect(list->RowToItem(row), list->GetColumn(column));
    rect.SetPosition(list->ClientToScreen(rect.GetPosition()));
    // Taking two pixels off each side keeps the cell's edges out of the measured greys.
    return GreysOnScreen(rect.Deflate(2, 2));
  };
  const auto drawn = [&](unsigned row) {
    const Greys title = cell(row, 1);
    // A title counts as drawn when its background is above 200 and its text is at least 40 levels
    // darker. Before the list is painted, or with no display, this stays false.
    return title.lightest > 200 && title.darkest < title.lightest - 40;
  };
  // The loop allows up to 3000 rounds of 10 ms, about 30 seconds, for the dialog to map and both
  // titles to paint.
  for (int i = 0; i < 3000 && !(dialog.IsShownOnScreen() && drawn(1) && drawn(2)); ++i) {
    wxYield();
    wxMilliSleep(10);
  }
  ASSERT_TRUE(drawn(1) && drawn(2)) << "the list was never drawn";
  const int presentTitle = cell(1, 1).darkest, missingTitle = cell(2, 1).darkest;
  // The missing slot's title must be greyed, with its darkest pixel at least 40 levels lighter
  // than the present title's.
  EXPECT_GT(missingTitle, presentTitle + 40);
  EXPECT_NEAR(cell(2, 0).darkest, cell(1, 0).darkest, 12);  // check box and label as usual
  dialog.Hide();
}

TEST_F(Dialogs, SpaceTicksTheSlotWhoseTitleWasClicked) {
  WriteDocument(UserSlot(2), u"Second");
  SettingsDialog dialog(nullptr, SettingsForm::Full);
  auto* list = Named<wxDataViewListCtrl>(&dialog, "ID_SLOT_LIST");
  ASSERT_NE(list, nullptr);
  dialog.Show();
  for (int i = 0; i < 3000 && !dialog.IsShownOnScreen(); ++i) {
    wxYield();
    wxMilliSleep(10);
  }
  ASSERT_TRUE(dialog.IsShownOnScreen());
  wxUIActionSimulator input;
  // About 300 ms of yielding lets the window system deliver each simulated event before the next
  // is sent or the result read.
  const auto settle = [] {
    for (int i = 0; i < 30; ++i) {
      wxYield();
      wxMilliSleep(10);
    }
  };
  for (unsigned row : {1u, 0u}) {
    SCOPED_TRACE(row);
    const wxCheckBoxState before = ActiveCell(list, row).GetCheckedState();
    const wxRect title = list->GetItemRect(list->RowToItem(row), list->GetColumn(1));
    // The pointer goes to the middle of the title cell, in screen coordinates, so the click
    // selects the row without touching the check box in column 0.
    input.MouseMove(list->ClientToScreen(title.GetPosition() + wxPoint(title.width / 2, title.height / 2)));
    settle();
    input.MouseClick();
    settle();
    ASSERT_EQ(list->GetSelectedRow(), int(row)) << "the click missed the row";
    input.Char(WXK_SPACE);
    settle();
    EXPECT_NE(ActiveCell(list, row).GetCheckedState(), before);
    input.Char(WXK_SPACE);  // and back: exactly one change a press
    settle();
    EXPECT_EQ(ActiveCell(list, row).GetCheckedState(), before);
  }
  dialog.Hide();
}

TEST_F(Dialogs, QualityShowsTheRecordedChoicesAndStoresThem) {
  SetDword(kSettingsSection, u"D3DCAP-MultiSampleTypesFS", 0b1010);
  SetDword(kSettingsSection, u"D3DCAP-MultiSampleTypesW", 0);
  SetDword(kScreenSaverSection, u"QualityResolution", 12);
  QualityDialog dialog(nullptr);
  auto* resolution = Named<wxSlider>(&dialog, "ID_RESOLUTION");
  auto* fullScreen = Named<wxChoice>(&dialog, "ID_SMOOTHING_FS");
  auto* windowed = Named<wxChoice>(&dialog, "ID_SMOOTHING_W");
  ASSERT_TRUE(resolution && fullScreen && windowed);
  EXPECT_EQ(resolution->GetValue(), 10);
  EXPECT_EQ(Named<wxSlider>(&dialog, "ID_MULTIPLIER")->GetValue(), 5);
  EXPECT_EQ(fullScreen->GetCount(), 3u);
  EXPECT_EQ(fullScreen->GetString(2), " 4x");
  EXPECT_EQ(fullScreen->GetSelection(), 2);
  EXPECT_EQ(windowed->GetCount(), 1u);
  EXPECT_EQ(windowed->GetSelection(), wxNOT_FOUND);
  EXPECT_EQ(Named<wxStaticText>(&dialog, "ID_SMOOTHING_MESSAGE")->GetLabel(), "(Higher setting may affect performance.)");
  // The two sliders line up, and the buttons keep apart.
  auto* multiplier = Named<wxSlider>(&dialog, "ID_MULTIPLIER");
  EXPECT_EQ(resolution->GetScreenPosition().x, multiplier->GetScreenPosition().x);
  EXPECT_EQ(resolution->GetSize().GetWidth(), multiplier->GetSize().GetWidth());
  const wxRect reset = Named<wxWindow>(&dialog, "ID_RESET")->GetRect();
  const wxRect ok = dialog.FindWindow(wxID_OK)->GetRect();
  EXPECT_GE(ok.GetLeft() - reset.GetRight(), 12);
  dialog.ResetDefaults();
  EXPECT_EQ(resolution->GetValue(), 5);
  EXPECT_EQ(windowed->GetSelection(), 0);
  resolution->SetValue(7);
  fullScreen->SetSelection(1);
  // Choice positions and stored values differ: full-screen entry 1 is stored as 2, while the
  // windowed entry 0 chosen by ResetDefaults is stored as 0.
  dialog.Store();
  EXPECT_EQ(GetDword(kScreenSaverSection, u"QualityResolution"), 7);
  EXPECT_EQ(GetDword(kScreenSaverSection, u"QualityMultiSampleTypeFS"), 2);
  EXPECT_EQ(GetDword(kScreenSaverSection, u"QualityMultiSampleTypeW"), 0);
}

TEST_F(Dialogs, EcoModeLimitsTypedTimesAndShowsRates) {
  // A stored delay of 3 shows as 5, the low end of the range the later prompt names.
  SetDword(kScreenSaverSection, u"AcDelay", 3);
  EcoModeDialog dialog(nullptr);
  auto* mainsOn = Named<wxCheckBox>(&dialog, "ID_MAINS_ON");
  auto* mainsTime = Named<wxTextCtrl>(&dialog, "ID_MAINS_TIME");
  auto* batteryTime = Named<wxTextCtrl>(&dialog, "ID_BATTERY_TIME");
  ASSERT_TRUE(mainsOn && mainsTime && batteryTime);
  EXPECT_TRUE(mainsOn->GetValue());
  EXPECT_EQ(mainsTime->GetValue(), "5");
  EXPECT_EQ(Named<wxStaticText>(&dialog, "ID_MAINS_RATE")->GetLabel(), "200 Hertz");
  EXPECT_EQ(Named<wxStaticText>(&dialog, "ID_BATTERY_RATE")->GetLabel(), "Maximum");
  EXPECT_FALSE(batteryTime->IsEnabled());

  // Leaving the field with 2 raises it to the minimum 5 and counts as valid, unlike text that is
  // not a number.
  mainsTime->ChangeValue("2");
  EXPECT_TRUE(dialog.UpdateControls(true, true));  // leaving the field
  EXPECT_EQ(mainsTime->GetValue(), "5");
  mainsTime->ChangeValue("abc");
  EXPECT_FALSE(dialog.UpdateControls(true, true));
  EXPECT_EQ(shell_.prompts.back(), "Enter an integer.");
  wxYield();

  // Only digits can be typed; a number too large to keep is told the range.
  auto* digits = dynamic_cast<wxTextValidator*>(mainsTime->GetValidator());
  ASSERT_NE(digits, nullptr);
  EXPECT_TRUE(digits->HasFlag(wxFILTER_DIGITS));
  mainsTime->ChangeValue("99999");
  EXPECT_FALSE(dialog.UpdateControls(true, true));
  EXPECT_EQ(shell_.prompts.back(), "Enter an integer between 5 and 1000.");
  wxYield();

  // Leaving the field twice before the check runs (the message box takes the
  // focus too) gives one message.
  mainsTime->ChangeValue("abc");
  const size_t before = shell_.prompts.size();
  for (int i = 0; i < 2; ++i) {
    wxFocusEvent leave(wxEVT_KILL_FOCUS, mainsTime->GetId());
    leave.SetEventObject(mainsTime);
    // Each focus-loss event goes straight to the control's handler, as the toolkit would deliver
    // it.
    mainsTime->GetEventHandler()->ProcessEvent(leave);
  }
  // The yields run the check the two events left pending, and the prompt count grows by one.
  for (int i = 0; i < 3; ++i) wxYield();
  EXPECT_EQ(shell_.prompts.size(), before + 1);

  dialog.ResetDefaults();
  EXPECT_FALSE(mainsOn->GetValue());
  EXPECT_EQ(mainsTime->GetValue(), "33");
  EXPECT_FALSE(mainsTime->IsEnabled());
  EXPECT_EQ(Named<wxStaticText>(&dialog, "ID_MAINS_RATE")->GetLabel(), "Maximum");
}

TEST_F(Dialogs, AboutShowsTheVersionOrTheGivenNotice) {
  AboutDialog standard(nullptr);
  standard.Prepare();
  auto* link = Named<wxHyperlinkCtrl>(&standard, "ID_LINK");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetLabel(), "https://www.vexmora.example/");
  EXPECT_EQ(standard.GetTitle(), "About");
  EXPECT_EQ(Named<wxWindow>(&standard, "ID_BANNER")->GetToolTipText(), "https://www.vexmora.example/");

  AboutDialog notice(nullptr);
  // The words between <a> and </a> become the link's label, and the third argument becomes its
  // target.
  notice.SetTexts(u"Upgrade available", u"A newer version: <a>download</a>", u"https://dl.example/x");
  notice.Prepare();
  EXPECT_EQ(notice.GetTitle(), "Upgrade available");
  auto* download = Named<wxHyperlinkCtrl>(&notice, "ID_LINK");
  ASSERT_NE(download, nullptr);
  EXPECT_EQ(download->GetLabel(), "download");
  EXPECT_EQ(download->GetURL(), "https://dl.example/x");

  AboutDialog plain(nullptr);
  // With no anchor in the text no link control is made, and a null title and address are accepted.
  plain.SetTexts(nullptr, u"Nothing to click & no anchor", nullptr);
  plain.Prepare();
  EXPECT_EQ(plain.FindWindow("ID_LINK"), nullptr);
}

namespace {

// The plain text the message shows, line breaks and runs of blanks read as one blank.
std::string ShownText(wxWindow* message) {
  // Joins the labels of the message's static texts, each after a blank. It then turns line breaks
  // into blanks, drops blanks at the start and in repeats, and trims the end, so ' A\n\nB' gives
  // 'A B'.
  std::string text;
  for (wxWindow* child : message->GetChildren()) {
    if (auto* plain = dynamic_cast<wxStaticText*>(child)) text += " " + plain->GetLabelText().ToStdString();
  }
  std::string out;
  for (char c : text) {
    if (c == '\n') c = ' ';
    if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

void Click(wxButton* button) {
  // Sends the button event straight to its handler, so a click needs no window on screen and runs
  // inside the caller's step.
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

}  // namespace

TEST_F(Dialogs, UpgradeNoticeShowsItsWholeTextAndOkOpensOnlyAWebAddress) {
  const char16_t* body =
      u"A free upgrade to version 2.2.0.1 is available.  Click OK to visit the download page.";
  struct Case {
    const char16_t* link;
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {u"https://dl.example/upgrade", {"https://dl.example/upgrade"}},
      {u"file:///etc/passwd", {}},
      {u"javascript:alert(1)", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.link));
    shell_.opened.clear();
    AboutDialog notice(nullptr);
    notice.SetTexts(u"Upgrade Available", body, c.link);
    notice.Prepare();
    auto* message = Named<wxWindow>(&notice, "ID_MESSAGE");
    ASSERT_NE(message, nullptr);
    // The body's two blanks after 'available.' read as one, because ShownText collapses runs of
    // blanks.
    EXPECT_EQ(ShownText(message), "A free upgrade to version 2.2.0.1 is available. Click OK to visit the download page.");
    EXPECT_TRUE(notice.GetClientRect().Contains(message->GetRect()));
    for (wxWindow* child : message->GetChildren()) {
      // Each line's best size, at its position, fits inside the message, so no text is cut.
      EXPECT_TRUE(wxRect(message->GetClientSize()).Contains(wxRect(child->GetPosition(), child->GetBestSize())))
          << child->GetLabel();
    }
    auto* ok = dynamic_cast<wxButton*>(notice.FindWindow(wxID_OK));
    auto* close = dynamic_cast<wxButton*>(notice.FindWindow(wxID_CANCEL));
    ASSERT_TRUE(ok && close);
    EXPECT_EQ(ok->GetLabel(), "OK");
    EXPECT_TRUE(close->IsShown());

    // Close ends the run with wxID_CANCEL and opens nothing. The same dialog is then shown again,
    // and OK opens the address if it is a web one.
    notice.CallAfter([close] { Click(close); });
    EXPECT_EQ(notice.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(shell_.opened.empty());
    notice.CallAfter([ok] { Click(ok); });
    EXPECT_EQ(notice.ShowModal(), wxID_OK);
    EXPECT_EQ(shell_.opened, c.opened);
  }

  // The plain About box keeps its single Close button.
  AboutDialog about(nullptr);
  about.Prepare();
  EXPECT_EQ(dynamic_cast<wxButton*>(about.FindWindow(wxID_OK))->GetLabel(), "Close");
  EXPECT_FALSE(about.FindWindow(wxID_CANCEL)->IsShown());
}

namespace {

std::vector<wxStaticText*> Lines(wxWindow* message) {
  std::vector<wxStaticText*> lines;
  for (wxWindow* child : message->GetChildren()) {
    if (auto* line = dynamic_cast<wxStaticText*>(child)) lines.push_back(line);
  }
  return lines;
}

// Presses Escape, or the window's close box, while the dialog runs.
int EndWith(wxDialog& dialog, bool escape) {
  // Queues the key or the close before ShowModal starts, so it runs inside the modal loop. Escape
  // comes as a wxEVT_CHAR_HOOK key event, and Close() goes the way the close box does.
  dialog.CallAfter([&dialog, escape] {
    if (escape) {
      wxKeyEvent key(wxEVT_CHAR_HOOK);
      key.m_keyCode = WXK_ESCAPE;
      key.SetEventObject(&dialog);
      dialog.GetEventHandler()->ProcessEvent(key);
    } else {
      dialog.Close();
    }
  });
  return dialog.ShowModal();
}

}  // namespace

TEST_F(Dialogs, HintShowsEveryLineWithBoldHeadingsAndGrowsWithItsText) {
  HintDialog shortHint(nullptr, 49001);
  HintDialog longHint(nullptr, 49003);
  HintDialog keepInTouch(nullptr, 49002);
  auto* shortText = Named<wxWindow>(&shortHint, "ID_MESSAGE");
  auto* longText = Named<wxWindow>(&longHint, "ID_MESSAGE");
  ASSERT_TRUE(shortText && longText);
  EXPECT_GE(shortText->GetSize().GetHeight(), 64);
  EXPECT_GT(longText->GetSize().GetHeight(), shortText->GetSize().GetHeight());
  EXPECT_GT(longHint.GetSize().GetHeight(), shortHint.GetSize().GetHeight());
  EXPECT_FALSE(Named<wxCheckBox>(&longHint, "ID_DONT_SHOW")->GetValue());
  EXPECT_FALSE(longHint.ticked());

  for (HintDialog* hint : {&longHint, &keepInTouch}) {
    wxWindow* message = Named<wxWindow>(hint, "ID_MESSAGE");
    const std::vector<wxStaticText*> lines = Lines(message);
    ASSERT_FALSE(lines.empty());
    wxString shown;
    for (wxStaticText* line : lines) {
      // Every line gets at least the room its text takes in its own font: the
      // toolkit never wraps it again below what the box was sized for.
      wxClientDC dc(line);
      dc.SetFont(line->GetFont());
      wxCoord textWidth = 0, textHeight = 0;
      // GetMultiLineTextExtent measures the label as drawn in the line's own font, which is bold
      // for headings.
      dc.GetMultiLineTextExtent(line->GetLabelText(), &textWidth, &textHeight);
      EXPECT_GE(line->GetSize().GetWidth(), textWidth) << line->GetLabelText();
      EXPECT_GE(line->GetSize().GetHeight(), textHeight) << line->GetLabelText();
      EXPECT_GE(line->GetSize().GetWidth(), line->GetBestSize().GetWidth()) << line->GetLabelText();
      EXPECT_TRUE(wxRect(message->GetClientSize()).Contains(line->GetRect())) << line->GetLabelText();
      const bool heading = IsHintHeading(FromWx(line->GetLabelText()));
      EXPECT_EQ(line->GetFont().GetWeight() == wxFONTWEIGHT_BOLD, heading) << line->GetLabelText();
      shown += line->GetLabelText() + "\n";
    }
    EXPECT_TRUE(hint->GetClientRect().Contains(message->GetRect()));
    // The last line of the text is among them.
    const wxString last = lines.back()->GetLabelText();
    EXPECT_FALSE(last.empty());
    if (hint == &keepInTouch) {
      EXPECT_NE(shown.Find("http"), wxNOT_FOUND);
    }
  }
  EXPECT_NE(Lines(longText).front()->GetLabelText(), "");
  EXPECT_EQ(Lines(longText).front()->GetLabelText(), "WELCOME");
  wxString all;
  for (wxStaticText* line : Lines(longText)) all += line->GetLabelText();
  EXPECT_NE(all.Find("&"), wxNOT_FOUND);  // shown, not taken as a mnemonic
  // IsHintHeading accepts an all-capital title but refuses a line with a tab and lower case, and
  // it refuses a lone capital letter.
  EXPECT_TRUE(IsHintHeading(u"KEEP IN TOUCH"));
  EXPECT_FALSE(IsHintHeading(u"News\thttps://x"));
  EXPECT_FALSE(IsHintHeading(u"A"));
}

TEST_F(Dialogs, EscapeAndTheCloseBoxLeaveHintAndAboutUnconfirmed) {
  // Escape and the close box both end the run with wxID_CANCEL, and a ticked box then does not
  // mark the hint.
  for (bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "close box");
    HintDialog hint(nullptr, 49003);
    Named<wxCheckBox>(&hint, "ID_DONT_SHOW")->SetValue(true);
    EXPECT_EQ(EndWith(hint, escape), wxID_CANCEL);
    EXPECT_FALSE(hint.ticked());

    AboutDialog about(nullptr);
    about.Prepare();
    EXPECT_EQ(EndWith(about, escape), wxID_CANCEL);
  }
  // OK with the box ticked marks the hint.
  HintDialog hint(nullptr, 49003);
  Named<wxCheckBox>(&hint, "ID_DONT_SHOW")->SetValue(true);
  auto* ok = dynamic_cast<wxButton*>(hint.FindWindow(wxID_OK));
  ASSERT_NE(ok, nullptr);
  hint.CallAfter([ok] { Click(ok); });
  EXPECT_EQ(hint.ShowModal(), wxID_OK);
  EXPECT_TRUE(hint.ticked());
}

TEST_F(Dialogs, AboutKeepsTheBlankLinesOfItsText) {
  AboutDialog about(nullptr);
  about.SetTexts(nullptr, u"First line\n\nThird line", nullptr);
  about.Prepare();
  wxWindow* message = Named<wxWindow>(&about, "ID_MESSAGE");
  const std::vector<wxStaticText*> lines = Lines(message);
  // The blank line makes no control of its own, so there are two texts, with the second placed as
  // if a line lay between them.
  ASSERT_EQ(lines.size(), 2u);
  const int lineHeight = lines[0]->GetSize().GetHeight();
  // The empty line between them is a line's height, not extra width.
  EXPECT_GE(lines[1]->GetPosition().y - lines[0]->GetPosition().y, 2 * lineHeight - 1);
  EXPECT_EQ(lines[1]->GetPosition().x, lines[0]->GetPosition().x);
}

TEST_F(Dialogs, ImportShowsThePackageAndTheSlots) {
  const fs::path package = root_ / "in" / "p.pmdlip";
  WriteDocument(package, u"Spring");
  WriteDocument(UserSlot(1), u"Winter");
  ImportSlotDialog dialog(nullptr, platform::Utf8ToUtf16(package.string()));
  // The package's document title shows as the title being imported, and each slot's title shows
  // beside its button.
  EXPECT_EQ(Named<wxTextCtrl>(&dialog, "ID_IMPORTING")->GetValue(), "Spring");
  EXPECT_EQ(Named<wxTextCtrl>(&dialog, "ID_SLOT1_TITLE")->GetValue(), "Winter");
  EXPECT_TRUE(Named<wxTextCtrl>(&dialog, "ID_SLOT1_TITLE")->IsEnabled());
  EXPECT_EQ(Named<wxTextCtrl>(&dialog, "ID_SLOT2_TITLE")->GetValue(), "Unused");
  // A slot without a document reads 'Unused' with its title field disabled, but its button stays
  // usable.
  EXPECT_FALSE(Named<wxTextCtrl>(&dialog, "ID_SLOT2_TITLE")->IsEnabled());
  for (const char* name : {"ID_SLOT1", "ID_SLOT2", "ID_SLOT3"}) EXPECT_TRUE(Named<wxButton>(&dialog, name)->IsEnabled());
  EXPECT_EQ(dialog.FindWindow(wxID_OK), nullptr);  // Enter does not close it

  ImportSlotDialog broken(nullptr, u"/no/such/package.pmdlip");
  EXPECT_FALSE(Named<wxButton>(&broken, "ID_SLOT1")->IsEnabled());
  EXPECT_EQ(shell_.prompts.back(),
            "The package file did not load successfully and cannot be imported.\n\nThe file does not exist.");
}

TEST_F(Dialogs, SetupPageHidesTheStudioChoicesWithoutTheStudio) {
  for (bool studio : {false, true}) {
    SCOPED_TRACE(studio);
    // A file of that name in the install folder makes both studio check boxes show, with the run
    // box ticked.
    if (studio) std::ofstream(root_ / "install" / "halvestra") << "";
    nsTolvar::CpsWizardBase sheet(nullptr, "Prismadel");
    auto* page = new SetupFinishPage;
    sheet.AddPage(page);
    sheet.Prepare();
    EXPECT_TRUE(sheet.FinishButton()->IsShown());
    EXPECT_FALSE(sheet.BackButton()->IsShown());
    EXPECT_FALSE(sheet.NextButton()->IsShown());
    auto* runStudio = Named<wxCheckBox>(page, "ID_RUN_STUDIO");
    auto* shortcut = Named<wxCheckBox>(page, "ID_SHORTCUT");
    auto* screenSaver = Named<wxCheckBox>(page, "ID_SCREEN_SAVER");
    ASSERT_TRUE(runStudio && shortcut && screenSaver);
    EXPECT_EQ(runStudio->IsShown(), studio);
    EXPECT_EQ(shortcut->IsShown(), studio);
    EXPECT_EQ(runStudio->GetValue(), studio);
    EXPECT_FALSE(screenSaver->GetValue());
    EXPECT_NE(page->FindWindow("ID_PLAY_EXAMPLE"), nullptr);
    screenSaver->SetValue(true);
    // After OnWizardFinish, page->choices holds the three boxes, with the studio ones false when
    // they are hidden.
    EXPECT_TRUE(page->OnWizardFinish());
    EXPECT_TRUE(page->choices.screenSaver);
    EXPECT_EQ(page->choices.runStudio, studio);
    EXPECT_EQ(page->choices.shortcut, studio);
  }
}

// Every dialog of the library as the player's hand-over opens it (the player
// settings of its configure mode, the set-up wizard, a package's import) and as
// the other option codes do, with no window of the host shown, the settings'
// own dialogs opened from it, and the library's message box (Eco Mode refusing
// an empty time): each opens whole in the middle of the screen, or over the
// settings that opened it, and GTK reports no fault.
TEST_F(Dialogs, EveryDialogOpensWholeOverItsOwnerOrTheScreensMiddle) {
  const fs::path package = root_ / "in" / "p.pmdlip";
  WriteDocument(package, u"Spring");
  const std::string packagePath = package.string();
  std::vector<std::string> seen;
  // Records each dialog by its title, adding ' over ' and the owner's label when the owner is
  // shown, and reports every placement fault. A hidden owner counts as none, so the dialog is
  // judged against the screen's middle.
  const test_support::DialogSteps::Step lookAt = [&](wxDialog& dialog) {
    std::string title = dialog.GetTitle().utf8_string();
    wxWindow* owner = dialog.GetParent();
    if (owner && !owner->IsShown()) owner = nullptr;
    if (owner) title += " over " + owner->GetLabel().utf8_string();
    seen.push_back(title);
    for (const std::string& fault : test_support::PlacementFaults(&dialog, owner)) ADD_FAILURE() << title << ": " << fault;
  };
  // Sets what to do in the first dialog of each road: cancel it, open the settings' own dialogs,
  // or try OK with an empty time.
  enum class Then { Cancel, OpenItsDialogs, RefuseAnEmptyTime };
  struct Road {
    int code;
    const char* text;
    int n;
    Then then;
    std::vector<std::string> dialogs;
  };
  // The library's message box is titled with the full product name, so the expected title is built
  // at run time.
  const std::string productName = platform::Utf16ToUtf8(info().FullProductName());
  WxShell windowShell;
  const Road roads[] = {
      {PlayerSettings, nullptr, 0, Then::OpenItsDialogs,
       {"3D Player Settings", "Quality Settings over 3D Player Settings", "Eco Mode Settings over 3D Player Settings",
        "About over 3D Player Settings"}},
      {ActiveSlots, nullptr, 0, Then::Cancel, {"3D Player Settings"}},
      {Quality, nullptr, 0, Then::Cancel, {"Quality Settings"}},
      {EcoMode, nullptr, 0, Then::Cancel, {"Eco Mode Settings"}},
      {EcoMode, nullptr, 0, Then::RefuseAnEmptyTime, {"Eco Mode Settings", productName + " over Eco Mode Settings"}},
      {About, nullptr, 0, Then::Cancel, {"About"}},
      {Hint, nullptr, HintScreenSaverSettings, Then::Cancel, {"Hint"}},
      {ImportPackage, packagePath.c_str(), 0, Then::Cancel, {"Import Package to Screen Saver Slot"}},
      {SetupWizard, nullptr, 0, Then::Cancel, {"Prismadel"}},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.code);
    seen.clear();
    std::string complaints;
    {
      // Standard error is captured for the scope of this block, and its text is taken before the
      // block ends and checked outside it.
      test_support::StandardErrorCapture capture;
      test_support::DialogSteps dialogs;
      dialogs.look = lookAt;
      if (road.then == Then::OpenItsDialogs) {
        // The settings' own dialogs in turn, each cancelled, then the settings.
        dialogs.steps.push_back([](wxDialog& settings) {
          settings.CallAfter([&settings] {
            for (const char* name : {"ID_QUALITY", "ID_ECO_MODE", "ID_ABOUT"}) test_support::Press(settings, name);
            settings.EndModal(wxID_CANCEL);
          });
        });
      }
      if (road.then == Then::RefuseAnEmptyTime) {
        // OK with the time emptied: the library's own message box says why not.
        dialogs.steps.push_back([](wxDialog& eco) {
          eco.CallAfter([&eco] {
            if (auto* time = dynamic_cast<wxTextCtrl*>(eco.FindWindow("ID_MAINS_TIME"))) time->ChangeValue("");
            // OK with the empty time makes the library's message box appear over Eco Mode, and the
            // look step records it before the dialog is cancelled.
            test_support::Press(eco, "", wxID_OK);
            eco.EndModal(wxID_CANCEL);
          });
        });
      }
      // The library's message boxes, as the player has them.
      SetShell(road.then == Then::RefuseAnEmptyTime ? static_cast<Shell*>(&windowShell) : &shell_);
      // Runs the option code the way the hand-over does, with the package path as the text for the
      // import and the hint's number for the hint.
      RunOption(road.code, road.text, nullptr, nullptr, road.n);
      // Restores the recording shell so the next road starts like the others.
      SetShell(&shell_);
      complaints = capture.Text();
    }
    EXPECT_EQ(seen, road.dialogs);
    // GTK faults written to standard error during the road fail it here.
    test_support::ExpectNoComplaint(complaints);
  }
}
