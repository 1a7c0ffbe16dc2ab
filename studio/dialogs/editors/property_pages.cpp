/*
 * Holds the pages of the picture, overlay text and property-grid sheets, plus the album-list
 * helpers the two list pages share. On each list page, OnInitDialog turns the caller's stored
 * source kind into a radio choice and pushes it into the controls. Edit events then run
 * ReadControls, adjust the choice and run FillControls, with filling_ muting the handlers while
 * the controls are set. OnWizardFinish maps the final choice back to a source kind. The grid page
 * builds one property per PageItem, keyed by its index, and reads those values back on Finish.
 */
#include "studio/dialogs/editors/property_pages.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "scene_model/data_file.h"
#include "scene_model/value_names.h"
#include "scene_model/value_names_records.h"
#include "platform/core/text.h"
#include "studio/dialogs/kit/dialog_kit.h"
#include "studio/dialogs/kit/grid_properties.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::dialogs {

namespace {

// Bar-separated pairs of description and pattern, ended by an empty pair; the same filter is given
// to the Browse prompt, the gallery prompt and the picture browser.
constexpr char16_t kPictureFilter[] =
    u"All Picture Files|*.bmp;*.jpg;*.jpeg;*.jpe;*.png;*.tga|Bitmap Files|*.bmp|JPEG|*.jpg;*.jpeg;*.jpe|PNG|*.png|"
    u"TGA|*.tga||";

// Gives the label PictureSourceToText produces for a source kind, used for the Type column.
std::u16string SourceName(uint16_t kind) {
  std::u16string text;
  PictureSourceToText(kind, text);
  return text;
}

// Flattens the id-to-album map into parallel rows and kinds vectors in the map's key order, so
// both pages can share FillAlbumList.
template <typename Album>
void ListAlbums(wxListCtrl* list, const std::map<uint8_t, std::unique_ptr<Album>>& albums, int selectId) {
  std::vector<std::pair<uint8_t, std::u16string>> rows;
  std::vector<uint16_t> kinds;
  for (const auto& [id, album] : albums) {
    rows.emplace_back(id, album->Name());
    kinds.push_back(static_cast<uint16_t>(album->GetSourceKind()));
  }
  FillAlbumList(list, rows, kinds, selectId);
}

}  // namespace

// Rebuilds the list from scratch; rows and kinds are read at the same index, so kinds must be at
// least as long as rows. A selectId below zero selects nothing.
void FillAlbumList(wxListCtrl* list, const std::vector<std::pair<uint8_t, std::u16string>>& rows,
                   const std::vector<uint16_t>& kinds, int selectId) {
  list->ClearAll();
  list->InsertColumn(0, "Name", wxLIST_FORMAT_LEFT, 200);
  // Type takes whatever width is left after Name and a vertical scrollbar, with a floor of 80: a
  // 400-pixel list with a 17-pixel scrollbar gives 183, a 250-pixel one gives 80.
  const int rest = list->GetClientSize().GetWidth() - 200 - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X);
  list->InsertColumn(1, "Type", wxLIST_FORMAT_LEFT, std::max(rest, 80));
  for (size_t i = 0; i < rows.size(); ++i) {
    const long row = list->InsertItem(static_cast<long>(i), ToWx(rows[i].second));
    list->SetItem(row, 1, ToWx(SourceName(kinds[i])));
    // The album id rides in the item data, so SelectedAlbumId recovers it whatever the row order.
    list->SetItemData(row, rows[i].first);
    if (selectId >= 0 && rows[i].first == selectId) list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }
  // The layout's height is the least: the list is as high as it asks to be, so its rows show under the header.
  list->InvalidateBestSize();
  // IncTo only ever raises the height to the best height; the width of the minimum size stays as
  // it was.
  wxSize least = list->GetMinSize();
  least.IncTo(wxSize(-1, list->GetBestSize().y));
  list->SetMinSize(least);
}

// Takes the first selected row and returns its stored album id, or -1 when nothing is selected.
int SelectedAlbumId(const wxListCtrl* list) {
  const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  return row < 0 ? -1 : static_cast<int>(list->GetItemData(row));
}

// ---- picture source ---------------------------------------------------------------------

CppWizPropertyTexture::CppWizPropertyTexture() : CppWizardBase("Material Picture", 327) {
  headerTitle = "Material Picture";
  headerSubtitle = "Choose below whether you wish to display a picture on this material.";
}

// Binds the layout's controls and wires their events; reading and filling the controls waits for
// OnInitDialog.
bool CppWizPropertyTexture::CreatePage(wxWindow* book) {
  LoadPanelLayout(this, book, "IDD_WIZ_PROPERTY_TEXTURE");
  const char* names[5] = {"ID_SOURCE_NONE", "ID_SOURCE_FILE", "ID_SOURCE_URL", "ID_SOURCE_ALBUM",
                          "ID_SOURCE_EMBEDDED"};
  // The name order must match the Choice enum, since radios_ is indexed by choice everywhere.
  for (int i = 0; i < 5; ++i) radios_[i] = BindControl<wxRadioButton>(this, names[i]);
  file_ = BindControl<wxTextCtrl>(this, "ID_FILE_PATH");
  url_ = BindControl<wxTextCtrl>(this, "ID_URL");
  albums_ = BindControl<wxListCtrl>(this, "ID_ALBUM_LIST");
  gallery_ = BindControl<wxButton>(this, "ID_GALLERY");
  auto* browse = BindControl<wxButton>(this, "ID_BROWSE");

  for (int i = 0; i < 5; ++i) {
    // A click on a radio sets the choice directly by its index.
    radios_[i]->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { choice = i; });
  }
  file_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnFileChange(); });
  url_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnUrlChange(); });
  albums_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { OnAlbumItemChanged(); });
  albums_->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { OnAlbumItemChanged(); });
  gallery_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnGallery(); });
  browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // Without prompts, Browse does nothing. ReadControls runs first so the choice and the URL keep
    // what is currently typed.
    if (!prompts) return;
    ReadControls();
    // The request carries the picture filter and the path currently typed in the file box.
    FilePromptRequest request{true, kPictureFilter, u"", std::string(fileText.utf8_str())};
    if (auto path = prompts->PromptForFile(request)) {
      fileText = wxString::FromUTF8(*path);
      // An empty chosen path leaves the page on None rather than File.
      choice = fileText.empty() ? kNone : kFile;
      // FillControls runs under filling_, so the text handler returns early and does not force the
      // choice back to File.
      FillControls();
      file_->SetInsertionPointEnd();
    }
  });
  return true;
}

bool CppWizPropertyTexture::OnInitDialog() {
  CppWizardBase::OnInitDialog();
  // Albums are offered only when a record is set. Kind 16 preselects the stored album, and any
  // other kind passes -1, so no row is selected.
  const bool haveAlbums = targets.record && !targets.record->TextureAlbumMap().empty();
  if (targets.record) {
    ListAlbums(albums_, targets.record->TextureAlbumMap(), source.sourceKind == 16 ? source.albumId : -1);
  }
  // Without a record the album option is hidden; with a record that has no albums it is shown but
  // disabled.
  radios_[kAlbum]->Enable(haveAlbums);
  albums_->Enable(haveAlbums);
  radios_[kAlbum]->Show(targets.record != nullptr);
  albums_->Show(targets.record != nullptr);

  // Kind 1 maps to Embedded, 2 to File, 4 to URL and 16 to Album; every other kind maps to None.
  // OnWizardFinish writes the same numbers back.
  switch (source.sourceKind) {
    case 1: choice = kEmbedded; break;
    case 2: {
      std::u16string path = source.sourceText;
      // The stored path is rewritten against the gallery folder for display; OnWizardFinish makes
      // the reverse call before storing it.
      GalleryPathFromPlaceholder(path, GalleryFolder());
      fileText = ToWx(path);
      choice = kFile;
      break;
    }
    case 4:
      urlText = ToWx(source.sourceText);
      choice = kUrl;
      break;
    case 16: choice = kAlbum; break;
    default: choice = kNone; break;
  }
  // An embedded picture can be kept but not chosen anew.
  radios_[kEmbedded]->Show(choice == kEmbedded);
  radios_[kEmbedded]->Enable(choice == kEmbedded);
  // Without a host that knows its prompts there is no gallery to browse.
  gallery_->Show(browsePicture || (prompts != nullptr && !GalleryFolder().empty()));
  FillControls();
  // The caret moves to the end so the tail of a long path is visible.
  if (!fileText.empty()) file_->SetInsertionPointEnd();
  Layout();
  return true;
}

// The last checked radio decides the choice, and both text boxes are copied into the fields.
void CppWizPropertyTexture::ReadControls() {
  for (int i = 0; i < 5; ++i)
    if (radios_[i]->GetValue()) choice = i;
  fileText = file_->GetValue();
  urlText = url_->GetValue();
}

// filling_ stays raised while the controls are set, so any event this causes is ignored by the
// change handlers.
void CppWizPropertyTexture::FillControls() {
  filling_ = true;
  radios_[choice]->SetValue(true);
  file_->ChangeValue(fileText);
  url_->ChangeValue(urlText);
  filling_ = false;
}

// Typing in the file box selects File; with a URL typed and the choice on URL, editing the path
// switches the radios to File and leaves the URL text as it was.
void CppWizPropertyTexture::OnFileChange() {
  if (filling_) return;
  ReadControls();
  choice = kFile;
  FillControls();
}

void CppWizPropertyTexture::OnUrlChange() {
  if (filling_) return;
  ReadControls();
  choice = kUrl;
  FillControls();
}

// Selecting a row chooses Album. Deselecting while Album is chosen falls back to None; any other
// choice is kept. The controls are refilled only when the choice actually changed.
void CppWizPropertyTexture::OnAlbumItemChanged() {
  if (filling_) return;
  ReadControls();
  const int before = choice;
  if (SelectedAlbumId(albums_) >= 0) choice = kAlbum;
  else if (choice == kAlbum) choice = kNone;
  if (choice != before) FillControls();
}

// The picture browser is used when one is set; otherwise a file prompt is built from the gallery
// folder. With neither, the button does nothing. A cancelled pick leaves everything as it was.
void CppWizPropertyTexture::OnGallery() {
  ReadControls();
  std::optional<wxString> chosen;
  if (browsePicture) {
    if (auto path = browsePicture(gallery_, kPictureFilter)) chosen = ToWx(*path);
  } else if (prompts) {
    FilePromptRequest request{true, kPictureFilter, u"", platform::Utf16ToUtf8(GalleryFolder())};
    if (auto path = prompts->PromptForFile(request)) chosen = wxString::FromUTF8(*path);
  }
  if (chosen) {
    fileText = *chosen;
    choice = fileText.empty() ? kNone : kFile;
    FillControls();
    file_->SetInsertionPointEnd();
  }
}

// Reads the controls one last time and turns the choice into a source kind. Text is cleared first,
// so only File and URL leave text behind, and an empty file path or URL yields kind 0.
bool CppWizPropertyTexture::OnWizardFinish() {
  ReadControls();
  source.sourceText.clear();
  switch (choice) {
    case kFile: {
      std::u16string path = FromWx(fileText);
      source.sourceKind = path.empty() ? 0 : 2;
      // The path is put back into its gallery-placeholder form before it is stored.
      GalleryPathToPlaceholder(path, GalleryFolder());
      source.sourceText = path;
      break;
    }
    case kUrl:
      source.sourceText = FromWx(urlText);
      source.sourceKind = source.sourceText.empty() ? 0 : 4;
      break;
    case kAlbum: {
      const int id = SelectedAlbumId(albums_);
      // Any selected id is stored even when the kind falls to 0: selecting id 255 gives kind 0
      // with albumId 255.
      source.sourceKind = (id < 0 || id == 255) ? 0 : 16;
      if (id >= 0) source.albumId = static_cast<uint8_t>(id);
      break;
    }
    case kEmbedded: source.sourceKind = 1; break;
    default: source.sourceKind = 0; break;
  }
  // The source is applied only when object, scene and record are all set; otherwise the caller
  // reads source itself.
  if (targets.object && targets.scene && targets.record) {
    ApplyPictureSource(*targets.object, targets.subsets, static_cast<uint16_t>(targets.subset), source);
  }
  return true;
}

// ---- overlay text ------------------------------------------------------------------------

CppWizPropertyText::CppWizPropertyText() : CppWizardBase(SheetCaption(), 334) {
  // With this page kind the sheet sets the wizard buttons itself.
  kind = nsTolvar::WizardPageKind::AutoButtons;
  headerTitle = "Overlay Text";
  headerSubtitle = "Choose below whether you wish to display text overlaid over the object.";
}

// radios_ follows this page's Choice enum (none, own text, album), and edits_ holds the title,
// body and footer in that order.
bool CppWizPropertyText::CreatePage(wxWindow* book) {
  LoadPanelLayout(this, book, "IDD_WIZ_PROPERTY_TEXT");
  radios_[kNone] = BindControl<wxRadioButton>(this, "ID_SOURCE_NONE");
  radios_[kEmbedded] = BindControl<wxRadioButton>(this, "ID_SOURCE_EMBEDDED");
  radios_[kAlbum] = BindControl<wxRadioButton>(this, "ID_SOURCE_ALBUM");
  edits_[0] = BindControl<wxTextCtrl>(this, "ID_TITLE");
  edits_[1] = BindControl<wxTextCtrl>(this, "ID_BODY");
  edits_[2] = BindControl<wxTextCtrl>(this, "ID_FOOTER");
  albums_ = BindControl<wxListCtrl>(this, "ID_ALBUM_LIST");
  auto* insert = BindControl<wxButton>(this, "ID_INSERT_FIELD");
  // Each radio sets the choice on click, and any edit in the three lines goes through
  // OnTextChange.
  for (int i = 0; i < 3; ++i) {
    radios_[i]->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { choice = i; });
    edits_[i]->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnTextChange(); });
  }
  albums_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { OnAlbumItemChanged(); });
  albums_->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { OnAlbumItemChanged(); });
  // Only the body box is handed to the text-tag menu, together with the Insert button; without
  // insertTextTag the click does nothing.
  insert->Bind(wxEVT_BUTTON, [this, insert](wxCommandEvent&) {
    if (insertTextTag) insertTextTag(edits_[1], insert);
  });
  return true;
}

bool CppWizPropertyText::OnInitDialog() {
  CppWizardBase::OnInitDialog();
  // Without a record nothing is listed, so the item count is zero and the album option is
  // disabled.
  if (record) ListAlbums(albums_, record->TextAlbumMap(), values.sourceKind == 16 ? values.albumId : -1);
  const bool haveAlbums = albums_->GetItemCount() > 0;
  radios_[kAlbum]->Enable(haveAlbums);
  albums_->Enable(haveAlbums);
  // Only own text (kind 1) loads the three lines; for other kinds, lines keep whatever they
  // already held.
  if (values.sourceKind == 1) {
    choice = kEmbedded;
    lines[0] = ToWx(values.text.Title());
    lines[1] = ToWx(values.text.Body());
    lines[2] = ToWx(values.text.Footer());
  } else {
    choice = values.sourceKind == 16 ? kAlbum : kNone;
  }
  // Field markers are shown with the short prefix while editing; OnWizardFinish swaps them back to
  // the long prefix.
  for (wxString& line : lines) {
    std::u16string text = FromWx(line);
    ReplaceFieldMarkerPrefix(text, kFieldMarkerPrefix, kShortFieldMarkerPrefix);
    line = ToWx(text);
  }
  FindWindow("ID_INSERT_FIELD")->Show(static_cast<bool>(insertTextTag));
  FillControls();
  Layout();
  return true;
}

void CppWizPropertyText::ReadControls() {
  for (int i = 0; i < 3; ++i) {
    if (radios_[i]->GetValue()) choice = i;
    lines[i] = edits_[i]->GetValue();
  }
}

void CppWizPropertyText::FillControls() {
  filling_ = true;
  radios_[choice]->SetValue(true);
  for (int i = 0; i < 3; ++i) edits_[i]->ChangeValue(lines[i]);
  filling_ = false;
}

// Typing in any line switches to own text; the controls are refilled only when the choice was
// something else.
void CppWizPropertyText::OnTextChange() {
  if (filling_) return;
  ReadControls();
  if (choice != kEmbedded) {
    choice = kEmbedded;
    FillControls();
  }
}

// Same rule as the picture page: selecting a row chooses Album, and deselecting it falls back to
// None only when Album was chosen.
void CppWizPropertyText::OnAlbumItemChanged() {
  if (filling_) return;
  ReadControls();
  const int before = choice;
  if (SelectedAlbumId(albums_) >= 0) choice = kAlbum;
  else if (choice == kAlbum) choice = kNone;
  if (choice != before) FillControls();
}

// Writes only into values; the caller applies them. Own text whose three lines are all empty still
// sets the text but stores kind 0.
bool CppWizPropertyText::OnWizardFinish() {
  ReadControls();
  switch (choice) {
    case kEmbedded: {
      std::u16string parts[3];
      for (int i = 0; i < 3; ++i) {
        parts[i] = FromWx(lines[i]);
        ReplaceFieldMarkerPrefix(parts[i], kShortFieldMarkerPrefix, kFieldMarkerPrefix);
      }
      values.sourceKind = 1;
      values.text.SetLines(&parts[0], &parts[1], &parts[2]);
      if (values.text.AllLinesEmpty()) values.sourceKind = 0;
      break;
    }
    case kAlbum: {
      const int id = SelectedAlbumId(albums_);
      if (id >= 0) values.albumId = static_cast<uint8_t>(id);
      // An id of 255, or no selection, gives kind 0; a selected id is stored as albumId either
      // way.
      values.sourceKind = (id < 0 || id == 255) ? 0 : 16;
      break;
    }
    default: values.sourceKind = 0; break;
  }
  return true;
}

// ---- property grid page -------------------------------------------------------------------

CppWizProperties::CppWizProperties(uint32_t titleId)
    : CppWizardBase(titleId == kPicturePropertiesTitle ? "Picture Properties" : "Overlay Padding", 377),
      titleId_(titleId) {
  // The header texts depend on the layout: the picture layout when the title id is
  // kPicturePropertiesTitle, padding for any other id.
  kind = nsTolvar::WizardPageKind::AutoButtons;
  if (IsPictureLayout()) {
    headerTitle = "Picture Properties";
    headerSubtitle = "The below properties changes how the picture is applied to the object.";
  } else {
    headerTitle = "Overlay Padding";
    headerSubtitle = "The below properties changes how much of a border is added to the available text parts.";
  }
}

bool CppWizProperties::CreatePage(wxWindow* book) {
  LoadPanelLayout(this, book, "IDD_WIZ_PROPERTIES");
  return true;
}

// The grid manager is built inside a placeholder window at least 200 by 150 DIP, and a sizer makes
// it fill that window.
bool CppWizProperties::OnInitDialog() {
  CppWizardBase::OnInitDialog();
  wxWindow* place = BindControl<wxWindow>(this, "ID_GRID_PLACE");
  wxSize size = place->GetSize();
  size.IncTo(place->FromDIP(wxSize(200, 150)));
  const long style = wxPG_SPLITTER_AUTO_CENTER | wxPG_DESCRIPTION | wxPG_TOOLTIPS | wxTAB_TRAVERSAL | wxBORDER_SIMPLE;
  // The style goes through GridStyleBeforeSized when the manager is created and is passed again to
  // GiveGridItsStyleOnceSized once the page and header exist.
  auto* manager = new wxPropertyGridManager(place, wxID_ANY, wxDefaultPosition, size, GridStyleBeforeSized(style));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(manager, 1, wxEXPAND);
  place->SetSizer(sizer);
  manager->AddPage();
  manager->ShowHeader();
  manager->SetColumnTitle(0, "Property");
  manager->SetColumnTitle(1, "Value");
  GiveGridItsStyleOnceSized(manager, style);
  grid_ = manager->GetGrid();

  // Items are rebuilt from the object only when object, scene and record are all set; otherwise
  // any items the caller placed are shown.
  if (targets.object && targets.scene && targets.record) {
    items = IsPictureLayout() ? PictureLayoutItems(*targets.object, static_cast<uint16_t>(targets.subset))
                              : OverlayPaddingItems(*targets.object);
  }
  for (size_t i = 0; i < items.size(); ++i) {
    const PageItem& item = items[i];
    const wxString label = ToWx(item.label);
    // Names item0, item1 and so on tie each row to its index in items; ReadItems and UpdateOffsets
    // look rows up by the same names.
    const wxString name = wxString::Format("item%zu", i);
    wxPGProperty* p = nullptr;
    switch (item.kind) {
      case PageItemKind::Number: p = new wxFloatProperty(label, name, item.number); break;
      case PageItemKind::YesNo: {
        wxPGChoices choices;
        // Yes carries value 1 and No value 0, which ReadItems tests for.
        choices.Add("Yes", 1);
        choices.Add("No", 0);
        p = new wxEnumProperty(label, name, choices, item.yes ? 1 : 0);
        break;
      }
      case PageItemKind::Choice: {
        wxPGChoices choices;
        int current = 0;
        // The starting entry is the last choice string equal to item.choice, or the first entry
        // when none matches.
        for (size_t c = 0; c < item.choices.size(); ++c) {
          choices.Add(ToWx(item.choices[c]), static_cast<int>(c));
          if (item.choices[c] == item.choice) current = static_cast<int>(c);
        }
        p = new wxEnumProperty(label, name, choices, current);
        break;
      }
      case PageItemKind::Colour: {
        const uint32_t c = item.colorref;
        // colorref keeps red in the low byte, then green, then blue: 0x204080 gives red 0x80,
        // green 0x40, blue 0x20.
        p = new wxColourProperty(label, name, wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        break;
      }
    }
    grid_->Append(p);
  }
  // The grid as tall as its rows, with a description box of three lines
  // under them rather than a large empty one.
  const int lineHeight = grid_->GetCharHeight();
  // The wanted height counts one row more than there are items, plus two text lines and 12 pixels,
  // plus the three-line description box and 20 pixels. With 16-pixel lines, 20-pixel rows and 5
  // items, that is 120 + 44 + 68 = 232, and it is never below four rows (80).
  manager->SetDescBoxHeight(3 * lineHeight + 10, false);
  const int rowsHeight = static_cast<int>(items.size() + 1) * grid_->GetRowHeight();
  const int wanted = rowsHeight + 2 * lineHeight + 12 + 3 * lineHeight + 20;
  place->SetMinSize(wxSize(place->GetMinSize().x, std::max(wanted, 4 * grid_->GetRowHeight())));
  place->SetSize(wxSize(place->GetSize().x, std::max(wanted, 4 * grid_->GetRowHeight())));
  Layout();
  // The grid's change notifications reach the page as command events.
  Bind(wxEVT_PG_CHANGED, &CppWizProperties::OnPropertyChanged, this);
  // Sets the starting enable state of the two coded rows before the user changes anything.
  UpdateOffsets();
  helpContextId = IsPictureLayout() ? 300 : 301;
  return true;
}

// Missing rows are skipped, and a choice index outside the list leaves that item's previous
// choice.
void CppWizProperties::ReadItems() {
  if (!grid_) return;
  for (size_t i = 0; i < items.size(); ++i) {
    wxPGProperty* p = grid_->GetPropertyByName(wxString::Format("item%zu", i));
    if (!p) continue;
    PageItem& item = items[i];
    const wxVariant v = p->GetValue();
    switch (item.kind) {
      case PageItemKind::Number: item.number = static_cast<float>(v.GetDouble()); break;
      case PageItemKind::YesNo: item.yes = v.GetLong() == 1; break;
      case PageItemKind::Choice: {
        const long index = v.GetLong();
        if (index >= 0 && static_cast<size_t>(index) < item.choices.size()) item.choice = item.choices[index];
        break;
      }
      case PageItemKind::Colour: {
        wxColour c;
        c << v;
        // Packs the colour back in the layout that OnInitDialog unpacked.
        item.colorref = static_cast<uint32_t>(c.Red()) | (static_cast<uint32_t>(c.Green()) << 8) |
                        (static_cast<uint32_t>(c.Blue()) << 16);
        break;
      }
    }
  }
}

// Reads the grid first, so PictureOffsetEnabled sees the current values, then enables or disables
// together the rows whose item code is one of the two checked below.
void CppWizProperties::UpdateOffsets() {
  ReadItems();
  const bool enabled = PictureOffsetEnabled(items);
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].code != 0x8000d && items[i].code != 0x8000e) continue;
    if (wxPGProperty* p = grid_->GetPropertyByName(wxString::Format("item%zu", i))) grid_->EnableProperty(p, enabled);
  }
}

void CppWizProperties::OnPropertyChanged(wxPropertyGridEvent&) {
  // Nothing is applied before Finish; only Picture Center changes what can be edited.
  UpdateOffsets();
}

// Without all four targets nothing is applied, yet true is still returned, so the sheet is allowed
// to close.
bool CppWizProperties::OnWizardFinish() {
  if (!targets.object || !targets.scene || !targets.record || !targets.document) return true;
  ReadItems();
  if (IsPictureLayout()) {
    ApplyPictureLayout(*targets.document, items, targets.subsets, static_cast<uint16_t>(targets.subset));
  } else {
    ApplyOverlayPadding(*targets.document, items);
  }
  return true;
}

}  // namespace studio::dialogs
