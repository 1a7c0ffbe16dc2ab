// The studio's prompts on wx: message boxes, file and folder choosers, the
// colour and font choosers, each modal on the given parent.
#pragma once

#include <wx/string.h>

#include "studio/document/ui_prompts.h"

class wxWindow;

namespace studio::dialogs {

class WxUiPrompts : public studio::document::UiPrompts {
 public:
  explicit WxUiPrompts(wxWindow* parent = nullptr) : parent_(parent) {}

  studio::document::PromptAnswer Ask(const std::u16string& text, studio::document::PromptButtons buttons, studio::document::PromptIcon icon) override;
  std::optional<std::string> PromptForFile(const studio::document::FilePromptRequest& request) override;
  std::vector<std::string> PromptForFiles(const studio::document::FilePromptRequest& request) override;
  std::optional<std::string> PromptForFolder(const std::string& start) override;
  std::optional<uint32_t> ChooseColour(uint32_t colorref, bool fullOpen) override;
  std::optional<platform::LogFont> ChooseFont(const platform::LogFont& start) override;

 private:
  wxWindow* parent_;
};

// The resource filter form "Name|*.a;*.b|Other|*.c||" as a wx wildcard.
wxString WildcardFromFilter(const std::u16string& filter);

}  // namespace studio::dialogs
