// The wx side of the studio's document: ConfigDoc wraps the toolkit-free
// StudioDocument, ConfigView ties it to the main frame, the command processor
// hands Undo and Redo to the document's snapshots, and the document manager
// opens every document kind with the first template and keeps the current
// document when a file cannot be opened.
#pragma once

#include <wx/cmdproc.h>
#include <wx/docview.h>
#include <wx/filedlg.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "studio/document/studio_document.h"

namespace studio::shell {

class MainFrame;
class StudioPrompts;

// Save As's name field follows the type the user picks: a name with one of the
// document types' extensions takes the picked type's.
void NameFollowsType(wxFileDialog& dialog);

// Each wx document shows the run's one StudioDocument (kept by the document
// manager), so the clipboard, the screen shape and the auto-detect size
// survive File New and File Open.
class ConfigDoc : public wxDocument {
 public:
  ConfigDoc() = default;
  ~ConfigDoc() override;

  studio::document::StudioDocument& Core() { return *core_; }
  bool HasCore() const { return core_ != nullptr; }

  bool OnCreate(const wxString& path, long flags) override;
  bool OnNewDocument() override;
  bool OnOpenDocument(const wxString& path) override;
  bool DeleteContents() override;
  bool IsModified() const override;
  void Modify(bool modified) override;
  bool OnSaveModified() override;
  // The file dialog with one filter a document type; a name typed without a
  // document type's extension gets the chosen type's.
  bool SaveAs() override;
  wxCommandProcessor* OnCreateCommandProcessor() override;

 protected:
  bool DoSaveDocument(const wxString& path) override;

 private:
  studio::document::StudioDocument* core_ = nullptr;  // the manager's
  wxDECLARE_DYNAMIC_CLASS(ConfigDoc);
};

// Undo and Redo step through the document's snapshots; no wxCommand is stored.
class SnapshotCommandProcessor : public wxCommandProcessor {
 public:
  explicit SnapshotCommandProcessor(ConfigDoc& doc) : doc_(doc) {}
  bool Undo() override;
  bool Redo() override;
  bool CanUndo() const override;
  bool CanRedo() const override;
  bool IsDirty() const override;

 private:
  ConfigDoc& doc_;
};

// The view has no window of its own: the main frame's centre shows the document.
class ConfigView : public wxView {
 public:
  bool OnCreate(wxDocument* doc, long flags) override;
  void OnDraw(wxDC*) override {}
  void OnUpdate(wxView* sender, wxObject* hint) override;
  bool OnClose(bool deleteWindow) override;
  void OnChangeFilename() override;
  // The editing canvas's page; null without one.
  wxPrintout* OnCreatePrintout() override;

 private:
  wxDECLARE_DYNAMIC_CLASS(ConfigView);
};

class DocManagerPlus : public wxDocManager {
 public:

  DocManagerPlus();
  ~DocManagerPlus() override;

  // The frame serves every document as its StudioHost, and its core dialogs
  // as the StudioDialogs; the studio document of the run goes with its frame.
  void SetFrame(MainFrame* frame);
  MainFrame* Frame() const { return frame_; }
  // The run's studio document, made for the frame when first asked for (null without a frame).
  studio::document::StudioDocument* SharedCore();

  // Registers the three document kinds (documents, templates, packages).
  void RegisterTemplates();

  // File New: with chooseTemplateOnNew the template chooser decides (Cancel
  // does nothing); the new document always comes from the first template.
  bool FileNew();
  // Opens a path as File Open does; false (with a message) when it cannot be
  // read, and the current document stays.
  bool OpenPath(const wxString& path);
  // The file (or a new document's template) being opened, while it is: its failures name it.
  const wxString& OpeningPath() const { return opening_; }

  wxDocument* CreateDocument(const wxString& path, long flags) override;
  wxDocTemplate* FindTemplateForPath(const wxString& path) override;
  // A document never saved is "Untitled" (the studio keeps one at a time).
  wxString MakeNewDocumentName() override { return "Untitled"; }

  // The next new document (taken by the document and reset).
  studio::document::NewDocumentRequest TakeNewDocumentRequest();
  // The file being opened, as CreateDocument read it (taken by the document).
  std::unique_ptr<scene_model::CdxDataFile> TakeReadDocument() { return std::move(read_); }
  studio::document::NewDocumentRequest pendingNew;
  bool chooseTemplateOnNew = false;
  std::function<std::optional<studio::document::NewDocumentRequest>()> chooseTemplate;

  void LoadRecentFiles();
  void SaveRecentFiles();

 private:
  void OnFileNewCommand(wxCommandEvent&);
  void OnFileOpenCommand(wxCommandEvent&);
  wxString AskOpenPath();

  MainFrame* frame_ = nullptr;
  wxString opening_;
  std::unique_ptr<scene_model::CdxDataFile> read_;
  std::unique_ptr<studio::document::StudioDocument> core_;
  wxDECLARE_EVENT_TABLE();
};

}  // namespace studio::shell
