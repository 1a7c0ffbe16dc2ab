// The dispatcher of the option codes. Every dialog is reached through OptionUi,
// so the whole table of codes, results, hint marks and finish actions runs
// without a display in tests.
#pragma once

#include <string>

#include "options_library/setup_finish.h"
#include "platform/registry/registry.h"

namespace mendrix {

enum class SettingsForm { Full = 0, SlotsOnly = 1 };

class OptionUi {
 public:
  virtual ~OptionUi() = default;
  // Each runs one modal dialog and returns how it ended (IDOK, IDCANCEL, ...).
  // A dialog that cannot be shown throws HrError with the reason.
  virtual int RunAbout(const char16_t* caption, const char16_t* body, const char16_t* link) = 0;
  // Shows hint `id`; true when "Do not show this hint again." was ticked and OK pressed.
  virtual bool RunHint(int id) = 0;
  virtual int RunSettings(SettingsForm form) = 0;
  virtual int RunQuality() = 0;
  virtual int RunEcoMode() = 0;
  virtual int RunImport(const std::u16string& packagePath) = 0;
  // The set-up wizard: true after Finish, with the ticked choices.
  virtual bool RunSetupWizard(SetupChoices& choices) = 0;
};

// Runs one option code. s1..s3 may be null; n is read by code 1010 only.
int DispatchOptionCode(int code, const char16_t* s1, const char16_t* s2, const char16_t* s3, int n,
                       OptionUi& ui);

// The mark of a hint: 1 means "do not show again". Only a REG_DWORD replaces *value.
HRESULT ReadHintFlag(const char16_t* maker, const char16_t* product, DWORD* value, const char16_t* section,
                     const char16_t* valueName);

}  // namespace mendrix
