#include "foundation/ui/wizard_rules.h"

#include "platform/core/logfont.h"

namespace nsTolvar {

WizardPageButtons ResolveWizardButtons(WizardPageKind kind, WizardPageButtons buttons, int pageCount,
                                       int pageIndex) {
  if (kind == WizardPageKind::AutoButtons) {
    if (pageCount == 1) {
      buttons.singlePage = true;
      buttons.declared = buttons.current = PSWIZB_FINISH;
    } else if (pageIndex == 0) {
      buttons.declared = buttons.current = PSWIZB_NEXT;
    }
  } else if (kind == WizardPageKind::Finish && (buttons.declared & PSWIZB_BACK) && pageIndex == 0) {
    buttons.declared &= ~PSWIZB_BACK;
    buttons.current &= ~PSWIZB_BACK;
  }
  return buttons;
}

int32_t WizardTitleFontHeight(std::optional<int32_t> dialogFontHeight, int32_t dpiY) {
  if (dialogFontHeight) return *dialogFontHeight * 4 / 3;
  return -platform::MulDiv(11, dpiY, 72);
}

uint32_t WizardHelpId(uint32_t requestContextId, uint32_t windowContextId, uint32_t templateId,
                      uint32_t controlId) {
  if (requestContextId != 0) return requestContextId;
  if (windowContextId != 0) return windowContextId;
  const uint32_t byTemplate = templateId + 0x20000u;
  return byTemplate != 0 ? byTemplate : controlId + 0x20000u;
}

}  // namespace nsTolvar
