// Scripted answers to the dialogs' questions and checks of outside input by name.
#pragma once

#include <string>

#include "studio/document/dialog_messages.h"
#include "studio/dialogs/logic/input_checks.h"
#include "studio/document/ui_prompts.h"

namespace studio::dialogs {

// The questions are answered by the studio's scripted prompts.
using ScriptedPrompts = studio::document::ScriptedUiPrompts;

// Feeds and pictures judged by name: anything containing "bad" fails.
class NamedChecks : public InputChecks {
 public:
  HRESULT CheckFeed(const std::u16string& url) override { return Judge(url); }
  HRESULT CheckPicture(const std::u16string& path) override { return Judge(path); }

 private:
  static HRESULT Judge(const std::u16string& s) { return s.find(u"bad") == std::u16string::npos ? S_OK : E_FAIL; }
};

}  // namespace studio::dialogs
