// The set-up wizard's finish page: run the studio, a desktop shortcut, the
// screen saver, and the example to play.
#pragma once

#include "foundation/ui/wizard_base.h"
#include "options_library/setup_finish.h"

namespace mendrix {

class SetupFinishPage : public nsTolvar::CppWizardBase {
 public:
  SetupFinishPage();
  bool CreatePage(wxWindow* book) override;
  bool OnInitDialog() override;
  bool OnWizardFinish() override;
  void OnPlayExample();
  SetupChoices choices;
};

}  // namespace mendrix
