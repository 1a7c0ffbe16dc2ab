// What every studio dialog builds on: its layout from the compiled XRC files,
// controls bound by name with a check that names the missing control, the text
// conversions between the document's UTF-16 and wx (foundation/ui/wx_text.h),
// the sheets' caption, and a plain (tabbed) property sheet for pages that apply
// on OK.
#pragma once

#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "foundation/ui/wizard_base.h"
#include "foundation/ui/wx_text.h"

class wxNotebook;
class wxXmlResource;

namespace studio::dialogs {

// A layout or control the code expects is missing: a build fault, reported by
// name instead of a crash on a null pointer.
class DialogLayoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The studio's own resource object (not wx's global one, which the host owns).
wxXmlResource& StudioLayouts();
void LoadDialogLayout(wxDialog* dialog, wxWindow* parent, const char* name);
void LoadPanelLayout(wxPanel* panel, wxWindow* parent, const char* name);

[[noreturn]] void ThrowMissingControl(const wxWindow* parent, const char* name, const char* kind);

// The control `name` under `parent`, which must be a T.
template <typename T>
T* BindControl(wxWindow* parent, const char* name) {
  T* control = dynamic_cast<T*>(parent->FindWindow(name));
  if (!control) ThrowMissingControl(parent, name, typeid(T).name());
  return control;
}

using nsTolvar::FromWx;
using nsTolvar::ToWx;

// The product's full name, the caption of the studio's sheets (set at start-up).
void SetSheetCaption(const wxString& caption);
wxString SheetCaption();

// The picture gallery folder of the install, behind the "<GALLERY>" placeholder
// of stored paths (set at start-up; empty while unknown).
void SetGalleryFolder(const std::u16string& folder);
const std::u16string& GalleryFolder();

// The application's help, set at start-up: called with a help id and a help
// command (HELP_CONTEXT for a topic). The wizard sheets' Help reaches it too.
using DialogHelpHandler = std::function<void(uint32_t data, uint32_t command)>;
void SetDialogHelpHandler(DialogHelpHandler handler);
// A dialog's Help: the topic of its layout's template number (help id
// 0x20000 + template); false while no help is set.
bool ShowDialogHelp(uint32_t templateId);
// A picture field's Gallery button: the picture sources' menu below `button`,
// then a picture from the chosen one (filter of the "Name|*.ext|...||" form);
// nothing when the user chose none.
using PictureBrowser = std::function<std::optional<std::u16string>(wxWindow* button, const std::u16string& filter)>;

// The dialog's Help button and F1 open that topic.
void BindDialogHelp(wxDialog* dialog, uint32_t templateId);

// A property sheet with tabs and OK / Cancel: OK runs every page's OnOK (its
// Finish step) in page order and closes with IDOK.
class PropertySheet : public wxDialog {
 public:
  PropertySheet(wxWindow* parent, const wxString& caption);
  void AddPage(nsTolvar::CppWizardBase* page);
  // Builds the pages and lays the sheet out (DoModal calls it).
  void Prepare();
  int DoModal();  // nsTolvar::IDOK or IDCANCEL
  int PageCount() const { return static_cast<int>(pages_.size()); }
  nsTolvar::CppWizardBase* Page(int index) const { return pages_.at(index); }
  // What OK does, without closing.
  bool ApplyPages();

 private:
  std::vector<nsTolvar::CppWizardBase*> pages_;
  wxNotebook* book_ = nullptr;
  bool prepared_ = false;
};

}  // namespace studio::dialogs
