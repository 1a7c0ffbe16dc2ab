#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>

#include "foundation/ui/font_caches.h"
#include "platform/core/leak_check_pause.h"
#include "scene_model/text_record.h"
#include "studio/document/studio_fixture.h"
#include "studio/dialogs/kit/grid_properties.h"
#include "studio/shell/properties/property_pane.h"
#include "support/stderr_capture.h"

using namespace scene_model;
using namespace studio::dialogs;
using namespace studio::document;
using namespace studio::shell;

namespace {

class WxEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // A failed wx check fails the test instead of opening a dialog no one closes.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
      ADD_FAILURE() << file << ":" << line << " " << func << ": " << cond << " " << msg;
    });
    wxApp::SetInstance(new wxApp());
    static char name[] = "studio_properties_pane_test";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    bool started = false;
    {
      // GTK's accessibility bridge, started with it, is never freed.
      const platform::LeakCheckPause toolkitStart;
      started = wxEntryStart(argc, argv);
    }
    ASSERT_TRUE(started) << "no display";
    wxTheApp->CallOnInit();
  }
  void TearDown() override {
    wxEntryCleanup();
    nsTolvar::ReleaseFontCachesAtExit();
  }
};

const auto* const kWx = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

// A main frame's part: the document's edit engine, and the subset choice as
// the frame makes it (the material is created, then the Material pane reloads).
class FrameStandIn : public PropertyPaneOwner {
 public:
  explicit FrameStandIn(StudioDocument& doc) : doc_(doc), target_(doc, [this](uint16_t, PropertyCode code, auto) {
    editorRequests.push_back(code);
    return true;
  }) {}
  PropertyEditTarget* ActiveDocument() override { return &target_; }
  bool SelectMaterialSubset(uint16_t subset) override {
    bool created = false;
    if (subset != 0xFFFF && !doc_.EnsureMaterialSubset(created, subset)) return false;
    if (created && materialPane) materialPane->FillSubsetSelector(doc_.SelectedObject());
    if (materialPane) materialPane->LoadObject(doc_.CurrentScene(), &doc_.Record(), doc_.SelectedObject(), false);
    return true;
  }
  PropertyPane* materialPane = nullptr;
  std::vector<PropertyCode> editorRequests;

 private:
  StudioDocument& doc_;
  DocumentEditTarget target_;
};

class PropertyPaneTest : public StudioTest {
 protected:
  PropertyPaneTest() : owner(doc) { frame = new wxFrame(nullptr, wxID_ANY, wxS("panes")); }
  ~PropertyPaneTest() override { frame->Destroy(); }

  PropertyPane* AddPane(PropertyPaneKind kind) {
    auto* pane = new PropertyPane(frame, static_cast<uint32_t>(kind), &owner);
    if (!frame->GetSizer()) frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(pane, 1, wxEXPAND);
    // A refused text is marked in its cell; the message box would wait for a click.
    pane->Grid()->GetGrid()->SetValidationFailureBehavior(wxPG_VFB_MARK_CELL);
    frame->SetClientSize(400, 600);
    frame->Show();
    return pane;
  }
  void Load(PropertyPane* pane) { pane->LoadObject(doc.CurrentScene(), &doc.Record(), doc.SelectedObject(), false); }
  std::u16string Shown(PropertyPane* pane, int slot) { return FromWx(pane->Item(slot)->GetValueAsString()); }
  bool Type(PropertyPane* pane, int slot, const wxString& text) {
    return pane->Grid()->GetGrid()->ChangePropertyValue(pane->Item(slot), wxVariant(text));
  }

  FrameStandIn owner;
  wxFrame* frame = nullptr;
};

TEST_F(PropertyPaneTest, ShowsTheObjectAndSendsAnEditToTheDocument) {
  CdxDataObject& object = BlankWithObject();
  object.values.position[0] = ValueRange::Of(0.5f, 0.5f);
  PropertyPane* pane = AddPane(PropertyPaneKind::General);
  Load(pane);
  EXPECT_TRUE(pane->Grid()->IsShown());
  EXPECT_FALSE(pane->Placeholder()->IsShown());
  EXPECT_EQ(FromWx(pane->Label()->GetLabel()), u"Object - " + object.name);
  EXPECT_EQ(Shown(pane, kSlotPositionX), u"50");
  EXPECT_EQ(Shown(pane, kSlotScaleX), u"100");
  EXPECT_EQ(Shown(pane, kSlotLayer), u"Main Layer");

  ASSERT_TRUE(Type(pane, kSlotPositionX, wxS("75<25")));  // read as 75 alone: the maximum is below
  EXPECT_EQ(Shown(pane, kSlotPositionX), u"75");
  EXPECT_FLOAT_EQ(object.values.position[0].minimum, 0.75f);
  EXPECT_FLOAT_EQ(object.values.position[0].maximum, 0.75f);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(host.Take(), (std::vector<std::string>{"controls(but source)", "views(1)"}));

  ASSERT_TRUE(Type(pane, kSlotPositionY, wxS("10 < 20")));
  EXPECT_FLOAT_EQ(object.values.position[1].maximum, 0.2f);
  host.Take();
  doc.StepUndo(true);  // one edit, one undo step; the snapshot brings new records
  ASSERT_TRUE(doc.CurrentScene());
  const CdxDataObject& restored = *doc.CurrentScene()->ObjectList().back();
  EXPECT_FLOAT_EQ(restored.values.position[1].maximum, 0.5f);
  EXPECT_FLOAT_EQ(restored.values.position[0].maximum, 0.75f);

  // Nothing selected: the empty grid, and the items back to their first values.
  pane->LoadObject(nullptr, nullptr, nullptr, false);
  EXPECT_TRUE(pane->Placeholder()->IsShown());
  EXPECT_FALSE(pane->Grid()->IsShown());
  EXPECT_TRUE(pane->Label()->GetLabel().empty());
  EXPECT_EQ(Shown(pane, kSlotPositionX), u"0");
  EXPECT_EQ(Shown(pane, kSlotQuantity), u"1");
}

TEST_F(PropertyPaneTest, RefusedTextLeavesTheDocumentAlone) {
  BlankWithObject();
  PropertyPane* pane = AddPane(PropertyPaneKind::General);
  Load(pane);
  const auto before = DocumentBytes(doc.Record());
  EXPECT_FALSE(Type(pane, kSlotScaleX, wxS("big")));
  EXPECT_FALSE(Type(pane, kSlotQuantity, wxS("-2")));
  EXPECT_EQ(DocumentBytes(doc.Record()), before);
  EXPECT_TRUE(host.Take().empty());
  wxVariant typed(wxS("1e40"));
  wxPGValidationInfo info;
  EXPECT_FALSE(pane->Item(kSlotScaleX)->ValidateValue(typed, info));
  EXPECT_NE(info.GetFailureMessage().Find(wxS("3.40282e+38")), wxNOT_FOUND);

  ASSERT_TRUE(Type(pane, kSlotQuantity, wxS("3 < 27")));
  EXPECT_EQ(Shown(pane, kSlotQuantity), u"3 < 23");
  EXPECT_EQ(doc.SelectedObject()->values.quantityStep, 2);
}

TEST_F(PropertyPaneTest, MaterialPaneEditsTheChosenSubset) {
  CdxDataObject& object = BlankWithObject();
  PropertyPane* pane = AddPane(PropertyPaneKind::Material);
  owner.materialPane = pane;
  Load(pane);
  ASSERT_GE(pane->SubsetSelector()->GetCount(), 2u);
  EXPECT_EQ(pane->SubsetSelector()->GetSelection(), 0);
  EXPECT_EQ(pane->CurrentSubset(), 0xFFFF);

  pane->SubsetSelector()->SetSelection(1);
  wxCommandEvent choose(wxEVT_CHOICE, PropertyPane::kSubsetSelectorId);
  pane->SubsetSelector()->GetEventHandler()->ProcessEvent(choose);
  EXPECT_EQ(pane->CurrentSubset(), 0);
  ASSERT_TRUE(object.FindMaterial(0));
  host.Take();

  auto* grid = pane->Grid()->GetGrid();
  ASSERT_TRUE(grid->ChangePropertyValue(pane->Item(kSlotColourAlpha), wxVariant(128L)));
  EXPECT_EQ(Shown(pane, kSlotColourAlpha), u"128");
  EXPECT_EQ(FromWx(pane->SubsetSelector()->GetString(1)).find(u"> Base"), std::u16string::npos);
  uint32_t colour = 0, own = 0;
  object.GetMaterialFill(0, &colour, nullptr, nullptr, nullptr);
  object.GetMaterialFill(kOwnMaterialKey, &own, nullptr, nullptr, nullptr);
  EXPECT_EQ(colour >> 24, 128u);
  EXPECT_NE(own >> 24, 128u);
  EXPECT_FALSE(grid->ChangePropertyValue(pane->Item(kSlotColourAlpha), wxVariant(300L)));
  object.GetMaterialFill(0, &colour, nullptr, nullptr, nullptr);
  EXPECT_EQ(colour >> 24, 128u);

  // Reloading the same object keeps the subset; a forced load starts at the base.
  Load(pane);
  EXPECT_EQ(pane->CurrentSubset(), 0);
  pane->LoadObject(doc.CurrentScene(), &doc.Record(), &object, true);
  EXPECT_EQ(pane->CurrentSubset(), 0xFFFF);
  EXPECT_EQ(pane->SubsetSelector()->GetSelection(), 0);
  pane->SubsetSelector()->SetSelection(1);
  pane->SubsetSelector()->GetEventHandler()->ProcessEvent(choose);

  // Choosing "Edit..." for the picture asks for its editor and keeps the value.
  auto* picture = dynamic_cast<ChoiceGridProperty*>(pane->Item(kSlotPicture));
  ASSERT_TRUE(picture);
  const wxString before = picture->GetValueAsString();
  pane->Grid()->GetGrid()->ChangePropertyValue(picture, wxVariant(static_cast<long>(picture->GetChoices().GetCount() - 1)));
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(picture->GetValueAsString(), before);
  EXPECT_EQ(owner.editorRequests, (std::vector<PropertyCode>{0x100007}));
}

TEST_F(PropertyPaneTest, ALightLeavesTheTextOverlayPaneEmpty) {
  BlankWithObject();
  PropertyPane* overlay = AddPane(PropertyPaneKind::TextOverlay);
  PropertyPane* general = AddPane(PropertyPaneKind::General);
  doc.AddLightSource(true, false);
  ASSERT_TRUE(IsLight(*doc.SelectedObject()));
  Load(overlay);
  Load(general);
  EXPECT_TRUE(overlay->Placeholder()->IsShown());
  EXPECT_FALSE(overlay->Grid()->IsShown());
  EXPECT_TRUE(general->Grid()->IsShown());
  EXPECT_FALSE(general->Item(kSlotScaleX)->IsVisible());
  EXPECT_TRUE(general->Item(kSlotPositionX)->IsVisible());
}

TEST_F(PropertyPaneTest, ChoosingNoOverlayTextDisablesEveryPart) {
  CdxDataObject& object = BlankWithObject();
  CdxDataText text;
  const std::u16string title = u"Hello", body = u"World", footer;
  text.SetLines(&title, &body, &footer);
  ASSERT_EQ(object.SetOverlayText(&text), S_OK);
  PropertyPane* pane = AddPane(PropertyPaneKind::TextOverlay);
  Load(pane);
  auto* overlay = dynamic_cast<ChoiceGridProperty*>(pane->Item(kSlotOverlayText));
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->GetChoices().GetCount(), 3u);  // None, Embedded, Edit...
  EXPECT_TRUE(pane->Item(TextPartSlot(kSlotTextFont, 1))->IsEnabled());
  EXPECT_FALSE(pane->Item(TextPartSlot(kSlotTextFont, 2))->IsEnabled());

  ASSERT_TRUE(pane->Grid()->GetGrid()->ChangePropertyValue(overlay, wxVariant(0L)));
  EXPECT_FALSE(object.HasOwnText());
  // The list shrinks once the grid's own event has returned.
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(overlay->GetChoices().GetCount(), 2u);
  for (int slot : {int{kSlotOverlayPaddingX}, int{kSlotOverlayIntroEffect}, TextPartSlot(kSlotTextFont, 0),
                   TextPartSlot(kSlotTextChild, 1)})
    EXPECT_FALSE(pane->Item(slot)->IsEnabled()) << slot;
}

TEST_F(PropertyPaneTest, AnEditRequestFromTheGridReachesTheEditor) {
  BlankWithObject();
  PropertyPane* pane = AddPane(PropertyPaneKind::General);
  Load(pane);
  // What a button item's press queues on the grid it sits in.
  auto* request = new wxCommandEvent(EVT_EDIT_PROPERTY_REQUEST);
  request->SetInt(0x10003);
  wxQueueEvent(pane->Grid()->GetGrid(), request);
  wxTheApp->ProcessPendingEvents();
  EXPECT_EQ(owner.editorRequests, (std::vector<PropertyCode>{0x10003}));
}

TEST_F(PropertyPaneTest, ANewNameShowsInTheLabel) {
  CdxDataObject& object = BlankWithObject();
  PropertyPane* pane = AddPane(PropertyPaneKind::General);
  Load(pane);
  ASSERT_TRUE(Type(pane, kSlotName, wxS("Sun")));
  EXPECT_EQ(object.name, u"Sun");
  EXPECT_EQ(pane->Label()->GetLabel(), wxS("Object - Sun"));
}

TEST_F(PropertyPaneTest, SortedOrGroupedSwitchesBothGrids) {
  BlankWithObject();
  PropertyPane* pane = AddPane(PropertyPaneKind::Motion);
  Load(pane);
  wxCommandEvent sort(wxEVT_TOOL, PropertyPane::kSortCommand);
  pane->GetEventHandler()->ProcessEvent(sort);
  EXPECT_TRUE(pane->Grid()->GetGrid()->HasFlag(wxPG_HIDE_CATEGORIES));
  EXPECT_TRUE(pane->Placeholder()->GetGrid()->HasFlag(wxPG_HIDE_CATEGORIES));
  pane->GetEventHandler()->ProcessEvent(sort);
  EXPECT_FALSE(pane->Grid()->GetGrid()->HasFlag(wxPG_HIDE_CATEGORIES));
}

// Making a pane of every kind asks GTK for no impossible size, and each grid
// keeps its description box below the properties, smaller than the grid.
TEST_F(PropertyPaneTest, PanesAreMadeWithoutGtkComplaints) {
  BlankWithObject();
  // GTK writes its warnings through GLib's structured log, which a log handler
  // set for the domain never sees: they are read from standard error.
  test_support::StandardErrorCapture complaints;
  for (PropertyPaneKind kind : {PropertyPaneKind::General, PropertyPaneKind::Material, PropertyPaneKind::Motion,
                                PropertyPaneKind::TextOverlay}) {
    PropertyPane* pane = AddPane(kind);
    Load(pane);
    wxYield();
    // Whenever the window system has sized it so far, and once laid out at a
    // tall and at a short height: the box stays below a third of the grid.
    for (int height : {0, 600, 150}) {
      if (height) frame->SetClientSize(400, height);
      wxPropertyGridManager* grid = pane->Grid();
      const auto settled = [&] {
        return (!height || std::abs(frame->GetClientSize().y - height) < 2) &&
               grid->GetDescBoxHeight() <= grid->GetClientSize().y / 3;
      };
      // The window system sizes the frame in its own time.
      for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
           !settled() && std::chrono::steady_clock::now() < until;) {
        wxYield();
        wxMilliSleep(5);
      }
      EXPECT_TRUE(grid->HasFlag(wxPG_DESCRIPTION));
      EXPECT_GT(grid->GetDescBoxHeight(), 0);
      EXPECT_LE(grid->GetDescBoxHeight(), grid->GetClientSize().y / 3) << int(kind) << " at " << height;
    }
    frame->GetSizer()->Clear(true);
  }
  test_support::ExpectNoComplaint(complaints.Text());
}

// A value cut at the column's edge shows whole in the tooltip of its cell.
TEST_F(PropertyPaneTest, ACutValueShowsWholeInItsTooltip) {
  CdxDataObject& object = BlankWithObject();
  object.name = u"A rather long object name that the value column cannot show whole";
  PropertyPane* pane = AddPane(PropertyPaneKind::General);
  Load(pane);
  wxYield();
  wxPropertyGrid* grid = pane->Grid()->GetGrid();
  const auto hover = [&](int slot) {
    grid->UnsetToolTip();
    const wxRect cell = grid->GetPropertyRect(pane->Item(slot), pane->Item(slot));
    wxMouseEvent move(wxEVT_MOTION);
    move.SetPosition(wxPoint(grid->GetSplitterPosition() + 20, cell.y + cell.height / 2 - grid->GetViewStart().y));
    move.SetEventObject(grid);
    grid->GetEventHandler()->ProcessEvent(move);
    return grid->GetToolTipText();
  };
  EXPECT_EQ(hover(kSlotName), ToWx(object.name));
  EXPECT_TRUE(hover(kSlotPositionX).empty()) << "a value that fits needs no tooltip";
}

}  // namespace
