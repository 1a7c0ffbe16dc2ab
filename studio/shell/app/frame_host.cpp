// The frame as the document core's StudioHost and the editors' EditorFrame:
// the selection in the status bar, panes and ribbon, the studio's messages,
// and the dialog editors run on the active document.
#include "studio/shell/app/main_frame.h"

#include "foundation/ui/wx_text.h"
#include "options_library/mendrix.h"
#include "platform/core/text.h"
#include "scene_model/object_record.h"
#include "studio/document/templates/startup_tasks.h"
#include "studio/shell/app/config_doc.h"
#include "studio/shell/app/frame_view_owners.h"
#include "studio/shell/app/shell_dialogs.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::shell {

using nsTolvar::ToWx;

namespace {

wxString ObjectLabel(const CdxDataObject& object) {
  return object.name.empty() ? wxString("(unnamed)") : ToWx(object.name);
}

}  // namespace

void MainFrame::SelectObject(CdxDataObject* object, CdxDataScene*, CdxDataFile* document) {
  // Without a document the contents are going: the tree lets go of them first.
  if (!document) objectsOwner_->Rebuild(nullptr);
  objectsOwner_->Select(object);
  canvasOwner_->Update(studio::document::kHintObjectChanged);
  statusLabel_ = object ? ObjectLabel(*object) : wxString();
  SetStatusText(statusLabel_);
  ShowSelectionContext(object);
  LoadPanes(object, nullptr, true);
}

void MainFrame::RefreshObjectControls(CdxDataObject* object, CdxDataFile*, CdxDataScene*, SourcePane source) {
  // A renamed object's new name replaces its old one in the status bar (and
  // nothing else the bar may show meanwhile).
  if (object && GetStatusBar() && GetStatusBar()->GetStatusText() == statusLabel_ &&
      ObjectLabel(*object) != statusLabel_) {
    statusLabel_ = ObjectLabel(*object);
    SetStatusText(statusLabel_);
  }
  LoadPanes(object, source, false);
  FillCentre();
}

void MainFrame::UpdateAllViews(ViewHint hint) {
  canvasOwner_->Update(static_cast<uint32_t>(hint));
  UpdateTitle();
}

void MainFrame::ShowHint(uint32_t hintId) { DoOptionN(1010, static_cast<int>(hintId)); }

void MainFrame::SetRibbonColor(uint32_t commandId, uint32_t colorref) {
  ribbon_->SetRibbonColor(commandId, SwapRedBlue(colorref));
}

void MainFrame::ShowMessage(StudioMessage message, HRESULT hr) {
  wxString text;
  switch (message) {
    case StudioMessage::NewDocumentFailed:
      text = "Failed to create new document.\n";
      break;
    default:
      text = StudioString(static_cast<uint32_t>(message));
      break;
  }
  // Open failures name the file (a template's too); open and save failures also say why.
  const bool opening = message == StudioMessage::OpenFailed || message == StudioMessage::OpenNewerVersion ||
                       message == StudioMessage::TemplateLoadFailed || message == StudioMessage::TemplateNewerVersion;
  if (opening && manager_ && !manager_->OpeningPath().empty()) text += "\n\n" + manager_->OpeningPath();
  if (message == StudioMessage::OpenFailed || message == StudioMessage::SaveFailed ||
      message == StudioMessage::NewDocumentFailed || (message == StudioMessage::TemplateLoadFailed && FAILED(hr))) {
    text += "\n\n" + ToWx(FailureReason(hr));
  }
  Prompts().Error(text);
}

void MainFrame::ReportActionFailure(HRESULT hr) { Prompts().Error(ToWx(ActionFailureText(hr))); }

void MainFrame::OfferNewDocumentTasks(bool fromTemplate) {
  // The getting-started tasks follow when the user's settings ask for them.
  if (ShowTasksSetting(studio::document::templates::GettingStartedSettingName(!fromTemplate))) {
    wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, kIdNewDocumentTasks));
  }
}

// ---- the editors on the active document -------------------------------------------------

void MainFrame::SetEditorPrompts(std::unique_ptr<UiPrompts> prompts) {
  if (prompts) editorPrompts_ = std::move(prompts);
  // The dialogs hold the prompts they ask, so they follow a replacement.
  editorDialogs_ = std::make_unique<studio::dialogs::WxEditorDialogs>(this, *editorPrompts_);
  // The text dialogs' Insert button offers the clock, countdown and bullet fields.
  editorDialogs_->insertTextTag = [](wxTextCtrl* edit, wxWindow* button) { InsertTextTagFromMenu(edit, button); };
  editorDialogs_->insertConditionValue = [](wxTextCtrl* edit, wxWindow* button) {
    InsertConditionValueFromMenu(edit, button);
  };
  editorDialogs_->browsePicture = [this](wxWindow* button, const std::u16string& filter) {
    return BrowsePictureFromMenu(button ? wxGetTopLevelParent(button) : this, button, filter, Web());
  };
  // The documents keep the core's dialogs, so those stay and take the new prompts.
  if (studioDialogs_) {
    studioDialogs_->SetPrompts(*editorPrompts_);
  } else {
    studioDialogs_ = std::make_unique<studio::dialogs::WxStudioDialogs>(this, *editorPrompts_);
  }
}

PropertyEditTarget* MainFrame::EditTarget() {
  ConfigDoc* doc = ActiveDocument();
  if (!doc) {
    editTarget_.reset();
    editTargetFor_ = nullptr;
    return nullptr;
  }
  if (editTargetFor_ != &doc->Core() || !editTarget_) {
    editTargetFor_ = &doc->Core();
    editTarget_ = std::make_unique<DocumentEditTarget>(
        doc->Core(), [this](uint16_t key, PropertyCode code, const std::vector<uint16_t>* subsets) {
          return EditPropertyWithDialog(key, code, subsets);
        });
  }
  return editTarget_.get();
}

bool MainFrame::ExecuteEditorCommand(uint32_t id) {
  ConfigDoc* doc = ActiveDocument();
  if (!doc) return false;
  DocumentEditors editors(doc->Core(), *this, *this, *editorDialogs_, *editorPrompts_);
  return editors.ExecuteCommand(id);
}

std::optional<CommandState> MainFrame::QueryEditorCommand(uint32_t id) {
  ConfigDoc* doc = ActiveDocument();
  if (!doc) return std::nullopt;
  DocumentEditors editors(doc->Core(), *this, *this, *editorDialogs_, *editorPrompts_);
  return editors.QueryCommand(id);
}

bool MainFrame::EditPropertyWithDialog(uint16_t key, PropertyCode code, const std::vector<uint16_t>* subsets) {
  ConfigDoc* doc = ActiveDocument();
  if (!doc) return false;
  DocumentEditors editors(doc->Core(), *this, *this, *editorDialogs_, *editorPrompts_);
  return editors.EditPropertyWithDialog(key, code, subsets);
}

uint32_t MainFrame::RibbonColor(uint32_t commandId) { return SwapRedBlue(ribbon_->GetRibbonColor(commandId)); }

std::optional<std::u16string> MainFrame::RibbonEditText(uint32_t editId) {
  std::string text;
  if (!ribbon_->GetRibbonEditText(editId, text)) return std::nullopt;
  return platform::Utf8ToUtf16(text);
}

}  // namespace studio::shell
