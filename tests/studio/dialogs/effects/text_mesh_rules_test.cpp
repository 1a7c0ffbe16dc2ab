#include "studio/dialogs/effects/text_mesh_rules.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "scene_model/mesh_record.h"
#include "scene_model/object_record.h"

using namespace scene_model;
using namespace studio::dialogs;
using namespace studio::document;

TEST(TextMeshRules, NewTextOpensWithItsDefaults) {
  const TextMeshDialogState s = OpenTextMeshDialog(NewTextMeshChoice(96), false);
  EXPECT_EQ(s.text, u"3D Mesh Text");
  EXPECT_EQ(s.font.FaceName(), u"Arial");
  EXPECT_EQ(s.font.lfHeight, -27);  // 20 points at 96 pixels per inch
  EXPECT_EQ(s.sizeText, u"20");
  EXPECT_FALSE(s.boldPressed);
  EXPECT_FALSE(s.italicPressed);
  EXPECT_FALSE(s.focusFont);
  EXPECT_EQ(NewTextMeshChoice(120).font.lfHeight, -33);
  EXPECT_EQ(NewTextMeshChoice(96).font.FaceName(), u"");  // the dialog shows the default face
}

TEST(TextMeshRules, SizeRule) {
  struct Case {
    std::u16string typed;
    bool accepted;
    std::u16string shown;
    int32_t height;  // at 96 pixels per inch; -27 is the 20 points it had
  };
  const std::vector<Case> cases = {
      {u"8", true, u"8", -11},     {u"100", true, u"100", -133}, {u"35", true, u"35", -47},
      {u" 12pt", true, u" 12pt", -16}, {u"7", false, u"8", -27},     {u"150", false, u"100", -27},
      {u"", false, u"8", -27},      {u"-40", false, u"8", -27},   {u"99999999999", false, u"100", -27},
  };
  for (const Case& c : cases) {
    TextMeshDialogState s = OpenTextMeshDialog(NewTextMeshChoice(96), false);
    EXPECT_EQ(ApplySizeText(s, c.typed), c.accepted) << std::string(c.typed.begin(), c.typed.end());
    EXPECT_EQ(s.sizeText, c.shown);
    EXPECT_EQ(s.font.lfHeight, c.height);
  }
  // Leaving the box applies the limit it shows.
  TextMeshDialogState s = OpenTextMeshDialog(NewTextMeshChoice(96), false);
  LeaveSizeBox(s, u"7");
  EXPECT_EQ(s.sizeText, u"8");
  EXPECT_EQ(s.font.lfHeight, -11);
  LeaveSizeBox(s, u"150");
  EXPECT_EQ(s.sizeText, u"100");
  EXPECT_EQ(s.font.lfHeight, -133);
}

TEST(TextMeshRules, BoldAndItalicToggle) {
  TextMeshDialogState s = OpenTextMeshDialog(NewTextMeshChoice(96), false);
  ToggleBold(s);
  EXPECT_EQ(s.font.lfWeight, 700);
  EXPECT_TRUE(s.boldPressed);
  s.font.lfWeight = 900;
  ToggleBold(s);
  EXPECT_EQ(s.font.lfWeight, 400);
  EXPECT_FALSE(s.boldPressed);
  ToggleItalic(s);
  EXPECT_TRUE(s.italicPressed);
  ToggleItalic(s);
  EXPECT_EQ(s.font.lfItalic, 0);
}

// The document's font, as the dialog shows it and hands it back.
TEST(TextMeshRules, EditingRoundTripsTheStoredFont) {
  const std::u16string text = u"Now <!Time=hh:mm>";
  CdxDataObject object(&text);
  object.mesh.font.Set(nullptr, 700, true, 1.5f);  // 30 points, bold italic, no face
  TextMeshChoice stored;
  stored.text = text;
  object.mesh.font.ToLogFont(stored.font, stored.pixelsPerInch);
  TextMeshDialogState s = OpenTextMeshDialog(stored, true);
  EXPECT_EQ(s.font.FaceName(), u"Arial");
  EXPECT_EQ(s.sizeText, u"30");
  EXPECT_TRUE(s.boldPressed);
  EXPECT_TRUE(s.italicPressed);
  EXPECT_TRUE(s.focusFont);
  const TextMeshChoice unchanged = TextMeshResult(s);
  EXPECT_EQ(unchanged.text, text);
  CdxDataFont font;
  font.FromLogFont(unchanged.font, unchanged.pixelsPerInch);
  platform::LogFont back;
  font.ToLogFont(back, 96);
  EXPECT_EQ(back.lfHeight, stored.font.lfHeight);

  stored.pixelsPerInch = 0;  // a caller's slip must not make every size 0
  EXPECT_EQ(OpenTextMeshDialog(stored, false).sizeText, u"30");
}

TEST(TextMeshRules, FaceList) {
  const std::vector<std::u16string> cleaned =
      CleanFaceList({u"Zeta", u"@Vertical", u"  @Also Vertical", u"Alpha", u"Zeta", u""}, u"Missing Face");
  EXPECT_EQ(cleaned, (std::vector<std::u16string>{u"Alpha", u"Missing Face", u"Zeta"}));
  EXPECT_EQ(CleanFaceList({u"B"}, u""), (std::vector<std::u16string>{u"Arial", u"B"}));

  const std::vector<std::u16string> installed = ScalableFaceList(u"Arial");
  EXPECT_GT(installed.size(), 1u);  // Debian's fonts and the current face
  EXPECT_TRUE(std::is_sorted(installed.begin(), installed.end()));
  EXPECT_TRUE(std::none_of(installed.begin(), installed.end(), [](const std::u16string& f) { return f[0] == u'@'; }));
}

// The dialog's face for an empty name is the one the player draws with.
TEST(TextMeshRules, EmptyFaceResolvesLikeThePlayer) {
  platform::LogFont unnamed;
  unnamed.lfWeight = 400;
  platform::LogFont arial = unnamed;
  arial.SetFaceName(u"Arial");
  TextMeshFace a, b;
  ASSERT_EQ(FindTextMeshFace(unnamed, &a), S_OK);
  ASSERT_EQ(FindTextMeshFace(arial, &b), S_OK);
  EXPECT_EQ(a.path, b.path);
  EXPECT_FALSE(a.path.empty());
  EXPECT_EQ(a.family, b.family);
  // The preview asks for the family of the file the player reads, and gets it back.
  TextMeshFace again;
  platform::LogFont byFamily = unnamed;
  byFamily.SetFaceName(a.family);
  ASSERT_EQ(FindTextMeshFace(byFamily, &again), S_OK);
  EXPECT_EQ(again.path, a.path);
  EXPECT_EQ(FindTextMeshFace(arial, nullptr), E_POINTER);
}

TEST(TextMeshRules, LongFaceNamesAreCut) {
  TextMeshDialogState s = OpenTextMeshDialog(NewTextMeshChoice(96), false);
  SelectFace(s, u"A face name that is far longer than thirty-one units");
  EXPECT_EQ(s.font.FaceName().size(), 31u);
  SelectFace(s, std::u16string(30, u'a') + u"\U0001F600 face");  // the pair would straddle the cut
  EXPECT_EQ(s.font.FaceName(), std::u16string(30, u'a'));
}
