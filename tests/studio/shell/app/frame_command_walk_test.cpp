// Every command of the studio reaches its work through the running main
// frame: the ribbon file's commands, the canvas's context menu and the objects
// pane's menus, for each kind of selection. Also what went dead before: the
// light's Material and Motion tabs, the album items' own edit and delete, one
// studio document across File New and File Open, the text dialogs' Insert
// menu, the dialogs' Help, the conditions' and the picture fields' menus, the
// picture-budget setting and printing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/dcmemory.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "platform/core/text.h"
#include "scene_model/data_file.h"
#include "scene_model/mesh_shapes.h"
#include "scene_model/object_record.h"
#include "scene_model/record_stream.h"
#include "scene_model/scene_record.h"
#include "studio/commands/command_ids.h"
#include "studio/commands/window_ids.h"
#include "studio/dialogs/editors/album_dialogs.h"
#include "studio/shell/app/config_doc.h"
#include "studio/shell/app/frame_commands.h"
#include "studio/shell/app/frame_view_owners.h"
#include "studio/shell/app/main_frame.h"
#include "studio/shell/app/shell_dialogs.h"
#include "studio/shell/app/shell_services.h"
#include "studio/shell/ribbon/ribbon_controls.h"
#include "studio/document/document_editors.h"
#include "studio/document/view/picture_cache.h"
#include "studio/document/properties/ribbon_edits.h"
#include "support/modal_closer.h"
#include "support/studio_prompt_fakes.h"
#include "support/studio_test_root.h"
#include "frame_test_support.h"
#include "wx_test_app.h"

using namespace scene_model;

namespace studio {
namespace {

namespace fs = std::filesystem;
using test_support::ModalCloser;

template <typename T>
T* FindChild(wxWindow* parent, const std::function<bool(T*)>& match = {}) {
  for (wxWindow* child : parent->GetChildren()) {
    if (auto* typed = dynamic_cast<T*>(child); typed && (!match || match(typed))) return typed;
    if (T* inner = FindChild<T>(child, match)) return inner;
  }
  return nullptr;
}

class FrameWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_support::MakeStudioTestRoot("studio-frame-walk");
    ASSERT_FALSE(root_.empty());
    manager_ = new DocManagerPlus;
    manager_->RegisterTemplates();
    frame_ = new MainFrame(manager_, "Prismadel Studio");
    frame_->SetPrompts(std::make_unique<test_support::FakeStudioPrompts>(frameAsked_));
    frame_->SetEditorPrompts(std::make_unique<test_support::FakeUiPrompts>(editorAsked_));
    frame_->SetWebLauncher([this](const std::string& url) {
      ++launched_;
      urls_.push_back(url);
      return S_OK;
    });
    frame_->Show();
    PumpEvents();
    ASSERT_TRUE(manager_->FileNew());
    PumpEvents();
  }
  void TearDown() override {
    SetMenuChooser(nullptr);
    frame_->Close(true);
    PumpEvents();
    delete manager_;
    fs::remove_all(root_);
  }

  // The answer of the frame's and the editors' yes/no questions.
  void AnswerYes(bool yes) { frameAsked_.yes = editorAsked_.yes = yes; }
  ConfigDoc* Doc() { return frame_->ActiveDocument(); }
  StudioDocument& Core() { return Doc()->Core(); }
  CdxDataScene& Scene() { return *Core().CurrentScene(); }
  void Select(CdxDataObject* object) {
    Core().SetSelection(Core().CurrentScene(), object);
    frame_->SelectObject(object, Core().CurrentScene(), &Core().Record());
    PumpEvents();
  }
  bool Send(uint32_t id) {
    ribbon::RibbonCommand command;
    command.id = id;
    const bool sent = frame_->SendRibbonCommand(command);
    PumpEvents();
    return sent;
  }
  void MenuCommand(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame_);
    frame_->GetEventHandler()->ProcessEvent(event);
    PumpEvents();
  }
  ObjectsPane& Pane() { return *frame_->ObjectsOwner().Pane(); }
  const TreeItem* ItemOf(const void* data) { return Pane().Model().FindItemByData(reinterpret_cast<uintptr_t>(data)); }
  wxTreeItemId AlbumItem(TreeRoot root, uint8_t id) {
    for (const auto& child : Pane().Model().Roots()[static_cast<size_t>(root)]->children) {
      if (child->albumId == id) return Pane().ItemOf(child.get());
    }
    return {};
  }

  // One object of each kind and an album of each kind; the pictures album is first.
  struct Kinds {
    CdxDataObject* shape2D = nullptr;
    CdxDataObject* object3D = nullptr;
    CdxDataObject* text3D = nullptr;
    CdxDataObject* light = nullptr;
    uint8_t pictureAlbum = 0;
    uint8_t storyAlbum = 0;
  };
  Kinds Populate() {
    Kinds k;
    Core().InsertObject2D(1);
    k.shape2D = Core().SelectedObject();
    Core().InsertObject3D(0x10000001);
    k.object3D = Core().SelectedObject();
    Core().InsertObject3D(kShapeText3D);
    k.text3D = Core().SelectedObject();
    // Off the centre, so the centring and grid commands move them.
    for (CdxDataObject* object : {k.shape2D, k.object3D, k.text3D}) {
      object->values.position[0] = ValueRange::Of(0.3f, 0.3f);
      object->values.position[1] = ValueRange::Of(0.3f, 0.3f);
    }
    if (Scene().LightList().empty()) Core().AddLightSource(true, false);
    k.light = Scene().LightList().front().get();
    CdxDataTextureAlbum* pictures = nullptr;
    CdxDataTextAlbum* stories = nullptr;
    EXPECT_EQ(Core().Record().AddTextureAlbum(&pictures, &k.pictureAlbum), S_OK);
    EXPECT_EQ(Core().Record().AddTextAlbum(&stories, &k.storyAlbum), S_OK);
    frame_->RefreshDocumentTree();
    PumpEvents();
    return k;
  }

  // What a command may do that shows: a dialog or prompt, a change of the
  // document, its selection, its clipboard or its windows.
  struct Trace {
    int modals = 0, frameAsked = 0, editorAsked = 0, launched = 0, undo = 0, shape = 0;
    std::optional<bool> checked;
    bool modified = false, clipboard = false, panes = false, status = false, ruler = false;
    const void* selected = nullptr;
    size_t objects = 0, lights = 0, windows = 0;
    std::u16string clipboardName, name;
    uint32_t flags = 0;
    bool operator==(const Trace&) const = default;
  };
  Trace Now(int modals, uint32_t command) {
    Trace t;
    t.modals = modals;
    if (ribbon::FindCommand(command)) t.checked = frame_->Router().StateOf(command).checked;
    t.frameAsked = frameAsked_.calls;
    t.editorAsked = editorAsked_.calls;
    t.launched = launched_;
    if (Doc()) {
      t.undo = Core().UndoStack().Position();
      t.shape = Core().ScreenShape();
      t.modified = Doc()->IsModified();
      t.clipboard = Core().ClipboardValid();
      if (t.clipboard) t.clipboardName = Core().Clipboard().name;
      t.selected = Core().SelectedObject();
      if (Core().SelectedObject()) {
        t.name = Core().SelectedObject()->name;
        t.flags = Core().SelectedObject()->values.objectFlags;
      }
      if (Core().CurrentScene()) {
        t.objects = Scene().ObjectList().size();
        t.lights = Scene().LightList().size();
      }
    }
    t.windows = wxTopLevelWindows.size();
    for (int pane : {kPaneObjects, kPaneGeneral, kPaneAxis}) t.panes = t.panes * 2 + frame_->IsPaneShown(pane);
    t.status = frame_->GetStatusBar() && frame_->GetStatusBar()->IsShown();
    t.ruler = frame_->CanvasOwner().Canvas() && frame_->CanvasOwner().Canvas()->RulerShown();
    return t;
  }

  std::string root_;
  DocManagerPlus* manager_ = nullptr;
  MainFrame* frame_ = nullptr;
  // What the frame and the editors asked; owned by the test, which outlives the frame's prompts.
  test_support::FramePromptLog frameAsked_;
  test_support::EditorPromptLog editorAsked_;
  int launched_ = 0;
  std::vector<std::string> urls_;  // what was launched, in order
};

// ---- the light's tabs ---------------------------------------------------------------------

TEST_F(FrameWalkTest, TheLightsMaterialAndMotionTabsEditTheLight) {
  const Kinds k = Populate();
  Select(k.light);
  ribbon::StudioRibbon& ribbon = *frame_->Ribbon();
  int tabs = 0;
  for (const ribbon::RibbonCategory& category : ribbon.definition().categories) {
    if (category.context != ribbon::cmd::kContextLight) continue;
    ++tabs;
    for (const ribbon::RibbonPanel& panel : category.panels) {
      for (const ribbon::RibbonElement& element : panel.elements) {
        if (element.command == 0) continue;
        EXPECT_TRUE(frame_->Router().StateOf(element.command).enabled)
            << category.label << ": " << element.label << " " << element.command;
      }
    }
  }
  EXPECT_GE(tabs, 3);  // Format, Material, Motion

  // Motion Intro opens the light's motion effect; a timing edit changes the light.
  ModalCloser modals;
  ASSERT_TRUE(Send(cmd::kMotionIntro));
  EXPECT_EQ(modals.opened, 1);
  const float before = k.light->values.introDelay.minimum;
  // The edit is on the object's and the light's Motion tab alike.
  int copies = 0;
  while (auto* delay = dynamic_cast<wxTextCtrl*>(ribbon.FindControl(ribbon_id::kIntroDelay, copies))) {
    EXPECT_TRUE(delay->IsEnabled());
    delay->ChangeValue("3");
    ++copies;
  }
  ASSERT_GE(copies, 1);
  ribbon::RibbonCommand edit;
  edit.id = ribbon_id::kIntroDelay;
  edit.text = "3";
  ASSERT_TRUE(frame_->SendRibbonCommand(edit));
  PumpEvents();
  EXPECT_NE(Scene().LightList().front()->values.introDelay.minimum, before);
  EXPECT_FLOAT_EQ(Scene().LightList().front()->values.introDelay.minimum, 3.0f);
}

TEST_F(FrameWalkTest, TheOverlayEffectButtonsFollowTheOverlayKind) {
  const Kinds k = Populate();
  struct Row {
    const char* what;
    std::function<CdxDataObject*()> pick;
    bool enabled;
  };
  const Row rows[] = {
      {"no overlay", [&] { return k.shape2D; }, false},
      {"own text", [&] {
         CdxDataText text;
         const std::u16string body = u"Hello";
         text.SetLines(nullptr, &body, nullptr);
         k.shape2D->SetOverlayText(&text);
         return k.shape2D;
       }, true},
      {"story album", [&] {
         k.object3D->values.overlayAlbumId = k.storyAlbum;
         return k.object3D;
       }, true},
      {"light", [&] { return k.light; }, false},
  };
  for (const Row& row : rows) {
    Select(row.pick());
    for (uint32_t id : {cmd::kObjectTextEffectIntro, cmd::kObjectTextEffectOutro, cmd::kObjectTextPadding}) {
      EXPECT_EQ(frame_->Router().StateOf(id).enabled, row.enabled) << row.what << " " << id;
    }
  }
}

// Each text part's colour, alpha, font, child and alignment buttons are
// enabled while the object's own text has that line, and for a story album.
TEST_F(FrameWalkTest, TheTextPartButtonsFollowTheirLine) {
  const Kinds k = Populate();
  const uint32_t kButtons[3][7] = {
      {cmd::kObjectTextTitleColour, cmd::kObjectTextTitleAlpha, cmd::kObjectTextTitleFont, cmd::kObjectTextTitleChild,
       cmd::kObjectTextTitleLeft, cmd::kObjectTextTitleCenter, cmd::kObjectTextTitleRight},
      {cmd::kObjectTextBodyColour, cmd::kObjectTextBodyAlpha, cmd::kObjectTextBodyFont, cmd::kObjectTextBodyChild,
       cmd::kObjectTextBodyLeft, cmd::kObjectTextBodyCenter, cmd::kObjectTextBodyFooter},
      {cmd::kObjectTextFooterColour, cmd::kObjectTextFooterAlpha, cmd::kObjectTextFooterFont,
       cmd::kObjectTextFooterChild, cmd::kObjectTextFooterLeft, cmd::kObjectTextFooterCenter,
       cmd::kObjectTextFooterRight}};
  struct Row {
    const char* what;
    std::function<CdxDataObject*()> pick;
    bool parts[3];
  };
  const Row rows[] = {
      {"no overlay", [&] { return k.shape2D; }, {false, false, false}},
      {"title and footer", [&] {
         CdxDataText text;
         const std::u16string title = u"Title", body, footer = u"Footer";
         text.SetLines(&title, &body, &footer);
         k.shape2D->SetOverlayText(&text);
         return k.shape2D;
       }, {true, false, true}},
      {"story album", [&] {
         k.object3D->values.overlayAlbumId = k.storyAlbum;
         return k.object3D;
       }, {true, true, true}},
      {"light", [&] { return k.light; }, {false, false, false}},
  };
  for (const Row& row : rows) {
    Select(row.pick());
    for (int part = 0; part < 3; ++part) {
      for (uint32_t id : kButtons[part]) {
        EXPECT_EQ(frame_->Router().StateOf(id).enabled, row.parts[part]) << row.what << " " << id;
      }
    }
  }
}

// ---- one studio document for the run ------------------------------------------------------

TEST_F(FrameWalkTest, TheClipboardAndScreenShapeSurviveNewAndOpen) {
  const Kinds k = Populate();
  Select(k.shape2D);
  ASSERT_TRUE(Send(cmd::kEditCopy));  // Copy
  ASSERT_TRUE(Core().ClipboardValid());
  ASSERT_TRUE(Send(cmd::kScreenPortrait1610));  // portrait 16:10
  const int32_t shape = Core().ScreenShape();
  const std::string path = root_ + "/saved.pmdli";
  ASSERT_TRUE(Core().SaveDocument(path.c_str()));

  AnswerYes(false);
  MenuCommand(wxID_NEW);
  ASSERT_NE(Doc(), nullptr);
  EXPECT_TRUE(Scene().ObjectList().empty());
  EXPECT_TRUE(Core().ClipboardValid());
  EXPECT_EQ(Core().ScreenShape(), shape);
  // Paste in the new document gives the copied object.
  ASSERT_TRUE(Send(cmd::kEditPaste));
  EXPECT_EQ(Scene().ObjectList().size(), 1u);

  ASSERT_TRUE(manager_->OpenPath(wxString::FromUTF8(path)));
  PumpEvents();
  EXPECT_TRUE(Core().ClipboardValid());
  EXPECT_EQ(Core().ScreenShape(), shape);
  EXPECT_EQ(Scene().ObjectList().size(), 3u);
}

// ---- the objects pane's album items -------------------------------------------------------

TEST_F(FrameWalkTest, AnAlbumItemIsEditedAndDeletedItself) {
  Populate();
  // A second album of each kind, named, so "that album" is not "the first album".
  CdxDataTextureAlbum* pictures = nullptr;
  CdxDataTextAlbum* stories = nullptr;
  uint8_t pictureAlbum = 0, storyAlbum = 0;
  ASSERT_EQ(Core().Record().AddTextureAlbum(&pictures, &pictureAlbum), S_OK);
  ASSERT_EQ(Core().Record().AddTextAlbum(&stories, &storyAlbum), S_OK);
  const std::u16string pictureName = u"Second Pictures", storyName = u"Second Stories";
  pictures->SetName(&pictureName);
  stories->SetName(&storyName);
  frame_->RefreshDocumentTree();
  PumpEvents();
  ModalCloser modals;
  // What the dialog shows in its edits, then Cancel.
  std::vector<std::string> shown;
  const auto keepTexts = [&](wxDialog& dialog) {
    shown.clear();
    FindChild<wxTextCtrl>(&dialog, [&](wxTextCtrl* edit) {
      shown.push_back(edit->GetValue().utf8_string());
      return false;
    });
    dialog.EndModal(wxID_CANCEL);
  };
  const auto showsName = [&](const std::u16string& name) {
    return std::find(shown.begin(), shown.end(), platform::Utf16ToUtf8(name)) != shown.end();
  };
  // Double click on the second story album opens that album's editor, not the manager.
  wxTreeCtrl& tree = Pane().Tree();
  const wxTreeItemId story = AlbumItem(TreeRoot::StoryAlbums, storyAlbum);
  ASSERT_TRUE(story.IsOk());
  tree.SelectItem(story);
  PumpEvents();
  modals.step = keepTexts;
  wxTreeEvent activate(wxEVT_TREE_ITEM_ACTIVATED, &tree, story);
  tree.ProcessWindowEvent(activate);
  PumpEvents();
  ASSERT_EQ(modals.opened, 1);
  EXPECT_EQ(modals.titles.back(), "Story Album");
  EXPECT_TRUE(showsName(storyName));

  // Edit from the second picture album's menu: its editor.
  const wxTreeItemId picture = AlbumItem(TreeRoot::PictureAlbums, pictureAlbum);
  ASSERT_TRUE(picture.IsOk());
  tree.SelectItem(picture);
  PumpEvents();
  modals.step = keepTexts;
  Pane().RunMenuCommand(Pane().ModelItem(picture), cmd::kAlbumEdit);
  PumpEvents();
  ASSERT_EQ(modals.opened, 2);
  EXPECT_EQ(modals.titles.back(), "Picture Album");
  EXPECT_TRUE(showsName(pictureName));

  // Delete asks first: No keeps the album, Yes deletes that album and no other (one undo step).
  const int before = editorAsked_.calls;
  AnswerYes(false);
  Pane().RunMenuCommand(Pane().ModelItem(picture), cmd::kAlbumDelete);
  PumpEvents();
  EXPECT_EQ(editorAsked_.calls, before + 1);
  EXPECT_EQ(Core().Record().TextureAlbumMap().size(), 2u);
  AnswerYes(true);
  const int undo = Core().UndoStack().Position();
  Pane().RunMenuCommand(Pane().ModelItem(picture), cmd::kAlbumDelete);
  PumpEvents();
  EXPECT_EQ(Core().Record().TextureAlbumMap().count(pictureAlbum), 0u);
  EXPECT_EQ(Core().Record().TextureAlbumMap().size(), 1u);
  EXPECT_EQ(Core().Record().TextAlbumMap().size(), 2u);
  EXPECT_EQ(Core().UndoStack().Position(), undo + 1);
  EXPECT_EQ(modals.opened, 2);  // no manager anywhere
}

// ---- Help on the album and scene dialogs -----------------------------------------------------------

TEST_F(FrameWalkTest, TheAlbumAndSceneDialogsOpenTheirHelp) {
  const Kinds k = Populate();
  const auto pressHelp = [](wxDialog& dialog) {
    auto* help = wxDynamicCast(dialog.FindWindow(wxID_HELP), wxButton);
    if (!help) {
      ADD_FAILURE() << "no Help on " << dialog.GetTitle().utf8_string();
    } else {
      wxCommandEvent press(wxEVT_BUTTON, wxID_HELP);
      press.SetEventObject(help);
      help->GetEventHandler()->ProcessEvent(press);
    }
    dialog.EndModal(wxID_CANCEL);
  };
  // Each opens its own topic: the dialog's help id.
  struct Row {
    const char* what;
    std::function<void()> open;
    const char* topic;
  };
  const Row rows[] = {
      {"story albums manager", [&] { Send(cmd::kTextAlbumManage); }, "topic=131407"},
      {"picture albums manager", [&] { Send(cmd::kTextureAlbumManage); }, "topic=131402"},
      {"story album", [&] { frame_->ObjectsOwner().RunAlbumAction({AlbumAction::EditStoryAlbum, k.storyAlbum}); },
       "topic=131408"},
      {"picture album", [&] { frame_->ObjectsOwner().RunAlbumAction({AlbumAction::EditPictureAlbum, k.pictureAlbum}); },
       "topic=131403"},
      {"scene setup", [&] { Send(cmd::kSceneSetup); }, "topic=131405"},
      {"scene reflections", [&] { Send(cmd::kSceneReflections); }, "topic=131470"},
      {"conditions", [&] {
         Select(k.object3D);
         frame_->EditPropertyWithDialog(0xFFFF, 0x10003, nullptr);
       }, "topic=131473"},
  };
  for (const Row& row : rows) {
    ModalCloser modals;
    modals.step = pressHelp;
    const int before = launched_;
    row.open();
    PumpEvents();
    EXPECT_EQ(modals.opened, 1) << row.what;
    ASSERT_EQ(launched_, before + 1) << row.what;
    EXPECT_NE(urls_.back().find("/help/?" + std::string(row.topic)), std::string::npos) << row.what << ": " << urls_.back();
  }
}

// ---- the conditions dialog's date and time menus ------------------------------------------

TEST_F(FrameWalkTest, TheConditionsMenusFillTheirEdits) {
  const Kinds k = Populate();
  Select(k.object3D);
  // Daily Time for the appearance, Annual Date for the disappearance.
  std::vector<int> answers = {cmd::WindowIdOf(cmd::kTagCountdownDaily), cmd::WindowIdOf(cmd::kTagCountdownAnnual)};
  std::vector<wxString> offered;
  SetMenuChooser([&](wxWindow*, wxMenu& menu) {
    offered.clear();
    for (const wxMenuItem* item : menu.GetMenuItems()) offered.push_back(item->GetItemLabelText());
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  });
  std::vector<std::string> labels;
  ModalCloser modals;
  modals.step = [&](wxDialog& dialog) {
    FindChild<wxStaticText>(&dialog, [&](wxStaticText* t) {
      labels.push_back(t->GetLabelText().utf8_string());
      return false;
    });
    for (const char* name : {"ID_APPEAR_MENU", "ID_DISAPPEAR_MENU"}) {
      wxButton* button = FindChild<wxButton>(&dialog, [&](wxButton* b) { return b->GetName() == name; });
      if (!button || !button->IsShown()) {
        ADD_FAILURE() << "no menu button " << name;
        continue;
      }
      wxCommandEvent click(wxEVT_BUTTON, button->GetId());
      click.SetEventObject(button);
      button->GetEventHandler()->ProcessEvent(click);
    }
    auto* ok = wxDynamicCast(dialog.FindWindow(wxID_OK), wxButton);
    wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
    press.SetEventObject(ok);
    ok->GetEventHandler()->ProcessEvent(press);
  };
  frame_->EditPropertyWithDialog(0xFFFF, 0x10003, nullptr);
  PumpEvents();
  ASSERT_EQ(modals.opened, 1);
  EXPECT_EQ(offered, (std::vector<wxString>{"Single Date", "Annual Date", "Daily Time"}));
  for (const char* label : {"From:", "To:", "Single Date:\nAnnual Date:\nDaily Time:",
                            "YYYY/MM/DD hh:mm:ss\nmm/dd hh:mm:ss\nhh:mm:ss"}) {
    EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
  }
  // The values ticked their conditions, parsed and reached the object.
  EXPECT_EQ(k.object3D->appearCondition, u"17:30:00");
  EXPECT_EQ(k.object3D->disappearCondition, u"12/31 23:59:59");
}

// ---- the picture fields' Gallery menu -----------------------------------------------------

// Gallery on the reflections dialog and on the picture page offers the picture
// sources; the chosen one's file prompt gives the picture the field then holds.
TEST_F(FrameWalkTest, TheGalleryMenusPickAPicture) {
  const Kinds k = Populate();
  const std::string backgrounds = root_ + "/data/backgrounds";
  fs::create_directories(backgrounds);
  const std::string picked = backgrounds + "/dunes.png";
  std::vector<wxString> offered;
  SetMenuChooser([&](wxWindow*, wxMenu& menu) {
    offered.clear();
    for (const wxMenuItem* item : menu.GetMenuItems()) {
      if (!item->IsSeparator()) offered.push_back(item->GetItemLabelText());
    }
    return cmd::WindowIdOf(kPictureBackgrounds);
  });
  // Gallery, then OK (the sheet's OK is its Apply button).
  const auto pickAndAccept = [](wxDialog& dialog) {
    wxButton* gallery = FindChild<wxButton>(&dialog, [](wxButton* b) { return b->GetName() == "ID_GALLERY"; });
    if (!gallery || !gallery->IsShown()) {
      ADD_FAILURE() << "no Gallery on " << dialog.GetTitle().utf8_string();
      dialog.EndModal(wxID_CANCEL);
      return;
    }
    wxCommandEvent click(wxEVT_BUTTON, gallery->GetId());
    click.SetEventObject(gallery);
    gallery->GetEventHandler()->ProcessEvent(click);
    wxButton* ok = wxDynamicCast(dialog.FindWindow(wxID_OK), wxButton);
    if (!ok) ok = wxDynamicCast(dialog.FindWindow(wxID_APPLY), wxButton);
    if (!ok) {
      ADD_FAILURE() << "no OK on " << dialog.GetTitle().utf8_string();
      dialog.EndModal(wxID_CANCEL);
      return;
    }
    wxCommandEvent press(wxEVT_BUTTON, ok->GetId());
    press.SetEventObject(ok);
    ok->GetEventHandler()->ProcessEvent(press);
  };
  struct Row {
    const char* what;
    std::function<void()> open;
    std::function<std::u16string()> held;
  };
  const Row rows[] = {
      {"scene reflections", [&] { Send(cmd::kSceneReflections); },
       [&] {
         const ReflectionChoice c = FillReflections(Scene());
         return c.source == ReflectionChoice::Source::Picture ? c.pictureFile : u"";
       }},
      {"picture page",
       [&] {
         Select(k.shape2D);
         frame_->EditPropertyWithDialog(0xFFFF, 0x100007, nullptr);
       },
       [&] { return studio_view::PicturePathOf(*k.shape2D, u""); }},
  };
  for (const Row& row : rows) {
    ScriptedModals files;
    files.paths = {picked};
    files.other = [](wxDialog*) { return wxID_NONE; };  // the rest show and go to the counter
    ModalCloser modals;
    modals.step = pickAndAccept;
    row.open();
    PumpEvents();
    EXPECT_EQ(modals.opened, 1) << row.what;
    EXPECT_TRUE(files.paths.empty()) << row.what << ": no file prompt";
    EXPECT_NE(std::find(offered.begin(), offered.end(), "My Desktop Backgrounds..."), offered.end()) << row.what;
    EXPECT_EQ(platform::Utf16ToUtf8(row.held()), picked) << row.what;
  }
}

// ---- the text dialogs' Insert menu -----------------------------------------------------

TEST_F(FrameWalkTest, AClockFieldIsInsertedFromTheOverlayPage) {
  const Kinds k = Populate();
  Select(k.shape2D);
  // The Insert button chooses Clock > Time only.
  std::vector<wxString> offered;
  SetMenuChooser([&](wxWindow*, wxMenu& menu) {
    for (const wxMenuItem* item : menu.GetMenuItems()) offered.push_back(item->GetItemLabelText());
    return cmd::WindowIdOf(cmd::kTagClockTime);
  });
  ModalCloser modals;
  modals.step = [](wxDialog& dialog) {
    wxButton* insert = FindChild<wxButton>(&dialog, [](wxButton* b) { return b->GetName() == "ID_INSERT_FIELD"; });
    if (!insert || !insert->IsShown()) {
      ADD_FAILURE() << "no Insert button on " << dialog.GetTitle().utf8_string();
      dialog.EndModal(wxID_CANCEL);
      return;
    }
    wxCommandEvent click(wxEVT_BUTTON, insert->GetId());
    click.SetEventObject(insert);
    insert->GetEventHandler()->ProcessEvent(click);
    // OK (the sheet's Finish) as the user presses it, so the page keeps what it shows.
    auto* ok = wxDynamicCast(dialog.FindWindow(wxID_APPLY), wxButton);
    if (!ok) {
      ADD_FAILURE() << "no OK on " << dialog.GetTitle().utf8_string();
      dialog.EndModal(wxID_CANCEL);
      return;
    }
    wxCommandEvent press(wxEVT_BUTTON, wxID_APPLY);
    press.SetEventObject(ok);
    ok->GetEventHandler()->ProcessEvent(press);
  };
  ASSERT_TRUE(Send(cmd::kObjectTextEdit));  // Edit Text Overlay
  ASSERT_GE(modals.opened, 1);
  EXPECT_EQ(offered, (std::vector<wxString>{"Bullet Point", "Clock", "Countdown"}));
  CdxDataText text;
  uint16_t kind = 0;
  ASSERT_EQ(Core().SelectedObject()->GetOverlayText(nullptr, &text, &kind), S_OK);
  EXPECT_EQ(kind, static_cast<uint16_t>(SourceKind::Embedded));
  EXPECT_NE(text.Body().find(u"CLOCK=%X>"), std::u16string::npos) << platform::Utf16ToUtf8(text.Body());
}

// ---- settings --------------------------------------------------------------------------

TEST_F(FrameWalkTest, AStoredPictureBudgetOfZeroIsTheSmallestBudget) {
  struct Row {
    std::optional<uint32_t> stored;
    uint32_t budget;
  };
  for (const Row& row : {Row{std::nullopt, studio_view::PictureBudgetFromSetting(std::nullopt)},
                         Row{0u, studio_view::PictureBudgetFromSetting(0u)},
                         Row{100000u, 100000u}}) {
    if (row.stored) {
      ASSERT_EQ(WriteStudioSetting(u"ViewPictureMaxPixels", *row.stored), S_OK);
    }
    ASSERT_TRUE(manager_->FileNew());
    PumpEvents();
    ASSERT_NE(frame_->CanvasOwner().Canvas(), nullptr);
    EXPECT_EQ(frame_->CanvasOwner().Canvas()->Pictures().PixelBudget(), row.budget)
        << (row.stored ? std::to_string(*row.stored) : "none");
  }
}

// ---- printing ----------------------------------------------------------------------------

TEST_F(FrameWalkTest, PrintPreviewShowsTheSceneAndPrintingWritesIt) {
  const Kinds k = Populate();
  k.shape2D->values.position[0] = ValueRange::Of(0.5f, 0.5f);
  k.shape2D->values.position[1] = ValueRange::Of(0.5f, 0.5f);
  k.shape2D->values.scale[0] = ValueRange::Of(0.3f, 0.3f);
  k.shape2D->values.scale[1] = ValueRange::Of(0.3f, 0.3f);
  k.shape2D->SetMaterialColor(kOwnMaterialKey, 0xFFFF0000);
  k.shape2D->SetModified();
  // The others stay out of the picture.
  for (CdxDataObject* other : {k.object3D, k.text3D}) other->values.objectFlags |= 0x10000000;
  Select(nullptr);
  frame_->UpdateAllViews(ViewHint::ObjectEdited);
  for (uint32_t id : {cmd::kFilePrintSetup, cmd::kFilePrint, cmd::kFilePrintDirect,
                      cmd::kFilePrintPreview}) EXPECT_TRUE(frame_->Router().StateOf(id).enabled) << id;

  // The preview window shows the page, drawn with the scene's red square.
  ASSERT_TRUE(Send(cmd::kFilePrintPreview));
  wxPreviewFrame* preview = nullptr;
  for (wxWindow* window : wxTopLevelWindows) {
    if (auto* found = dynamic_cast<wxPreviewFrame*>(window)) preview = found;
  }
  ASSERT_NE(preview, nullptr);
  auto* bar = FindChild<wxPreviewControlBar>(preview);
  ASSERT_NE(bar, nullptr);
  wxPrintPreviewBase* pages = bar->GetPrintPreview();
  ASSERT_NE(pages, nullptr);
  EXPECT_TRUE(pages->IsOk());
  EXPECT_EQ(pages->GetMaxPage(), 1);
  wxPrintout* page = pages->GetPrintout();
  ASSERT_NE(page, nullptr);
  wxBitmap bitmap(800, 450, 24);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    page->SetDC(&dc);
    ASSERT_TRUE(page->OnPrintPage(1));
    page->SetDC(nullptr);
  }
  const wxImage drawn = bitmap.ConvertToImage();
  int red = 0;
  for (int y = 0; y < drawn.GetHeight(); y += 2) {
    for (int x = 0; x < drawn.GetWidth(); x += 2) {
      if (drawn.GetRed(x, y) > 40 && drawn.GetGreen(x, y) < 20 && drawn.GetBlue(x, y) < 20) ++red;
    }
  }
  EXPECT_GT(red, 100);
  preview->Close(true);
  PumpEvents();

  // Print Direct to a PostScript file: the page's picture holds the red square.
  wxPrintFactory::SetPrintFactory(new wxNativePrintFactory);
  const std::string file = root_ + "/scene.ps";
  StudioPrintSettings().GetPrintData().SetPrintMode(wxPRINT_MODE_FILE);
  StudioPrintSettings().GetPrintData().SetFilename(wxString::FromUTF8(file));
  // A small page keeps the file small.
  StudioPrintSettings().GetPrintData().SetPaperId(wxPAPER_NONE);
  StudioPrintSettings().GetPrintData().SetPaperSize(wxSize(60, 40));
  ModalCloser modals;
  ASSERT_TRUE(Send(cmd::kFilePrintDirect));
  EXPECT_EQ(modals.opened, 0);
  std::ifstream in(file);
  ASSERT_TRUE(in.good());
  std::stringstream text;
  text << in.rdbuf();
  const std::string ps = text.str();
  EXPECT_EQ(ps.rfind("%!PS", 0), 0u);
  // The picture's pixels, six hex digits each after "colorimage": the square's red is there.
  const size_t image = ps.find("colorimage\n", ps.rfind("readhexstring"));
  ASSERT_NE(image, std::string::npos);
  std::string hex;
  for (size_t i = image + 11; i < ps.size() && ps.compare(i, 8, "showpage") != 0; ++i) {
    if (std::isxdigit(static_cast<unsigned char>(ps[i]))) hex += ps[i];
  }
  int redPixels = 0;
  for (size_t i = 0; i + 6 <= hex.size(); i += 6) {
    const unsigned long rgb = std::stoul(hex.substr(i, 6), nullptr, 16);
    if ((rgb >> 16) > 40 && ((rgb >> 8) & 0xFF) < 20 && (rgb & 0xFF) < 20) ++redPixels;
  }
  EXPECT_GT(redPixels, 1000);
  // Print asks with the print dialog; Cancel prints nothing more.
  fs::remove(file);
  ASSERT_TRUE(Send(cmd::kFilePrint));
  EXPECT_EQ(modals.opened, 1);
  EXPECT_FALSE(fs::exists(file));
}

// ---- the alpha presets -------------------------------------------------------------------

// Each item of the Alpha button's menu applies the alpha its label reads,
// whatever command number the item carries.
TEST_F(FrameWalkTest, EachAlphaPresetAppliesTheAlphaItsLabelReads) {
  const Kinds k = Populate();
  Select(k.shape2D);
  const std::map<std::string, uint32_t> kAlphaOfLabel = {
      {"100% - Opaque", 255}, {"90%", 229}, {"80%", 204}, {"70%", 178}, {"60%", 153}, {"50%", 127},
      {"40%", 102},           {"30%", 76},  {"20%", 51},  {"10%", 25},  {"0% - Transparent", 0}};
  std::unique_ptr<wxMenu> menu = frame_->Ribbon()->MakeDropDownMenu(ribbon_id::kAlpha);
  ASSERT_NE(menu, nullptr);
  std::set<std::string> seen;
  for (const wxMenuItem* item : menu->GetMenuItems()) {
    const std::string label = item->GetItemLabelText().utf8_string();
    const auto expected = kAlphaOfLabel.find(label);
    if (expected == kAlphaOfLabel.end()) {
      ADD_FAILURE() << "an alpha preset of no known label: " << label;
      continue;
    }
    seen.insert(label);
    // From another alpha first, so a preset that applies nothing shows.
    ASSERT_EQ(Core().SelectedObject()->SetMaterialColor(kOwnMaterialKey, 0x80FFFFFF), S_OK);
    ribbon::RibbonCommand preset;
    preset.id = frame_->Ribbon()->CommandOfWindow(item->GetId());
    preset.source = ribbon_id::kAlpha;
    ASSERT_TRUE(frame_->SendRibbonCommand(preset)) << label;
    PumpEvents();
    uint32_t colour = 0;
    ASSERT_EQ(Core().SelectedObject()->GetMaterialFill(kOwnMaterialKey, &colour, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(colour >> 24, expected->second) << label;
  }
  EXPECT_EQ(seen.size(), kAlphaOfLabel.size());
}

// ---- the walk ----------------------------------------------------------------------------

// The commands of every menu and of the ribbon file, for each kind of
// selection: an enabled command does its work (something shows or changes),
// every other is disabled; none is enabled that nothing handles.
TEST_F(FrameWalkTest, EveryCommandRunsItsWorkOrIsDisabled) {
  // Commands that leave the studio, hand the document to other programs or
  // open windows of the desktop are walked for their state only.
  const std::set<uint32_t> stateOnly = {
      cmd::kAppExit, cmd::kAppAbout, cmd::kHelpFinder, cmd::kFileNew, cmd::kFileOpen, cmd::kPlaylistEditorRun,
      cmd::kFilePrintDirect, cmd::kFilePrintPreview /* its own test */,
      // the player, screen saver settings, slot saves, packages, movies
      cmd::kPreviewPlay, cmd::kPreviewWindowed, cmd::kPreviewScreenSaver, cmd::kScreenSaverActiveSlots,
      cmd::kScreenSaverQuality, cmd::kScreenSaverEco, cmd::kScreenSaverUse, cmd::kFileSaveAsScreenSaver,
      cmd::kScreenSaverSave, cmd::kPublishScreenSaver, cmd::kPublishExport, cmd::kMovieCreate, cmd::kMovieCreateTest};
  // Commands whose work leaves no trace while nothing else changes: the
  // ribbon's selection edits and galleries, which apply the text or item they
  // are sent with.
  const auto needsInput = [](uint32_t id) {
    return id == ribbon::cmd::kInsertObject2D || id == ribbon::cmd::kInsertObject3D ||
           id == ribbon::cmd::kObjectPosition;
  };
  // The ribbon's value controls (edits, lists, colours, galleries, the alpha
  // presets) apply the value they show or are given: sent as they are, they
  // may well change nothing, so they are run for their handling only.
  std::set<uint32_t> keepsItsValue;
  for (const ribbon::RibbonCategory& category : frame_->Ribbon()->definition().categories) {
    for (const ribbon::RibbonPanel& panel : category.panels) {
      for (const ribbon::RibbonElement& element : panel.elements) {
        // A button with a drop-down only opens it (the alphas, the screen size).
        if (element.kind == ribbon::ElementKind::Edit || element.kind == ribbon::ElementKind::Combo ||
            element.kind == ribbon::ElementKind::ColourButton || element.kind == ribbon::ElementKind::GalleryButton ||
            element.menuId != 0 || !element.menu.empty()) {
          keepsItsValue.insert(element.command);
        }
      }
    }
  }
  for (uint32_t id = ribbon_id::kFirstAlphaPreset; id <= ribbon_id::kLastAlphaPreset; ++id) keepsItsValue.insert(id);
  // The alpha buttons inside the text groups open their presets too.
  for (uint32_t id : {ribbon_id::kAlpha, ribbon_id::kAlpha2, ribbon_id::kTitleAlpha, ribbon_id::kBodyAlpha,
                      ribbon_id::kFooterAlpha}) {
    keepsItsValue.insert(id);
  }

  std::set<uint32_t> commands;
  for (uint32_t id : frame_->Ribbon()->definition().Commands()) commands.insert(id);
  std::unique_ptr<wxMenu> canvasMenuHolder;
  {
    const Kinds k = Populate();
    Select(k.shape2D);
    studio_view::EditingCanvas::ContextMenu canvasMenu =
        studio_view::EditingCanvas::BuildContextMenu(&Core(), &frame_->CanvasOwner());
    for (const auto& [item, command] : canvasMenu.commands) commands.insert(command);
    for (const CdxDataObject* object : {static_cast<const CdxDataObject*>(k.shape2D), static_cast<const CdxDataObject*>(k.light)}) {
      std::unique_ptr<wxMenu> menu = Pane().MakeContextMenu(ItemOf(object));
      ASSERT_NE(menu, nullptr);
      std::function<void(wxMenu&)> collect = [&](wxMenu& m) {
        for (wxMenuItem* item : m.GetMenuItems()) {
          if (item->IsSubMenu()) collect(*item->GetSubMenu());
          else if (const uint32_t command = ObjectsPane::MenuCommand(item->GetId())) commands.insert(command);
        }
      };
      collect(*menu);
    }
  }
  ASSERT_GT(commands.size(), 150u);

  enum Kind { None, Shape2D, Object3D, Text3D, Light };
  const auto present = [this](const CdxDataObject* object) {
    for (const auto& o : Scene().ObjectList()) if (o.get() == object) return true;
    for (const auto& o : Scene().LightList()) if (o.get() == object) return true;
    return false;
  };
  int ran = 0;
  for (Kind kind : {None, Shape2D, Object3D, Text3D, Light}) {
    CdxDataObject* selected = nullptr;
    bool stale = true;  // the document as the last command left it
    for (uint32_t id : commands) {
      SCOPED_TRACE(::testing::Message() << "kind " << kind << " command " << id);
      if (stale) {
        // A fresh document when the last command took the selection away (Cut, Delete).
        if (selected == nullptr || !present(selected)) {
          AnswerYes(true);
          ASSERT_TRUE(manager_->FileNew());
          PumpEvents();
          const Kinds k = Populate();
          selected = kind == Shape2D ? k.shape2D : kind == Object3D ? k.object3D : kind == Text3D ? k.text3D
                     : kind == Light ? k.light : nullptr;
        }
        Select(selected);
        Core().UndoStack().Clear();
        Doc()->Modify(false);
        AnswerYes(false);
        stale = false;
      }
      const bool frameCommand = !ribbon::FindCommand(id);
      const bool enabled = StudioCommandEnabled(*frame_, id);
      if (ribbon::FindCommand(id)) {
        EXPECT_EQ(enabled, frame_->Router().StateOf(id).enabled);
      }
      if (!enabled || stateOnly.count(id)) continue;
      // The objects pane's Delete is the pane's own (the Delete key's work).
      if (id == cmd::kEditClear) continue;
      ScriptedModals modals;
      const Trace before = Now(0, id);
      if (frameCommand) {
        RunStudioCommand(*frame_, id);
      } else {
        ribbon::RibbonCommand command;
        command.id = id;
        command.galleryIndex = needsInput(id) ? 0 : -1;
        const bool taken = frame_->SendRibbonCommand(command);
        if (!keepsItsValue.count(id)) {
          EXPECT_TRUE(taken) << "enabled, but refused";
        }
      }
      PumpEvents();
      ASSERT_NE(Doc(), nullptr);
      const Trace after = Now(static_cast<int>(modals.titles.size()), id);
      ++ran;
      stale = true;
      // A choice that is already made (a checked screen shape) stays as it is.
      const bool alreadyChosen = before.checked.value_or(false) && after.checked.value_or(false);
      if (!keepsItsValue.count(id) && !alreadyChosen) {
        EXPECT_FALSE(before == after) << "enabled, but nothing happened";
      }
    }
  }
  EXPECT_GT(ran, 300);
}

}  // namespace
}  // namespace studio
