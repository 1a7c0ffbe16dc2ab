// The pages of the picture, overlay text and overlay padding sheets. Each page
// takes its starting values in its fields before the sheet runs and writes its
// result in OnWizardFinish: the picture source straight into the object, the
// overlay text into its fields for the caller, the layout and padding items
// through the edit engine.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/ui/wizard_base.h"
#include "studio/dialogs/kit/dialog_kit.h"
#include "scene_model/text_record.h"
#include "studio/document/document_editors.h"
#include "studio/document/page_items.h"

class wxListCtrl;
class wxRadioButton;
class wxTextCtrl;
class wxButton;
class wxPropertyGrid;
class wxPropertyGridEvent;

namespace studio::dialogs {

// Header texts of the pages.
inline constexpr uint32_t kPicturePropertiesTitle = 2060;
inline constexpr uint32_t kOverlayPaddingTitle = 2062;

class CppWizPropertyTexture : public nsTolvar::CppWizardBase {
 public:
  enum Choice { kNone = 0, kFile = 1, kUrl = 2, kAlbum = 3, kEmbedded = 4 };

  CppWizPropertyTexture();
  bool CreatePage(wxWindow* book) override;
  bool OnInitDialog() override;
  bool OnWizardFinish() override;

  void ReadControls();
  void FillControls();
  void OnFileChange();
  void OnUrlChange();
  void OnAlbumItemChanged();
  void OnGallery();

  // In and out.
  studio::document::PictureSourceValues source;
  // What the page applies to on Finish (nothing without object, scene and record).
  studio::document::PageTargets targets;
  studio::document::UiPrompts* prompts = nullptr;
  // The Gallery button's picture-source menu; without it Gallery is a file
  // prompt in the gallery folder.
  studio::dialogs::PictureBrowser browsePicture;

  int choice = kNone;
  wxString fileText;
  wxString urlText;

 private:
  wxRadioButton* radios_[5] = {};
  wxTextCtrl* file_ = nullptr;
  wxTextCtrl* url_ = nullptr;
  wxListCtrl* albums_ = nullptr;
  wxButton* gallery_ = nullptr;
  bool filling_ = false;
};

class CppWizPropertyText : public nsTolvar::CppWizardBase {
 public:
  enum Choice { kNone = 0, kEmbedded = 1, kAlbum = 2 };

  CppWizPropertyText();
  bool CreatePage(wxWindow* book) override;
  bool OnInitDialog() override;
  bool OnWizardFinish() override;

  void ReadControls();
  void FillControls();
  void OnTextChange();
  void OnAlbumItemChanged();

  // In and out: kind 0 none, 1 own text, 16 story album.
  studio::document::OverlayTextValues values;
  const scene_model::CdxDataFile* record = nullptr;
  // Inserts a text field at the body's caret (the frame's text-tag menu); the
  // Insert button is hidden without it.
  std::function<void(wxTextCtrl* body, wxWindow* button)> insertTextTag;

  int choice = kNone;
  wxString lines[3];

 private:
  wxRadioButton* radios_[3] = {};
  wxTextCtrl* edits_[3] = {};
  wxListCtrl* albums_ = nullptr;
  bool filling_ = false;
};

class CppWizProperties : public nsTolvar::CppWizardBase {
 public:
  // kPicturePropertiesTitle or kOverlayPaddingTitle.
  explicit CppWizProperties(uint32_t titleId);
  bool CreatePage(wxWindow* book) override;
  bool OnInitDialog() override;
  bool OnWizardFinish() override;

  bool IsPictureLayout() const { return titleId_ == kPicturePropertiesTitle; }
  // The grid's values into the items.
  void ReadItems();
  wxPropertyGrid* Grid() const { return grid_; }

  studio::document::PageTargets targets;
  std::vector<studio::document::PageItem> items;

 private:
  void OnPropertyChanged(wxPropertyGridEvent& event);
  void UpdateOffsets();

  uint32_t titleId_;
  wxPropertyGrid* grid_ = nullptr;
};

// Album list columns and rows shared by the two list pages.
void FillAlbumList(wxListCtrl* list, const std::vector<std::pair<uint8_t, std::u16string>>& rows,
                   const std::vector<uint16_t>& kinds, int selectId);
int SelectedAlbumId(const wxListCtrl* list);  // -1 when none

}  // namespace studio::dialogs
