#include "studio/dialogs/kit/wx_ui_prompts.h"

#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>

#include "foundation/ui/message_box.h"
#include "foundation/ui/wx_font.h"
#include "studio/dialogs/kit/dialog_kit.h"

using namespace studio::document;

namespace studio::dialogs {

PromptAnswer WxUiPrompts::Ask(const std::u16string& text, PromptButtons buttons, PromptIcon icon) {
  long style = 0;
  switch (buttons) {
    case PromptButtons::Ok: style |= wxOK; break;
    case PromptButtons::OkCancel: style |= wxOK | wxCANCEL; break;
    case PromptButtons::YesNo: style |= wxYES_NO; break;
    case PromptButtons::YesNoCancel: style |= wxYES_NO | wxCANCEL; break;
  }
  switch (icon) {
    case PromptIcon::None: break;
    case PromptIcon::Information: style |= wxICON_INFORMATION; break;
    case PromptIcon::Question: style |= wxICON_QUESTION; break;
    case PromptIcon::Warning: style |= wxICON_WARNING; break;
    case PromptIcon::Error: style |= wxICON_ERROR; break;
  }
  switch (nsTolvar::ShowMessageBox(ToWx(text), SheetCaption(), style, parent_)) {
    case wxYES: return PromptAnswer::Yes;
    case wxNO: return PromptAnswer::No;
    case wxOK: return PromptAnswer::Ok;
    default: return PromptAnswer::Cancel;
  }
}

wxString WildcardFromFilter(const std::u16string& filter) {
  wxString wildcard = ToWx(filter);
  while (wildcard.EndsWith("|")) wildcard.RemoveLast();
  return wildcard;
}

std::optional<std::string> WxUiPrompts::PromptForFile(const FilePromptRequest& request) {
  const long style = request.open ? (wxFD_OPEN | wxFD_FILE_MUST_EXIST) : (wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  const wxString start = wxString::FromUTF8(request.startPath);
  wxFileDialog dialog(parent_, wxFileSelectorPromptStr, wxString(), start, WildcardFromFilter(request.filter),
                      style);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  wxString path = dialog.GetPath();
  if (!request.open && !request.defaultExtension.empty() && !path.Contains(".")) {
    path += "." + ToWx(request.defaultExtension);
  }
  return std::string(path.utf8_str());
}

std::vector<std::string> WxUiPrompts::PromptForFiles(const FilePromptRequest& request) {
  wxFileDialog dialog(parent_, wxFileSelectorPromptStr, wxString::FromUTF8(request.startPath), wxString(),
                      WildcardFromFilter(request.filter), wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
  std::vector<std::string> out;
  if (dialog.ShowModal() != wxID_OK) return out;
  wxArrayString paths;
  dialog.GetPaths(paths);
  for (const wxString& path : paths) out.emplace_back(path.utf8_str());
  return out;
}

std::optional<std::string> WxUiPrompts::PromptForFolder(const std::string& start) {
  wxDirDialog dialog(parent_, wxDirSelectorPromptStr, wxString::FromUTF8(start));
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return std::string(dialog.GetPath().utf8_str());
}

std::optional<uint32_t> WxUiPrompts::ChooseColour(uint32_t colorref, bool fullOpen) {
  wxColourData data;
  data.SetChooseFull(fullOpen);
  data.SetColour(wxColour(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF));
  wxColourDialog dialog(parent_, &data);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  const wxColour c = dialog.GetColourData().GetColour();
  return static_cast<uint32_t>(c.Red()) | (static_cast<uint32_t>(c.Green()) << 8) |
         (static_cast<uint32_t>(c.Blue()) << 16);
}

std::optional<platform::LogFont> WxUiPrompts::ChooseFont(const platform::LogFont& start) {
  // The property grid's font rule, so both choosers open at and store the same size.
  wxFontData data;
  data.SetInitialFont(nsTolvar::WxFontFromLogFont(start));
  data.EnableEffects(false);
  wxFontDialog dialog(parent_, data);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  const platform::LogFont out = nsTolvar::LogFontFromWx(dialog.GetFontData().GetChosenFont());
  // What the chooser does not show (width, escapement, character set) stays.
  platform::LogFont kept = start;
  kept.SetFaceName(out.FaceName());
  kept.lfHeight = out.lfHeight;
  kept.lfWeight = out.lfWeight >= wxFONTWEIGHT_BOLD ? 700 : 400;
  kept.lfItalic = out.lfItalic;
  return kept;
}

}  // namespace studio::dialogs
