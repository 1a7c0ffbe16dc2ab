// The 3D text dialog on wx: the text in a box that shows it in the chosen
// font, the scalable faces (each name drawn in its own face), the size box and
// the bold and italic toggles. The rules are text_mesh_rules.h's; the preview
// asks for the font file the player draws the text with.
#pragma once

#include <wx/dialog.h>
#include <wx/odcombo.h>

#include <map>

#include "studio/dialogs/effects/text_mesh_rules.h"

class wxComboBox;
class wxTextCtrl;
class wxToggleButton;

namespace studio::dialogs {

// A read-only list of face names, each drawn in its own face.
class FaceComboBox : public wxOwnerDrawnComboBox {
 public:
  FaceComboBox(wxWindow* parent, wxWindowID id);

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
  wxCoord OnMeasureItem(size_t item) const override;

 private:
  const wxFont& FontOf(const wxString& face) const;
  mutable std::map<wxString, wxFont> fonts_;
};

class CdlgTextMesh : public wxDialog {
 public:
  CdlgTextMesh(wxWindow* parent, const studio::document::TextMeshChoice& choice, bool focusFont);

  const TextMeshDialogState& State() const { return state_; }
  // OK's result: the text box's text with the font chosen.
  studio::document::TextMeshChoice Result() const;
  bool Run(studio::document::TextMeshChoice& choice);

  wxTextCtrl* TextBox() const { return text_; }
  FaceComboBox* Faces() const { return faces_; }
  wxComboBox* SizeBox() const { return size_; }
  wxToggleButton* BoldButton() const { return bold_; }
  wxToggleButton* ItalicButton() const { return italic_; }
  // The family the preview is drawn in (the font file's own).
  const wxString& PreviewFamily() const { return previewFamily_; }

  // What the controls' handlers do, callable by tests.
  void ChooseFace(const wxString& face);
  void TypeSize(const wxString& text);
  void LeaveSize();
  void PressBold();
  void PressItalic();

 private:
  void ShowPressed();
  void UpdatePreview();

  TextMeshDialogState state_;
  wxTextCtrl* text_;
  FaceComboBox* faces_;
  wxComboBox* size_;
  wxToggleButton* bold_;
  wxToggleButton* italic_;
  wxString previewFamily_;
};

// The document's 3D text editor: true after OK with `choice` changed.
bool RunTextMeshDialog(wxWindow* parent, studio::document::TextMeshChoice& choice, bool focusFont);

}  // namespace studio::dialogs
