/*
 * Checks the pure wizard helpers: which buttons a page gets from its kind and position, the title
 * font heights, and the order in which a help id is chosen.
 */
#include <gtest/gtest.h>

#include "foundation/ui/wizard_rules.h"

using namespace nsTolvar;

TEST(WizardButtons, PagesButtonsDependOnKindAndPlace) {
  struct Case {
    WizardPageKind kind;
    uint32_t declared;
    int count;
    int index;
    uint32_t expected;
    bool single;
  };
  const Case cases[] = {
      {WizardPageKind::AutoButtons, PSWIZB_BACK | PSWIZB_NEXT, 1, 0, PSWIZB_FINISH, true},
      {WizardPageKind::AutoButtons, PSWIZB_BACK | PSWIZB_NEXT, 3, 0, PSWIZB_NEXT, false},
      {WizardPageKind::AutoButtons, PSWIZB_BACK | PSWIZB_NEXT, 3, 1, PSWIZB_BACK | PSWIZB_NEXT, false},
      {WizardPageKind::Finish, PSWIZB_BACK | PSWIZB_FINISH, 1, 0, PSWIZB_FINISH, false},
      {WizardPageKind::Finish, PSWIZB_BACK | PSWIZB_FINISH, 2, 1, PSWIZB_BACK | PSWIZB_FINISH, false},
      {WizardPageKind::Start, PSWIZB_NEXT, 2, 0, PSWIZB_NEXT, false},
      {WizardPageKind::Ordinary, PSWIZB_BACK | PSWIZB_NEXT, 1, 0, PSWIZB_BACK | PSWIZB_NEXT, false},
  };
  for (const Case& c : cases) {
    // Current and declared start equal, and both must come back as the expected set. A lone
    // automatic page becomes a single-page Finish, the first of several automatic pages loses
    // Back, a Finish page at index 0 loses Back, and an Ordinary page keeps Back even when it is
    // alone.
    const WizardPageButtons b = ResolveWizardButtons(c.kind, {c.declared, c.declared, false}, c.count, c.index);
    EXPECT_EQ(b.current, c.expected) << static_cast<int>(c.kind) << " " << c.index;
    EXPECT_EQ(b.declared, c.expected);
    EXPECT_EQ(b.singlePage, c.single);
  }
}

TEST(WizardFonts, TitleHeights) {
  EXPECT_EQ(WizardTitleFontHeight(-12, 96), -16);
  EXPECT_EQ(WizardTitleFontHeight(std::nullopt, 96), -15);  // 11 points at 96 pixels per inch
  // 11 × 120 / 72 ≈ 18.3, so the height is -18 at 120 pixels per inch; at 96 it is 11 × 96 / 72 ≈
  // 14.7, which gives -15.
  EXPECT_EQ(WizardTitleFontHeight(std::nullopt, 120), -18);
}

TEST(WizardHelp, RequestThenWindowThenTemplateThenControl) {
  EXPECT_EQ(WizardHelpId(77, 5, 10002, 9), 77u);
  EXPECT_EQ(WizardHelpId(0, 5, 10002, 9), 5u);
  // When the request and window ids are zero, the template id is offset by 0x20000; the control id
  // takes its place only when that sum wraps to 0.
  EXPECT_EQ(WizardHelpId(0, 0, 10002, 9), 0x20000u + 10002);
  EXPECT_EQ(WizardHelpId(0, 0, 0xFFFE0000u, 9), 0x20000u + 9);  // template + 0x20000 wraps to 0
}
