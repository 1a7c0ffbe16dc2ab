#include "studio/shell/app/config_doc.h"

#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

#include <gtk/gtk.h>

#include "foundation/settings.h"
#include "foundation/settings_keys.h"
#include "platform/core/file_checks.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "scene_model/data_file.h"
#include "studio/shell/app/frame_view_owners.h"
#include "studio/shell/app/main_frame.h"
#include "studio/document/start_up.h"

using namespace scene_model;
using namespace studio::document;

namespace studio::shell {

namespace {

std::string ToUtf8(const wxString& s) { return std::string(s.utf8_str()); }

constexpr int kRecentFiles = 5;

std::u16string RecentFilesKey() {
  std::u16string key;
  nsTolvar::BuildSettingsKeyPath(false, nsTolvar::settings_keys::kMaker, nsTolvar::settings_keys::kProduct,
                                 nsTolvar::settings_keys::kStudioRecentFiles, key);
  return key;
}

}  // namespace

// ---- ConfigDoc -----------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(ConfigDoc, wxDocument);

ConfigDoc::~ConfigDoc() = default;

bool ConfigDoc::OnCreate(const wxString& path, long flags) {
  auto* manager = static_cast<DocManagerPlus*>(GetDocumentManager());
  core_ = manager ? manager->SharedCore() : nullptr;
  if (!core_) return false;
  return wxDocument::OnCreate(path, flags);
}

bool ConfigDoc::OnNewDocument() {
  if (!wxDocument::OnNewDocument()) return false;
  auto* manager = static_cast<DocManagerPlus*>(GetDocumentManager());
  const NewDocumentRequest request = manager->TakeNewDocumentRequest();
  const bool ok = core_->NewDocument(request);
  UpdateAllViews();
  return ok;
}

bool ConfigDoc::OnOpenDocument(const wxString& path) {
  // The file CreateDocument read and checked; read here only on another road
  // (a revert).
  auto* manager = static_cast<DocManagerPlus*>(GetDocumentManager());
  std::unique_ptr<CdxDataFile> read = manager ? manager->TakeReadDocument() : nullptr;
  if (read) {
    core_->OpenReadDocument(*read);
  } else if (!core_->OpenDocument(ToUtf8(path).c_str())) {
    return false;
  }
  SetFilename(path, true);
  SetDocumentSaved(true);
  UpdateAllViews();
  return true;
}

namespace {

// GTK's chooser keeps the name as typed when the user picks another type.
void TypePicked(GObject* object, GParamSpec*, gpointer) {
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(object);
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  const int index = g_slist_index(filters, gtk_file_chooser_get_filter(chooser));
  g_slist_free(filters);
  gchar* name = index >= 0 ? gtk_file_chooser_get_current_name(chooser) : nullptr;
  if (!name) return;
  const std::string shown = name;
  g_free(name);
  const std::string follows = NameForType(shown, static_cast<size_t>(index));
  if (follows != shown) gtk_file_chooser_set_current_name(chooser, follows.c_str());
}

}  // namespace

void NameFollowsType(wxFileDialog& dialog) {
  if (GtkWidget* widget = dialog.GetHandle(); widget && GTK_IS_FILE_CHOOSER(widget)) {
    g_signal_connect(widget, "notify::filter", G_CALLBACK(TypePicked), nullptr);
  }
}

bool ConfigDoc::SaveAs() {
  wxDocTemplate* current = GetDocumentTemplate();
  wxDocManager* manager = GetDocumentManager();
  if (!current || !manager) return false;
  // One filter a document type, in registration order; the document's own is
  // chosen: its file's type (an open template is a template, whichever
  // document kind opened it), else its kind's.
  const wxString wildcard = wxString::FromUTF8(DocumentTypesWildcard(false));
  int chosen = 0;
  int index = 0;
  const wxString fileExtension = wxFileName(GetFilename()).GetExt().Lower();
  bool byFile = false;
  for (const DocumentTypeInfo& type : kDocumentTypes) {
    const wxString extension = wxString::FromUTF8(type.extension + 1);
    if (fileExtension == extension) {
      chosen = index;
      byFile = true;
    } else if (!byFile && current->GetDefaultExtension() == extension) {
      chosen = index;
    }
    ++index;
  }
  wxString folder = wxPathOnly(GetFilename());
  if (folder.empty()) folder = manager->GetLastDirectory();
  wxString picked;
  int pickedType = chosen;
  {
    // The chooser is gone before anything is written: while it lives, the
    // toolkit watches the folder it shows and loses the names it kept of files
    // that come and go there, as the save's temporary file does.
    wxFileDialog dialog(GetDocumentWindow(), "Save As", folder, wxFileNameFromPath(GetFilename()), wildcard,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    dialog.SetFilterIndex(chosen);
    // Save, and the question whether to replace a file, are about the name the chosen type writes.
    NameFollowsType(dialog);
    if (dialog.ShowModal() != wxID_OK) return false;
    // A dialog answered without being shown (a modal hook) has only its folder and name.
    picked =
        dialog.GetPath().empty() ? wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath() : dialog.GetPath();
    pickedType = dialog.GetFilterIndex();
  }
  if (picked.empty()) return false;
  const wxString path = wxString::FromUTF8(SavePathForType(ToUtf8(picked), static_cast<size_t>(pickedType)));
  // The dialog asked about the name as typed; the name with its type's
  // extension may be another file.
  auto* studioManager = dynamic_cast<DocManagerPlus*>(manager);
  if (path != picked && platform::IsRegularFile(ToUtf8(path)) && studioManager && studioManager->Frame() &&
      !studioManager->Frame()->Prompts().AskYesNo(wxFileNameFromPath(path) +
                                                  " already exists.\nDo you want to replace it?"))
    return false;
  if (!OnSaveDocument(path)) return false;
  SetTitle(wxFileNameFromPath(path));
  SetFilename(path, true);
  manager->AddFileToHistory(path);
  return true;
}

bool ConfigDoc::DoSaveDocument(const wxString& path) {
  wxBusyCursor busy;
  // A file of the packages' type is a package, whichever road saves it.
  const DocumentTypeInfo& packages = kDocumentTypes[2];
  if (wxFileName(path).GetExt().Lower() == wxString::FromUTF8(packages.extension + 1))
    return core_->SavePackage(ToUtf8(path).c_str());
  return core_->SaveDocument(ToUtf8(path).c_str());
}

bool ConfigDoc::DeleteContents() {
  if (core_) core_->DeleteContents();
  return true;
}

bool ConfigDoc::IsModified() const { return core_ ? core_->IsModified() : false; }

void ConfigDoc::Modify(bool modified) {
  if (core_) core_->SetModifiedFlag(modified);
  wxDocument::Modify(modified);
}

bool ConfigDoc::OnSaveModified() {
  if (!IsModified()) return true;
  auto* manager = static_cast<DocManagerPlus*>(GetDocumentManager());
  if (!manager || !manager->Frame()) return true;  // no window left to ask in
  switch (manager->Frame()->Prompts().AskSave(GetUserReadableName())) {
    case StudioPrompts::SaveAnswer::Save:
      return Save();
    case StudioPrompts::SaveAnswer::Discard:
      Modify(false);
      return true;
    case StudioPrompts::SaveAnswer::Cancel:
      break;
  }
  return false;
}

wxCommandProcessor* ConfigDoc::OnCreateCommandProcessor() { return new SnapshotCommandProcessor(*this); }

// ---- SnapshotCommandProcessor -----------------------------------------------------

bool SnapshotCommandProcessor::Undo() {
  if (!CanUndo()) return false;
  doc_.Core().StepUndo(true);
  doc_.Modify(true);
  return true;
}

bool SnapshotCommandProcessor::Redo() {
  if (!CanRedo()) return false;
  doc_.Core().StepUndo(false);
  doc_.Modify(true);
  return true;
}

bool SnapshotCommandProcessor::CanUndo() const { return doc_.HasCore() && doc_.Core().CanUndo(); }
bool SnapshotCommandProcessor::CanRedo() const { return doc_.HasCore() && doc_.Core().CanRedo(); }
bool SnapshotCommandProcessor::IsDirty() const { return doc_.IsModified(); }

// ---- ConfigView --------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(ConfigView, wxView);

bool ConfigView::OnCreate(wxDocument* doc, long flags) {
  if (!wxView::OnCreate(doc, flags)) return false;
  auto* manager = static_cast<DocManagerPlus*>(doc->GetDocumentManager());
  MainFrame* frame = manager->Frame();
  SetFrame(frame);
  frame->AttachView(this);
  Activate(true);
  return true;
}

void ConfigView::OnUpdate(wxView*, wxObject*) {
  if (auto* frame = dynamic_cast<MainFrame*>(GetFrame())) frame->ShowDocument();
}

bool ConfigView::OnClose(bool) {
  if (auto* frame = dynamic_cast<MainFrame*>(GetFrame())) frame->DetachView(this);
  Activate(false);
  SetFrame(nullptr);
  return true;
}

void ConfigView::OnChangeFilename() {
  if (auto* frame = dynamic_cast<MainFrame*>(GetFrame())) frame->UpdateTitle();
}

wxPrintout* ConfigView::OnCreatePrintout() {
  auto* frame = dynamic_cast<MainFrame*>(GetFrame());
  return frame ? frame->CanvasOwner().CreatePrintout() : nullptr;
}

// ---- DocManagerPlus ----------------------------------------------------------------

wxBEGIN_EVENT_TABLE(DocManagerPlus, wxDocManager)
  EVT_MENU(wxID_NEW, DocManagerPlus::OnFileNewCommand)
  EVT_MENU(wxID_OPEN, DocManagerPlus::OnFileOpenCommand)
wxEND_EVENT_TABLE()

DocManagerPlus::DocManagerPlus() : wxDocManager(0, true) {
  SetMaxDocsOpen(1);
  // Five recent files; the history itself is kept in the settings store.
  delete m_fileHistory;
  m_fileHistory = new wxFileHistory(kRecentFiles);
}

DocManagerPlus::~DocManagerPlus() {
  // The documents go while the studio document they show is still here.
  Clear(true);
}

void DocManagerPlus::SetFrame(MainFrame* frame) {
  // A new frame gets a studio document of its own; the documents of the old
  // one were closed with it.
  if (frame && frame != frame_) core_.reset();
  frame_ = frame;
}

StudioDocument* DocManagerPlus::SharedCore() {
  if (!core_ && frame_) {
    // Auto Detect returns to the desktop's size at the time the studio started.
    const wxSize desktop = wxGetDisplaySize();
    core_ = std::make_unique<StudioDocument>(
        *frame_, frame_->CoreDialogWindows(), StudioDocument::ScreenSize{static_cast<int16_t>(desktop.x), static_cast<int16_t>(desktop.y)});
  }
  return core_.get();
}

void DocManagerPlus::RegisterTemplates() {
  for (const DocumentTypeInfo& type : kDocumentTypes) {
    // wx adds the pattern to the description itself.
    wxString filter = wxString::FromUTF8(type.description);
    filter = filter.BeforeLast('(').Trim();
    const wxString ext = wxString::FromUTF8(type.extension + 1);
    new wxDocTemplate(this, filter, "*" + wxString::FromUTF8(type.extension), wxString(), ext,
                      wxString::FromUTF8(type.typeName), "ConfigView", CLASSINFO(ConfigDoc), CLASSINFO(ConfigView),
                      wxTEMPLATE_VISIBLE);
  }
}

NewDocumentRequest DocManagerPlus::TakeNewDocumentRequest() {
  NewDocumentRequest out = std::move(pendingNew);
  pendingNew = NewDocumentRequest{};
  return out;
}

wxDocTemplate* DocManagerPlus::FindTemplateForPath(const wxString& path) {
  wxList& templates = GetTemplates();
  if (templates.empty()) return nullptr;
  const size_t index = TemplateIndexForPath(ToUtf8(path));
  wxList::compatibility_iterator node = templates.Item(index < templates.size() ? index : 0);
  return node ? static_cast<wxDocTemplate*>(node->GetData()) : nullptr;
}

wxDocument* DocManagerPlus::CreateDocument(const wxString& path, long flags) {
  wxList& templates = GetTemplates();
  if (templates.empty()) {
    if (frame_) frame_->Prompts().Error("Failed to create empty document.");
    return nullptr;
  }
  wxString file = path;
  wxDocTemplate* temp = nullptr;
  if (flags & wxDOC_NEW) {
    temp = static_cast<wxDocTemplate*>(templates.GetFirst()->GetData());
    // A template that cannot be read is named in its message.
    if (pendingNew.templatePath) opening_ = wxString::FromUTF8(*pendingNew.templatePath);
  } else {
    if (file.empty()) file = AskOpenPath();
    if (file.empty()) return nullptr;
    temp = FindTemplateForPath(file);
    opening_ = file;
    // The file is read once, here: one that cannot be read never closes the
    // document shown now, and the document opened is the one checked.
    const HRESULT hr = StudioDocument::ReadDocumentFile(ToUtf8(file).c_str(), &read_);
    if (FAILED(hr)) {
      if (StudioDocument* core = SharedCore()) core->ReportOpenFailure(hr);
      opening_.clear();
      return nullptr;
    }
  }
  struct ForgetOpening {
    wxString& path;
    std::unique_ptr<CdxDataFile>& read;
    ~ForgetOpening() {
      path.clear();
      read.reset();
    }
  } forget{opening_, read_};
  if (!GetDocuments().empty() && !CloseDocument(static_cast<wxDocument*>(GetDocuments().GetFirst()->GetData()))) {
    return nullptr;
  }
  wxDocument* doc = temp->CreateDocument(file, flags);
  if (!doc) return nullptr;
  doc->SetDocumentName(temp->GetDocumentName());
  doc->SetDocumentTemplate(temp);
  const bool ok = (flags & wxDOC_NEW) ? doc->OnNewDocument() : doc->OnOpenDocument(file);
  if (!ok) {
    doc->DeleteAllViews();
    return nullptr;
  }
  if (!(flags & wxDOC_NEW)) AddFileToHistory(file);
  doc->Activate();
  return doc;
}

bool DocManagerPlus::FileNew() {
  if (chooseTemplateOnNew) {
    pendingNew.templatePath.reset();
    std::optional<NewDocumentRequest> chosen = chooseTemplate ? chooseTemplate() : std::nullopt;
    if (!chosen) return false;
    pendingNew = std::move(*chosen);
  }
  return CreateDocument(wxString(), wxDOC_NEW) != nullptr;
}

bool DocManagerPlus::OpenPath(const wxString& path) { return CreateDocument(path, wxDOC_SILENT) != nullptr; }

void DocManagerPlus::OnFileNewCommand(wxCommandEvent&) { FileNew(); }

void DocManagerPlus::OnFileOpenCommand(wxCommandEvent&) { CreateDocument(wxString(), 0); }

wxString DocManagerPlus::AskOpenPath() {
  if (!frame_) return {};
  return frame_->Prompts().AskOpenPath(wxString::FromUTF8(DocumentTypesWildcard(true)));
}

void DocManagerPlus::LoadRecentFiles() {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, RecentFilesKey().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  // The newest file is File1; adding from the oldest keeps that order.
  for (int i = kRecentFiles; i >= 1; --i) {
    const std::u16string name = u"File" + platform::ToU16(i);
    char16_t buffer[4096] = {};
    DWORD size = sizeof(buffer) - sizeof(char16_t);
    DWORD type = 0;
    if (::RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<uint8_t*>(buffer),
                                             &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
      continue;
    }
    const std::string path = platform::Utf16ToUtf8(buffer);
    if (!path.empty()) GetFileHistory()->AddFileToHistory(wxString::FromUTF8(path));
  }
  ::RegCloseKey(key);
}

void DocManagerPlus::SaveRecentFiles() {
  const std::u16string recent = RecentFilesKey();
  ::RegDeleteTreeW(HKEY_CURRENT_USER, recent.c_str());
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, recent.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                          nullptr) != ERROR_SUCCESS) {
    return;
  }
  wxFileHistory* history = GetFileHistory();
  for (size_t i = 0; i < history->GetCount(); ++i) {
    const std::u16string name = u"File" + platform::ToU16(static_cast<long long>(i + 1));
    const std::u16string value = platform::Utf8ToUtf16(ToUtf8(history->GetHistoryFile(i)));
    ::RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const uint8_t*>(value.c_str()),
                                       static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
  }
  ::RegCloseKey(key);
}

}  // namespace studio::shell
