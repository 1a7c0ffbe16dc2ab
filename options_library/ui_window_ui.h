// The option codes' dialogs on wx.
#pragma once

#include <string>

#include "options_library/dispatcher.h"

namespace mendrix {

// The dialogs behind the option codes.
class WindowUi : public OptionUi {
 public:
  int RunAbout(const char16_t* caption, const char16_t* body, const char16_t* link) override;
  bool RunHint(int id) override;
  int RunSettings(SettingsForm form) override;
  int RunQuality() override;
  int RunEcoMode() override;
  int RunImport(const std::u16string& packagePath) override;
  bool RunSetupWizard(SetupChoices& choices) override;
};

}  // namespace mendrix
