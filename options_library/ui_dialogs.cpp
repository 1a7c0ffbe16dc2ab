/*
 * Builds the library's modal dialogs on layouts from its own resource object: the About box with
 * clickable anchors, a hint with a "don't show" box, the settings with the slot list, quality
 * sliders and smoothing choices, eco-mode redraw times, import into one of three slots, and the
 * set-up wizard's finish page. Each dialog reads its values from the shared library state when it
 * is built. It writes them back from its OK handler, or from the chosen slot's button in the
 * import; QualityDialog is the exception and writes only when its caller calls Store after IDOK.
 * The WindowUi methods at the end first make sure wx runs, then build the dialog under
 * DialogParent and return what RunModal maps its end to.
 */
#include "options_library/ui_dialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/hyperlink.h>
#include <wx/dataview.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valtext.h>
#include <wx/xrc/xmlres.h>

#include <thread>

#include "foundation/ui/image_plus.h"
#include "options_library/launch.h"
#include "options_library/library_state.h"
#include "options_library/message_format.h"
#include "options_library/setup_finish.h"
#include "options_library/ui_app.h"
#include "platform/core/resources.h"
#include "platform/core/text.h"

namespace mendrix {

namespace {

// The shared pictures, loaded once on first use and kept.
struct Pictures {
  nsTolvar::CImagePlus banner, band, product, slot, hint, header, watermark;
};

Pictures& SharedPictures() {
  // Allocated once on the first call and never deleted, so every caller shares the same pictures
  // for the life of the process.
  static Pictures* p = [] {
    auto* pictures = new Pictures;
    pictures->banner.LoadFromPngResource(1007);
    pictures->band.LoadFromPngResource(1008);
    pictures->header.LoadFromPngResource(1009);
    pictures->watermark.LoadFromPngResource(1010);
    pictures->product.LoadFromPngResource(900);
    pictures->slot.LoadFromPngResource(1014);
    pictures->hint.LoadFromPngResource(1016);
    return pictures;
  }();
  return *p;
}

void LoadLayout(wxDialog* dialog, wxWindow* parent, const char* name) {
  // Loads from Layouts(), the library's own resource object, so a layout of the same name in the
  // host's resources is never picked up.
  if (!Layouts().LoadDialog(dialog, parent, name)) {
    std::fprintf(stderr, "options library: no layout %s\n", name);
    ThrowHr(E_FAIL);
  }
}

// Only the group's own label turns bold: its controls keep the dialog's font (and
// the line breaks their texts were wrapped with).
void SetBoxBold(wxWindow* dialog, const char* name) {
  // A missing control, or one that is not a static box, is skipped without an error, so a layout
  // without this group still loads.
  auto* box = dynamic_cast<wxStaticBox*>(dialog->FindWindow(name));
  if (!box) return;
  const wxFont normal = dialog->GetFont();
  box->SetFont(normal.Bold());
  for (wxWindow* child : box->GetChildren()) {
    child->SetFont(normal);
    // Dropping the cached best size makes the next layout measure the child in the font it was
    // just given, not in the bold one it might have inherited from the box.
    child->InvalidateBestSize();
  }
}

// The help button opens the product's help page for the dialog's topic.
void BindHelp(wxDialog* dialog, uint32_t templateId) {
  // A layout without a wxID_HELP button gets no binding; the topic passed on is the template id
  // plus a fixed offset.
  if (wxWindow* help = dialog->FindWindow(wxID_HELP)) {
    help->Bind(wxEVT_BUTTON, [templateId](wxCommandEvent&) { WinHelp(templateId + 0x20000u, 1); });
  }
}

// The header panel is filled with this colour before the band picture is drawn, so a band picture
// that is missing still leaves a plain band of this colour.
const wxColour kBandColour(187, 221, 255);

// Escape and the close box end the dialog with Cancel, also when it has no
// Cancel button of its own (wx would otherwise press OK for them).
void EscapeCancels(wxDialog* dialog) {
  dialog->SetEscapeId(wxID_CANCEL);
  dialog->Bind(wxEVT_CHAR_HOOK, [dialog](wxKeyEvent& e) {
    // This works only while the dialog is modal; otherwise Escape goes on to the default handling.
    if (e.GetKeyCode() == WXK_ESCAPE && dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
    else e.Skip();
  });
}

// A blank line of text: height only (a spacer in a row would add width).
void AddBlankLine(wxSizer* sizer, wxWindow* window) { sizer->Add(0, window->GetCharHeight()); }

// The room a label's text takes in its own font. The toolkit's best size may
// still be measured in the font the label had before (a bold heading came out
// as wide as regular text and lost its last word).
wxSize TextRoom(wxStaticText* label) {
  // Measures with a client DC set to the label's present font, so a label that was just made bold
  // is measured bold.
  wxClientDC dc(label);
  dc.SetFont(label->GetFont());
  wxCoord width = 0, height = 0;
  dc.GetMultiLineTextExtent(label->GetLabelText(), &width, &height);
  const wxSize best = label->GetBestSize();
  return wxSize(std::max<int>(best.GetWidth(), width + 1), std::max<int>(best.GetHeight(), height));
}

}  // namespace

// A line counts as a heading when it has no ASCII lowercase letter and at least two uppercase
// ones; digits, spaces, punctuation and non-ASCII characters are ignored. Example: "EXTRA TIPS:"
// counts 9 capitals and gives true, "A 1" has one capital and gives false, and "Tip" returns false
// at its "i".
bool IsHintHeading(std::u16string_view line) {
  int letters = 0;
  for (char16_t c : line) {
    if (c >= u'a' && c <= u'z') return false;
    if (c >= u'A' && c <= u'Z') ++letters;
  }
  return letters >= 2;
}

// ---- Header band ----

void HeaderBand::Attach(wxWindow* dialog, bool clickableBanner) {
  // The layout must hold a wxPanel named ID_HEADER, or Control throws E_FAIL; the panel's minimum
  // height is set to the banner's so that the picture fits in height.
  auto* panel = Control<wxPanel>(dialog, "ID_HEADER");
  Pictures& pictures = SharedPictures();
  // Without a banner picture a fixed fallback size is used instead, so the band keeps its height
  // and the banner control keeps its room.
  const int bannerWidth = pictures.banner.IsNull() ? 161 : pictures.banner.GetWidth();
  const int bannerHeight = pictures.banner.IsNull() ? 57 : pictures.banner.GetHeight();
  panel->SetMinSize(wxSize(-1, bannerHeight));
  panel->SetBackgroundColour(kBandColour);
  // With wxBG_STYLE_PAINT all of the background drawing is left to the paint handler below.
  panel->SetBackgroundStyle(wxBG_STYLE_PAINT);
  const wxBitmap band = pictures.band.Bitmap();
  // The bitmap is captured by value, so the handler still has it after Attach returns.
  panel->Bind(wxEVT_PAINT, [panel, band, bannerHeight](wxPaintEvent&) {
    wxPaintDC dc(panel);
    dc.SetBackground(wxBrush(kBandColour));
    dc.Clear();
    if (!band.IsOk() || band.GetWidth() <= 0) return;
    // Tiles the picture from the left, one picture width at a time: with a client width of 500 and
    // a picture 64 wide it draws at x = 0, 64, … 448, eight copies, and the last one is cut at the
    // edge. The width check above makes sure the loop always moves forward.
    for (int x = 0; x < panel->GetClientSize().GetWidth(); x += band.GetWidth()) {
      dc.DrawBitmap(band, x, 0, true);
    }
    (void)bannerHeight;
  });

  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  auto* icon = new wxStaticBitmap(panel, wxID_ANY, pictures.product.Bitmap(), wxDefaultPosition, wxSize(32, 32), 0,
                                  "ID_ICON");
  sizer->Add(icon, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 8);
  auto* product = new wxStaticText(panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "ID_PRODUCT");
  product->SetLabelText(ToWx(State().info.ProductName()));
  product->SetFont(product->GetFont().Bold());
  sizer->Add(product, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 8);
  // The stretch spacer pushes the banner to the right edge, while the icon and the product name
  // stay on the left.
  sizer->AddStretchSpacer();
  auto* banner = new wxStaticBitmap(panel, wxID_ANY, pictures.banner.Bitmap(), wxDefaultPosition,
                                    wxSize(bannerWidth, bannerHeight), 0, "ID_BANNER");
  sizer->Add(banner, 0, wxALIGN_TOP);
  // Only a caller that passes true gets the hand cursor, the maker's address as a tooltip and a
  // click that opens it; the About box passes true and Settings passes false.
  if (clickableBanner) {
    banner->SetCursor(wxCursor(wxCURSOR_HAND));
    banner->SetToolTip(ToWx(kMakerWebAddress));
    banner->Bind(wxEVT_LEFT_UP, [](wxMouseEvent&) { OpenUrl(kMakerWebAddress); });
  }
  panel->SetSizer(sizer);
}

// ---- About ----

std::vector<std::vector<LinkSegment>> SplitLinkText(const std::u16string& body) {
  // Starts with one empty line so that text before the first newline has a line to go into. Each
  // newline, in plain or in link text, opens a new line, and empty pieces are never stored, so a
  // blank line is an empty inner vector.
  std::vector<std::vector<LinkSegment>> lines(1);
  size_t i = 0;
  const auto addText = [&](std::u16string_view text, bool link) {
    size_t start = 0;
    for (size_t k = 0; k <= text.size(); ++k) {
      if (k == text.size() || text[k] == u'\n') {
        if (k > start) lines.back().push_back({std::u16string(text.substr(start, k - start)), link});
        if (k < text.size()) lines.emplace_back();
        start = k + 1;
      }
    }
  };
  while (i < body.size()) {
    // An anchor counts only when "<a", a later ">" and a later "</a>" are all found; otherwise the
    // rest of the text, tags included, is plain text. The attributes of the opening tag are
    // dropped. Example: "See <a href=x>page</a>\nEnd" gives one line with "See " plain and "page"
    // as a link, then a second line with "End" plain.
    const size_t open = body.find(u"<a", i);
    const size_t openEnd = open == std::u16string::npos ? open : body.find(u'>', open);
    const size_t close = openEnd == std::u16string::npos ? openEnd : body.find(u"</a>", openEnd);
    if (close == std::u16string::npos) {
      addText(std::u16string_view(body).substr(i), false);
      break;
    }
    addText(std::u16string_view(body).substr(i, open - i), false);
    addText(std::u16string_view(body).substr(openEnd + 1, close - openEnd - 1), true);
    i = close + 4;
  }
  return lines;
}

// link_ starts as the maker's address and givenLink_ as false, so without SetTexts the anchors and
// OK open that address through OpenUrl.
AboutDialog::AboutDialog(wxWindow* parent) : link_(kMakerWebAddress) { LoadLayout(this, parent, "IDD_ABOUT"); }

void AboutDialog::SetTexts(const char16_t* caption, const char16_t* body, const char16_t* link) {
  if (caption) caption_ = caption;
  if (body) body_ = body;
  // A non-null but empty link clears the address and sets givenLink_ to false, so Prepare leaves
  // the OK button as it is.
  if (link) {
    link_ = link;
    givenLink_ = !link_.empty();
  }
}

void AboutDialog::OpenLink() {
  // A given link comes from the network: it must name a web page itself.
  if (givenLink_) OpenWebLink(link_);
  else OpenUrl(link_.c_str());
}

void AboutDialog::Prepare() {
  // Runs only once: a later call, such as the one from ShowModal after a caller's own call,
  // returns at once, so the controls are never created twice.
  if (prepared_) return;
  prepared_ = true;
  std::u16string body = body_;
  if (body.empty()) {
    body = FormatString(41100, {kVersionText, u"Copyright (C) Vexmora. All rights reserved."});
  }
  if (!caption_.empty()) SetTitle(ToWx(caption_));
  auto* message = Control<wxPanel>(this, "ID_MESSAGE");
  // The layout gives the text's width; long lines wrap to it and the panel grows downwards.
  const wxSize least = message->GetMinSize();
  const int width = least.GetWidth();
  auto* column = new wxBoxSizer(wxVERTICAL);
  for (const std::vector<LinkSegment>& line : SplitLinkText(body)) {
    std::vector<wxWindow*> parts;
    int lineWidth = 0;
    for (const LinkSegment& segment : line) {
      wxWindow* part = nullptr;
      if (segment.link) {
        auto* link = new wxHyperlinkCtrl(message, wxID_ANY, ToWx(segment.text), ToWx(link_), wxDefaultPosition,
                                         wxDefaultSize, wxHL_DEFAULT_STYLE, "ID_LINK");
        // Every anchor opens the dialog's link address, also when the text names another.
        link->Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent&) { OpenLink(); });
        part = link;
      } else {
        auto* plain = new wxStaticText(message, wxID_ANY, wxString());
        plain->SetLabelText(ToWx(segment.text));
        // Plain text wraps at the panel width, so only link parts and words that cannot be broken
        // can make a line wider than the panel.
        plain->Wrap(width);
        part = plain;
      }
      parts.push_back(part);
      // Adds up the best widths of the line's parts. Example: in a panel 300 wide, parts 180 and
      // 150 wide make 330, so the row turns vertical and the link sits below the text.
      lineWidth += part->GetBestSize().GetWidth();
    }
    // A line too wide for the panel puts its parts below each other.
    auto* row = new wxBoxSizer(lineWidth > width ? wxVERTICAL : wxHORIZONTAL);
    // An empty line, such as the one between two newlines in a row, gets a height-only spacer so
    // that it keeps the height of one line of text.
    if (parts.empty()) AddBlankLine(row, message);
    for (wxWindow* part : parts) row->Add(part, 0, row->GetOrientation() == wxHORIZONTAL ? wxALIGN_CENTER_VERTICAL : 0);
    column->Add(row, 0);
  }
  message->SetSizer(column);
  // A single word wider than the text (a long address) widens the dialog instead of being cut.
  const wxSize needed = column->CalcMin();
  // The minimum size never drops below the layout's own minimum in either direction.
  message->SetMinSize(wxSize(std::max(width, needed.GetWidth()), std::max(least.GetHeight(), needed.GetHeight())));
  if (givenLink_) {
    // The notice's text asks for OK to reach the page; Close leaves without it.
    auto* ok = dynamic_cast<wxButton*>(FindWindow(wxID_OK));
    auto* close = dynamic_cast<wxButton*>(FindWindow(wxID_CANCEL));
    // Both buttons must exist in the layout when a link was given; otherwise E_FAIL is thrown
    // before the dialog is shown.
    if (!ok || !close) ThrowHr(E_FAIL);
    ok->SetLabel("OK");
    // The handler does not skip the event, so the dialog's own OK handling never runs; the handler
    // opens the link and then ends the dialog with wxID_OK itself.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      OpenLink();
      EndModal(wxID_OK);
    });
    close->Show();
  }
  HeaderBand::Attach(this, true);
  EscapeCancels(this);
  // Layout, size hints and centring come last, after every control and minimum size is set, so the
  // dialog is sized to its final content.
  Layout();
  GetSizer()->SetSizeHints(this);
  Centre();
}

int AboutDialog::ShowModal() {
  Prepare();
  return wxDialog::ShowModal();
}

// ---- Hint ----

HintDialog::HintDialog(wxWindow* parent, int hintId) {
  LoadLayout(this, parent, "IDD_HINT");
  Control<wxStaticBitmap>(this, "ID_HINT_ICON")->SetBitmap(SharedPictures().hint.Bitmap());
  auto* message = Control<wxPanel>(this, "ID_MESSAGE");
  // A negative id or a missing string gives an empty text. The loop below still runs once for it,
  // adds nothing, and the panel stays at its 64-pixel minimum height.
  const std::u16string text = hintId >= 0 ? platform::LoadString(static_cast<uint32_t>(hintId)).value_or(u"") : u"";
  // One text per line: headings bold, the rest regular. Each keeps at least its
  // own best width, so the toolkit never wraps a line again (a long address
  // cannot be broken) and the panel is as high as the lines it really draws.
  const int width = message->GetMinSize().GetWidth();
  auto* column = new wxBoxSizer(wxVERTICAL);
  size_t start = 0;
  // The condition uses <= so that a last line with no newline after it is still handled. A blank
  // or all-space line adds a spacer only when a newline follows it, so a trailing newline adds no
  // empty line. Example: "TIPS\n\nUse it" gives a bold line, one blank spacer and a regular line.
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string_view line = std::u16string_view(text).substr(start, end - start);
    if (line.find_first_not_of(u' ') == std::u16string_view::npos) {
      if (end < text.size()) AddBlankLine(column, message);
    } else {
      auto* part = new wxStaticText(message, wxID_ANY, wxString());
      if (IsHintHeading(line)) part->SetFont(part->GetFont().Bold());
      part->SetLabelText(ToWx(std::u16string(line)));
      part->Wrap(width);
      part->SetMinSize(TextRoom(part));
      column->Add(part, 0);
    }
    start = end + 1;
  }
  message->SetSizer(column);
  const wxSize needed = column->CalcMin();
  message->SetMinSize(wxSize(std::max(width, needed.GetWidth()), std::max(64, needed.GetHeight())));
  auto* box = Control<wxCheckBox>(this, "ID_DONT_SHOW");
  // Only OK records the box. Escape or the close box end the dialog with Cancel and leave ticked_
  // unchanged, and RunHint then reports false whatever the box shows.
  FindWindow(wxID_OK)->Bind(wxEVT_BUTTON, [this, box](wxCommandEvent&) {
    ticked_ = box->GetValue();
    EndModal(wxID_OK);
  });
  EscapeCancels(this);
  Layout();
  GetSizer()->SetSizeHints(this);
  Centre();
}

// ---- Settings ----

namespace {

// The slot list's rows: a slot without a file shows its title grey, the rest of
// its row as usual.
class SlotStore : public wxDataViewListStore {
 public:
  bool GetAttrByRow(unsigned row, unsigned col, wxDataViewItemAttr& attr) const override {
    // Only column 1, the title, can turn grey. A row past the end of missing, or one not flagged,
    // returns false and keeps the list's default look.
    if (col != 1 || row >= missing.size() || !missing[row]) return false;
    attr.SetColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    return true;
  }

  // Indexed by row. FillSlotList fills it in the order it appends the rows, so flag i belongs to
  // list row i.
  std::vector<bool> missing;
};

}  // namespace

SettingsDialog::SettingsDialog(wxWindow* parent, SettingsForm form) : form_(form) {
  LoadLayout(this, parent, "IDD_SETTINGS");
  SetBoxBold(this, "ID_SLOT_GROUP");
  // The list's layout handler drops the name: the list is found by its id.
  if (wxWindow* list = FindWindow(XRCID("ID_SLOT_LIST"))) list->SetName("ID_SLOT_LIST");
  list_ = Control<wxDataViewListCtrl>(this, "ID_SLOT_LIST");
  list_->AssociateModel(new SlotStore);
  // The model is reference-counted and the list keeps a reference of its own, so releasing the one
  // taken at creation makes the list its only owner.
  list_->GetModel()->DecRef();  // the list holds it
  if (form == SettingsForm::SlotsOnly) {
    // All three buttons must exist as wxButtons even in this form, or Control throws E_FAIL; they
    // are disabled as well, so no key can press them while they are hidden.
    for (const char* name : {"ID_QUALITY", "ID_ECO_MODE", "ID_ABOUT"}) Control<wxButton>(this, name)->Disable();
    FindWindow("ID_ABOUT")->Hide();
    // Only the slot group stays: the window narrows to it.
    for (const char* name : {"ID_QUALITY", "ID_ECO_MODE"}) GetSizer()->Hide(FindWindow(name)->GetContainingSizer(), true);
  } else {
    SetBoxBold(this, "ID_QUALITY_GROUP");
    SetBoxBold(this, "ID_ECO_GROUP");
  }
  HeaderBand::Attach(this, false);
  const SlotColumns columns =
      SlotColumnWidths(list_->GetClientSize().GetWidth(), wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list_));
  // Column 0 holds the check box with the slot's label and column 1 the title. The Space handler,
  // CurrentRows and SlotStore all rely on these indices.
  list_->AppendColumn(new wxDataViewColumn("Active", new wxDataViewCheckIconTextRenderer(), 0, columns.active,
                                           wxALIGN_LEFT),
                      wxDataViewCheckIconTextRenderer::GetDefaultType());
  list_->AppendTextColumn("Title", wxDATAVIEW_CELL_INERT, columns.title);
  // Filled only after both columns exist, because each appended row carries one value per column.
  FillSlotList();
  // Space ticks the row's box whichever cell was clicked last: the toolkit
  // would send it to the clicked cell, and the title cell does nothing with it.
  list_->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    const int row = list_->GetSelectedRow();
    // Any other key, Space with a modifier, or no selected row goes on to the toolkit unchanged.
    if (event.GetKeyCode() != WXK_SPACE || event.HasAnyModifiers() || row == wxNOT_FOUND) {
      event.Skip();
      return;
    }
    wxVariant value;
    list_->GetValue(value, unsigned(row), 0);
    wxDataViewCheckIconText active;
    active << value;
    // Flips the state and keeps the label and icon; a state that is neither checked nor unchecked
    // becomes checked. The event is not skipped, so the toolkit does not handle Space a second
    // time.
    active.SetCheckedState(active.GetCheckedState() == wxCHK_CHECKED ? wxCHK_UNCHECKED : wxCHK_CHECKED);
    list_->SetValue(wxVariant(active), unsigned(row), 0);
  });

  // Only OK writes the slot flags; Escape, Cancel or the close box leave the stored flags as they
  // were.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    StoreSlotFlags();
    EndModal(wxID_OK);
  }, wxID_OK);
  BindHelp(this, 10010);
  FindWindow("ID_QUALITY")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // The quality values are stored as soon as that dialog ends with OK, whatever way Settings
    // ends later; eco mode writes its values from its own OK handler.
    QualityDialog dialog(this);
    if (RunModal(dialog) == IDOK) dialog.Store();
  });
  FindWindow("ID_ECO_MODE")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    EcoModeDialog dialog(this);
    RunModal(dialog);
  });
  FindWindow("ID_ABOUT")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    AboutDialog dialog(this);
    RunModal(dialog);
  });
  Layout();
  GetSizer()->SetSizeHints(this);
  Centre();
}

void SettingsDialog::FillSlotList() {
  // Clears the list and the grey flags together and rebuilds both from ReadSlotRows, so rows_,
  // missing and the list rows keep the same order. Each row's itemData goes along with it into the
  // list.
  list_->DeleteAllItems();
  rows_ = ReadSlotRows(State().info);
  auto* store = static_cast<SlotStore*>(list_->GetModel());
  store->missing.clear();
  for (const SlotRow& row : rows_) {
    store->missing.push_back(row.missing);
    wxDataViewCheckIconText active(ToWx(row.label));
    active.SetCheckedState(row.checked ? wxCHK_CHECKED : wxCHK_UNCHECKED);
    wxVector<wxVariant> values;
    values.push_back(wxVariant(active));
    values.push_back(wxVariant(ToWx(row.title)));
    list_->AppendItem(values, row.itemData);
  }
}

std::vector<SlotRow> SettingsDialog::CurrentRows() const {
  // Starts from the rows as they were read and takes only itemData and the checked state from the
  // list, so label, title and missing stay as read. The loop stops at the shorter of the list and
  // rows_.
  std::vector<SlotRow> rows = rows_;
  for (int i = 0; i < list_->GetItemCount() && static_cast<size_t>(i) < rows.size(); ++i) {
    rows[i].itemData = static_cast<uint32_t>(list_->GetItemData(list_->RowToItem(i)));
    wxVariant value;
    list_->GetStore()->GetValueByRow(value, i, 0);
    wxDataViewCheckIconText active;
    active << value;
    rows[i].checked = active.GetCheckedState() == wxCHK_CHECKED;
  }
  return rows;
}

void SettingsDialog::StoreSlotFlags() { WriteSlotFlags(State().info, CurrentRows()); }

// ---- Quality ----

QualityDialog::QualityDialog(wxWindow* parent) {
  LoadLayout(this, parent, "IDD_QUALITY");
  for (const char* name : {"ID_RESOLUTION_GROUP", "ID_MULTIPLIER_GROUP", "ID_SMOOTHING_GROUP"}) SetBoxBold(this, name);
  resolution_ = Control<wxSlider>(this, "ID_RESOLUTION");
  multiplier_ = Control<wxSlider>(this, "ID_MULTIPLIER");
  fullScreenList_ = Control<wxChoice>(this, "ID_SMOOTHING_FS");
  windowedList_ = Control<wxChoice>(this, "ID_SMOOTHING_W");
  for (wxSlider* slider : {resolution_, multiplier_}) {
    // Both sliders run from 0 to 10 in steps of one; ResetDefaults puts them at 5.
    slider->SetRange(0, 10);
    slider->SetTickFreq(1);
    slider->SetPageSize(1);
  }
  // The end labels of both sliders take the widest one's width, so the two
  // sliders have one length and one position.
  std::vector<wxWindow*> ends;
  for (wxSlider* slider : {resolution_, multiplier_}) {
    if (wxSizer* row = slider->GetContainingSizer()) {
      // Collects every window in each slider's row apart from the slider itself: the end labels.
      for (wxSizerItem* item : row->GetChildren()) {
        if (item->GetWindow() && item->GetWindow() != slider) ends.push_back(item->GetWindow());
      }
    }
  }
  int widest = 0;
  for (wxWindow* end : ends) widest = std::max(widest, end->GetBestSize().GetWidth());
  // A width of -1 leaves the height to the toolkit. Example: end labels 40, 55, 38 and 60 wide all
  // become 60 wide, so both sliders start and end at the same x.
  for (wxWindow* end : ends) end->SetMinSize(wxSize(widest, -1));
  values_ = ReadQualityValues(State().info);
  fullScreen_ = SmoothingChoicesFor(values_.maskFullScreen, values_.samplesFullScreen);
  windowed_ = SmoothingChoicesFor(values_.maskWindowed, values_.samplesWindowed);
  const auto fill = [](wxChoice* list, const SmoothingChoices& choices) {
    list->Clear();
    for (const ComboEntry& e : choices.entries) list->Append(ToWx(e.text));
    // The entries and the selected index both come from SmoothingChoicesFor, working from the
    // stored mask and sample count.
    list->SetSelection(choices.selected);
  };
  fill(fullScreenList_, fullScreen_);
  fill(windowedList_, windowed_);
  Control<wxStaticText>(this, "ID_SMOOTHING_MESSAGE")->SetLabel(ToWx(SmoothingMessage(fullScreen_, windowed_)));
  resolution_->SetValue(static_cast<int>(ClampLevel(values_.resolution)));
  multiplier_->SetValue(static_cast<int>(ClampLevel(values_.multiplier)));
  FindWindow("ID_RESET")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ResetDefaults(); });
  BindHelp(this, 10011);
  GetSizer()->SetSizeHints(this);
  Layout();
  Centre();
}

// Changes only the controls: nothing is stored until Store runs after OK, so Reset followed by
// Cancel keeps the stored values.
void QualityDialog::ResetDefaults() {
  resolution_->SetValue(5);
  multiplier_->SetValue(5);
  fullScreenList_->SetSelection(DefaultSmoothingSelection(fullScreen_));
  windowedList_->SetSelection(DefaultSmoothingSelection(windowed_));
}

void QualityDialog::Store() {
  // Reads the controls rather than values_. The sample counts read at construction go along with
  // each selected index, so SmoothingToStore can work out the stored value from both.
  WriteQualityValues(State().info, ClampLevel(resolution_->GetValue()), ClampLevel(multiplier_->GetValue()),
                     SmoothingToStore(fullScreen_, fullScreenList_->GetSelection(), values_.samplesFullScreen),
                     SmoothingToStore(windowed_, windowedList_->GetSelection(), values_.samplesWindowed));
}

// ---- Eco mode ----

EcoModeDialog::EcoModeDialog(wxWindow* parent) {
  LoadLayout(this, parent, "IDD_ECO_MODE");
  for (const char* name : {"ID_RATE_GROUP", "ID_BATTERY_GROUP", "ID_POWER_GROUP"}) SetBoxBold(this, name);
  mainsOn_ = Control<wxCheckBox>(this, "ID_MAINS_ON");
  batteryOn_ = Control<wxCheckBox>(this, "ID_BATTERY_ON");
  lowBattery_ = Control<wxCheckBox>(this, "ID_LOW_BATTERY");
  mainsTime_ = Control<wxTextCtrl>(this, "ID_MAINS_TIME");
  batteryTime_ = Control<wxTextCtrl>(this, "ID_BATTERY_TIME");
  mainsRate_ = Control<wxStaticText>(this, "ID_MAINS_RATE");
  batteryRate_ = Control<wxStaticText>(this, "ID_BATTERY_RATE");
  values_ = ReadEcoValues(State().info);
  // With clamp on and reading off, the stored times are bounded and shown without reading the
  // controls, which hold nothing yet.
  UpdateControls(true, false);

  const auto bindSpin = [this](const char* name, int EcoValues::*time) {
    auto* spin = Control<wxSpinButton>(this, name);
    // Both events are vetoed, so the spin button's own position never matters: only values_
    // changes, through SpinRedrawTime. The wide range keeps the button from reaching a limit that
    // would stop its events.
    spin->SetRange(-32768, 32767);
    const auto step = [this, time](int delta) {
      // Reads the fields first, without clamping; a half-typed time stops the step without any
      // message.
      if (!UpdateControls(false, true)) return;
      values_.*time = SpinRedrawTime(values_.*time, delta);
      UpdateControls(true, false);
    };
    spin->Bind(wxEVT_SPIN_UP, [step](wxSpinEvent& e) { e.Veto(); step(-1); });
    spin->Bind(wxEVT_SPIN_DOWN, [step](wxSpinEvent& e) { e.Veto(); step(1); });
  };
  bindSpin("ID_MAINS_SPIN", &EcoValues::mainsTime);
  bindSpin("ID_BATTERY_SPIN", &EcoValues::batteryTime);
  for (wxTextCtrl* edit : {mainsTime_, batteryTime_}) {
    // Times are whole milliseconds: only digits can be typed.
    edit->SetValidator(wxTextValidator(wxFILTER_DIGITS));
    edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
      // Show sets updating_ while it fills the controls, so only the user's typing is read back.
      // Typing neither clamps nor refuses.
      if (!updating_) UpdateControls(false, true);
    });
    edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
      e.Skip();
      // One check per leaving: the refusal's own message box also takes the focus away.
      if (refusing_ || checkPending_) return;
      checkPending_ = true;
      // The check runs once the focus change is done, with clamping and a refusal for a time that
      // does not parse. checkPending_ stops a second leaving from queuing another check before
      // this one has run.
      CallAfter([this] {
        UpdateControls(true, true);
        checkPending_ = false;
      });
    });
  }
  for (wxCheckBox* box : {mainsOn_, batteryOn_}) {
    box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateControls(false, true); });
  }
  FindWindow("ID_RESET")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ResetDefaults(); });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // OK reads and clamps once more; a time that does not parse keeps the dialog open after the
    // refusal, and nothing is written.
    if (!UpdateControls(true, true)) return;
    WriteEcoValues(State().info, values_);
    EndModal(wxID_OK);
  }, wxID_OK);
  BindHelp(this, 10012);
  GetSizer()->SetSizeHints(this);
  Centre();
}

void EcoModeDialog::ResetDefaults() {
  // Resets values_ and the controls only; nothing is written until OK.
  values_ = DefaultEcoValues();
  UpdateControls(true, false);
}

bool EcoModeDialog::UpdateControls(bool clamp, bool readControls) {
  // Copies the three check boxes, then each time field, into values_, stopping at the first field
  // that does not parse. So on a false return values_ may already hold the check boxes and the
  // mains time.
  if (readControls) {
    values_.mainsOn = mainsOn_->GetValue();
    values_.batteryOn = batteryOn_->GetValue();
    values_.lowBatterySlow = lowBattery_->GetValue();
    for (auto [edit, time] : {std::pair{mainsTime_, &values_.mainsTime}, std::pair{batteryTime_, &values_.batteryTime}}) {
      int value = 0;
      if (!ParseRedrawTime(FromWx(edit->GetValue()), &value)) {
        // Leaving a field half typed is allowed; only a finished value is refused,
        // once (the message box itself takes the focus away from the field).
        if (!clamp || refusing_) return false;
        refusing_ = true;
        CurrentShell().Prompt(RedrawTimeRefusal(FromWx(edit->GetValue())), PromptStyle::OkWarning);
        edit->SetFocus();
        // The focus coming back, and the box's own leaving, are not a new leaving of the field.
        CallAfter([this] { refusing_ = false; });
        return false;
      }
      *time = value;
    }
  }
  if (clamp) {
    values_.mainsTime = ClampRedrawTime(values_.mainsTime);
    values_.batteryTime = ClampRedrawTime(values_.batteryTime);
  }
  // This is EcoModeDialog::Show, which writes values_ into the controls, not wxWindow::Show.
  Show();
  return true;
}

void EcoModeDialog::Show() {
  updating_ = true;
  mainsOn_->SetValue(values_.mainsOn);
  batteryOn_->SetValue(values_.batteryOn);
  lowBattery_->SetValue(values_.lowBatterySlow);
  const wxString mains = wxString::Format("%d", values_.mainsTime);
  const wxString battery = wxString::Format("%d", values_.batteryTime);
  // A field is written only when its text differs, so a field already showing the same number is
  // left alone. ChangeValue sends no text event.
  if (mainsTime_->GetValue() != mains) mainsTime_->ChangeValue(mains);
  if (batteryTime_->GetValue() != battery) batteryTime_->ChangeValue(battery);
  mainsRate_->SetLabel(ToWx(RateLabel(values_.mainsOn, values_.mainsTime)));
  batteryRate_->SetLabel(ToWx(RateLabel(values_.batteryOn, values_.batteryTime)));
  // A time field can be edited only while its mode is on.
  mainsTime_->Enable(values_.mainsOn);
  batteryTime_->Enable(values_.batteryOn);
  updating_ = false;
}

// ---- Import to slot ----

ImportSlotDialog::ImportSlotDialog(wxWindow* parent, const std::u16string& packagePath) {
  LoadLayout(this, parent, "IDD_IMPORT_SLOT");
  model_.Load(State().info, packagePath);
  Control<wxTextCtrl>(this, "ID_IMPORTING")->ChangeValue(ToWx(model_.importingTitle()));
  const wxBitmap icon = SharedPictures().slot.Bitmap();
  // Slots are numbered 1 to 3, with controls named ID_SLOTn_TITLE and ID_SLOTn, so all six
  // controls must exist in the layout.
  for (int n = 1; n <= 3; ++n) {
    const std::string suffix = std::to_string(n);
    auto* title = Control<wxTextCtrl>(this, ("ID_SLOT" + suffix + "_TITLE").c_str());
    auto* button = Control<wxButton>(this, ("ID_SLOT" + suffix).c_str());
    title->ChangeValue(ToWx(model_.slotTitle(n)));
    title->Enable(model_.slotExists(n));
    // Without a slot picture the button keeps the look it has in the layout.
    if (icon.IsOk()) button->SetBitmap(icon);
    button->Enable(model_.slotButtonEnabled(n));
    button->Bind(wxEVT_BUTTON, [this, n](wxCommandEvent&) {
      // The slot's button does the import itself and ends the dialog; any result from ImportToSlot
      // other than IDOK becomes Cancel.
      const int end = model_.ImportToSlot(State().info, n);
      EndModal(end == IDOK ? wxID_OK : wxID_CANCEL);
    });
  }
  // No OK button: Enter does not close the dialog.
  SetAffirmativeId(wxID_NONE);
  BindHelp(this, 10020);
  GetSizer()->SetSizeHints(this);
  Centre();
}

// ---- Set-up wizard finish page ----

SetupFinishPage::SetupFinishPage() : CppWizardBase(ToWx(State().info.ProductName()), 10002) {
  kind = nsTolvar::WizardPageKind::Finish;
  buttons.declared = buttons.current = nsTolvar::PSWIZB_BACK | nsTolvar::PSWIZB_FINISH;
  titleControlName = "ID_TITLE";
}

bool SetupFinishPage::CreatePage(wxWindow* book) {
  // The page's controls come from a layout loaded into this panel inside the wizard's book; a
  // missing layout throws E_FAIL.
  if (!Layouts().LoadPanel(this, book, "IDD_WIZ_WELCOME_FINISH")) ThrowHr(E_FAIL);
  Control<wxButton>(this, "ID_PLAY_EXAMPLE")->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPlayExample(); });
  return true;
}

bool SetupFinishPage::OnInitDialog() {
  CppWizardBase::OnInitDialog();
  // Choices start from their defaults. Without the studio they come from
  // InitialSetupChoices(false), and the studio and shortcut boxes are hidden and disabled, yet
  // OnWizardFinish still reads them.
  choices = SetupChoices{};
  auto* studio = Control<wxCheckBox>(this, "ID_RUN_STUDIO");
  auto* shortcut = Control<wxCheckBox>(this, "ID_SHORTCUT");
  if (!StudioInstalled(State().info)) {
    choices = InitialSetupChoices(false);
    for (wxCheckBox* box : {studio, shortcut}) {
      box->Hide();
      box->Disable();
    }
  }
  studio->SetValue(choices.runStudio);
  shortcut->SetValue(choices.shortcut);
  Control<wxCheckBox>(this, "ID_SCREEN_SAVER")->SetValue(choices.screenSaver);
  Layout();
  return true;
}

bool SetupFinishPage::OnWizardFinish() {
  if (nsTolvar::CpsWizardBase* sheet = Sheet()) sheet->FinishPages();
  choices.screenSaver = Control<wxCheckBox>(this, "ID_SCREEN_SAVER")->GetValue();
  choices.runStudio = Control<wxCheckBox>(this, "ID_RUN_STUDIO")->GetValue();
  choices.shortcut = Control<wxCheckBox>(this, "ID_SHORTCUT")->GetValue();
  return true;
}

void SetupFinishPage::OnPlayExample() {
  wxBusyCursor wait;
  // The busy cursor stays for the whole call, the sleep and any prompt included. If either reading
  // fails, or no idle share comes out, no message is shown and the example plays anyway.
  const std::optional<CpuTimes> before = ReadCpuTimes();
  // The load check looks at one second of the machine's work.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const std::optional<CpuTimes> after = ReadCpuTimes();
  if (before && after) {
    if (const std::optional<double> idle = IdleShare(*before, *after)) {
      if (const std::optional<std::u16string> message = BusyComputerMessage(*idle)) {
        CurrentShell().Prompt(*message, PromptStyle::OkInformation);
      }
    }
  }
  PlayExample(State().info, State().templatesFolder);
}

// ---- The option codes' dialogs ----

namespace {
// Throws the HRESULT from EnsureWindowSystem when there is no usable display or toolkit, so no
// dialog is built.
void NeedWindows() { ThrowIfFailed(EnsureWindowSystem()); }
}  // namespace

int WindowUi::RunAbout(const char16_t* caption, const char16_t* body, const char16_t* link) {
  NeedWindows();
  AboutDialog dialog(DialogParent());
  dialog.SetTexts(caption, body, link);
  return RunModal(dialog);
}

bool WindowUi::RunHint(int id) {
  NeedWindows();
  HintDialog dialog(DialogParent(), id);
  return RunModal(dialog) == IDOK && dialog.ticked();
}

int WindowUi::RunSettings(SettingsForm form) {
  NeedWindows();
  SettingsDialog dialog(DialogParent(), form);
  return RunModal(dialog);
}

int WindowUi::RunQuality() {
  NeedWindows();
  QualityDialog dialog(DialogParent());
  const int end = RunModal(dialog);
  // Store runs only after IDOK, while the dialog and its controls still exist.
  if (end == IDOK) dialog.Store();
  return end;
}

int WindowUi::RunEcoMode() {
  NeedWindows();
  EcoModeDialog dialog(DialogParent());
  return RunModal(dialog);
}

int WindowUi::RunImport(const std::u16string& packagePath) {
  NeedWindows();
  ImportSlotDialog dialog(DialogParent(), packagePath);
  return RunModal(dialog);
}

bool WindowUi::RunSetupWizard(SetupChoices& choices) {
  NeedWindows();
  nsTolvar::CpsWizardBase sheet(DialogParent(), ToWx(State().info.ProductName()));
  sheet.SetWatermark(SharedPictures().watermark.Bitmap());
  sheet.SetHeaderBitmap(SharedPictures().header.Bitmap());
  // The page is allocated on the heap and handed to the sheet. Its choices are read after
  // RunModal, while the sheet, a local, still exists.
  auto* page = new SetupFinishPage;
  sheet.AddPage(page);
  sheet.Prepare();
  // RunModal passes the sheet's finish code through unchanged. Any other end leaves the caller's
  // choices as they were and returns false.
  if (RunModal(sheet) != nsTolvar::ID_WIZFINISH) return false;
  choices = page->choices;
  return true;
}

}  // namespace mendrix
