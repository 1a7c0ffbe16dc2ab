// The effect page and the material, 3D text and slot dialogs built under a
// display without running them modally: each opens from its layout with its
// controls bound, shows its values and hands back what the user changed. With
// STUDIO_DIALOG_SHOTS set to a folder, each also saves a screen picture there.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <cstdlib>
#include <filesystem>

#include "scene_model/data_file.h"
#include "scene_model/object_record.h"
#include "studio/dialogs/effects/wx/effect_page_wx.h"
#include "studio/dialogs/effects/wx/grouped_check_list.h"
#include "studio/dialogs/effects/wx/material_dialogs_wx.h"
#include "studio/dialogs/effects/wx/slot_dialog.h"
#include "studio/dialogs/effects/wx/text_mesh_dialog.h"
#include "studio/dialogs/kit/dialog_harness.h"
#include "studio/dialogs/kit/grid_properties.h"
#include "dialog_shots.h"
#include "wx_test_app.h"

using namespace scene_model;
using namespace studio::dialogs;
using namespace studio::document;
namespace fs = std::filesystem;

namespace {

// Returns "(none)" for a missing property, so a lookup that finds nothing fails the comparison
// with a readable value instead of dereferencing null.
wxString Text(const wxPGProperty* p) { return p ? p->GetValueAsString() : wxString("(none)"); }

// A click in the middle of an item's check box.
void ClickBox(GroupedCheckList* list, size_t item) {
  // Looks up the list row from the item index rather than assuming the two are equal. ASSERT_GE on
  // a missing item returns only from this helper, and the calling test goes on.
  const int row = list->RowOfItem(item);
  ASSERT_GE(row, 0);
  // Scrolling first puts the row on screen, so the box rectangle, and the click in its centre,
  // refer to visible pixels.
  list->ScrollToRow(static_cast<size_t>(row));
  const wxRect box = list->CheckBoxRect(static_cast<size_t>(row));
  wxMouseEvent click(wxEVT_LEFT_DOWN);
  click.SetPosition(box.GetPosition() + box.GetSize() / 2);
  click.SetEventObject(list);
  // The click goes through the list's own event handlers, so whatever the list does on a click
  // happens here too, including refusing a locked row.
  list->ProcessWindowEvent(click);
}

// Finds the first item with exactly this name. On a miss it records a non-fatal failure and
// returns 0, so the test goes on with item 0.
size_t ItemNamed(EffectPage& page, const std::u16string& name) {
  const auto& items = page.List().items;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].name == name) return i;
  }
  ADD_FAILURE() << "no item";
  return 0;
}

// An imported mesh with three subsets; subset 1 has a transparent material of its own.
CdxDataObject ImportedObject() {
  CdxDataObject object;
  object.mesh.SetSourceFile(u"/tmp/model.obj");
  // The third subset has an empty name; the selection dialog shows it as "Subset 3".
  object.mesh.subsetInfo.names = {u"Front", u"Back", u""};
  const uint8_t lit = 1;
  const float power = 30;
  // The object's own material and subset 1's material get the same lighting and specular values,
  // and only the colour differs. The mechanic test reports key 1, named "Back", as transparent.
  for (uint16_t key : {kOwnMaterialKey, uint16_t(1)}) {
    object.SetMaterialColor(key, key == 1 ? 0x00FF0000u : 0xFFFFFFFFu);
    object.SetMaterialLighting(key, &lit, &power);
    object.SetMaterialSpecularColor(key, 0xFFFFFFFF);
  }
  return object;
}

}  // namespace

TEST(EffectDialogs, EffectPageTicksFillTimingsAndFinishReadsTheGrid) {
  // The DefaultTimingsOnTick table shows that ticking an outro replaces a delay of -1 to -1 with
  // 5.
  EffectPageValues values(EffectPageKind::MotionOutro);
  values.delay = ValueRange::Of(-1, -1);
  values.motionOrientation[0] = ValueRange::Of(1.5707964f, 1.5707964f);
  nsTolvar::CpsWizardBase sheet(nullptr, "Sheet");
  auto* page = new CppWizPropertyEffect(values, nullptr);
  page->kind = nsTolvar::WizardPageKind::AutoButtons;
  sheet.AddPage(page);
  // Shows the sheet without a modal loop, so the test can read and drive the page's controls
  // directly.
  ShowWithoutModal(&sheet);
  ASSERT_NE(page->List(), nullptr);
  ASSERT_NE(page->Grid(), nullptr);
  EXPECT_EQ(page->List()->ItemCount(), page->Page().List().items.size());
  EXPECT_EQ(Text(page->ItemOf(EffectField::Delay)), "-1");
  EXPECT_EQ(Text(page->ItemOf(EffectField::MotionOrientationX)), "90");  // degrees on screen
  EXPECT_NE(page->ItemOf(EffectField::CycleCount), nullptr);
  EXPECT_EQ(page->ItemOf(EffectField::RotationX), nullptr);  // the outro has no rotation items

  // Ticking an effect starts the outro after 5 s and makes it last 1 s.
  const size_t first = 0;
  ClickBox(page->List(), first);
  EXPECT_TRUE(page->List()->IsItemChecked(first));
  EXPECT_EQ(Text(page->ItemOf(EffectField::Delay)), "5");
  EXPECT_EQ(Text(page->ItemOf(EffectField::Duration)), "1");
  Shot(&sheet, "effect_page");

  // What the user types in the grid is what Finish hands back, in stored units.
  page->Grid()->SetPropertyValueString(page->ItemOf(EffectField::Duration), "2 < 3");
  // The value is typed in degrees and stored in radians, so 180 comes back as about 3.14159.
  page->Grid()->SetPropertyValueString(page->ItemOf(EffectField::MotionOrientationX), "180");
  ASSERT_TRUE(page->OnWizardFinish());
  const EffectPageValues& back = page->Page().Values();
  EXPECT_EQ(back.duration.minimum, 2.0f);
  EXPECT_EQ(back.duration.maximum, 3.0f);
  EXPECT_NEAR(back.motionOrientation[0].minimum, 3.14159f, 1e-4);
  EXPECT_EQ(back.delay.minimum, 5.0f);
  EXPECT_NE(back.stagePairs, values.stagePairs);
  // Hiding and yielding lets pending window events run before the sheet on the stack is destroyed.
  sheet.Hide();
  wxYield();
}

TEST(EffectDialogs, StylesRefuseBothCullsWithoutAYesAndLockGravity) {
  // The same shape value that GravityRowLockedOnlyForBuiltInShapes uses as a cube, so the "3D Text
  // Fills Area" row is locked here.
  CdxDataObject cube(0x10000000u);
  EffectPageValues values = FillEffectPage(cube, 0x100013, kOwnMaterialKey);
  ScriptedUiPrompts prompts;
  nsTolvar::CpsWizardBase sheet(nullptr, "Sheet");
  auto* page = new CppWizPropertyEffect(values, &prompts);
  page->kind = nsTolvar::WizardPageKind::AutoButtons;
  sheet.AddPage(page);
  ShowWithoutModal(&sheet);
  const size_t gravity = ItemNamed(page->Page(), u"3D Text Fills Area");
  EXPECT_TRUE(page->List()->IsItemLocked(gravity));
  ClickBox(page->List(), gravity);
  EXPECT_FALSE(page->List()->IsItemChecked(gravity));
  Shot(&sheet, "effect_styles");

  // Names are matched by substring because the back-face row reads "Cull Back Faces (typical)".
  // Only unticked rows are clicked, so both cull rows end up ticked.
  for (const std::u16string name : {u"Cull Front Faces", u"Cull Back Faces"}) {
    const auto& items = page->Page().List().items;
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].name.find(name) != std::u16string::npos && !items[i].checked) ClickBox(page->List(), i);
    }
  }
  // With the answer No, Finish refuses, and the one question asked is the cull-both question.
  prompts.answers = {PromptAnswer::No};
  EXPECT_FALSE(page->OnWizardFinish());
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0], kCullBothQuestion);
  prompts.answers = {PromptAnswer::Yes};
  EXPECT_TRUE(page->OnWizardFinish());
  // After the Yes, both cull bits are stored: 0x10 for front faces and 0x20 for back faces, as the
  // sums in CullingBothNeedsAYes show.
  EXPECT_EQ(page->Page().Values().styleFlags & 0x30u, 0x30u);
  sheet.Hide();
  wxYield();
}

TEST(EffectDialogs, MaterialMechanicListsIssuesAndItsButtonsTick) {
  CdxDataObject object = ImportedObject();
  auto* d = ShowWithoutModal(new CdlgMaterialMechanic(nullptr, object, u""));
  wxListCtrl* list = d->List();
  ASSERT_EQ(list->GetItemCount(), static_cast<int>(d->Checks().Rows().size()));
  ASSERT_GE(list->GetItemCount(), 1);
  EXPECT_EQ(list->GetColumnCount(), 5);
  // Column 2 holds the subset name and column 3 the issue, and the item data holds the material
  // key, here 1.
  EXPECT_EQ(list->GetItemText(0, 2), "Back");
  EXPECT_EQ(list->GetItemText(0, 3), "Material is transparent, (may be glass)");
  EXPECT_EQ(list->GetItemData(0), 1u);
  // Controls are fetched by their layout names; the OK button is enabled only while a row is
  // ticked.
  auto* fix = BindControl<wxButton>(d, "wxID_OK");
  auto* summary = BindControl<wxStaticText>(d, "ID_SUMMARY");
  Shot(d, "material_mechanic");
  // A short list makes a short dialog, not a large empty one.
  EXPECT_LT(list->GetSize().y, d->FromDIP(200));

  ClickButton(d, XRCID("ID_SELECT_ALL"));
  EXPECT_TRUE(list->IsItemChecked(0));
  EXPECT_TRUE(fix->IsEnabled());
  ClickButton(d, XRCID("ID_UNSELECT_ALL"));
  EXPECT_FALSE(fix->IsEnabled());
  EXPECT_EQ(summary->GetLabel(), wxString::Format("None selected from %d.", list->GetItemCount()));
  // A tick in the list reaches the checks.
  list->CheckItem(0, true);
  EXPECT_EQ(d->Checks().TickedCount(), 1u);
  EXPECT_TRUE(fix->IsEnabled());
  d->Destroy();

  // Nothing wrong: the tip instead of the list, and nothing to fix.
  CdxDataObject sound = ImportedObject();
  // Without subset 1's material there is no issue to list.
  sound.RemoveMaterial(1);
  auto* tip = ShowWithoutModal(new CdlgMaterialMechanic(nullptr, sound, u""));
  EXPECT_FALSE(tip->List()->IsShown());
  EXPECT_TRUE(BindControl<wxStaticText>(tip, "ID_NO_ISSUES")->IsShown());
  EXPECT_FALSE(BindControl<wxButton>(tip, "wxID_OK")->IsEnabled());
  Shot(tip, "material_mechanic_tip");
  // The limits are scaled with FromDIP, so they hold on high-DPI displays.
  EXPECT_LT(tip->GetSize().x, tip->FromDIP(600)) << "the tip at its own size";
  EXPECT_LT(tip->GetSize().y, tip->FromDIP(260));
  tip->Destroy();
  wxYield();
}

TEST(EffectDialogs, MaterialSelection) {
  CdxDataObject object = ImportedObject();
  auto* d = ShowWithoutModal(new CdlgMaterialSelection(nullptr, object, {}));
  wxListCtrl* list = d->List();
  ASSERT_EQ(list->GetItemCount(), 4);  // Base and three subsets
  EXPECT_EQ(list->GetItemText(3, 2), "Subset 3");
  EXPECT_FALSE(BindControl<wxButton>(d, "wxID_OK")->IsEnabled());
  list->CheckItem(0, true);
  list->CheckItem(2, true);
  // Row 0 is the base and gives key 0xFFFF; row 2 is the second subset and gives key 1.
  EXPECT_EQ(d->Selection().SelectedKeys(), (std::vector<uint16_t>{0xFFFF, 1}));
  EXPECT_TRUE(BindControl<wxButton>(d, "wxID_OK")->IsEnabled());
  Shot(d, "material_selection");
  d->Destroy();
  wxYield();
}

TEST(EffectDialogs, TextMeshDialogAppliesTheSizeRuleAndPreviewsThePlayersFace) {
  auto* d = ShowWithoutModal(new CdlgTextMesh(nullptr, NewTextMeshChoice(96), false));
  EXPECT_EQ(d->TextBox()->GetValue(), "3D Mesh Text");
  EXPECT_EQ(d->Faces()->GetValue(), "Arial");
  EXPECT_EQ(d->SizeBox()->GetValue(), "20");
  EXPECT_FALSE(d->BoldButton()->GetValue());
  EXPECT_FALSE(d->ItalicButton()->GetValue());
  for (unsigned i = 0; i < d->Faces()->GetCount(); ++i) EXPECT_FALSE(d->Faces()->GetString(i).StartsWith("@"));
  TextMeshFace face;
  // The preview family and the text box font both follow the face that FindTextMeshFace finds for
  // the chosen font.
  ASSERT_EQ(FindTextMeshFace(d->State().font, &face), S_OK);
  EXPECT_EQ(d->PreviewFamily(), studio::dialogs::ToWx(face.family));
  EXPECT_EQ(d->TextBox()->GetFont().GetFaceName(), studio::dialogs::ToWx(face.family));
  Shot(d, "text_mesh");

  // ChangeValue sends no text event, so LeaveSize is called directly to apply the size rule. Here
  // 7 is raised to 8 and 150 lowered to 100, and the font height follows.
  d->SizeBox()->ChangeValue("7");
  d->LeaveSize();
  EXPECT_EQ(d->SizeBox()->GetValue(), "8");
  EXPECT_EQ(d->State().font.lfHeight, PointsToHeight(8, 96));
  d->SizeBox()->ChangeValue("150");
  d->LeaveSize();
  EXPECT_EQ(d->SizeBox()->GetValue(), "100");
  d->PressBold();
  EXPECT_TRUE(d->BoldButton()->GetValue());
  EXPECT_TRUE(d->TextBox()->GetFont().GetWeight() >= wxFONTWEIGHT_BOLD);
  d->TextBox()->ChangeValue("Hello");
  // Result reads the dialog at call time: the typed text, bold as weight 700, and the last clamped
  // size of 100 points.
  const TextMeshChoice result = d->Result();
  EXPECT_EQ(result.text, u"Hello");
  EXPECT_EQ(result.font.lfWeight, 700);
  EXPECT_EQ(result.font.lfHeight, PointsToHeight(100, 96));
  d->Destroy();
  wxYield();
}

TEST(EffectDialogs, SlotChooserTitlesButtonsAndTheMissingTitle) {
  // The folder name carries the process id, so test processes running at the same time do not
  // share it.
  const fs::path dir = fs::path(::testing::TempDir()) / ("slotdlg_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string folder8 = dir.string() + "/";
  // Each byte is widened to one UTF-16 unit, which matches the path only when it is ASCII.
  const std::u16string folder(folder8.begin(), folder8.end());
  CdxDataFile document;
  const std::u16string title = u"Aquarium";
  document.SetTitle(&title);
  // Saving as ScreenSaver2.pmdli fills slot 2 with the title Aquarium, while slots 1 and 3 stay
  // empty.
  ASSERT_EQ(document.Save((dir / "ScreenSaver2.pmdli").string().c_str(), 0), S_OK);
  ScriptedUiPrompts prompts;

  // In open mode only filled slots can be chosen, so only button 2 is enabled, and empty slots
  // show "Unused".
  auto* open = ShowWithoutModal(new CdlgSelectScreenSaverSlot(nullptr, true, folder, &prompts));
  EXPECT_FALSE(open->TitleBox()->IsShown());
  EXPECT_FALSE(open->SlotButton(1)->IsEnabled());
  EXPECT_TRUE(open->SlotButton(2)->IsEnabled());
  EXPECT_FALSE(open->SlotButton(3)->IsEnabled());
  EXPECT_EQ(open->SlotTitle(2)->GetValue(), "Aquarium");
  EXPECT_EQ(open->SlotTitle(1)->GetValue(), "Unused");
  Shot(open, "slot_open");
  open->Destroy();

  // In save mode the title box is shown and slot buttons are enabled. Pressing a slot while the
  // title is empty asks kSlotNameMissingText and chooses nothing.
  auto* save = ShowWithoutModal(new CdlgSelectScreenSaverSlot(nullptr, false, folder, &prompts));
  EXPECT_TRUE(save->TitleBox()->IsShown());
  EXPECT_FALSE(BindControl<wxStaticText>(save, "ID_INSTRUCTION")->IsShown());
  EXPECT_TRUE(save->SlotButton(1)->IsEnabled());
  EXPECT_FALSE(save->SlotTitle(1)->IsEnabled());
  EXPECT_FALSE(save->PressSlot(1));
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0], kSlotNameMissingText);
  save->TitleBox()->ChangeValue("Fish");
  // Once a title is typed, pressing slot 3 succeeds, and the chooser keeps both the slot and the
  // title.
  EXPECT_TRUE(save->PressSlot(3));
  EXPECT_EQ(save->Chooser().slot, 3);
  EXPECT_EQ(save->Chooser().title, u"Fish");
  Shot(save, "slot_save");
  save->Destroy();
  wxYield();
  fs::remove_all(dir);
}
