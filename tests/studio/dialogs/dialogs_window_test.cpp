// The studio's dialogs and pages built under a display without running them
// modally: each opens from its layout with every control bound, fills from its
// values and hands back what the user changed. With STUDIO_DIALOG_SHOTS set to
// a folder, each smoke test also saves a picture of the screen there.
#include <gtest/gtest.h>
#include <wx/notebook.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <filesystem>
#include <vector>

#include "scene_model/data_file.h"
#include "scene_model/value_names.h"
#include "studio/dialogs/editors/album_dialogs.h"
#include "studio/dialogs/editors/document_dialogs.h"
#include "studio/dialogs/editors/movie_settings_dialog.h"
#include "studio/dialogs/editors/property_pages.h"
#include "studio/dialogs/editors/template_wizard_pages.h"
#include "studio/dialogs/editors/wx_editor_dialogs.h"
#include "studio/dialogs/kit/dialog_harness.h"
#include "studio/dialogs/kit/wx_ui_prompts.h"
#include "studio/document/studio_fixture.h"
#include "dialog_shots.h"
#include "wx_test_app.h"

using namespace scene_model;
using namespace studio::dialogs;
using namespace studio::document;

namespace {

template <typename T>
T* Find(wxWindow* parent, const char* name) {
  return BindControl<T>(parent, name);
}

// A document with one selected square, a picture album and a story album.
class DialogsTest : public StudioTest {
 protected:
  DialogsTest() {
    BlankWithObject();
    uint8_t id = 0;
    CdxDataTextureAlbum* pictures = nullptr;
    doc.Record().AddTextureAlbum(&pictures, &id);
    pictures->SetName(&kHolidays);
    pictureAlbumId = id;
    CdxDataTextAlbum* stories = nullptr;
    doc.Record().AddTextAlbum(&stories, &id);
    stories->SetName(&kNews);
    storyAlbumId = id;
    targets = PageTargets{&doc, doc.SelectedObject(), doc.CurrentScene(), &doc.Record(), kOwnMaterialKey, nullptr};
  }

  const std::u16string kHolidays = u"Holidays";
  const std::u16string kNews = u"News";
  uint8_t pictureAlbumId = 0;
  uint8_t storyAlbumId = 0;
  PageTargets targets;
  ScriptedUiPrompts prompts;
};

TEST(DialogKit, MissingLayoutsAndControlsAreNamed) {
  wxDialog dialog;
  EXPECT_THROW(LoadDialogLayout(&dialog, nullptr, "IDD_NO_SUCH_DIALOG"), DialogLayoutError);
  auto* files = new CdlgFileProperties(nullptr);
  try {
    BindControl<wxTextCtrl>(files, "ID_NO_SUCH_CONTROL");
    FAIL() << "no error";
  } catch (const DialogLayoutError& e) {
    EXPECT_NE(std::string(e.what()).find("ID_NO_SUCH_CONTROL"), std::string::npos) << e.what();
  }
  // The right name but the wrong kind is refused too.
  EXPECT_THROW(BindControl<wxCheckBox>(files, "ID_TITLE"), DialogLayoutError);
  files->Destroy();
  wxYield();
}

TEST(DialogKit, FiltersBecomeWildcards) {
  EXPECT_EQ(WildcardFromFilter(u"All|*.a;*.b|B|*.b||"), "All|*.a;*.b|B|*.b");
}

TEST_F(DialogsTest, FilePropertiesKeepLineBreaks) {
  auto* d = ShowWithoutModal(new CdlgFileProperties(nullptr));
  // Stored with CR LF, shown with LF, handed back as stored.
  const DocumentInfo info{u"Title", u"Subject", u"Author", u"line 1\r\nline 2", u"(c) 1\r\n(c) 2"};
  d->Fill(info);
  Shot(d, "file_properties");
  EXPECT_EQ(Find<wxTextCtrl>(d, "ID_COMMENTS")->GetValue(), "line 1\nline 2");
  EXPECT_EQ(d->Read(), info);
  d->Destroy();
}

TEST_F(DialogsTest, NameDialogAndTheCoreDialogs) {
  auto* d = ShowWithoutModal(new CdlgNameEdit(nullptr));
  d->Fill(u"Square");
  Shot(d, "name_edit");
  EXPECT_EQ(d->Read(), u"Square");
  d->Destroy();

  WxStudioDialogs dialogs(nullptr, prompts);
  prompts.answers = {PromptAnswer::Yes};
  EXPECT_TRUE(dialogs.ConfirmDelete(u"Box"));
  EXPECT_EQ(prompts.asked.back(), u"'Box' object is about to be deleted.\n\nAre you sure?");
  EXPECT_FALSE(dialogs.ConfirmDelete(u"Box"));
  prompts.files = {std::string("/tmp/a.obj")};
  EXPECT_EQ(dialogs.PromptForObjectFile(), std::optional<std::string>("/tmp/a.obj"));
  EXPECT_EQ(prompts.fileRequests.back().filter.rfind(u"All Mesh Files|", 0), 0u);
  // A hook the frame sets wins over the 3D text dialog and starts from its defaults.
  TextMeshChoice offered;
  dialogs.textMesh = [&](wxWindow*, TextMeshChoice& choice, bool fontFirst) {
    offered = choice;
    EXPECT_FALSE(fontFirst);
    return false;
  };
  EXPECT_FALSE(dialogs.EditTextMesh()) << "cancelled in the hook";
  EXPECT_EQ(offered.text, u"3D Mesh Text");
  EXPECT_EQ(offered.font.lfHeight, -27);  // 20 points at 96 per inch
  CdxDataFile plain;
  EXPECT_FALSE(dialogs.RunTemplateWizard(plain)) << "nothing to customise: no wizard";
}

TEST_F(DialogsTest, ObjectSelectListsObjectsWithAnIdAfterNone) {
  CdxDataScene empty;
  auto* none = ShowWithoutModal(new CdlgObjectSelect(nullptr, empty));
  EXPECT_EQ(none->List()->GetCount(), 1u);
  EXPECT_EQ(none->List()->GetSelection(), 0);
  EXPECT_EQ(none->Chosen(), 0u);
  none->Destroy();

  CdxDataObject& first = *doc.SelectedObject();
  first.name = u"Zebra";
  doc.InsertObject2D(1);
  CdxDataObject& second = *doc.SelectedObject();
  second.name = u"Apple";
  doc.InsertObject2D(1);  // no object id: not listed
  ASSERT_EQ(Scene().UpdateObjectId(&first, true), S_OK);
  ASSERT_EQ(Scene().UpdateObjectId(&second, true), S_OK);
  ASSERT_NE(first.values.childId, 0u);
  auto* d = ShowWithoutModal(new CdlgObjectSelect(nullptr, Scene()));
  Shot(d, "object_select");
  ASSERT_EQ(d->List()->GetCount(), 3u);
  EXPECT_EQ(d->List()->GetString(1), "Apple");
  d->Select(first.values.childId);
  EXPECT_EQ(d->List()->GetString(d->List()->GetSelection()), "Zebra");
  EXPECT_EQ(d->Chosen(), first.values.childId);
  // OK with nothing selected hands back the preselected object.
  d->List()->SetSelection(wxNOT_FOUND);
  EXPECT_EQ(d->Chosen(), first.values.childId);
  d->Select(987654);  // no such object: "<NONE>"
  EXPECT_EQ(d->Chosen(), 0u);
  d->Destroy();
}

TEST_F(DialogsTest, ConditionsCheckTheirSyntax) {
  auto* d = ShowWithoutModal(new CdlgObjectConditions(nullptr, &prompts));
  d->Fill(ConditionTexts{u"2030/01/32", u"2030/01/01"});
  Shot(d, "object_conditions");
  EXPECT_FALSE(d->Validate());
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(prompts.asked[0], u"Appearance Condition Error.\nThe specified day is not valid.");
  d->Fill(ConditionTexts{u"", u"letters"});
  EXPECT_FALSE(d->Validate());
  EXPECT_EQ(prompts.asked[1], u"Disappearance Condition Error.\nThere is a problem accepting its format.");
  // An unticked condition is handed back empty whatever its text.
  d->Fill(ConditionTexts{u"2030/01/01", u"letters"});
  Find<wxCheckBox>(d, "ID_DISAPPEAR_CHECK")->SetValue(false);
  EXPECT_TRUE(d->Validate());
  EXPECT_EQ(d->Read(), (ConditionTexts{u"2030/01/01", u""}));
  d->Destroy();
}

TEST_F(DialogsTest, AnInsertedValueTicksItsCondition) {
  auto* d = ShowWithoutModal(new CdlgObjectConditions(
      nullptr, &prompts, [](wxTextCtrl* edit, wxWindow*) { edit->ChangeValue("08:00:00"); }));
  d->Fill(ConditionTexts{u"", u""});
  ASSERT_FALSE(Find<wxCheckBox>(d, "ID_APPEAR_CHECK")->GetValue());
  ClickButton(d, Find<wxButton>(d, "ID_APPEAR_MENU")->GetId());
  EXPECT_TRUE(Find<wxCheckBox>(d, "ID_APPEAR_CHECK")->GetValue());
  EXPECT_FALSE(Find<wxCheckBox>(d, "ID_DISAPPEAR_CHECK")->GetValue());
  EXPECT_EQ(d->Read(), (ConditionTexts{u"08:00:00", u""}));
  d->Destroy();
}

TEST_F(DialogsTest, SceneSetupOpensFromItsValues) {
  auto* d = ShowWithoutModal(new CdlgSceneSetup(nullptr));
  d->Fill(SceneSetupValues{});
  Shot(d, "scene_setup");
  EXPECT_FALSE(Find<wxCheckBox>(d, "ID_START_CHECK")->GetValue());
  EXPECT_EQ(Find<wxSpinCtrl>(d, "ID_START_TIME")->GetValue(), 33);
  EXPECT_EQ(Find<wxStaticText>(d, "ID_START_RATE")->GetLabel(), "Maximum");
  EXPECT_EQ(Find<wxStaticText>(d, "ID_LATER_RATE")->GetLabel(), "Maximum");
  // Each rate stands beside its caption, and the eco-mode section says what it does.
  for (const char* rate : {"ID_START_RATE", "ID_LATER_RATE"}) {
    bool captioned = false;
    for (const wxSizerItem* item : Find<wxStaticText>(d, rate)->GetContainingSizer()->GetChildren()) {
      auto* text = item->GetWindow() ? dynamic_cast<wxStaticText*>(item->GetWindow()) : nullptr;
      captioned = captioned || (text && text->GetLabel() == "Refresh rate:");
    }
    EXPECT_TRUE(captioned) << rate;
  }
  // Each paragraph whole, however the dialog breaks its lines.
  std::vector<wxString> paragraphs;
  for (const wxWindow* child : d->GetChildren()) {
    if (auto* text = dynamic_cast<const wxStaticText*>(child)) {
      // A paragraph is shown whole: it has the room its lines need, inside the dialog.
      if (text->GetLabel().length() > 40) {
        const wxRect room = text->GetRect();
        EXPECT_GE(room.width, text->GetBestSize().x) << text->GetLabel();
        EXPECT_GE(room.height, text->GetBestSize().y) << text->GetLabel();
        EXPECT_LE(room.GetRight(), d->GetClientSize().x) << text->GetLabel();
      }
      wxString label = text->GetLabel();
      label.Replace("\n", " ");
      paragraphs.push_back(label);
    }
  }
  for (const char* sentence :
       {"The frequency of screen updates is designed to synchronize with the refresh rate of your monitor.  This can "
        "help with animation smoothness and power consumption.",
        "However, by forcing each redraw to take a minimum amount of time, you can reduce processing power further at "
        "the potential expense of animation smoothness.",
        "The settings below are a minimum.  Higher global Eco Mode settings take precedence."}) {
    EXPECT_NE(std::find(paragraphs.begin(), paragraphs.end(), wxString(sentence)), paragraphs.end()) << sentence;
  }
  EXPECT_EQ(Find<wxTextCtrl>(d, "ID_LATER_AFTER")->GetValue(), "0:05:00");
  EXPECT_FALSE(Find<wxTextCtrl>(d, "ID_LATER_AFTER")->IsEnabled());
  EXPECT_EQ(d->Read(), SceneSetupValues{});

  const SceneSetupValues later{true, false, true, 5, 40, 36000};
  d->Fill(later);
  EXPECT_EQ(Find<wxTextCtrl>(d, "ID_LATER_AFTER")->GetValue(), "10:00:00");
  EXPECT_EQ(Find<wxStaticText>(d, "ID_START_RATE")->GetLabel(), "200 Hertz");
  EXPECT_EQ(d->Read(), later);

  // The field holds a time of day; a later time of a day or more keeps its days.
  const SceneSetupValues days{false, false, false, 0, 40, 90000};
  d->Fill(days);
  EXPECT_EQ(Find<wxTextCtrl>(d, "ID_LATER_AFTER")->GetValue(), "1:00:00");
  EXPECT_EQ(d->Read(), days);
  Find<wxTextCtrl>(d, "ID_LATER_AFTER")->SetValue("2:30:00");
  EXPECT_EQ(d->Read().laterAfter, 86400u + 9000u);
  d->Destroy();
  EXPECT_FALSE(ParseDelay("24:00:00"));
  EXPECT_FALSE(ParseDelay("1:60:00"));
  EXPECT_EQ(ParseDelay(" 0:01:05 "), 65u);
}

TEST_F(DialogsTest, SceneReflectionsShowTheStoredChoice) {
  auto* d = ShowWithoutModal(new CdlgSceneReflections(nullptr, Scene(), &prompts));
  ReflectionChoice c;
  c.size = 0x1000001;
  c.distance = 150;
  c.source = ReflectionChoice::Source::Picture;
  c.pictureMode = 0x11000002;
  c.pictureFile = u"/pictures/room.png";
  d->Fill(c);
  Shot(d, "scene_reflections");
  EXPECT_EQ(Find<wxChoice>(d, "ID_MAPPING")->GetStringSelection(), "Spherical Wrap (far stitch)");
  EXPECT_TRUE(Find<wxRadioButton>(d, "ID_SOURCE_PICTURE")->GetValue());
  EXPECT_FALSE(Find<wxRadioButton>(d, "ID_SOURCE_EMBEDDED")->IsShown());
  const ReflectionChoice back = d->Read();
  EXPECT_EQ(back.pictureMode, 0x11000002u);
  EXPECT_EQ(back.size, 0x1000001u);
  EXPECT_EQ(back.distance, 150u);
  EXPECT_EQ(back.pictureFile, u"/pictures/room.png");
  // With no mapping selected the stored one stays.
  Find<wxChoice>(d, "ID_MAPPING")->SetSelection(wxNOT_FOUND);
  EXPECT_EQ(d->Read().pictureMode, 0x11000002u);
  d->Destroy();
}

TEST_F(DialogsTest, PicturePageSwitchesChoiceAndAppliesToEverySubset) {
  CdxDataObject& washer = [&]() -> CdxDataObject& {
    doc.InsertObject3D(0x10000102);
    return *doc.SelectedObject();
  }();
  const std::vector<uint16_t> subsets{0, 1};
  PageTargets t{&doc, &washer, doc.CurrentScene(), &doc.Record(), 0, &subsets};
  nsTolvar::CpsWizardBase sheet(nullptr, "Sheet");
  auto* page = new CppWizPropertyTexture;
  page->kind = nsTolvar::WizardPageKind::AutoButtons;
  page->targets = t;
  page->source = PictureSourceValues{16, u"", pictureAlbumId};
  sheet.AddPage(page);
  ShowWithoutModal(&sheet);
  Shot(&sheet, "picture_source_page");
  EXPECT_EQ(page->choice, CppWizPropertyTexture::kAlbum);
  auto* list = Find<wxListCtrl>(page, "ID_ALBUM_LIST");
  ASSERT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(list->GetItemText(0), "Holidays");
  EXPECT_FALSE(Find<wxRadioButton>(page, "ID_SOURCE_EMBEDDED")->IsShown());
  // Deselecting the only album while Album is chosen falls back to None.
  list->SetItemState(0, 0, wxLIST_STATE_SELECTED);
  page->OnAlbumItemChanged();
  EXPECT_EQ(page->choice, CppWizPropertyTexture::kNone);

  Find<wxTextCtrl>(page, "ID_URL")->SetValue("http://example.invalid/p.png");
  EXPECT_EQ(page->choice, CppWizPropertyTexture::kUrl);
  EXPECT_TRUE(page->OnWizardFinish());
  EXPECT_EQ(page->source.sourceKind, 4);
  for (uint16_t k : subsets) {
    uint16_t kind = 0;
    std::u16string text;
    washer.GetMaterialPicture(k, &kind, nullptr, &text);
    EXPECT_EQ(kind, 4) << "subset " << k;
    EXPECT_EQ(text, u"http://example.invalid/p.png");
  }
  sheet.Hide();
}

TEST_F(DialogsTest, PicturePageStoresGalleryPathsWithThePlaceholder) {
  SetGalleryFolder(u"/opt/gallery/");
  nsTolvar::CpsWizardBase sheet(nullptr, "Sheet");
  auto* page = new CppWizPropertyTexture;
  page->source = PictureSourceValues{2, u"<GALLERY>\\sky.png", 255};
  sheet.AddPage(page);
  ShowWithoutModal(&sheet);
  const wxString shown = Find<wxTextCtrl>(page, "ID_FILE_PATH")->GetValue();
  EXPECT_FALSE(shown.Contains("<GALLERY>")) << shown;
  EXPECT_TRUE(page->OnWizardFinish());
  EXPECT_EQ(page->source.sourceKind, 2);
  EXPECT_EQ(page->source.sourceText.rfind(u"<GALLERY>", 0), 0u) << "stored form keeps the placeholder";
  SetGalleryFolder(u"");
  sheet.Hide();
}

TEST_F(DialogsTest, OverlayTextPageSwitchesToEmbeddedAndStoresLongMarkers) {
  nsTolvar::CpsWizardBase sheet(nullptr, "Sheet");
  auto* page = new CppWizPropertyText;
  page->record = &doc.Record();
  const std::u16string stored = std::u16string(kFieldMarkerPrefix) + u"CLOCK=%H>";
  page->values.sourceKind = 1;
  page->values.text.SetLines(&stored, nullptr, nullptr);
  sheet.AddPage(page);
  ShowWithoutModal(&sheet);
  Shot(&sheet, "overlay_text_page");
  EXPECT_EQ(Find<wxTextCtrl>(page, "ID_TITLE")->GetValue(), "<!CLOCK=%H>");
  EXPECT_EQ(Find<wxListCtrl>(page, "ID_ALBUM_LIST")->GetItemCount(), 1);
  EXPECT_FALSE(Find<wxWindow>(page, "ID_INSERT_FIELD")->IsShown());
  EXPECT_TRUE(page->OnWizardFinish());
  EXPECT_EQ(page->values.sourceKind, 1);
  EXPECT_EQ(page->values.text.Title(), stored);

  Find<wxRadioButton>(page, "ID_SOURCE_NONE")->SetValue(true);
  page->ReadControls();
  Find<wxTextCtrl>(page, "ID_BODY")->SetValue("typed");
  EXPECT_EQ(page->choice, CppWizPropertyText::kEmbedded);

  for (const char* id : {"ID_TITLE", "ID_BODY", "ID_FOOTER"}) Find<wxTextCtrl>(page, id)->SetValue("");
  EXPECT_TRUE(page->OnWizardFinish());
  EXPECT_EQ(page->values.sourceKind, 0) << "three empty lines are no text";
  sheet.Hide();
}

TEST_F(DialogsTest, PictureSheetHasBothPagesAndAppliesOnOk) {
  PropertySheet sheet(nullptr, "Sheet");
  auto* picture = new CppWizPropertyTexture;
  picture->targets = targets;
  auto* layout = new CppWizProperties(kPicturePropertiesTitle);
  layout->targets = targets;
  sheet.AddPage(picture);
  sheet.AddPage(layout);
  ShowWithoutModal(&sheet);
  Shot(&sheet, "picture_sheet");
  ASSERT_EQ(layout->items.size(), 9u);
  wxPropertyGrid* grid = layout->Grid();
  // On its tab, the rows in the property pane's order, every one in sight.
  for (wxWindow* child : sheet.GetChildren()) {
    if (auto* book = dynamic_cast<wxNotebook*>(child)) book->SetSelection(1);
  }
  wxYield();
  Shot(&sheet, "picture_properties");
  std::vector<wxString> rows;
  for (wxPropertyGridIterator it = grid->GetIterator(); !it.AtEnd(); ++it) {
    rows.push_back((*it)->GetLabel());
    EXPECT_LE(grid->GetPropertyRect(*it, *it).GetBottom(), grid->GetClientSize().y) << (*it)->GetLabel();
  }
  EXPECT_EQ(rows, (std::vector<wxString>{"Picture Scale By", "Picture Scale X %", "Picture Scale Y %", "Picture Center",
                                         "Picture Tiling X", "Picture Tiling Y", "Picture Border Color",
                                         "Picture Offset X %", "Picture Offset Y %"}));
  // Picture Center Yes disables the offsets.
  wxPGProperty* centre = grid->GetPropertyByLabel("Picture Center");
  ASSERT_NE(centre, nullptr);
  grid->ChangePropertyValue(centre, 1L);
  EXPECT_FALSE(grid->GetPropertyByLabel("Picture Offset X %")->IsEnabled());
  grid->ChangePropertyValue(grid->GetPropertyByLabel("Picture Scale X %"), 250.0);
  EXPECT_TRUE(sheet.ApplyPages());
  uint8_t centreFlag = 0;
  float scaleX = 0;
  doc.SelectedObject()->GetMaterialPictureScaling(kOwnMaterialKey, nullptr, &scaleX, nullptr, &centreFlag);
  EXPECT_EQ(centreFlag, 1);
  EXPECT_FLOAT_EQ(scaleX, 2.5f);
  sheet.Hide();
}

TEST_F(DialogsTest, PaddingPageShowsOnlyTheTextPartsThatExist) {
  CdxDataText text;
  const std::u16string title = u"Only a title";
  text.SetLines(&title, nullptr, nullptr);
  doc.SelectedObject()->SetOwnText(&text);
  nsTolvar::CpsWizardBase sheet(nullptr, "Sheet");
  auto* page = new CppWizProperties(kOverlayPaddingTitle);
  page->kind = nsTolvar::WizardPageKind::AutoButtons;
  page->targets = targets;
  page->targets.subset = -1;
  sheet.AddPage(page);
  ShowWithoutModal(&sheet);
  Shot(&sheet, "padding_page");
  std::vector<std::u16string> labels;
  for (const PageItem& item : page->items) labels.push_back(item.label);
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"Overlay Padding X", u"Overlay Padding Y", u"Title Padding X",
                                                  u"Title Padding Y"}));
  page->Grid()->ChangePropertyValue(page->Grid()->GetPropertyByLabel("Title Padding Y"), 9.0);
  EXPECT_TRUE(page->OnWizardFinish());
  EXPECT_FLOAT_EQ(doc.SelectedObject()->values.textPadding[0][1], 9.0f);
  sheet.Hide();
}

TemplateVariableMap SmallMap() {
  TemplateVariableMap map;
  map.emplace(u"?$Name", TextSegment(u"$Name=Ann", kSegmentTextVariable));
  map.emplace(u"?@Party", TextSegment(u"?@Party=2030/01/01=", kSegmentCountdown));
  TextSegment picture(u":Pic=/pictures/a.png", kSegmentPictureVariable);
  map.emplace(u"Pic", picture);
  return map;
}

TEST_F(DialogsTest, TemplateWizardPagesAndFinish) {
  for (bool start : {false, true}) {
    TemplateVariableMap map = SmallMap();
    TemplateWizardSheet wizard(nullptr, map, start, &prompts);
    EXPECT_EQ(wizard.Sheet().PageCount(), start ? 3 : 2);
    ShowWithoutModal(&wizard.Sheet());
    Shot(&wizard.Sheet(), start ? "template_wizard_start" : "template_wizard_variables");
    if (start) {
      // Start, variables, finish: Finish only on the last page, with Back.
      ClickButton(&wizard.Sheet(), wxID_FORWARD);
      ClickButton(&wizard.Sheet(), wxID_FORWARD);
      EXPECT_EQ(wizard.Sheet().ActivePage()->kind, nsTolvar::WizardPageKind::Finish);
      EXPECT_TRUE(wizard.Sheet().FinishButton()->IsShown());
      EXPECT_TRUE(wizard.Sheet().BackButton()->IsShown());
      Shot(&wizard.Sheet(), "template_wizard_finish");
      wizard.Sheet().Hide();
      continue;
    }
    wxPropertyGrid* grid = wizard.Variables().Grid();
    ASSERT_NE(grid, nullptr);
    wxPGProperty* name = grid->GetPropertyByLabel("$Name");
    wxPGProperty* picture = grid->GetPropertyByLabel(":Pic");
    ASSERT_TRUE(name && picture);
    EXPECT_EQ(picture->GetValueAsString(), "/pictures/a.png");

    // A typed web address makes a download source.
    picture->SetValueFromString("http://example.invalid/b.png");
    wizard.Variables().OnPictureChanged(picture, picture->GetValueAsString());
    EXPECT_EQ(map.at(u"Pic").pictureSourceKind, 4);

    name->SetValueFromString("Bob");
    EXPECT_TRUE(wizard.Sheet().FinishPages());
    EXPECT_EQ(map.at(u"?$Name").value, u"Bob");
    EXPECT_EQ(map.at(u"Pic").value, u"http://example.invalid/b.png");

    // "None" stores an empty picture; a value that would break its marker is refused.
    picture->SetValueFromString("None");
    name->SetValueFromString("a>b");
    EXPECT_FALSE(wizard.Sheet().FinishPages());
    EXPECT_EQ(map.at(u"?$Name").value, u"Bob");
    EXPECT_FALSE(prompts.asked.empty());
    name->SetValueFromString("Carl");
    EXPECT_TRUE(wizard.Sheet().FinishPages());
    EXPECT_EQ(map.at(u"Pic").value, u"");
    EXPECT_EQ(map.at(u"Pic").pictureSourceKind, 0);
    wizard.Sheet().Hide();
  }
}

TEST_F(DialogsTest, TemplateFolderWithoutPicturesAsksAgain) {
  const std::filesystem::path empty = dir / "empty";
  std::filesystem::create_directories(empty);
  TemplateVariableMap map;
  map.emplace(u"Folder", TextSegment(u":Folder=/x", kSegmentFolderVariable));
  TemplateWizardSheet wizard(nullptr, map, false, &prompts);
  ShowWithoutModal(&wizard.Sheet());
  wxPGProperty* folder = wizard.Variables().Grid()->GetPropertyByLabel(":Folder");
  ASSERT_NE(folder, nullptr);
  prompts.answers = {PromptAnswer::Yes, PromptAnswer::No};
  prompts.folders = {empty.string()};
  wizard.Variables().OnFolderChosen(folder, wxString::FromUTF8(empty.string()));
  for (int i = 0; i < 10; ++i) wxYield();
  EXPECT_EQ(prompts.asked.size(), 2u) << "asked once for each folder without pictures";
  EXPECT_TRUE(folder->GetValueAsString().EndsWith("/"));
  wizard.Sheet().Hide();
}

// ---- album dialogs -----------------------------------------------------------------------

// Feeds and pictures judged by name: anything containing "bad" fails.
class NamedChecks : public studio::dialogs::InputChecks {
 public:
  HRESULT CheckFeed(const std::u16string& url) override { return Judge(url); }
  HRESULT CheckPicture(const std::u16string& path) override { return Judge(path); }

 private:
  static HRESULT Judge(const std::u16string& s) { return s.find(u"bad") == std::u16string::npos ? S_OK : E_FAIL; }
};

// The sub-dialogs answer from queues, as a user would.
AlbumSubDialogs ScriptedSubDialogs(std::deque<std::u16string>& addresses, std::deque<studio::dialogs::TextLines>& texts) {
  AlbumSubDialogs sub;
  sub.address = [&addresses](wxWindow*, const std::u16string&) -> std::optional<std::u16string> {
    if (addresses.empty()) return std::nullopt;
    std::u16string a = addresses.front();
    addresses.pop_front();
    return a;
  };
  sub.text = [&texts](wxWindow*, const studio::dialogs::TextLines&) -> std::optional<studio::dialogs::TextLines> {
    if (texts.empty()) return std::nullopt;
    studio::dialogs::TextLines t = texts.front();
    texts.pop_front();
    return t;
  };
  return sub;
}

void Click(wxWindow* window, const char* name) { ClickButton(window, Find<wxButton>(window, name)->GetId()); }

void SelectRow(wxListCtrl* list, long row) {
  list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  wxYield();
}

std::vector<wxString> Column(wxListCtrl* list, int column) {
  std::vector<wxString> texts;
  for (long i = 0; i < list->GetItemCount(); ++i) texts.push_back(list->GetItemText(i, column));
  return texts;
}

TEST_F(DialogsTest, AddressDialogAcceptsOnlyWebAddresses) {
  auto* d = ShowWithoutModal(new CdlgUrlEdit(nullptr, prompts));
  d->Fill(u"news.example\\feeds\\all?x=\\y");
  Shot(d, "url_edit");
  EXPECT_TRUE(d->Validate());
  EXPECT_EQ(d->Read(), u"http://news.example/feeds/all?x=\\y");
  d->Fill(u"ftp://files.example/list");
  EXPECT_FALSE(d->Validate()) << "refused: the dialog stays open";
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_NE(prompts.asked[0].find(u"ftp://files.example/list"), std::u16string::npos);
  d->Fill(u"");
  EXPECT_TRUE(d->Validate()) << "an empty address stays empty";
  d->Destroy();
}

TEST_F(DialogsTest, TextDialogShowsThreeLines) {
  auto* d = ShowWithoutModal(new CdlgTextEdit(nullptr));
  const studio::dialogs::TextLines lines{u"Title", u"Body\nsecond line", u"Footer"};
  d->Fill(lines);
  Shot(d, "text_edit");
  EXPECT_EQ(d->Read(), lines);
  EXPECT_FALSE(Find<wxButton>(d, "ID_INSERT")->IsShown()) << "no tag inserter: no Insert button";
  d->Destroy();
}

TEST_F(DialogsTest, StoryAlbumEditorChangesItsAlbumOnlyOnOk) {
  CdxDataTextAlbum& album = *doc.Record().TextAlbumMap().at(storyAlbumId);
  NamedChecks checks;
  std::deque<std::u16string> addresses{u"http://news.example/rss", u"http://bad.example/rss"};
  std::deque<studio::dialogs::TextLines> texts{{u"Hello", u"World", u""}};
  auto* d = ShowWithoutModal(
      new CdlgStoryAlbumEdit(nullptr, album, prompts, checks, ScriptedSubDialogs(addresses, texts)));
  EXPECT_EQ(Find<wxTextCtrl>(d, "ID_ALBUM_NAME")->GetValue(), "News");
  EXPECT_FALSE(Find<wxButton>(d, "ID_EDIT")->IsEnabled());
  Click(d, "ID_ADD_TEXT");
  Click(d, "ID_ADD_RSS");
  Click(d, "ID_ADD_RSS");  // a feed that does not answer is reported and not added
  Shot(d, "story_album");
  EXPECT_EQ(Column(d->List(), 0), (std::vector<wxString>{"Hello", "http://news.example/rss"}));
  EXPECT_EQ(Column(d->List(), 1), (std::vector<wxString>{"Text", "RSS"}));
  EXPECT_EQ(prompts.asked.size(), 1u);
  SelectRow(d->List(), 1);
  EXPECT_TRUE(Find<wxButton>(d, "ID_MOVE_UP")->IsEnabled());
  Click(d, "ID_MOVE_UP");
  EXPECT_EQ(d->List()->GetItemText(0, 1), "RSS");
  EXPECT_TRUE(album.TextList().empty()) << "nothing written before OK";

  Find<wxTextCtrl>(d, "ID_ALBUM_NAME")->ChangeValue("");
  EXPECT_FALSE(d->Validate()) << "no name: reported, the dialog stays";
  Find<wxTextCtrl>(d, "ID_ALBUM_NAME")->ChangeValue("Headlines");
  EXPECT_TRUE(d->Validate());
  EXPECT_EQ(album.Name(), u"Headlines");
  ASSERT_EQ(album.TextList().size(), 2u);
  EXPECT_EQ(album.TextList()[0]->GetSourceKind(), SourceKind::Url);
  d->Destroy();
}

TEST_F(DialogsTest, PictureAlbumEditorAddsSourcesAndShowsReferences) {
  CdxDataTextureAlbum& album = *doc.Record().TextureAlbumMap().at(pictureAlbumId);
  NamedChecks checks;
  std::deque<std::u16string> addresses{u"http://pictures.example/a.jpg"};
  std::deque<studio::dialogs::TextLines> texts;
  auto* unknown = ShowWithoutModal(
      new CdlgPictureAlbumEdit(nullptr, album, -1, prompts, checks, ScriptedSubDialogs(addresses, texts)));
  EXPECT_FALSE(Find<wxStaticText>(unknown, "ID_REFERENCES_LABEL")->IsShown());
  unknown->Destroy();

  auto* d = ShowWithoutModal(
      new CdlgPictureAlbumEdit(nullptr, album, 0, prompts, checks, ScriptedSubDialogs(addresses, texts)));
  EXPECT_TRUE(Find<wxStaticText>(d, "ID_REFERENCES_LABEL")->IsShown());
  EXPECT_EQ(Find<wxStaticText>(d, "ID_REFERENCES")->GetLabel(), "0");
  prompts.files = {std::string("/pictures/beach.png")};
  Click(d, "ID_ADD_FILE");
  prompts.files = {std::string("/pictures/bad.png")};
  Click(d, "ID_ADD_FILE");  // does not load: reported, left out
  Click(d, "ID_ADD_URL");
  Shot(d, "picture_album");
  EXPECT_EQ(Column(d->List(), 0), (std::vector<wxString>{"/pictures/beach.png", "http://pictures.example/a.jpg"}));
  EXPECT_EQ(Column(d->List(), 1), (std::vector<wxString>{"File", "Download"}));
  EXPECT_TRUE(album.PictureList().empty()) << "nothing written before OK";
  EXPECT_TRUE(d->Validate());
  EXPECT_EQ(album.PictureList().size(), 2u);
  d->Destroy();
}

TEST_F(DialogsTest, AlbumManagersListAddAndDelete) {
  struct Case {
    CdlgAlbumManager::Kind kind;
    const char* shot;
    int columns;
    std::function<size_t()> albums;
  };
  const Case cases[] = {
      {CdlgAlbumManager::Kind::Story, "story_album_manager", 2, [&] { return doc.Record().TextAlbumMap().size(); }},
      {CdlgAlbumManager::Kind::Picture, "picture_album_manager", 4,
       [&] { return doc.Record().TextureAlbumMap().size(); }},
  };
  for (const Case& c : cases) {
    auto* d = ShowWithoutModal(new CdlgAlbumManager(nullptr, c.kind, doc.Record(), prompts));
    Shot(d, c.shot);
    EXPECT_EQ(d->List()->GetColumnCount(), c.columns);
    EXPECT_EQ(Column(d->List(), 0).size(), 1u);
    EXPECT_FALSE(Find<wxButton>(d, "ID_DELETE")->IsEnabled());
    // Add ended by Cancel in the editor leaves no album behind.
    d->storyEditor = [](CdxDataTextAlbum&) { return false; };
    d->pictureEditor = [](CdxDataTextureAlbum&, int64_t) { return false; };
    Click(d, "ID_ADD");
    EXPECT_EQ(c.albums(), 1u);
    EXPECT_FALSE(d->Modified());
    SelectRow(d->List(), 0);
    EXPECT_TRUE(Find<wxButton>(d, "ID_DELETE")->IsEnabled());
    prompts.answers = {PromptAnswer::Yes};
    Click(d, "ID_DELETE");
    EXPECT_EQ(c.albums(), 0u);
    EXPECT_EQ(d->List()->GetItemCount(), 0);
    EXPECT_TRUE(d->Modified());
    d->Destroy();
  }
}

TEST(MovieSettingsDialog, ThreeChoicesShowAndReturnTheVideoFormat) {
  auto* d = ShowWithoutModal(new CdlgMovieSettings(nullptr));
  EXPECT_EQ(d->GetTitle(), "Customize Movie Resolutions");
  auto* ntsc = Find<wxRadioButton>(d, "ID_NTSC");
  auto* pal = Find<wxRadioButton>(d, "ID_PAL");
  auto* both = Find<wxRadioButton>(d, "ID_BOTH");
  // A stored value the dialog does not know shows as Both.
  const std::pair<int, wxRadioButton*> shown[] = {{0, ntsc}, {1, pal}, {-1, both}, {7, both}};
  for (const auto& [format, checked] : shown) {
    d->Fill(format);
    for (wxRadioButton* radio : {ntsc, pal, both}) EXPECT_EQ(radio->GetValue(), radio == checked) << format;
    EXPECT_EQ(d->Read(), format == 7 ? -1 : format);
  }
  Shot(d, "movie_settings");
  // The user can go back to both lists after choosing a standard.
  pal->SetValue(true);
  EXPECT_EQ(d->Read(), 1);
  both->SetValue(true);
  EXPECT_EQ(d->Read(), -1);
  d->Destroy();
}

}  // namespace
