/*
 * Builds the 3D text dialog around a TextMeshDialogState. Each control handler passes the user's
 * action to a rules function (SelectFace, ApplySizeText, LeaveSizeBox, ToggleBold or
 * ToggleItalic). The handler then redraws what the state controls: the toggles' pressed state, and
 * the text box's font, which serves as the preview. The face list is an owner-drawn combo that
 * draws every name in its own face and caches one font per name. The preview draws in the family
 * of the font file found for the state's font, falling back to the face's display name. Run
 * commits a size still being typed before building the result.
 */
#include "studio/dialogs/effects/wx/text_mesh_dialog.h"

#include <wx/combobox.h>
#include <wx/dc.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "studio/dialogs/kit/dialog_kit.h"

using namespace studio::document;

namespace studio::dialogs {

namespace {

// Point size of the face names in the open list.
constexpr int kListPointSize = 11;
// The dialog's template number, which names its help topic.
constexpr uint32_t kTextMeshTemplate = 375;

}  // namespace

FaceComboBox::FaceComboBox(wxWindow* parent, wxWindowID id)
    : wxOwnerDrawnComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY) {}

// Each face's font is built on first request and kept in fonts_, which is mutable because drawing
// is const. The list can then repaint without rebuilding fonts.
const wxFont& FaceComboBox::FontOf(const wxString& face) const {
  auto found = fonts_.find(face);
  if (found == fonts_.end()) found = fonts_.emplace(face, wxFont(wxFontInfo(kListPointSize).FaceName(face))).first;
  return found->second;
}

void FaceComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
  // Guards against indices outside the list, such as -1 while nothing is selected.
  if (item < 0 || static_cast<unsigned>(item) >= GetCount()) return;
  const wxString face = GetString(static_cast<unsigned>(item));
  // The closed box shows the name in the dialog's own font, the list in the face itself.
  if (!(flags & wxODCB_PAINTING_CONTROL)) dc.SetFont(FontOf(face));
  // A selected row keeps the text colour the combo chose for the selection.
  if (!(flags & wxODCB_PAINTING_SELECTED)) dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  // The text starts 3 px in and is centred vertically; a 22 px row with 14 px text starts 4 px
  // down.
  dc.DrawText(face, rect.x + 3, rect.y + (rect.height - dc.GetCharHeight()) / 2);
}

// Rows are at least 22 px high, otherwise the text height plus 10; text 15 px high gives 25.
wxCoord FaceComboBox::OnMeasureItem(size_t) const { return std::max(22, GetCharHeight() + 10); }

CdlgTextMesh::CdlgTextMesh(wxWindow* parent, const TextMeshChoice& choice, bool focusFont)
    : state_(OpenTextMeshDialog(choice, focusFont)) {
  LoadDialogLayout(this, parent, "IDD_TEXT_MESH");
  text_ = BindControl<wxTextCtrl>(this, "ID_TEXT");
  size_ = BindControl<wxComboBox>(this, "ID_SIZE");
  bold_ = BindControl<wxToggleButton>(this, "ID_BOLD");
  italic_ = BindControl<wxToggleButton>(this, "ID_ITALIC");
  // The layout holds a placeholder panel; the owner-drawn combo takes its place in the same sizer,
  // keeping the placeholder's minimum width.
  wxWindow* place = BindControl<wxPanel>(this, "ID_FACE_PLACE");
  faces_ = new FaceComboBox(this, 1076);
  faces_->SetMinSize(wxSize(place->GetMinSize().x, -1));
  place->GetContainingSizer()->Replace(place, faces_);
  place->Destroy();
  // Created after the layout's controls, the combo would come last in tab order, so it is moved to
  // follow the text box.
  faces_->MoveAfterInTabOrder(text_);

  const std::u16string current = state_.font.FaceName();
  for (const std::u16string& face : ScalableFaceList(current)) faces_->Append(ToWx(face));
  // The qualified call selects the item whose string matches the current face.
  faces_->wxItemContainer::SetStringSelection(ToWx(current));
  for (int points : kTextMeshSizes) size_->Append(wxString::Format("%d", points));
  size_->ChangeValue(ToWx(state_.sizeText));
  text_->ChangeValue(ToWx(state_.text));

  // The toggles show their meaning in their own letters.
  const wxFont base = bold_->GetFont();
  // The letters on the toggles are 4 points above their default font, so 9 becomes 13; 900 is the
  // heaviest weight.
  const int points = base.GetPointSize() + 4;
  bold_->SetFont(wxFont(wxFontInfo(points).FaceName("Times").Weight(900)));
  italic_->SetFont(wxFont(wxFontInfo(points).FaceName("Times").Italic()));
  // The controls show the initial state before any handler is bound, so setting them up runs none
  // of the rules.
  ShowPressed();
  UpdatePreview();

  faces_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
    const int n = faces_->GetSelection();
    if (n >= 0) ChooseFace(faces_->GetString(static_cast<unsigned>(n)));
  });
  size_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
    const int n = size_->GetSelection();
    if (n >= 0) TypeSize(size_->GetString(static_cast<unsigned>(n)));
  });
  // Choosing from the list and typing both go through TypeSize. Leaving the box runs LeaveSize,
  // and Skip lets wx's own focus handling continue.
  size_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { TypeSize(size_->GetValue()); });
  size_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
    LeaveSize();
    event.Skip();
  });
  bold_->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { PressBold(); });
  italic_->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { PressItalic(); });
  Bind(wxEVT_BUTTON, [](wxCommandEvent&) { ShowDialogHelp(kTextMeshTemplate); }, wxID_HELP);
  Bind(wxEVT_HELP, [](wxHelpEvent&) { ShowDialogHelp(kTextMeshTemplate); });
  // Skip keeps the default initialisation. The focus move is posted with CallAfter so it follows
  // that handling.
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
    event.Skip();
    if (state_.focusFont) CallAfter([this] { faces_->SetFocus(); });
  });
  Layout();
  Fit();
}

void CdlgTextMesh::ShowPressed() {
  bold_->SetValue(state_.boldPressed);
  italic_->SetValue(state_.italicPressed);
}

void CdlgTextMesh::UpdatePreview() {
  // The same font file the player extrudes; its own family name reaches it
  // even where the chosen name is only an alias.
  TextMeshFace face;
  // An HRESULT-style result; on failure the preview uses the display name of the chosen face.
  previewFamily_ = SUCCEEDED(FindTextMeshFace(state_.font, &face)) ? ToWx(face.family)
                                                                   : ToWx(DisplayFace(state_.font.FaceName()));
  // The state's height is converted to points at its pixels per inch and clamped to 1, so a zero
  // or negative height still makes a font.
  const int points = std::max(1, HeightToPoints(state_.font.lfHeight, state_.pixelsPerInch));
  wxFontInfo info(points);
  // Weights above 400 (normal) count as bold; 700 previews bold, 400 does not.
  info.FaceName(previewFamily_).Bold(state_.font.lfWeight > 400).Italic(state_.font.lfItalic != 0);
  const wxFont font(info);
  // One line: the player lays a 3D text out on a single line.
  text_->SetFont(font);
  text_->Refresh();
}

void CdlgTextMesh::ChooseFace(const wxString& face) {
  if (face.empty()) return;
  SelectFace(state_, FromWx(face));
  UpdatePreview();
}

void CdlgTextMesh::TypeSize(const wxString& text) {
  // The preview changes only when ApplySizeText accepts the text, so partial typing it refuses
  // leaves the preview as it was.
  if (ApplySizeText(state_, FromWx(text))) UpdatePreview();
}

void CdlgTextMesh::LeaveSize() {
  const std::u16string typed = FromWx(size_->GetValue());
  // LeaveSizeBox may rewrite sizeText. The box is updated only when its text differs, and
  // ChangeValue sends no text event, so TypeSize is not re-entered.
  LeaveSizeBox(state_, typed);
  if (state_.sizeText != typed) size_->ChangeValue(ToWx(state_.sizeText));
  UpdatePreview();
}

void CdlgTextMesh::PressBold() {
  ToggleBold(state_);
  ShowPressed();
  UpdatePreview();
}

void CdlgTextMesh::PressItalic() {
  ToggleItalic(state_);
  ShowPressed();
  UpdatePreview();
}

TextMeshChoice CdlgTextMesh::Result() const {
  // Works on a copy to stay const; the text comes from the box, whose edits are not tracked in the
  // state.
  TextMeshDialogState state = state_;
  state.text = FromWx(text_->GetValue());
  return TextMeshResult(state);
}

bool CdlgTextMesh::Run(TextMeshChoice& choice) {
  // Cancel leaves `choice` as it was.
  if (ShowModal() != wxID_OK) return false;
  // A size still being typed counts as left.
  LeaveSize();
  choice = Result();
  return true;
}

bool RunTextMeshDialog(wxWindow* parent, TextMeshChoice& choice, bool focusFont) {
  // `choice` is both the dialog's starting values and, after OK, its result.
  auto* dialog = new CdlgTextMesh(parent, choice, focusFont);
  const bool accepted = dialog->Run(choice);
  dialog->Destroy();
  return accepted;
}

}  // namespace studio::dialogs
