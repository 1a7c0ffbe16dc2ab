// The library's dialogs. Each loads its layout by name, fills its controls from
// the plain models (slot_list.h, player_settings.h, import_slot.h,
// setup_finish.h) and hands OK back to them.
#pragma once

#include <wx/dialog.h>
#include <wx/panel.h>

#include <string>
#include <vector>

#include "foundation/ui/wizard_base.h"
#include "options_library/dispatcher.h"
#include "options_library/import_slot.h"
#include "options_library/player_settings.h"
#include "options_library/slot_list.h"

class wxCheckBox;
class wxChoice;
class wxDataViewListCtrl;
class wxSlider;
class wxStaticText;
class wxTextCtrl;

namespace mendrix {

// The band across the top of the About box and the settings: tiled band picture,
// product icon and line on the left, the banner on the right.
class HeaderBand {
 public:
  // Fills the layout's panel ID_HEADER; a clickable banner opens the maker's site.
  static void Attach(wxWindow* dialog, bool clickableBanner);
};

// Splits a text with anchors (<a href="...">text</a>) into lines of plain and link parts.
struct LinkSegment {
  std::u16string text;
  bool link = false;
};
std::vector<std::vector<LinkSegment>> SplitLinkText(const std::u16string& body);

class AboutDialog : public wxDialog {
 public:
  explicit AboutDialog(wxWindow* parent);
  // A null text keeps the default.
  void SetTexts(const char16_t* caption, const char16_t* body, const char16_t* link);
  // Builds the controls; ShowModal calls it once.
  void Prepare();
  int ShowModal() override;

 private:
  void OpenLink();

  std::u16string caption_;
  std::u16string body_;
  std::u16string link_;
  // The caller gave the link (the studio's upgrade notice): OK opens it.
  bool givenLink_ = false;
  bool prepared_ = false;
};

// A hint line shown bold: a heading, written in capitals ("KEEP IN TOUCH").
bool IsHintHeading(std::u16string_view line);

class HintDialog : public wxDialog {
 public:
  HintDialog(wxWindow* parent, int hintId);
  bool ticked() const { return ticked_; }

 private:
  bool ticked_ = false;
};

class SettingsDialog : public wxDialog {
 public:
  SettingsDialog(wxWindow* parent, SettingsForm form);
  void FillSlotList();
  // The rows as the list shows them now (check boxes included).
  std::vector<SlotRow> CurrentRows() const;
  // What OK writes: every row's active flag.
  void StoreSlotFlags();

 private:
  SettingsForm form_;
  wxDataViewListCtrl* list_ = nullptr;
  std::vector<SlotRow> rows_;
};

class QualityDialog : public wxDialog {
 public:
  explicit QualityDialog(wxWindow* parent);
  void ResetDefaults();
  void Store();

 private:
  QualityValues values_;
  SmoothingChoices fullScreen_;
  SmoothingChoices windowed_;
  wxSlider* resolution_ = nullptr;
  wxSlider* multiplier_ = nullptr;
  wxChoice* fullScreenList_ = nullptr;
  wxChoice* windowedList_ = nullptr;
};

class EcoModeDialog : public wxDialog {
 public:
  explicit EcoModeDialog(wxWindow* parent);
  void ResetDefaults();
  // Reads the controls (false after "Enter an integer."), limits, shows.
  bool UpdateControls(bool clamp, bool readControls);
  const EcoValues& values() const { return values_; }

 private:
  void Show();
  EcoValues values_;
  wxCheckBox* mainsOn_ = nullptr;
  wxCheckBox* batteryOn_ = nullptr;
  wxCheckBox* lowBattery_ = nullptr;
  wxTextCtrl* mainsTime_ = nullptr;
  wxTextCtrl* batteryTime_ = nullptr;
  wxStaticText* mainsRate_ = nullptr;
  wxStaticText* batteryRate_ = nullptr;
  bool updating_ = false;
  bool refusing_ = false;
  bool checkPending_ = false;
};

class ImportSlotDialog : public wxDialog {
 public:
  ImportSlotDialog(wxWindow* parent, const std::u16string& packagePath);

 private:
  ImportSlotModel model_;
};

class SetupFinishPage : public nsTolvar::CppWizardBase {
 public:
  SetupFinishPage();
  bool CreatePage(wxWindow* book) override;
  bool OnInitDialog() override;
  bool OnWizardFinish() override;
  void OnPlayExample();
  SetupChoices choices;
};

}  // namespace mendrix
