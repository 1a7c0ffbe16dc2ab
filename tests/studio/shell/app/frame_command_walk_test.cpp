// Every command of the studio reaches its work through the running main
// frame: the ribbon file's commands, the canvas's context menu and the objects
// pane's menus, for each kind of selection. Also what went dead before: the
// light's Material and Motion tabs, the album items' own edit and delete, one
// studio document across File New and File Open, the text dialogs' Insert
// menu, the dialogs' Help, the conditions' and the picture fields' menus, the
// picture-budget setting and printing.
#include <cxxabi.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/combobox.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/odcombo.h>
#include <wx/propgrid/propgrid.h>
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
#include <typeinfo>

#include "platform/core/text.h"
#include "scene_model/data_file.h"
#include "scene_model/mesh_shapes.h"
#include "scene_model/object_record.h"
#include "scene_model/record_stream.h"
#include "scene_model/scene_record.h"
#include "studio/commands/command_ids.h"
#include "studio/commands/window_ids.h"
#include "studio/dialogs/editors/album_dialogs.h"
#include "studio/dialogs/kit/dialog_kit.h"
#include "foundation/ui/wizard_base.h"
#include "studio/shell/app/config_doc.h"
#include "studio/shell/app/frame_commands.h"
#include "studio/shell/app/frame_view_owners.h"
#include "studio/shell/app/main_frame.h"
#include "studio/shell/app/shell_dialogs.h"
#include "studio/shell/app/shell_services.h"
#include "studio/shell/ribbon/ribbon_controls.h"
#include "studio/document/document_editors.h"
#include "studio/document/editor_values.h"
#include "studio/dialogs/effects/wx/effect_page_wx.h"
#include "studio/dialogs/effects/wx/grouped_check_list.h"
#include "studio/dialogs/effects/wx/text_mesh_dialog.h"
#include "studio/document/view/picture_cache.h"
#include "studio/document/properties/material_subsets.h"
#include "studio/document/properties/ribbon_edits.h"
#include "support/modal_closer.h"
#include "support/studio_prompt_fakes.h"
#include "support/studio_test_root.h"
#include "frame_test_support.h"
#include "wx_test_app.h"

using namespace scene_model;
using namespace studio::dialogs;
using namespace studio::document;
namespace cmd = studio::commands;

namespace studio::shell {
namespace {

namespace fs = std::filesystem;
using test_support::ModalCloser;

// The prompts as the walk sees them: each one's kind, in order ("error",
// "yes/no", "colour", ...); a colour or font prompt answers with another
// choice while `answer` is set, so the command's write-back runs.
struct PromptKinds {
  std::vector<std::string> kinds;
  bool answer = false;
  std::optional<std::string> file;  // the file prompts' answer; unset cancels them
};
class KindStudioPrompts : public test_support::FakeStudioPrompts {
 public:
  KindStudioPrompts(test_support::FramePromptLog& log, PromptKinds& kinds) : FakeStudioPrompts(log), k_(kinds) {}
  void Error(const wxString& text) override {
    k_.kinds.push_back("error");
    FakeStudioPrompts::Error(text);
  }
  void Info(const wxString& text) override {
    k_.kinds.push_back("info");
    FakeStudioPrompts::Info(text);
  }
  SaveAnswer AskSave(const wxString& text) override {
    k_.kinds.push_back("save?");
    return FakeStudioPrompts::AskSave(text);
  }
  bool AskYesNo(const wxString& text) override {
    k_.kinds.push_back("yes/no");
    return FakeStudioPrompts::AskYesNo(text);
  }
  wxString AskOpenPath(const wxString& text) override {
    k_.kinds.push_back("open path");
    return FakeStudioPrompts::AskOpenPath(text);
  }

 private:
  PromptKinds& k_;
};
class KindUiPrompts : public test_support::FakeUiPrompts {
 public:
  KindUiPrompts(test_support::EditorPromptLog& log, PromptKinds& kinds) : FakeUiPrompts(log), k_(kinds) {}
  PromptAnswer Ask(const std::u16string& text, PromptButtons buttons, PromptIcon icon) override {
    k_.kinds.push_back(buttons == PromptButtons::Ok ? "message" : "question");
    return FakeUiPrompts::Ask(text, buttons, icon);
  }
  std::optional<std::string> PromptForFile(const FilePromptRequest& request) override {
    k_.kinds.push_back("file");
    const std::optional<std::string> cancelled = FakeUiPrompts::PromptForFile(request);
    return k_.file ? k_.file : cancelled;
  }
  std::optional<std::string> PromptForFolder(const std::string& start) override {
    k_.kinds.push_back("folder");
    return FakeUiPrompts::PromptForFolder(start);
  }
  std::optional<uint32_t> ChooseColour(uint32_t current, bool full) override {
    k_.kinds.push_back("colour");
    FakeUiPrompts::ChooseColour(current, full);
    if (!k_.answer) return std::nullopt;
    return current == 0x00345678 ? 0x00876543 : 0x00345678;
  }
  std::optional<platform::LogFont> ChooseFont(const platform::LogFont& current) override {
    k_.kinds.push_back("font");
    FakeUiPrompts::ChooseFont(current);
    if (!k_.answer) return std::nullopt;
    platform::LogFont font = current;
    font.lfHeight = current.lfHeight == -40 ? -24 : -40;
    font.lfWeight = current.lfWeight == 700 ? 400 : 700;
    return font;
  }

 private:
  PromptKinds& k_;
};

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
    frame_->SetPrompts(std::make_unique<KindStudioPrompts>(frameAsked_, prompts_));
    frame_->SetEditorPrompts(std::make_unique<KindUiPrompts>(editorAsked_, prompts_));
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
  PromptKinds prompts_;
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
  ASSERT_TRUE(Send(commands::kMotionIntro));
  EXPECT_EQ(modals.opened, 1);
  const float before = k.light->values.introDelay.minimum;
  // The edit is on the object's and the light's Motion tab alike.
  int copies = 0;
  while (auto* delay = dynamic_cast<wxTextCtrl*>(ribbon.FindControl(studio::document::ribbon_id::kIntroDelay, copies))) {
    EXPECT_TRUE(delay->IsEnabled());
    delay->ChangeValue("3");
    ++copies;
  }
  ASSERT_GE(copies, 1);
  ribbon::RibbonCommand edit;
  edit.id = studio::document::ribbon_id::kIntroDelay;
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
    for (uint32_t id : {commands::kObjectTextEffectIntro, commands::kObjectTextEffectOutro, commands::kObjectTextPadding}) {
      EXPECT_EQ(frame_->Router().StateOf(id).enabled, row.enabled) << row.what << " " << id;
    }
  }
}

// Each text part's colour, alpha, font, child and alignment buttons are
// enabled while the object's own text has that line, and for a story album.
TEST_F(FrameWalkTest, TheTextPartButtonsFollowTheirLine) {
  const Kinds k = Populate();
  const uint32_t kButtons[3][7] = {
      {commands::kObjectTextTitleColour, commands::kObjectTextTitleAlpha, commands::kObjectTextTitleFont, commands::kObjectTextTitleChild,
       commands::kObjectTextTitleLeft, commands::kObjectTextTitleCenter, commands::kObjectTextTitleRight},
      {commands::kObjectTextBodyColour, commands::kObjectTextBodyAlpha, commands::kObjectTextBodyFont, commands::kObjectTextBodyChild,
       commands::kObjectTextBodyLeft, commands::kObjectTextBodyCenter, commands::kObjectTextBodyFooter},
      {commands::kObjectTextFooterColour, commands::kObjectTextFooterAlpha, commands::kObjectTextFooterFont,
       commands::kObjectTextFooterChild, commands::kObjectTextFooterLeft, commands::kObjectTextFooterCenter,
       commands::kObjectTextFooterRight}};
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
  ASSERT_TRUE(Send(commands::kEditCopy));  // Copy
  ASSERT_TRUE(Core().ClipboardValid());
  ASSERT_TRUE(Send(commands::kScreenPortrait1610));  // portrait 16:10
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
  ASSERT_TRUE(Send(commands::kEditPaste));
  EXPECT_EQ(Scene().ObjectList().size(), 1u);

  ASSERT_TRUE(manager_->OpenPath(wxString::FromUTF8(path)));
  PumpEvents();
  EXPECT_TRUE(Core().ClipboardValid());
  EXPECT_EQ(Core().ScreenShape(), shape);
  EXPECT_EQ(Scene().ObjectList().size(), 3u);
}

// ---- the scene an added object lands in ----------------------------------------------------

// Every command that adds an object or a light puts it into the current scene,
// here the second of two, and leaves the first as it was: the ribbon's
// inserts, both imports, and a paste of an object copied in the first scene.
TEST_F(FrameWalkTest, EveryAddingCommandLandsInTheCurrentScene) {
  Populate();
  CdxDataScene* first = Core().CurrentScene();
  Select(first->ObjectList().front().get());
  ASSERT_TRUE(Send(cmd::kEditCopy));
  ASSERT_TRUE(Core().ClipboardValid());
  Core().Record().SceneList().push_back(std::make_unique<CdxDataScene>());
  CdxDataScene* second = Core().Record().SceneList().back().get();
  Core().SetSelection(second, nullptr);
  frame_->SelectObject(nullptr, second, &Core().Record());
  frame_->RefreshDocumentTree();
  PumpEvents();
  ASSERT_EQ(Core().CurrentScene(), second);
  const std::string mesh = root_ + "/triangle.obj";
  std::ofstream(mesh) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  prompts_.file = mesh;
  struct Row {
    const char* what;
    uint32_t command;
    int gallery;
    bool light;
  };
  const Row rows[] = {
      {"2D shape", cmd::kInsertObject2D, 0, false},
      {"3D shape", cmd::kInsertObject3D, 0, false},
      {"3D text", cmd::kInsertObject3DText, 0, false},
      {"light", cmd::kSceneInsertLight, -1, true},
      {"import", cmd::kInsertObjectImport, -1, false},
      {"import shape only", cmd::kInsertObjectImportShapeOnly, -1, false},
      {"paste", cmd::kEditPaste, -1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const size_t firstObjects = first->ObjectList().size(), firstLights = first->LightList().size();
    const size_t objects = second->ObjectList().size(), lights = second->LightList().size();
    ribbon::RibbonCommand command;
    command.id = row.command;
    command.galleryIndex = row.gallery;
    ModalCloser hints;  // the import's hint about materials
    if (ribbon::FindCommand(row.command)) {
      ASSERT_TRUE(frame_->SendRibbonCommand(command));
    } else {
      RunStudioCommand(*frame_, row.command);
    }
    PumpEvents();
    ASSERT_EQ(Core().CurrentScene(), second);
    EXPECT_EQ(second->ObjectList().size(), objects + (row.light ? 0 : 1));
    EXPECT_EQ(second->LightList().size(), lights + (row.light ? 1 : 0));
    EXPECT_EQ(first->ObjectList().size(), firstObjects);
    EXPECT_EQ(first->LightList().size(), firstLights);
  }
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
  Pane().RunMenuCommand(Pane().ModelItem(picture), commands::kAlbumEdit);
  PumpEvents();
  ASSERT_EQ(modals.opened, 2);
  EXPECT_EQ(modals.titles.back(), "Picture Album");
  EXPECT_TRUE(showsName(pictureName));

  // Delete asks first: No keeps the album, Yes deletes that album and no other (one undo step).
  const int before = editorAsked_.calls;
  AnswerYes(false);
  Pane().RunMenuCommand(Pane().ModelItem(picture), commands::kAlbumDelete);
  PumpEvents();
  EXPECT_EQ(editorAsked_.calls, before + 1);
  EXPECT_EQ(Core().Record().TextureAlbumMap().size(), 2u);
  AnswerYes(true);
  const int undo = Core().UndoStack().Position();
  Pane().RunMenuCommand(Pane().ModelItem(picture), commands::kAlbumDelete);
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
      {"story albums manager", [&] { Send(commands::kTextAlbumManage); }, "topic=131407"},
      {"picture albums manager", [&] { Send(commands::kTextureAlbumManage); }, "topic=131402"},
      {"story album", [&] { frame_->ObjectsOwner().RunAlbumAction({AlbumAction::EditStoryAlbum, k.storyAlbum}); },
       "topic=131408"},
      {"picture album", [&] { frame_->ObjectsOwner().RunAlbumAction({AlbumAction::EditPictureAlbum, k.pictureAlbum}); },
       "topic=131403"},
      {"scene setup", [&] { Send(commands::kSceneSetup); }, "topic=131405"},
      {"scene reflections", [&] { Send(commands::kSceneReflections); }, "topic=131470"},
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
  std::vector<int> answers = {commands::WindowIdOf(commands::kTagCountdownDaily), commands::WindowIdOf(commands::kTagCountdownAnnual)};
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
    return commands::WindowIdOf(kPictureBackgrounds);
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
      {"scene reflections", [&] { Send(commands::kSceneReflections); },
       [&] {
         const ReflectionChoice c = FillReflections(Scene());
         return c.source == ReflectionChoice::Source::Picture ? c.pictureFile : u"";
       }},
      {"picture page",
       [&] {
         Select(k.shape2D);
         frame_->EditPropertyWithDialog(0xFFFF, 0x100007, nullptr);
       },
       [&] { return studio::document::PicturePathOf(*k.shape2D, u""); }},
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
    return commands::WindowIdOf(commands::kTagClockTime);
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
  ASSERT_TRUE(Send(commands::kObjectTextEdit));  // Edit Text Overlay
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
  for (const Row& row : {Row{std::nullopt, studio::document::PictureBudgetFromSetting(std::nullopt)},
                         Row{0u, studio::document::PictureBudgetFromSetting(0u)},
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
  for (uint32_t id : {commands::kFilePrintSetup, commands::kFilePrint, commands::kFilePrintDirect,
                      commands::kFilePrintPreview}) EXPECT_TRUE(frame_->Router().StateOf(id).enabled) << id;

  // The preview window shows the page, drawn with the scene's red square.
  ASSERT_TRUE(Send(commands::kFilePrintPreview));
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
  ASSERT_TRUE(Send(commands::kFilePrintDirect));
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
  ASSERT_TRUE(Send(commands::kFilePrint));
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
  std::unique_ptr<wxMenu> menu = frame_->Ribbon()->MakeDropDownMenu(studio::document::ribbon_id::kAlpha);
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
    preset.source = studio::document::ribbon_id::kAlpha;
    ASSERT_TRUE(frame_->SendRibbonCommand(preset)) << label;
    PumpEvents();
    uint32_t colour = 0;
    ASSERT_EQ(Core().SelectedObject()->GetMaterialFill(kOwnMaterialKey, &colour, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(colour >> 24, expected->second) << label;
  }
  EXPECT_EQ(seen.size(), kAlphaOfLabel.size());
}

// ---- OK through each dialog family's write-back ---------------------------------------------

// The document as saved: every record, not a few fields. Written from a copy
// so the document's own folder and save flags stay as they are.
std::vector<uint8_t> SavedBytes(const CdxDataFile& record) {
  CdxDataFile copy;
  copy.CopyFrom(record);
  MemoryStream stream;
  EXPECT_EQ(copy.Write(&stream, 0, &copy.Embedded()), S_OK);
  return stream.Bytes();
}

// A dialog by what it is, since every dialog carries the product's name as
// its title: its class, or for a property sheet the classes of its pages.
std::string ClassName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  free(demangled);
  const size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}
// The effect editors are one class for every stage, the album managers one for
// both kinds: those go by class and what they edit ("CppWizPropertyEffect:MotionOutro").
const char* EffectKindName(studio::dialogs::EffectPageKind kind) {
  using K = studio::dialogs::EffectPageKind;
  switch (kind) {
    case K::MotionIntro: return "MotionIntro";
    case K::MotionMain: return "MotionMain";
    case K::MotionOutro: return "MotionOutro";
    case K::MaterialIntro: return "MaterialIntro";
    case K::MaterialMain: return "MaterialMain";
    case K::MaterialOutro: return "MaterialOutro";
    case K::OverlayIntro: return "OverlayIntro";
    case K::OverlayOutro: return "OverlayOutro";
    case K::ObjectStyles: return "ObjectStyles";
  }
  return "?";
}
std::string PageName(wxWindow* page) {
  std::string name = ClassName(typeid(*page));
  if (auto* effect = dynamic_cast<studio::dialogs::CppWizPropertyEffect*>(page)) {
    name += std::string(":") + EffectKindName(effect->Page().Values().kind);
  }
  return name;
}
std::string DialogName(wxDialog& dialog) {
  if (auto* sheet = dynamic_cast<studio::dialogs::PropertySheet*>(&dialog)) {
    std::string pages;
    for (int i = 0; i < sheet->PageCount(); ++i) pages += (i ? "+" : "") + PageName(sheet->Page(i));
    return pages;
  }
  if (auto* wizard = dynamic_cast<nsTolvar::CpsWizardBase*>(&dialog)) {
    std::string pages;
    for (int i = 0; i < wizard->PageCount(); ++i) pages += (i ? "+" : "") + PageName(wizard->Page(i));
    return pages;
  }
  if (auto* albums = dynamic_cast<studio::dialogs::CdlgAlbumManager*>(&dialog)) {
    return albums->AlbumKind() == studio::dialogs::CdlgAlbumManager::Kind::Story ? "CdlgAlbumManager:Story"
                                                                               : "CdlgAlbumManager:Picture";
  }
  if (dynamic_cast<wxMessageDialogBase*>(&dialog)) return "message box";
  if (dynamic_cast<wxFileDialog*>(&dialog)) return "file dialog";
  // A plain dialog around a book goes by its pages.
  if (auto* book = FindChild<wxBookCtrlBase>(&dialog); book && typeid(dialog) == typeid(wxDialog)) {
    std::string pages;
    for (size_t i = 0; i < book->GetPageCount(); ++i) pages += (i ? "+" : "") + ClassName(typeid(*book->GetPage(i)));
    return pages;
  }
  return ClassName(typeid(dialog));
}

// Cancels every modal dialog before it shows, keeping each one's name.
class NamedModals : public wxModalDialogHook {
 public:
  NamedModals() { Register(); }
  ~NamedModals() override { Unregister(); }
  NamedModals(const NamedModals&) = delete;
  NamedModals& operator=(const NamedModals&) = delete;
  std::vector<std::string> names;

 protected:
  int Enter(wxDialog* dialog) override {
    names.push_back(DialogName(*dialog));
    return wxID_CANCEL;
  }
  void Exit(wxDialog*) override {}
};

// Each family of the walk's dialogs, answered with OK after an edit as a user
// makes it, writes the field the edit names into the saved document. (The
// conditions, the picture fields, the text overlay, the slot chooser and the
// material list have their own tests.)
TEST_F(FrameWalkTest, EachDialogFamilyWritesItsFieldOnOK) {
  const Kinds k = Populate();
  const auto press = [](wxDialog& dialog, int id) {
    auto* button = wxDynamicCast(dialog.FindWindow(id), wxButton);
    if (!button) return false;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
    return true;
  };
  // The first edit the user can type into that `which` accepts.
  const auto typeInto = [](wxDialog& dialog, const std::function<bool(wxTextCtrl*)>& which, const char* text) {
    wxTextCtrl* edit = FindChild<wxTextCtrl>(&dialog, [&](wxTextCtrl* e) {
      return e->IsShownOnScreen() && e->IsEnabled() && e->IsEditable() && which(e);
    });
    if (!edit) return false;
    edit->SetValue(text);
    return true;
  };
  const auto any = [](wxTextCtrl*) { return true; };
  // A click on the first check box, or another row of the first list, with the event a click sends.
  const auto tick = [](wxDialog& dialog) {
    wxCheckBox* box = FindChild<wxCheckBox>(&dialog, [](wxCheckBox* b) { return b->IsShownOnScreen() && b->IsEnabled(); });
    if (!box) return false;
    box->SetValue(!box->GetValue());
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(box->GetValue());
    box->GetEventHandler()->ProcessEvent(event);
    return true;
  };
  const auto nextRow = [](wxDialog& dialog) {
    wxChoice* list = FindChild<wxChoice>(&dialog, [](wxChoice* c) { return c->IsShownOnScreen() && c->IsEnabled() && c->GetCount() > 1; });
    if (!list) return false;
    list->SetSelection(list->GetSelection() == 1 ? 0 : 1);
    wxCommandEvent event(wxEVT_CHOICE, list->GetId());
    event.SetEventObject(list);
    event.SetInt(list->GetSelection());
    list->GetEventHandler()->ProcessEvent(event);
    return true;
  };
  // The effect editors: a timing in the grid as typed, the first of those the stage has.
  // Each a value of its own, so a stage sharing its field with the one before still changes.
  float typed = 4.0f;
  const auto effectTiming = [&typed](wxDialog& d) {
    auto* sheet = dynamic_cast<nsTolvar::CpsWizardBase*>(&d);
    auto* page = sheet && sheet->PageCount() ? dynamic_cast<studio::dialogs::CppWizPropertyEffect*>(sheet->Page(0)) : nullptr;
    if (!page) return false;
    for (EffectField field : {EffectField::Delay, EffectField::Duration, EffectField::Speed, EffectField::MainRange,
                              EffectField::CycleDelay}) {
      if (wxPGProperty* item = page->ItemOf(field)) {
        typed += 0.5f;
        page->Grid()->SetPropertyValueString(item, wxString::FromCDouble(typed));
        return true;
      }
    }
    return false;
  };
  // The styles: the first item the user may tick or clear, with the space key.
  const auto effectTick = [](wxDialog& d) {
    auto* sheet = dynamic_cast<nsTolvar::CpsWizardBase*>(&d);
    auto* page = sheet && sheet->PageCount() ? dynamic_cast<studio::dialogs::CppWizPropertyEffect*>(sheet->Page(0)) : nullptr;
    if (!page || !page->List()) return false;
    studio::dialogs::GroupedCheckList& list = *page->List();
    for (size_t item = 0; item < list.ItemCount(); ++item) {
      if (list.IsItemLocked(item) || list.RowOfItem(item) < 0) continue;
      const bool was = list.IsItemChecked(item);
      list.SetSelection(list.RowOfItem(item));
      wxKeyEvent space(wxEVT_KEY_DOWN);
      space.m_keyCode = WXK_SPACE;
      space.SetEventObject(&list);
      list.GetEventHandler()->ProcessEvent(space);
      return list.IsItemChecked(item) != was;
    }
    return false;
  };
  // The overlay effects want an object with its own text.
  {
    CdxDataText text;
    const std::u16string title = u"Title", body = u"Body", footer = u"Footer";
    text.SetLines(&title, &body, &footer);
    k.shape2D->SetOverlayText(&text);
  }
  // A child object for the text parts' child buttons to choose.
  Scene().UpdateObjectId(k.text3D, true);
  const ObjectValues object3D = k.object3D->values;
  const uint32_t order = Scene().drawingOrderFlags;
  const uint32_t reflectionSize = Scene().Reflections().ReflectionSize();
  struct Row {
    const char* what;
    CdxDataObject* select;
    uint32_t command;
    const char* dialog;
    std::function<bool(wxDialog&)> edit;
    std::function<bool()> written;
  };
  const Row rows[] = {
      {"file properties", nullptr, commands::kFileProperties, "CdlgFileProperties",
       [&](wxDialog& d) { return typeInto(d, any, "Walk Title"); },
       [&] {
         const CdxDataFile& r = Core().Record();
         for (const std::u16string* field : {&r.title, &r.author, &r.subject, &r.comments, &r.copyright}) {
           if (*field == u"Walk Title") return true;
         }
         return false;
       }},
      {"rename", k.shape2D, commands::kObjectRename, "CdlgNameEdit", [&](wxDialog& d) { return typeInto(d, any, "Renamed"); },
       [&] { return Core().SelectedObject() && Core().SelectedObject()->name == u"Renamed"; }},
      {"motion intro", k.object3D, commands::kMotionIntro, "CppWizPropertyEffect:MotionIntro",
       [&](wxDialog& d) {
         auto* sheet = dynamic_cast<nsTolvar::CpsWizardBase*>(&d);
         auto* page = sheet && sheet->PageCount() ? dynamic_cast<studio::dialogs::CppWizPropertyEffect*>(sheet->Page(0)) : nullptr;
         wxPGProperty* delay = page ? page->ItemOf(EffectField::Delay) : nullptr;
         if (!delay) return false;
         page->Grid()->SetPropertyValueString(delay, "4.5");
         return true;
       },
       [&] { return Core().SelectedObject()->values.introDelay.minimum == 4.5f; }},
      {"scene setup", nullptr, commands::kSceneSetup, "CdlgSceneSetup", tick,
       [&] { return Scene().drawingOrderFlags != order; }},
      {"scene reflections", nullptr, commands::kSceneReflections, "CdlgSceneReflections", nextRow,
       [&] { return Scene().Reflections().ReflectionSize() != reflectionSize; }},
      {"3D text", k.text3D, commands::kObjectEditText, "CdlgTextMesh",
       [&](wxDialog& d) {
         auto* mesh = dynamic_cast<studio::dialogs::CdlgTextMesh*>(&d);
         if (!mesh) return false;
         mesh->TextBox()->SetValue("Walk Text");
         return true;
       },
       [&] { return Core().SelectedObject() && FillTextMesh(*Core().SelectedObject()).text == u"Walk Text"; }},
      // Each stage's editor writes its own stage.
      {"motion main", k.object3D, commands::kMotionMain, "CppWizPropertyEffect:MotionMain", effectTiming,
       [&] { return k.object3D->values.mainSpeed.Differs(object3D.mainSpeed) || k.object3D->values.mainRange.Differs(object3D.mainRange); }},
      {"motion outro", k.object3D, commands::kMotionOutro, "CppWizPropertyEffect:MotionOutro", effectTiming,
       [&] { return k.object3D->values.outroDelay.minimum == typed; }},
      {"material intro", k.object3D, commands::kMaterialIntro, "CppWizPropertyEffect:MaterialIntro", effectTiming, [] { return true; }},
      {"material main", k.object3D, commands::kMaterialMain, "CppWizPropertyEffect:MaterialMain", effectTiming, [] { return true; }},
      {"material outro", k.object3D, commands::kMaterialOutro, "CppWizPropertyEffect:MaterialOutro", effectTiming, [] { return true; }},
      {"base material intro", k.object3D, commands::kBaseMaterialIntro, "CppWizPropertyEffect:MaterialIntro", effectTiming, [] { return true; }},
      {"base material outro", k.object3D, commands::kBaseMaterialOutro, "CppWizPropertyEffect:MaterialOutro", effectTiming, [] { return true; }},
      {"overlay intro", k.shape2D, commands::kObjectTextEffectIntro, "CppWizPropertyEffect:OverlayIntro", effectTiming, [] { return true; }},
      {"overlay outro", k.shape2D, commands::kObjectTextEffectOutro, "CppWizPropertyEffect:OverlayOutro", effectTiming, [] { return true; }},
      {"styles", k.object3D, commands::kObjectStyles, "CppWizPropertyEffect:ObjectStyles", effectTick,
       [&] { return k.object3D->values.objectFlags != object3D.objectFlags; }},
      // The title's child: the one child object, on the title and no other part.
      {"title child", k.shape2D, commands::kObjectTextTitleChild, "CdlgObjectSelect", nextRow,
       [&] {
         const auto& children = k.shape2D->values.backgroundChildId;
         return children[0] == k.text3D->values.childId && children[1] == 0 && children[2] == 0;
       }},
  };
  for (const Row& row : rows) {
    Select(row.select);
    bool edited = false;
    std::string opened;
    ModalCloser modals;
    modals.step = [&](wxDialog& dialog) {
      opened = DialogName(dialog);
      edited = row.edit(dialog);
      if (!press(dialog, wxID_OK) && !press(dialog, wxID_APPLY)) {
        ADD_FAILURE() << row.what << ": no OK";
        dialog.EndModal(wxID_CANCEL);
      }
    };
    const std::vector<uint8_t> before = SavedBytes(Core().Record());
    if (ribbon::FindCommand(row.command)) {
      ASSERT_TRUE(Send(row.command)) << row.what;
    } else {
      RunStudioCommand(*frame_, row.command);
      PumpEvents();
    }
    EXPECT_EQ(modals.opened, 1) << row.what;
    if (row.dialog) {
      EXPECT_EQ(opened, row.dialog) << row.what;
    }
    EXPECT_TRUE(edited) << row.what << ": nothing to edit";
    EXPECT_TRUE(row.written()) << row.what;
    EXPECT_TRUE(SavedBytes(Core().Record()) != before) << row.what << ": the saved document is as it was";
  }
}

// Every field an effect editor's grid lets the user change, typed or toggled
// with a value of its own, is written on OK: the editor opened again shows
// each as it was left (the stage's delay, duration, speed, ranges, offsets,
// turns and cycles alike).
TEST_F(FrameWalkTest, EveryEffectFieldIsWrittenOnOK) {
  const Kinds k = Populate();
  {
    CdxDataText text;
    const std::u16string title = u"Title", body = u"Body", footer = u"Footer";
    text.SetLines(&title, &body, &footer);
    k.shape2D->SetOverlayText(&text);
  }
  struct Row {
    const char* what;
    CdxDataObject* select;
    uint32_t command;
  };
  const Row rows[] = {
      {"motion intro", k.object3D, commands::kMotionIntro},
      {"motion main", k.object3D, commands::kMotionMain},
      {"motion outro", k.object3D, commands::kMotionOutro},
      {"material intro", k.object3D, commands::kMaterialIntro},
      {"material main", k.object3D, commands::kMaterialMain},
      {"material outro", k.object3D, commands::kMaterialOutro},
      {"base material intro", k.object3D, commands::kBaseMaterialIntro},
      {"base material outro", k.object3D, commands::kBaseMaterialOutro},
      {"overlay intro", k.shape2D, commands::kObjectTextEffectIntro},
      {"overlay outro", k.shape2D, commands::kObjectTextEffectOutro},
      {"styles", k.object3D, commands::kObjectStyles},
      {"light motion intro", k.light, commands::kMotionIntro},
  };
  constexpr int kLastField = static_cast<int>(EffectField::CycleDelay);
  // Opens the row's editor, runs `step` on its page and closes it with OK or Cancel.
  const auto run = [&](const Row& row, const std::function<void(CppWizPropertyEffect&)>& step, bool ok) {
    Select(row.select);
    bool found = false;
    ModalCloser modals;
    modals.step = [&](wxDialog& d) {
      auto* sheet = dynamic_cast<nsTolvar::CpsWizardBase*>(&d);
      auto* page = sheet && sheet->PageCount() ? dynamic_cast<CppWizPropertyEffect*>(sheet->Page(0)) : nullptr;
      if (page) {
        found = true;
        step(*page);
      }
      auto* finish = wxDynamicCast(d.FindWindow(wxID_APPLY), wxButton);
      if (!ok || !page || !finish) {
        d.EndModal(wxID_CANCEL);
        return;
      }
      wxCommandEvent event(wxEVT_BUTTON, wxID_APPLY);
      event.SetEventObject(finish);
      finish->GetEventHandler()->ProcessEvent(event);
    };
    if (ribbon::FindCommand(row.command)) {
      ASSERT_TRUE(Send(row.command));
    } else {
      RunStudioCommand(*frame_, row.command);
      PumpEvents();
    }
    EXPECT_TRUE(found) << "no effect editor";
  };
  int value = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::map<int, wxString> typed;
    run(row, [&](CppWizPropertyEffect& page) {
      wxPropertyGrid* grid = page.Grid();
      for (int f = 0; f <= kLastField; ++f) {
        wxPGProperty* item = page.ItemOf(static_cast<EffectField>(f));
        if (!item || !item->IsEnabled()) continue;
        // An overlay that does not scroll keeps no duration (nothing lasts).
        if (row.select == k.shape2D && static_cast<EffectField>(f) == EffectField::Duration &&
            page.Page().Values().scrollMode <= 0xFFFF) {
          continue;
        }
        const wxString before = item->GetValueAsString();
        if (dynamic_cast<wxBoolProperty*>(item)) {
          grid->SetPropertyValue(item, !item->GetValue().GetBool());
        } else {
          // Each field a value of its own, a quarter apart (whole numbers for counts).
          for (int tries = 0; tries < 4 && item->GetValueAsString() == before; ++tries) {
            ++value;
            const wxString text = dynamic_cast<wxUIntProperty*>(item)
                                      ? wxString::Format("%d", value % 7 + 2)
                                      : wxString::FromCDouble(1.0 + (value % 12) * 0.25);
            grid->SetPropertyValueString(item, text);
          }
        }
        EXPECT_NE(item->GetValueAsString(), before) << item->GetLabel() << " took no other value";
        typed[f] = item->GetValueAsString();
      }
    }, true);
    EXPECT_FALSE(typed.empty()) << "no field to change";
    std::map<int, wxString> shown;
    run(row, [&](CppWizPropertyEffect& page) {
      for (const auto& [f, text] : typed) {
        if (wxPGProperty* item = page.ItemOf(static_cast<EffectField>(f))) shown[f] = item->GetValueAsString();
      }
    }, false);
    for (const auto& [f, text] : typed) {
      EXPECT_EQ(shown[f], text) << "field " << f << " was not written";
    }
  }
}

// ---- the walk ----------------------------------------------------------------------------

// What a command is expected to do, as a user would see it.
enum class Does {
  Document,   // the saved document changes
  Dialog,     // the dialog named opens
  Prompt,     // the prompt named is asked ("file", "yes/no", ...)
  Clipboard,  // the clipboard takes an object
  Selection,  // another object is selected
  Screen,     // the simulated screen shape changes
  View,       // a pane, bar, ruler or check changes
  Launch,     // a web page opens
  Arms,       // a drop-down button: opens its menu, whose items the walk runs themselves
  Shows,      // a read-only field: always disabled, it shows a value the other controls set
  Elsewhere,  // leaves the studio or starts another program: state only here, its own test runs it
};

struct Expect {
  uint32_t id;
  Does does;
  // The dialog's class (or its pages'), the prompt's kind, the fields that
  // change ("name,flags"), or where its work is tested.
  const char* what = "";
};

// clang-format off
const Expect kExpected[] = {
#include "frame_walk_expected.inc"
};
// clang-format on

const char* DoesName(Does does) {
  static const char* const kNames[] = {"Document", "Dialog", "Prompt", "Clipboard", "Selection", "Screen",
                                       "View", "Launch", "Arms", "Shows", "Elsewhere"};
  return kNames[static_cast<int>(does)];
}

// The fields a Document row may name, read as their stored bytes: of the
// selected object (all its materials), or of the scene.
template <typename T>
std::string Raw(const T& value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}
using Probe = std::pair<const char*, std::function<std::string(StudioDocument&)>>;
const std::vector<Probe>& Probes() {
  static const std::vector<Probe> kProbes = [] {
    std::vector<Probe> probes;
    const auto object = [&probes](const char* name, std::function<std::string(const CdxDataObject&)> read) {
      probes.emplace_back(name, [read](StudioDocument& d) {
        return d.SelectedObject() ? read(*d.SelectedObject()) : std::string("none");
      });
    };
    // One field of every material the object has, its own first.
    const auto material = [&object](const char* name, std::function<std::string(const MaterialFields&)> read) {
      object(name, [read](const CdxDataObject& o) {
        std::string all = read(o.ownMaterial.Fields());
        for (const auto& [key, subset] : o.subsetMaterials) all += Raw(key) + (subset ? read(subset->Fields()) : "-");
        return all;
      });
    };
    object("name", [](const CdxDataObject& o) { return platform::Utf16ToUtf8(o.name); });
    object("flags", [](const CdxDataObject& o) { return Raw(o.values.objectFlags); });
    object("child", [](const CdxDataObject& o) { return Raw(o.values.childId); });
    static const char* const kAxes[][3] = {{"position.x", "position.y", "position.z"},
                                           {"scale.x", "scale.y", "scale.z"},
                                           {"rotation.x", "rotation.y", "rotation.z"},
                                           {"orientation.x", "orientation.y", "orientation.z"}};
    for (int axis = 0; axis < 3; ++axis) {
      object(kAxes[0][axis], [axis](const CdxDataObject& o) { return Raw(o.values.position[axis]); });
      object(kAxes[1][axis], [axis](const CdxDataObject& o) { return Raw(o.values.scale[axis]); });
      object(kAxes[2][axis], [axis](const CdxDataObject& o) { return Raw(o.values.rotation[axis]); });
      object(kAxes[3][axis], [axis](const CdxDataObject& o) { return Raw(o.values.orientation[axis]); });
    }
    object("scaleBy", [](const CdxDataObject& o) { return Raw(o.values.scaleBy); });
    object("quantity", [](const CdxDataObject& o) { return Raw(o.values.baseQuantity) + Raw(o.values.quantityStep); });
    object("intro", [](const CdxDataObject& o) {
      return Raw(o.values.introDelay) + Raw(o.values.introDuration) + Raw(o.values.introSpeed);
    });
    object("main", [](const CdxDataObject& o) { return Raw(o.values.mainSpeed) + Raw(o.values.mainRange); });
    object("outro", [](const CdxDataObject& o) {
      return Raw(o.values.outroDelay) + Raw(o.values.outroDuration) + Raw(o.values.outroSpeed);
    });
    object("cycle", [](const CdxDataObject& o) { return Raw(o.values.cycleDelay) + Raw(o.values.cycleCount); });
    static const char* const kParts[][4] = {{"align.title", "colour.title", "alpha.title", "font.title"},
                                            {"align.body", "colour.body", "alpha.body", "font.body"},
                                            {"align.footer", "colour.footer", "alpha.footer", "font.footer"}};
    for (int part = 0; part < 3; ++part) {
      object(kParts[part][0], [part](const CdxDataObject& o) { return Raw(o.values.textAlignment[part]); });
      object(kParts[part][1], [part](const CdxDataObject& o) { return Raw(o.values.textColour[part] & 0xFFFFFF); });
      object(kParts[part][2], [part](const CdxDataObject& o) { return Raw(o.values.textColour[part] >> 24); });
      object(kParts[part][3], [part](const CdxDataObject& o) {
        const CdxDataFont& f = o.fonts[part];
        return Raw(f.Style()) + Raw(f.Weight()) + Raw(f.Size()) + platform::Utf16ToUtf8(f.FaceName());
      });
    }
    object("mesh.variable", [](const CdxDataObject& o) { return Raw(o.mesh.shapeVariable); });
    object("materials", [](const CdxDataObject& o) { return Raw(o.subsetMaterials.size()); });
    material("fill.type", [](const MaterialFields& m) { return Raw(m.fillType); });
    material("colour", [](const MaterialFields& m) { return Raw(m.colour & 0xFFFFFF); });
    material("alpha", [](const MaterialFields& m) { return Raw(m.colour >> 24); });
    material("colour2", [](const MaterialFields& m) { return Raw(m.colour2 & 0xFFFFFF); });
    material("alpha2", [](const MaterialFields& m) { return Raw(m.colour2 >> 24); });
    material("fill.angle", [](const MaterialFields& m) { return Raw(m.fillAngle); });
    material("lighting", [](const MaterialFields& m) { return Raw(m.lighting); });
    material("specular.colour", [](const MaterialFields& m) { return Raw(m.specularColour); });
    material("specular.power", [](const MaterialFields& m) { return Raw(m.specularPower); });
    material("reflectivity", [](const MaterialFields& m) { return Raw(m.reflectivity); });
    probes.emplace_back("objects", [](StudioDocument& d) {
      return d.CurrentScene() ? Raw(d.CurrentScene()->ObjectList().size()) : std::string();
    });
    probes.emplace_back("lights", [](StudioDocument& d) {
      return d.CurrentScene() ? Raw(d.CurrentScene()->LightList().size()) : std::string();
    });
    probes.emplace_back("background", [](StudioDocument& d) {
      return d.CurrentScene() ? Raw(d.CurrentScene()->backgroundColour) : std::string();
    });
    probes.emplace_back("ambient", [](StudioDocument& d) {
      return d.CurrentScene() ? Raw(d.CurrentScene()->ambientColour) : std::string();
    });
    return probes;
  }();
  return kProbes;
}

void CollectElements(const std::vector<ribbon::RibbonElement>& elements,
                     std::map<uint32_t, const ribbon::RibbonElement*>& out) {
  for (const ribbon::RibbonElement& element : elements) {
    if (element.command != 0) out.emplace(element.command, &element);
    CollectElements(element.menu, out);
  }
}

// The selections the walk runs every command in. Rich is a 2D shape with its
// own title, body and footer, a linear gradient, a second material chosen in
// the material list, a scene without a light, the message bar showing, an
// object on the clipboard and an undo history both ways; Variable is a 3D shape with a shape variable.
bool IsTextAlignment(uint32_t id) {
  static const std::set<uint32_t> kAlignments = {
      commands::kObjectTextTitleLeft,  commands::kObjectTextTitleCenter,  commands::kObjectTextTitleRight,
      commands::kObjectTextBodyLeft,   commands::kObjectTextBodyCenter,   commands::kObjectTextBodyFooter,
      commands::kObjectTextFooterLeft, commands::kObjectTextFooterCenter, commands::kObjectTextFooterRight};
  return kAlignments.count(id) != 0;
}

enum WalkKind { None, Shape2D, Object3D, Text3D, Light, Rich, Variable };
const char* const kWalkKindNames[] = {"nothing", "2D shape", "3D object", "3D text", "light", "rich", "variable"};

class FrameCommandWalk : public FrameWalkTest {
 protected:
  struct Seen {
    std::vector<uint8_t> bytes;
    int32_t shape = 0;
    bool clipboard = false;
    std::u16string clipboardName;
    const void* selected = nullptr;
    std::optional<bool> checked;
    int panes = 0;
    bool status = false, ruler = false, bar = false;
    size_t windows = 0, asked = 0;
    int launched = 0, undo = 0;
    std::vector<std::string> probes;
    std::optional<CdxDataObject> object;  // a copy of the selected one
    uint32_t background = 0, ambient = 0;
  };
  Seen Look(uint32_t id) {
    Seen s;
    s.bytes = SavedBytes(Core().Record());
    s.shape = Core().ScreenShape();
    s.clipboard = Core().ClipboardValid();
    if (s.clipboard) s.clipboardName = Core().Clipboard().name;
    s.selected = Core().SelectedObject();
    if (ribbon::FindCommand(id)) s.checked = frame_->Router().StateOf(id).checked;
    for (int pane : {kPaneObjects, kPaneGeneral, kPaneAxis}) s.panes = s.panes * 2 + frame_->IsPaneShown(pane);
    s.status = frame_->GetStatusBar() && frame_->GetStatusBar()->IsShown();
    s.ruler = frame_->CanvasOwner().Canvas() && frame_->CanvasOwner().Canvas()->RulerShown();
    s.bar = MessageBarShown(frame_);
    s.windows = wxTopLevelWindows.size();
    s.asked = prompts_.kinds.size();
    s.launched = launched_;
    s.undo = Core().UndoStack().Position();
    for (const Probe& probe : Probes()) s.probes.push_back(probe.second(Core()));
    if (Core().SelectedObject()) s.object.emplace(*Core().SelectedObject());
    if (Core().CurrentScene()) {
      s.background = Scene().backgroundColour;
      s.ambient = Scene().ambientColour;
    }
    return s;
  }

  // Fields a command changes beside those its row names, as the user asked for them.
  static bool AlsoChanges(uint32_t id, const std::string& field) {
    static const std::multimap<uint32_t, std::string> kAlso = {};
    const auto [first, last] = kAlso.equal_range(id);
    return std::any_of(first, last, [&](const auto& row) { return row.second == field; });
  }

  // What the check mark of `id` must read, from what the user sees; none for
  // a command whose mark follows nothing the walk can see.
  static std::optional<bool> MarkShouldRead(uint32_t id, const Seen& seen) {
    const auto flags = [&] { return seen.object ? seen.object->values.objectFlags : 0u; };
    switch (id) {
      case commands::kViewRuler: return seen.ruler;
      case commands::kViewStatusBar: return seen.status;
      case commands::kViewCaptionBar: return seen.bar;
      case commands::kObjectVisible: return (flags() & kObjectFlagHidden) == 0;
      case commands::kObjectBackground: return (flags() & kObjectLayerBackground) != 0;
      case commands::kObjectForeground: return (flags() & kObjectLayerForeground) == kObjectLayerForeground;
      case commands::kObjectChild: return seen.object && seen.object->values.childId != 0;
      default: break;
    }
    static const std::map<uint32_t, int32_t> kScreens = {
        {commands::kScreenAuto, 0},         {commands::kScreenLandscape43, 1}, {commands::kScreenLandscape169, 2},
        {commands::kScreenLandscape1610, 3}, {commands::kScreenPortrait43, 4},  {commands::kScreenPortrait169, 5},
        {commands::kScreenPortrait1610, 6}};
    if (const auto screen = kScreens.find(id); screen != kScreens.end()) return seen.shape == screen->second;
    return std::nullopt;
  }

  // The amount a command gives, as the arrangement commands and the ribbon's
  // buttons name it: what is wrong, or nothing.
  static std::string WrongAmount(uint32_t id, const Seen& before, const Seen& after, const ribbon::RibbonCommand& given) {
    std::stringstream wrong;
    const uint32_t rgb = given.colour.value_or(0) & 0xFFFFFF;
    if (id == commands::kSceneBackgroundColour && (after.background & 0xFFFFFF) != rgb) wrong << "background " << std::hex << after.background;
    if (id == commands::kSceneAmbientColour && (after.ambient & 0xFFFFFF) != rgb) wrong << "ambient " << std::hex << after.ambient;
    if (!before.object || !after.object) return wrong.str();
    const ObjectValues& was = before.object->values;
    const ObjectValues& now = after.object->values;
    const auto moved = [&](const char* what, const ValueRange& from, const ValueRange& to, float step) {
      // Both ends move by the step; the flags stay.
      const float minimum = std::abs(from.minimum + step) < 0.00001f ? 0.0f : from.minimum + step;
      const float maximum = std::abs(from.maximum + step) < 0.00001f ? 0.0f : from.maximum + step;
      if (std::abs(to.minimum - minimum) > 1e-5f || std::abs(to.maximum - maximum) > 1e-5f || to.set != from.set || to.second != from.second) {
        wrong << what << " went from " << from.minimum << ".." << from.maximum << " to " << to.minimum << ".." << to.maximum
              << ", not by " << step << "; ";
      }
    };
    constexpr float kTurn = 0.19634955f;  // a sixteenth of a half turn
    constexpr float kGrow = 0.05f;
    struct Step {
      uint32_t id;
      int field;  // 0 scale, 1 orientation
      int axis;
      float step;
    };
    static const Step kSteps[] = {
        {commands::kObjectScaleXPos, 0, 0, kGrow},           {commands::kObjectScaleXNeg, 0, 0, -kGrow},
        {commands::kObjectScaleYPos, 0, 1, kGrow},           {commands::kObjectScaleYNeg, 0, 1, -kGrow},
        {commands::kObjectScaleZPos, 0, 2, kGrow},           {commands::kObjectScaleZNeg, 0, 2, -kGrow},
        {commands::kRotateXClockwise, 1, 0, kTurn},          {commands::kRotateXCounterClockwise, 1, 0, -kTurn},
        {commands::kRotateYClockwise, 1, 1, kTurn},          {commands::kRotateYCounterClockwise, 1, 1, -kTurn},
        {commands::kRotateZClockwise, 1, 2, kTurn},          {commands::kRotateZCounterClockwise, 1, 2, -kTurn},
    };
    for (const Step& step : kSteps) {
      if (step.id != id) continue;
      // Every axis of the field: the others keep their values.
      for (int axis = 0; axis < 3; ++axis) {
        const float by = axis == step.axis ? step.step : 0.0f;
        if (step.field == 0) moved("scale", was.scale[axis], now.scale[axis], by);
        else moved("orientation", was.orientation[axis], now.orientation[axis], by);
      }
    }
    // The text alignments: the part and the alignment each button gives (the
    // footer's names say the opposite side).
    static const std::map<uint32_t, std::pair<int, uint32_t>> kAlignments = {
        {commands::kObjectTextTitleLeft, {0, 0}},   {commands::kObjectTextTitleCenter, {0, 1}},
        {commands::kObjectTextTitleRight, {0, 2}},  {commands::kObjectTextBodyLeft, {1, 0}},
        {commands::kObjectTextBodyCenter, {1, 1}},  {commands::kObjectTextBodyFooter, {1, 2}},
        {commands::kObjectTextFooterRight, {2, 0}}, {commands::kObjectTextFooterCenter, {2, 1}},
        {commands::kObjectTextFooterLeft, {2, 2}}};
    if (const auto a = kAlignments.find(id); a != kAlignments.end() && now.textAlignment[a->second.first] != a->second.second) {
      wrong << "part " << a->second.first << " aligned " << now.textAlignment[a->second.first] << ", not " << a->second.second;
    }
    // The centring buttons: the centre on their axis, the other axis as it was.
    if (id == commands::kObjectAlignHorizontalCenter || id == commands::kObjectAlignVerticalCenter) {
      const int axis = id == commands::kObjectAlignHorizontalCenter ? 0 : 1;
      if (now.position[axis].Differs(ValueRange::Of(0.5f, 0.5f))) wrong << "not centred on axis " << axis;
      if (now.position[1 - axis].Differs(was.position[1 - axis])) wrong << "the other axis moved";
    }
    // The layer and visibility buttons.
    const uint32_t layerWas = was.objectFlags & kObjectLayerMask, layerNow = now.objectFlags & kObjectLayerMask;
    if (id == commands::kObjectBackground && layerNow != ((layerWas & kObjectLayerBackground) ? 8u : 1u)) {
      wrong << "layer " << layerWas << " became " << layerNow;
    }
    if (id == commands::kObjectForeground && layerNow != ((layerWas & 0xE) == 0xE ? 8u : 14u)) {
      wrong << "layer " << layerWas << " became " << layerNow;
    }
    if (id == commands::kObjectVisible && ((was.objectFlags ^ now.objectFlags) & kObjectFlagHidden) == 0) wrong << "visibility kept";
    // The colour buttons: the colour given lands in their slot.
    const auto hasColour = [&](bool second) {
      const auto of = [&](const MaterialFields& m) { return ((second ? m.colour2 : m.colour) & 0xFFFFFF) == rgb; };
      bool found = of(after.object->ownMaterial.Fields());
      for (const auto& [key, subset] : after.object->subsetMaterials) found = found || (subset && of(subset->Fields()));
      return found;
    };
    if (id == commands::kObjectMaterialColour1 && !hasColour(false)) wrong << "no material's first colour is the one given";
    if (id == commands::kObjectMaterialColour2 && !hasColour(true)) wrong << "no material's second colour is the one given";
    static const std::map<uint32_t, int> kTextColours = {
        {commands::kObjectTextTitleColour, 0}, {commands::kObjectTextBodyColour, 1}, {commands::kObjectTextFooterColour, 2}};
    if (const auto c = kTextColours.find(id); c != kTextColours.end() && (now.textColour[c->second] & 0xFFFFFF) != rgb) {
      wrong << "text part " << c->second << " has colour " << std::hex << now.textColour[c->second] << ", not " << rgb;
    }
    return wrong.str();
  }

  // A shape of the 3D gallery that `match` accepts.
  uint32_t GalleryShape(const std::function<bool(uint32_t)>& match) {
    for (int i = 0; i < 200; ++i) {
      const uint32_t code = frame_->Ribbon()->Get3DShapeId(i);
      if (code != 0 && match(code)) return code;
    }
    ADD_FAILURE() << "no such shape in the gallery";
    return 0;
  }

  // A new document set up for `kind`; returns the object to select.
  CdxDataObject* Prepare(WalkKind kind) {
    AnswerYes(true);
    EXPECT_TRUE(manager_->FileNew());
    PumpEvents();
    const Kinds k = Populate();
    frame_->SetMessageBarBanner(0, 1);
    switch (kind) {
      case None: return nullptr;
      case Shape2D: return k.shape2D;
      case Object3D: return k.object3D;
      case Text3D: return k.text3D;
      case Light: return k.light;
      case Variable: {
        ShapeVariable variable;
        Core().InsertObject3D(GalleryShape([&](uint32_t code) { return BuiltInShapeVariable(code, variable); }));
        return Core().SelectedObject();
      }
      case Rich: break;
    }
    CdxDataObject* rich = k.shape2D;
    CdxDataText text;
    const std::u16string title = u"Title", body = u"Body", footer = u"Footer";
    text.SetLines(&title, &body, &footer);
    rich->SetOverlayText(&text);
    rich->SetMaterialColors(kOwnMaterialKey, 0x80, 0xFF102030, 0xFF405060, 0.5f);
    bool created = false;
    Select(rich);
    EXPECT_TRUE(Core().EnsureMaterialSubset(created, 0));
    rich->SetMaterialColors(0, 0x80, 0x80203040, 0x80506070, 0.25f);
    while (!Scene().LightList().empty()) {
      Select(Scene().LightList().front().get());
      Core().DeleteObject(false, Scene().LightList().front().get());
    }
    frame_->SetMessageBarBanner(1, 1);
    // An object on the clipboard, for Paste.
    Select(rich);
    RunStudioCommand(*frame_, commands::kEditCopy);
    PumpEvents();
    EXPECT_TRUE(Core().ClipboardValid());
    // Undo and Redo both have a step: two edits, one undone.
    for (const char16_t* name : {u"First", u"Second"}) {
      Core().PushUndoSnapshot();
      rich->name = name;
    }
    Doc()->GetCommandProcessor()->Undo();
    PumpEvents();
    // The undo put back copies of the objects: the rich one goes by its name.
    for (const auto& object : Scene().ObjectList()) {
      if (object->name == u"First") return object.get();
    }
    ADD_FAILURE() << "the undo lost the rich object";
    return nullptr;
  }

  // The rich object's second material, chosen in the ribbon's material list.
  void ChooseSecondMaterial() {
    ribbon::RibbonMaterialCombo* combo = frame_->Ribbon()->materialCombo();
    ASSERT_NE(combo, nullptr);
    for (unsigned row = 0; row < combo->GetCount(); ++row) {
      if (combo->SubsetAt(static_cast<int>(row)) != 0) continue;
      combo->SetSelection(static_cast<int>(row));
      ribbon::RibbonCommand pick;
      pick.id = studio::document::ribbon_id::kMaterialCombo;
      pick.selection = static_cast<int>(row);
      frame_->SendRibbonCommand(pick);
      PumpEvents();
      return;
    }
    ADD_FAILURE() << "the material list has no second material";
  }

  // Puts `text` in every copy of the ribbon edit `id`, as typed.
  void TypeInto(uint32_t id, const std::string& text) {
    ribbon::StudioRibbon& ribbon = *frame_->Ribbon();
    const wxString value = wxString::FromUTF8(text);
    for (int n = 0;; ++n) {
      wxWindow* control = ribbon.FindControl(id, n);
      ribbon::RibbonEditHolder* holder = ribbon.FindRangeEdit(id, n);
      if (!control && !holder) break;
      if (holder && holder->edit()) holder->edit()->ChangeValue(value);
      else if (auto* edit = dynamic_cast<wxTextCtrl*>(control)) edit->ChangeValue(value);
      else if (auto* combo = dynamic_cast<wxComboBox*>(control)) combo->ChangeValue(value);
      else if (auto* owner = dynamic_cast<wxOwnerDrawnComboBox*>(control)) owner->ChangeValue(value);
    }
  }

  // The command as the user gives it: an edit with a new text, a list with
  // another row, a colour button with a new colour, a gallery's item.
  ribbon::RibbonCommand Give(uint32_t id, const ribbon::RibbonElement* element) {
    ribbon::RibbonCommand command;
    command.id = id;
    if (id == ribbon::cmd::kInsertObject2D || id == ribbon::cmd::kInsertObject3D || id == commands::kObjectPosition) {
      command.galleryIndex = 1;
    }
    // A preset applies to the alpha button whose menu offered it.
    if (id >= studio::document::ribbon_id::kFirstAlphaPreset && id <= studio::document::ribbon_id::kLastAlphaPreset) command.source = studio::document::ribbon_id::kAlpha;
    if (!element) return command;
    using ribbon::ElementKind;
    if (element->kind == ElementKind::Edit && element->items.empty()) {
      static const std::map<uint32_t, std::string> kTexts = {
          {commands::kObjectReflectivity, "35%"}, {commands::kObjectQuantity, "3"}, {commands::kObjectMeshVariable1, "0.4"}};
      const auto found = kTexts.find(id);
      command.text = found != kTexts.end() ? found->second : "7";
      TypeInto(id, command.text);
    } else if (element->kind == ElementKind::Combo || element->kind == ElementKind::Edit) {
      auto* items = dynamic_cast<wxItemContainer*>(frame_->Ribbon()->FindControl(id));
      if (items && items->GetCount() > 1) {
        // A row whose text no copy of the list shows (the same list may sit on several tabs).
        std::set<wxString> shown;
        for (int n = 0; wxWindow* copy = frame_->Ribbon()->FindControl(id, n); ++n) {
          if (auto* entry = dynamic_cast<wxTextEntry*>(copy)) shown.insert(entry->GetValue());
          if (auto* list = dynamic_cast<wxItemContainer*>(copy); list && list->GetSelection() != wxNOT_FOUND) {
            shown.insert(list->GetStringSelection());
          }
        }
        // From the end: the first rows hold the values a new object has.
        int row = static_cast<int>(items->GetCount()) - 1;
        while (row > 0 && shown.count(items->GetString(static_cast<unsigned>(row)))) --row;
        // The material list's row that asks for several materials, so every selection has its dialog.
        if (auto* materials = dynamic_cast<ribbon::RibbonMaterialCombo*>(items)) {
          for (unsigned r = 0; r < materials->GetCount(); ++r) {
            if (materials->SubsetAt(static_cast<int>(r)) == kSelectMultipleData) row = static_cast<int>(r);
          }
        }
        // Every copy shows the row.
        for (int n = 0; auto* copy = dynamic_cast<wxItemContainer*>(frame_->Ribbon()->FindControl(id, n)); ++n) {
          if (static_cast<int>(copy->GetCount()) > row) copy->SetSelection(row);
        }
        command.selection = row;
        command.text = items->GetString(static_cast<unsigned>(row)).utf8_string();
        if (static_cast<size_t>(row) < element->items.size()) command.itemData = element->items[static_cast<size_t>(row)].data;
      }
    } else if (element->kind == ElementKind::ColourButton) {
      const uint32_t rgb = frame_->Ribbon()->GetRibbonColor(id) == 0x123456 ? 0x654321 : 0x123456;
      frame_->Ribbon()->SetRibbonColor(id, rgb);
      command.colour = rgb;
    } else if (element->kind == ElementKind::GalleryButton) {
      command.galleryIndex = 1;
    } else if (element->kind == ElementKind::CheckBox) {
      command.checked = !frame_->Router().StateOf(id).checked.value_or(false);
    }
    return command;
  }

  // The alpha the label of a preset in the Alpha button's menu reads (its percentage of 255).
  uint32_t PresetAlphaOfLabel(uint32_t command) {
    std::unique_ptr<wxMenu> menu = frame_->Ribbon()->MakeDropDownMenu(studio::document::ribbon_id::kAlpha);
    if (!menu) {
      ADD_FAILURE() << "no Alpha menu";
      return 0;
    }
    for (const wxMenuItem* item : menu->GetMenuItems()) {
      if (frame_->Ribbon()->CommandOfWindow(item->GetId()) != command) continue;
      return static_cast<uint32_t>(std::stoi(item->GetItemLabelText().utf8_string()) * 255 / 100);
    }
    ADD_FAILURE() << "no preset " << command << " in the Alpha menu";
    return 0;
  }

  // Every command of the ribbon file, the canvas's menu and the objects pane's menus.
  std::set<uint32_t> AllCommands() {
    std::set<uint32_t> commands;
    for (uint32_t id : frame_->Ribbon()->definition().Commands()) commands.insert(id);
    const Kinds k = Populate();
    Select(k.shape2D);
    studio::shell::EditingCanvas::ContextMenu canvasMenu =
        studio::shell::EditingCanvas::BuildContextMenu(&Core(), &frame_->CanvasOwner());
    for (const auto& [item, command] : canvasMenu.commands) commands.insert(command);
    for (const CdxDataObject* object : {static_cast<const CdxDataObject*>(k.shape2D), static_cast<const CdxDataObject*>(k.light)}) {
      std::unique_ptr<wxMenu> menu = Pane().MakeContextMenu(ItemOf(object));
      EXPECT_NE(menu, nullptr);
      if (!menu) continue;
      std::function<void(wxMenu&)> collect = [&](wxMenu& m) {
        for (wxMenuItem* item : m.GetMenuItems()) {
          if (item->IsSubMenu()) {
            collect(*item->GetSubMenu());
          } else if (const uint32_t command = ObjectsPane::MenuCommand(item->GetId())) {
            commands.insert(command);
          }
        }
      };
      collect(*menu);
    }
    return commands;
  }

  std::map<uint32_t, const Expect*> Table() {
    std::map<uint32_t, const Expect*> table;
    for (const Expect& row : kExpected) EXPECT_TRUE(table.emplace(row.id, &row).second) << "two rows for " << row.id;
    return table;
  }

  // A new document with `kind` selected, as each command of the walk starts from.
  CdxDataObject* Start(WalkKind kind) {
    ScriptedModals hints;  // the first material's hint
    CdxDataObject* selected = Prepare(kind);
    // A custom screen and a half-transparent material, so Auto Detect and each preset change them.
    EXPECT_TRUE(Core().SetScreenShape(-1));
    if (selected && !IsLight(*selected)) {
      selected->SetMaterialColor(kOwnMaterialKey, 0x80FFFFFF);
      // Off the centre, so the centring commands move it.
      selected->values.position[0] = ValueRange::Of(0.3f, 0.3f);
      selected->values.position[1] = ValueRange::Of(0.3f, 0.3f);
    }
    Select(selected);
    if (kind == Rich) ChooseSecondMaterial();
    if (kind != Rich) Core().UndoStack().Clear();
    Doc()->Modify(false);
    AnswerYes(false);
    return selected;
  }

  bool Enabled(uint32_t id, const CdxDataObject* selected) {
    // The objects pane's Delete, on the selected object's item.
    if (id == commands::kEditClear) return selected != nullptr;
    const bool enabled = StudioCommandEnabled(*frame_, id);
    if (ribbon::FindCommand(id)) {
      EXPECT_EQ(enabled, frame_->Router().StateOf(id).enabled) << id;
    }
    return enabled;
  }

  // Runs every command `kind` enables and checks it did what the table says;
  // every `parts`th command from `part` on, so a run keeps to its time.
  void Walk(WalkKind kind, int part, int parts) {
    std::map<uint32_t, const ribbon::RibbonElement*> elements;
    const ribbon::RibbonDefinition& definition = frame_->Ribbon()->definition();
    for (const ribbon::RibbonCategory& category : definition.categories) {
      for (const ribbon::RibbonPanel& panel : category.panels) CollectElements(panel.elements, elements);
    }
    CollectElements(definition.applicationMenu, elements);
    for (const ribbon::RibbonMenu& menu : definition.menus) CollectElements(menu.items, elements);
    const std::set<uint32_t> commands = AllCommands();
    const std::map<uint32_t, const Expect*> table = Table();
    const bool record = getenv("STUDIO_WALK_RECORD") != nullptr;
    // One command alone (its number), to look at it or at a fault planted in it.
    const char* only = getenv("STUDIO_WALK_ONLY");
    prompts_.answer = true;
    int ran = 0;
    CdxDataObject* selected = nullptr;
    bool fresh = false;
    int index = 0;
    for (uint32_t id : commands) {
      if (only ? id != std::stoul(only) : index++ % parts != part) continue;
      SCOPED_TRACE(::testing::Message() << kWalkKindNames[kind] << ", command " << id);
      const auto found = table.find(id);
      const Expect unlisted{id, Does::Document};
      const Expect& expect = found == table.end() ? unlisted : *found->second;
      if (expect.does == Does::Shows || expect.does == Does::Elsewhere) continue;
      // A command starts from a new document unless the last one left it as it was.
      if (!fresh) selected = Start(kind);
      fresh = true;
      if (!Enabled(id, selected)) continue;
      ++ran;
      // An alignment already chosen: the object's parts take another first, so the button has work.
      if (IsTextAlignment(id) && frame_->Router().StateOf(id).checked.value_or(false)) {
        for (uint32_t& alignment : selected->values.textAlignment) alignment = (alignment + 1) % 3;
        frame_->UpdateAllViews(ViewHint::ObjectEdited);
        PumpEvents();
        EXPECT_FALSE(frame_->Router().StateOf(id).checked.value_or(false));
      }
      NamedModals modals;
      const Seen before = Look(id);
      ribbon::RibbonCommand given;
      if (id == commands::kEditClear) {
        AnswerYes(true);
        Pane().RunMenuCommand(ItemOf(selected), commands::kEditClear);
      } else if (!ribbon::FindCommand(id)) {
        RunStudioCommand(*frame_, id);
      } else {
        const auto element = elements.find(id);
        given = Give(id, element == elements.end() ? nullptr : element->second);
        EXPECT_TRUE(frame_->SendRibbonCommand(given)) << "enabled, but refused";
      }
      PumpEvents();
      ASSERT_NE(Doc(), nullptr);
      const Seen after = Look(id);
      std::vector<std::string> prompts(prompts_.kinds.begin() + static_cast<std::ptrdiff_t>(before.asked), prompts_.kinds.end());
      std::set<Does> did;
      if (before.bytes != after.bytes) did.insert(Does::Document);
      if (!modals.names.empty()) did.insert(Does::Dialog);
      if (!prompts.empty()) did.insert(Does::Prompt);
      if (before.clipboard != after.clipboard || before.clipboardName != after.clipboardName) did.insert(Does::Clipboard);
      if (before.selected != after.selected) did.insert(Does::Selection);
      if (before.shape != after.shape) did.insert(Does::Screen);
      if (before.checked != after.checked || before.panes != after.panes || before.status != after.status ||
          before.ruler != after.ruler || before.bar != after.bar || before.windows != after.windows) {
        did.insert(Does::View);
      }
      if (before.launched != after.launched) did.insert(Does::Launch);
      // What only asked (a dialog or prompt, cancelled) left the document for the next command.
      fresh = std::all_of(did.begin(), did.end(), [](Does d) { return d == Does::Dialog || d == Does::Prompt; }) &&
              before.undo == Core().UndoStack().Position() && !Doc()->IsModified();
      if (expect.does == Does::Arms) did.insert(Does::Arms);
      bool done = did.count(expect.does) != 0;
      // A Document row names the fields that change.
      std::set<std::string> changed;
      for (size_t p = 0; p < Probes().size(); ++p) {
        if (before.probes[p] != after.probes[p]) changed.insert(Probes()[p].first);
      }
      if (done && (expect.does == Does::Document || expect.does == Does::Clipboard) && *expect.what) {
        std::stringstream fields(expect.what);
        // "a|b": one of them, as the selection has it.
        for (std::string field; std::getline(fields, field, ',');) {
          std::stringstream either(field);
          bool one = false;
          for (std::string name; std::getline(either, name, '|');) one = one || changed.count(name);
          done = done && one;
        }
      }
      if (done && expect.does == Does::Dialog) {
        done = std::find(modals.names.begin(), modals.names.end(), expect.what) != modals.names.end();
      }
      // An alpha preset gives the alpha its label reads ("0% - Transparent": 0).
      if (done && id >= studio::document::ribbon_id::kFirstAlphaPreset && id <= studio::document::ribbon_id::kLastAlphaPreset) {
        const uint32_t want = PresetAlphaOfLabel(id);
        const CdxDataObject* object = Core().SelectedObject();
        bool applied = false;
        if (object) {
          applied = (object->ownMaterial.Fields().colour >> 24) == want;
          for (const auto& [key, subset] : object->subsetMaterials) {
            applied = applied || (subset && (subset->Fields().colour >> 24) == want);
          }
        }
        EXPECT_TRUE(applied) << "the preset did not give the alpha its label reads, " << want;
      }
      if (done && expect.does == Does::Prompt) done = std::find(prompts.begin(), prompts.end(), expect.what) != prompts.end();
      // An error box is no command's work unless the table says so.
      const bool error = std::find(prompts.begin(), prompts.end(), "error") != prompts.end() &&
                         !(expect.does == Does::Prompt && std::string(expect.what) == "error");
      // The check mark reads what the user sees, before and after; a toggle's mark turns.
      if (const std::optional<bool> should = MarkShouldRead(id, after); should && after.checked) {
        EXPECT_EQ(*after.checked, *should) << "the check mark after the command";
        if (const std::optional<bool> was = MarkShouldRead(id, before); was && before.checked) {
          EXPECT_EQ(*before.checked, *was) << "the check mark before the command";
        }
      }
      if (expect.does == Does::View && before.checked && after.checked) {
        EXPECT_NE(*before.checked, *after.checked) << "the view changed but its check mark did not";
      }
      if (done && (expect.does == Does::Document || (expect.does == Does::Clipboard && *expect.what)) &&
          id != commands::kEditUndo && id != commands::kEditRedo) {
        // The amount the command names, and nothing else of the object or the scene.
        const std::string wrong = WrongAmount(id, before, after, given);
        EXPECT_TRUE(wrong.empty()) << wrong;
        if (before.selected == after.selected && *expect.what) {
          std::set<std::string> allowed;
          std::stringstream fields(expect.what);
          for (std::string name; std::getline(fields, name, ',');) {
            std::stringstream either(name);
            for (std::string one; std::getline(either, one, '|');) allowed.insert(one);
          }
          for (const std::string& field : changed) {
            // A material deleted or added takes every field of it along.
            static const std::set<std::string> kMaterialFields = {"fill.type", "colour", "alpha", "colour2", "alpha2",
                                                                  "fill.angle", "lighting", "specular.colour",
                                                                  "specular.power", "reflectivity"};
            const bool material = allowed.count("materials") && kMaterialFields.count(field);
            EXPECT_TRUE(allowed.count(field) || material || AlsoChanges(id, field)) << "it also changed " << field;
          }
        }
        // One undo step, and Undo through the frame gives back the saved document.
        EXPECT_EQ(after.undo, before.undo + 1) << "undo steps taken";
        if (after.undo == before.undo + 1) {
          if (ribbon::FindCommand(commands::kEditUndo)) {
            ribbon::RibbonCommand undo;
            undo.id = commands::kEditUndo;
            frame_->SendRibbonCommand(undo);
          } else {
            RunStudioCommand(*frame_, commands::kEditUndo);
          }
          PumpEvents();
          EXPECT_TRUE(SavedBytes(Core().Record()) == before.bytes) << "undo did not give back the saved document";
          fresh = false;
        }
      }
      if (record) {
        std::string seen;
        for (Does d : did) seen += std::string(DoesName(d)) + " ";
        for (const std::string& name : modals.names) seen += "[" + name + "] ";
        for (const std::string& prompt : prompts) seen += "<" + prompt + "> ";
        for (const std::string& field : changed) seen += "{" + field + "} ";
        printf("WALK %u %s: %s\n", id, kWalkKindNames[kind], seen.c_str());
      }
      EXPECT_TRUE(done) << "expected " << DoesName(expect.does) << " " << expect.what;
      EXPECT_FALSE(error) << "an error: " << (frameAsked_.errors.empty() ? "" : frameAsked_.errors.back());
    }
    if (!only) {
      EXPECT_GT(ran, 5);
    }
  }
};

// The table names every command once, and every command is enabled in one
// selection of the walk at least: none is excused as disabled.
TEST_F(FrameCommandWalk, EveryCommandHasItsEffectAndASelectionThatEnablesIt) {
  const std::set<uint32_t> commands = AllCommands();
  ASSERT_GT(commands.size(), 150u);
  const std::map<uint32_t, const Expect*> table = Table();
  for (uint32_t id : commands) EXPECT_TRUE(table.count(id)) << "no expected effect for command " << id;
  for (const auto& [id, row] : table) EXPECT_TRUE(commands.count(id)) << "a row for no command " << id;
  std::set<uint32_t> enabled;
  for (WalkKind kind : {None, Shape2D, Object3D, Text3D, Light, Rich, Variable}) {
    const CdxDataObject* selected = Start(kind);
    for (uint32_t id : commands) {
      if (Enabled(id, selected)) enabled.insert(id);
    }
  }
  for (const auto& [id, row] : table) {
    if (row->does == Does::Shows) {
      EXPECT_FALSE(enabled.count(id)) << "the read-only field " << id << " took a command";
    } else {
      EXPECT_TRUE(enabled.count(id)) << "command " << id << " is enabled in no selection";
    }
  }
}

// Each test starts the studio afresh, which costs about as much as a few
// commands, so a kind runs in as few parts as keep each well within a test's
// time: one for no selection, two for each kind, five for the rich selection,
// which enables the most.
TEST_F(FrameCommandWalk, EveryCommandDoesItsWork_None) { Walk(None, 0, 1); }
#define WALK_KIND(kind)                                                           \
  TEST_F(FrameCommandWalk, EveryCommandDoesItsWork_##kind##_A) { Walk(kind, 0, 2); } \
  TEST_F(FrameCommandWalk, EveryCommandDoesItsWork_##kind##_B) { Walk(kind, 1, 2); }
WALK_KIND(Shape2D)
WALK_KIND(Object3D)
WALK_KIND(Text3D)
WALK_KIND(Light)
WALK_KIND(Variable)
#define WALK_RICH(letter, part) \
  TEST_F(FrameCommandWalk, EveryCommandDoesItsWork_Rich_##letter) { Walk(Rich, part, 5); }
WALK_RICH(A, 0)
WALK_RICH(B, 1)
WALK_RICH(C, 2)
WALK_RICH(D, 3)
WALK_RICH(E, 4)
#undef WALK_RICH
#undef WALK_KIND

}  // namespace
}  // namespace studio::shell
