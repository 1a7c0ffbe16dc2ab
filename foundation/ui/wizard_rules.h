// The decisions of the wizard sheet and page bases, as plain functions: which
// wizard buttons a page shows, how big the title fonts are, which help id a
// request opens. The wx classes in wizard_base.h only carry them out.
#pragma once

#include <cstdint>
#include <optional>

namespace nsTolvar {

// Wizard button flags a page asks its sheet for.
inline constexpr uint32_t PSWIZB_BACK = 0x1;
inline constexpr uint32_t PSWIZB_NEXT = 0x2;
inline constexpr uint32_t PSWIZB_FINISH = 0x4;
inline constexpr uint32_t PSWIZB_DISABLEDFINISH = 0x8;

// What the sheet's DoModal returns when the user pressed Finish.
inline constexpr int ID_WIZFINISH = 12325;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

inline constexpr uint32_t HELP_CONTEXT = 1;
inline constexpr uint32_t HELP_CONTENTS = 3;

enum class WizardPageKind : int32_t { Start = 0, Ordinary = 1, AutoButtons = 2, Finish = 3 };

struct WizardPageButtons {
  uint32_t declared = PSWIZB_BACK | PSWIZB_NEXT;
  uint32_t current = PSWIZB_BACK | PSWIZB_NEXT;
  bool singlePage = false;
};

// The buttons of a page once it knows its place in the sheet: an automatic-button
// page alone in its sheet finishes (and shows the finish text, "OK"), as the first
// of several it only goes on; a finish page that is the first page has no Back.
WizardPageButtons ResolveWizardButtons(WizardPageKind kind, WizardPageButtons buttons, int pageCount,
                                       int pageIndex);

// Start and finish pages are exterior pages: no header band, a big title.
constexpr bool IsExteriorPage(WizardPageKind kind) {
  return kind == WizardPageKind::Start || kind == WizardPageKind::Finish;
}

// Character height (negative, in pixels) of the sheet's title font: one third larger
// than the page's dialog font when that can be read, else 11 points at dpiY.
int32_t WizardTitleFontHeight(std::optional<int32_t> dialogFontHeight, int32_t dpiY);

// The help id a help request opens: the request's own context id, else the window's
// context help id, else the template id + 0x20000, else the control id + 0x20000.
uint32_t WizardHelpId(uint32_t requestContextId, uint32_t windowContextId, uint32_t templateId,
                      uint32_t controlId);

}  // namespace nsTolvar
