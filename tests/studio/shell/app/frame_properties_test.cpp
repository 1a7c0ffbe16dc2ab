// The property panes, the keyboard and the document's files in the running
// main frame: every "Edit..." of a grid list opens its editor and nothing else,
// the clipboard keys reach the objects from the canvas and the tree, Undo keeps
// the keyboard when the object's tabs go, Save As gives a name its type's
// extension, and a file that cannot be opened is named with the reason; the
// ribbon's fonts and style marks, the title's unsaved mark and the status bar.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/checkbox.h>
#include <wx/fontdlg.h>
#include <wx/odcombo.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>
#include <wx/uiaction.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/text.h"
#include "scene_model/data_file.h"
#include "scene_model/embedded_data_map.h"
#include "scene_model/object_record.h"
#include "scene_model/record_stream.h"
#include "scene_model/scene_record.h"
#include "scene_model/text_record.h"
#include "studio/commands/command_ids.h"
#include "studio/shell/app/config_doc.h"
#include "studio/shell/app/main_frame.h"
#include "studio/shell/app/frame_view_owners.h"
#include "studio/shell/app/printer_probe.h"
#include "studio/shell/app/shell_services.h"
#include "studio/shell/canvas/editing_canvas.h"
#include "studio/shell/panes/objects_pane.h"
#include "studio/shell/ribbon/ribbon_builder.h"
#include "studio/shell/ribbon/ribbon_controls.h"
#include "studio/dialogs/kit/grid_properties.h"
#include "studio/shell/properties/property_pane.h"
#include "main_frame_fixture.h"

using namespace scene_model;
using namespace studio::dialogs;
using namespace studio::document;
using namespace studio::shell;

namespace studio::shell {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> BytesOf(CdxDataObject& object) {
  MemoryStream stream;
  EmbeddedDataMap map;
  EXPECT_EQ(object.Write(&stream, 0, &map), S_OK);
  return stream.Bytes();
}

class FramePropertiesTest : public SizedFrameTest {
 protected:
  FramePropertiesTest() : SizedFrameTest("studio-frame-properties") {}

  void SetUp() override {
    SizedFrameTest::SetUp();
    if (HasFatalFailure()) return;
    const char* demo = std::getenv("STUDIO_TEST_DEMO");
    ASSERT_TRUE(demo && *demo);
    ASSERT_TRUE(manager_->OpenPath(wxString::FromUTF8(demo)));
    ASSERT_NE(frame_->ActiveDocument(), nullptr);
    PumpEvents();
  }

  CdxDataObject* FirstObject() { return Core().CurrentScene()->ObjectList().front().get(); }

  // Picks "Edit..." from the item's drop-down as a user does: the item's
  // editor control reports the new selection to the grid.
  void ChooseEdit(PropertyPane& pane, ChoiceGridProperty& item) {
    wxPropertyGrid* grid = pane.Grid()->GetGrid();
    ASSERT_TRUE(grid->SelectProperty(&item, true));
    auto* combo = wxDynamicCast(grid->GetEditorControl(), wxOwnerDrawnComboBox);
    ASSERT_NE(combo, nullptr);
    const int edit = combo->FindString(ToWx(item.Second()));
    ASSERT_GE(edit, 0);
    combo->SetSelection(edit);
    wxCommandEvent chosen(wxEVT_COMBOBOX, combo->GetId());
    chosen.SetEventObject(combo);
    chosen.SetInt(edit);
    combo->GetEventHandler()->ProcessEvent(chosen);
    PumpEvents();
  }

  // The objects a user can style (no lights), in the scene's order.
  std::vector<CdxDataObject*> StyledObjects() {
    std::vector<CdxDataObject*> out;
    for (const auto& object : Core().CurrentScene()->ObjectList())
      if (!IsLight(*object)) out.push_back(object.get());
    return out;
  }

  // How many items of the four panes show `text`.
  int GridItemsShowing(const wxString& text) {
    int count = 0;
    for (int page = 0; page < 4; ++page) {
      for (int slot = 0; slot < kSlotCount; ++slot) {
        const wxPGProperty* item = frame_->Pane(page)->Item(slot);
        if (item && item->GetValueAsString() == text) ++count;
      }
    }
    return count;
  }

  // A click on a ribbon check box, as the user gives it.
  void ClickRibbonCheckBox(uint32_t command) {
    auto* box = dynamic_cast<wxCheckBox*>(frame_->Ribbon()->FindControl(command));
    ASSERT_NE(box, nullptr) << command;
    box->SetValue(!box->GetValue());
    wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
    click.SetEventObject(box);
    click.SetInt(box->GetValue() ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(click);
    PumpEvents();
  }
};

// Every list item with "Edit..." in every pane, answered OK and Cancel: the
// item's own editor opens (and no other dialog), OK leaves an undo step,
// Cancel leaves the object as it was, and the grid shows the object again.
TEST_F(FramePropertiesTest, EditInEveryGridListOpensItsEditorOnly) {
  CdxDataObject* object = FirstObject();
  // Overlay text with a title, a body and a footer enables the overlay's lists.
  CdxDataText text;
  const std::u16string title = u"Title", body = u"Body", footer = u"Footer";
  text.SetLines(&title, &body, &footer);
  ASSERT_EQ(object->SetOverlayText(&text), S_OK);
  Select(object);
  std::vector<std::string> visited;
  for (int page = 0; page < 4; ++page) {
    PropertyPane* pane = frame_->Pane(page);
    ASSERT_NE(pane, nullptr);
    for (int slot = 0; slot < kSlotCount; ++slot) {
      auto* item = dynamic_cast<ChoiceGridProperty*>(pane->Item(slot));
      if (!item || item->HasFlag(wxPG_PROP_HIDDEN) || !item->IsEnabled()) continue;
      visited.push_back(std::string(item->GetLabel().utf8_str()));
      for (int answer : {wxID_OK, wxID_CANCEL}) {
        SCOPED_TRACE(std::string(item->GetLabel().utf8_str()) + (answer == wxID_OK ? " OK" : " Cancel"));
        Core().UndoStack().Clear();
        const std::vector<uint8_t> before = BytesOf(*object);
        ScriptedModals modals;
        int editors = 0;
        modals.other = [&](wxDialog*) {
          ++editors;
          return answer;
        };
        ChooseEdit(*pane, *item);
        ASSERT_EQ(frame_->ActiveDocument()->Core().SelectedObject(), object);
        EXPECT_EQ(editors, 1);
        EXPECT_EQ(modals.titles.size(), 1u) << (modals.titles.empty() ? "" : modals.titles.back());
        for (const std::string& title : modals.titles) EXPECT_NE(title, "Property Error");
        if (answer == wxID_OK) EXPECT_TRUE(Core().CanUndo());
        else EXPECT_EQ(BytesOf(*object), before);
        EXPECT_NE(item->GetValueAsString(), ToWx(item->Second()));
        EXPECT_FALSE(item->HasFlag(wxPG_PROP_INVALID_VALUE));
      }
    }
  }
  // The picture, the material, motion and overlay effects and the overlay text.
  std::string labels;
  for (const std::string& label : visited) labels += label + "; ";
  EXPECT_GE(visited.size(), 10u) << labels;
  EXPECT_TRUE(prompts_.errors.empty()) << prompts_.errors.front();
}

// Ctrl+C, Ctrl+X and Ctrl+V from the canvas and from the objects tree act on
// the objects; from a text control they do nothing to the document.
TEST_F(FramePropertiesTest, ClipboardKeysActOnObjectsFromTheCanvasAndTheTree) {
  const auto press = [&](wxWindow* window, int key) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key;
    event.m_controlDown = true;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
    PumpEvents();
  };
  const auto objects = [&] { return Core().CurrentScene()->ObjectList().size(); };
  wxWindow* canvas = frame_->CanvasOwner().Canvas();
  wxWindow* tree = frame_->ObjectsOwner().Pane();
  ASSERT_NE(canvas, nullptr);
  ASSERT_NE(tree, nullptr);
  for (wxWindow* window : {canvas, tree}) {
    SCOPED_TRACE(window == canvas ? "canvas" : "tree");
    Select(FirstObject());
    const size_t count = objects();
    press(window, 'C');
    EXPECT_TRUE(Core().ClipboardValid());
    press(window, 'V');
    EXPECT_EQ(objects(), count + 1);
    Select(Core().CurrentScene()->ObjectList().back().get());
    press(window, 'X');
    EXPECT_EQ(objects(), count);
  }
  // A text control of the frame keeps the keys for its text.
  Select(FirstObject());
  auto* text = new wxTextCtrl(tree, wxID_ANY, "words");
  const size_t count = objects();
  press(text, 'X');
  press(text, 'V');
  EXPECT_EQ(objects(), count);
  text->Destroy();
}

// Undo that leaves nothing selected hides the object's tabs; the keyboard
// leaves the tab's edit for the canvas, so the next Ctrl+Z still undoes.
TEST_F(FramePropertiesTest, UndoThatHidesTheObjectsTabsGivesTheKeyboardToTheCanvas) {
  ribbon::StudioRibbon& ribbon = *frame_->Ribbon();
  Select(FirstObject());
  ASSERT_TRUE(ribbon.IsContextShown(ribbon::cmd::kContextObject));
  ribbon::RibbonEditHolder* edit = ribbon.FindRangeEdit(studio::document::ribbon_id::kPositionX, 0);
  ASSERT_NE(edit, nullptr);
  frame_->Raise();
  edit->edit()->SetFocus();
  PumpEvents();
  if (wxWindow::FindFocus() != edit->edit()) GTEST_SKIP() << "the display gives the frame no keyboard";
  // Two steps to undo: the menu's Undo, then Ctrl+Z on the keyboard.
  Core().PushUndoSnapshot();
  Core().PushUndoSnapshot();
  const int steps = Core().UndoStack().Position();
  wxCommandEvent undo(wxEVT_MENU, wxID_UNDO);
  frame_->GetEventHandler()->ProcessEvent(undo);
  PumpEvents();
  ASSERT_FALSE(ribbon.IsContextShown(ribbon::cmd::kContextObject));
  wxWindow* focus = wxWindow::FindFocus();
  EXPECT_EQ(focus, frame_->CanvasOwner().Canvas());
  ASSERT_EQ(Core().UndoStack().Position(), steps - 1);
  wxUIActionSimulator keys;
  keys.Char('z', wxMOD_CONTROL);
  for (int i = 0; i < 20 && Core().UndoStack().Position() != steps - 2; ++i) {
    wxYield();
    PumpEvents();
    wxMilliSleep(10);
  }
  EXPECT_EQ(Core().UndoStack().Position(), steps - 2) << "Ctrl+Z did not reach Undo";
}

// Save As with a type chosen: a name typed without an extension is saved
// under the type's; a name with another type's extension is kept.
TEST_F(FramePropertiesTest, SaveAsGivesATypedNameItsTypesExtension) {
  class SaveAsAnswer : public wxModalDialogHook {
   public:
    SaveAsAnswer(std::string path, int type) : path_(std::move(path)), type_(type) { Register(); }
    ~SaveAsAnswer() override { Unregister(); }

   protected:
    int Enter(wxDialog* dialog) override {
      auto* files = dynamic_cast<wxFileDialog*>(dialog);
      if (!files) return wxID_CANCEL;
      files->SetPath(wxString::FromUTF8(path_));
      files->SetFilterIndex(type_);
      return wxID_OK;
    }
    void Exit(wxDialog*) override {}

   private:
    std::string path_;
    int type_;
  };
  struct Case {
    const char* typed;
    int type;
    const char* written;
  };
  const Case cases[] = {
      {"lighthouse-template", 1, "lighthouse-template.pmdlit"},
      {"lighthouse", 0, "lighthouse.pmdli"},
      {"kept.pmdli", 1, "kept.pmdli"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SaveAsAnswer answer(root_ + "/" + c.typed, c.type);
    ASSERT_TRUE(frame_->ActiveDocument()->SaveAs());
    EXPECT_TRUE(fs::exists(root_ + "/" + c.written));
    EXPECT_EQ(std::string(frame_->ActiveDocument()->GetFilename().utf8_str()), root_ + "/" + c.written);
  }
  EXPECT_FALSE(fs::exists(root_ + "/lighthouse-template"));
  EXPECT_FALSE(fs::exists(root_ + "/lighthouse"));
}

// Save As closes its chooser before it writes: the toolkit's chooser watches
// the folder it shows, and loses the names it kept of files that come and go
// there while it lives (the save's temporary file). The document is written
// only once the chooser is destroyed.
TEST_F(FramePropertiesTest, SaveAsClosesItsChooserBeforeWriting) {
  const std::string target = root_ + "/closed-first.pmdli";
  class SaveAsAnswer : public wxModalDialogHook {
   public:
    explicit SaveAsAnswer(std::string path) : path_(std::move(path)) { Register(); }
    ~SaveAsAnswer() override { Unregister(); }
    bool destroyed = false;
    bool writtenBeforeDestroyed = false;

   protected:
    int Enter(wxDialog* dialog) override {
      auto* files = dynamic_cast<wxFileDialog*>(dialog);
      if (!files) return wxID_CANCEL;
      files->SetPath(wxString::FromUTF8(path_));
      files->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        destroyed = true;
        writtenBeforeDestroyed = fs::exists(path_);
        event.Skip();
      });
      return wxID_OK;
    }
    void Exit(wxDialog*) override {}

   private:
    std::string path_;
  };
  SaveAsAnswer answer(target);
  ASSERT_TRUE(frame_->ActiveDocument()->SaveAs());
  EXPECT_TRUE(fs::exists(target));
  EXPECT_TRUE(answer.destroyed);
  EXPECT_FALSE(answer.writtenBeforeDestroyed) << "the document was written while its chooser lived";
}

// A file that cannot be opened is named, with the reason in words.
TEST_F(FramePropertiesTest, OpenFailuresNameTheFileAndSayWhy) {
  const std::string text = root_ + "/notes.pmdli";
  std::ofstream(text) << "These are only notes, not a scene.\n";
  const std::string missing = root_ + "/missing.pmdli";
  for (const std::string& path : {text, missing}) {
    prompts_.errors.clear();
    EXPECT_FALSE(manager_->OpenPath(wxString::FromUTF8(path)));
    ASSERT_EQ(prompts_.errors.size(), 1u);
    EXPECT_NE(prompts_.errors[0].find(path), std::string::npos) << prompts_.errors[0];
    EXPECT_EQ(prompts_.errors[0].find("Error 0x"), std::string::npos) << prompts_.errors[0];
  }
  prompts_.errors.clear();
  manager_->OpenPath(wxString::FromUTF8(text));
  ASSERT_EQ(prompts_.errors.size(), 1u);
  EXPECT_NE(prompts_.errors[0].find("not a document"), std::string::npos) << prompts_.errors[0];
  // The document shown before stays.
  EXPECT_NE(frame_->ActiveDocument(), nullptr);
}

// Opening reads the file once: the document shown is the file as it was when
// it was checked, even when it changes while the user answers about the
// document open before.
TEST_F(FramePropertiesTest, OpenShowsTheFileAsItWasChecked) {
  const std::string path = root_ + "/changing.pmdli";
  ASSERT_TRUE(Core().SaveCopyTo(path.c_str()));
  const size_t objects = Core().CurrentScene()->ObjectList().size();
  ASSERT_GT(objects, 0u);
  class SpoilWhileAsked : public test_support::FakeStudioPrompts {
   public:
    SpoilWhileAsked(test_support::FramePromptLog& log, std::string path)
        : FakeStudioPrompts(log), path_(std::move(path)) {}
    SaveAnswer AskSave(const wxString&) override {
      std::ofstream(path_, std::ios::trunc) << "no longer a scene\n";
      ++asked;
      return SaveAnswer::Discard;
    }
    int asked = 0;

   private:
    std::string path_;
  };
  auto prompts = std::make_unique<SpoilWhileAsked>(prompts_, path);
  SpoilWhileAsked* spoil = prompts.get();
  frame_->SetPrompts(std::move(prompts));
  frame_->ActiveDocument()->Modify(true);
  prompts_.errors.clear();
  ASSERT_TRUE(manager_->OpenPath(wxString::FromUTF8(path)));
  EXPECT_EQ(spoil->asked, 1);
  EXPECT_TRUE(prompts_.errors.empty()) << prompts_.errors.front();
  EXPECT_EQ(Core().CurrentScene()->ObjectList().size(), objects);
  EXPECT_EQ(std::string(frame_->ActiveDocument()->GetFilename().utf8_str()), path);
  EXPECT_FALSE(frame_->ActiveDocument()->IsModified());
}

// A new document from a template that does not exist (halvestra -n FILE)
// says so and starts blank.
TEST_F(FramePropertiesTest, NewDocumentFromAMissingTemplateStartsBlank) {
  prompts_.errors.clear();
  manager_->pendingNew.templatePath = root_ + "/missing.pmdlit";
  ASSERT_TRUE(manager_->FileNew());
  ASSERT_EQ(prompts_.errors.size(), 1u);
  EXPECT_EQ(prompts_.errors[0].rfind("Failed to load template.", 0), 0u) << prompts_.errors[0];
  // Named, with the reason, as every other open failure is.
  EXPECT_NE(prompts_.errors[0].find(root_ + "/missing.pmdlit"), std::string::npos) << prompts_.errors[0];
  EXPECT_NE(prompts_.errors[0].find("does not exist"), std::string::npos) << prompts_.errors[0];
  ASSERT_NE(frame_->ActiveDocument(), nullptr);
  EXPECT_EQ(Core().Record().SceneList().size(), 1u);
}

// The ribbon's Title, Body and Footer font buttons through the studio's own font
// prompt (its wxFontDialog answered here): Sans Bold 24 is stored as 1.2 (a
// size of 1.0 shows as 20 points) and shown as 24 in the grid, and the chooser
// opens at 24 again.
TEST_F(FramePropertiesTest, RibbonFontButtonsStoreTheSizeTheChooserShows) {
  CdxDataObject* object = FirstObject();
  CdxDataText text;
  const std::u16string title = u"Title", body = u"Body", footer = u"Footer";
  text.SetLines(&title, &body, &footer);
  ASSERT_EQ(object->SetOverlayText(&text), S_OK);
  Select(object);
  struct Case {
    uint32_t command;
    size_t part;
  };
  const Case cases[] = {
      {commands::kObjectTextTitleFont, 0}, {commands::kObjectTextBodyFont, 1}, {commands::kObjectTextFooterFont, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    ScriptedModals modals;
    std::vector<double> opened;
    modals.other = [&](wxDialog* dialog) {
      auto* fonts = dynamic_cast<wxFontDialog*>(dialog);
      if (!fonts) return wxID_CANCEL;
      opened.push_back(fonts->GetFontData().GetInitialFont().GetFractionalPointSize());
      fonts->GetFontData().SetChosenFont(wxFont(wxFontInfo(24).FaceName("Sans").Bold()));
      return wxID_OK;
    };
    ribbon::RibbonCommand command;
    command.id = c.command;
    ASSERT_TRUE(frame_->SendRibbonCommand(command));
    PumpEvents();
    ASSERT_EQ(opened.size(), 1u);
    const CdxDataFont& font = object->fonts[c.part];
    EXPECT_FLOAT_EQ(font.Size(), 1.2f);
    EXPECT_EQ(font.Weight(), 700u);
    EXPECT_EQ(font.FaceName(), u"Sans");
    // Each part's row in the grid, one more for each part set so far.
    EXPECT_EQ(GridItemsShowing("Sans (24, Bold)"), static_cast<int>(c.part) + 1);
    ASSERT_TRUE(frame_->SendRibbonCommand(command));
    PumpEvents();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_DOUBLE_EQ(opened[1], 24.0);
    EXPECT_FLOAT_EQ(object->fonts[c.part].Size(), 1.2f);
  }
  EXPECT_TRUE(prompts_.errors.empty()) << prompts_.errors.front();
}

// The Styles check boxes and the Foreground, Background, Child and Visible
// marks of the canvas's and the tree's menus follow the selected object both
// ways: set on one object, clear on another, set again on the first, clear
// once the user clears it.
TEST_F(FramePropertiesTest, StyleMarksFollowTheSelectionBothWays) {
  const std::vector<CdxDataObject*> objects = StyledObjects();
  ASSERT_GE(objects.size(), 2u);
  CdxDataObject* styled = objects[1];  // a child needs an object before it
  CdxDataObject* plain = objects[0];
  struct Marks {
    bool box, canvas, tree;
    bool operator==(const Marks&) const = default;
  };
  auto marksOf = [&](uint32_t command) {
    frame_->Ribbon()->RefreshStates();
    Marks marks{};
    auto* box = dynamic_cast<wxCheckBox*>(frame_->Ribbon()->FindControl(command));
    marks.box = box && box->GetValue();
    const int id = commands::WindowIdOf(command);
    studio::shell::EditingCanvas::ContextMenu canvas = studio::shell::EditingCanvas::BuildContextMenu(&Core(), &frame_->CanvasOwner());
    const wxMenuItem* item = canvas.menu->FindItem(id);
    marks.canvas = item && item->IsCheckable() && item->IsChecked();
    ObjectsPane& pane = *frame_->ObjectsOwner().Pane();
    const TreeItem* treeItem =
        pane.Model().FindItemByData(reinterpret_cast<uintptr_t>(Core().SelectedObject()));
    std::unique_ptr<wxMenu> tree = pane.MakeContextMenu(treeItem);
    item = tree ? tree->FindItem(id) : nullptr;
    marks.tree = item && item->IsCheckable() && item->IsChecked();
    return marks;
  };
  const Marks on{true, true, true}, off{false, false, false};
  struct Case {
    uint32_t command;
    bool styledShows;  // Visible is set on every object until it is cleared
  };
  const Case cases[] = {{commands::kObjectForeground, true},
                        {commands::kObjectBackground, true},
                        {commands::kObjectChild, true},
                        {commands::kObjectVisible, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const Marks set = c.styledShows ? on : off, unset = c.styledShows ? off : on;
    Select(styled);
    ASSERT_EQ(marksOf(c.command), unset);
    ClickRibbonCheckBox(c.command);
    EXPECT_EQ(marksOf(c.command), set);
    Select(plain);
    EXPECT_EQ(marksOf(c.command), unset);
    Select(styled);
    EXPECT_EQ(marksOf(c.command), set);
    ClickRibbonCheckBox(c.command);
    EXPECT_EQ(marksOf(c.command), unset);
  }
  EXPECT_TRUE(prompts_.errors.empty()) << prompts_.errors.front();
}

// The title shows a leading "*" while the document has unsaved changes.
TEST_F(FramePropertiesTest, TitleMarksUnsavedChanges) {
  Select(FirstObject());
  EXPECT_FALSE(frame_->GetTitle().StartsWith("*")) << frame_->GetTitle();
  ClickRibbonCheckBox(commands::kObjectVisible);
  EXPECT_TRUE(frame_->GetTitle().StartsWith("*")) << frame_->GetTitle();
  ScriptedModals modals;
  modals.paths = {root_ + "/saved.pmdli"};
  ASSERT_TRUE(frame_->ActiveDocument()->SaveAs());
  PumpEvents();
  EXPECT_TRUE(frame_->GetTitle().StartsWith("saved.pmdli - ")) << frame_->GetTitle();
}

// Save As with the packages' type writes a package: the files the document
// names are embedded, as Package for Export embeds them, and the open document
// keeps naming them.
TEST_F(FramePropertiesTest, SaveAsAPackageEmbedsTheFiles) {
  const std::string picture = root_ + "/photo.jpg";
  std::ofstream(picture, std::ios::binary) << "\xFF\xD8\xFF\xE0 picture";
  CdxDataObject* object = FirstObject();
  ASSERT_EQ(object->ownMaterial.Picture().SetSourceFile(platform::Utf8ToUtf16(picture)), S_OK);
  class PackagesType : public wxModalDialogHook {
   public:
    explicit PackagesType(std::string path) : path_(std::move(path)) { Register(); }
    ~PackagesType() override { Unregister(); }

   protected:
    int Enter(wxDialog* dialog) override {
      auto* files = dynamic_cast<wxFileDialog*>(dialog);
      if (!files) return wxID_CANCEL;
      files->SetPath(wxString::FromUTF8(path_));
      files->SetFilterIndex(2);
      return wxID_OK;
    }
    void Exit(wxDialog*) override {}

   private:
    std::string path_;
  } answer(root_ + "/show");
  ASSERT_TRUE(frame_->ActiveDocument()->SaveAs());
  EXPECT_TRUE(prompts_.errors.empty()) << prompts_.errors.front();
  fs::remove(picture);
  CdxDataFile package;
  ASSERT_EQ(package.Load((root_ + "/show.pmdlip").c_str()), S_OK);
  EXPECT_NE(package.Embedded().Find(platform::Utf8ToUtf16(picture)), nullptr);
  EXPECT_EQ(object->ownMaterial.Picture().GetSourceKind(), SourceKind::File);
  EXPECT_FALSE(frame_->ActiveDocument()->IsModified());
}

// Save As on an open template offers the templates' type first.
TEST_F(FramePropertiesTest, SaveAsOffersTheOpenFilesType) {
  const std::string path = root_ + "/own.pmdlit";
  ASSERT_TRUE(Core().SaveCopyTo(path.c_str()));
  ASSERT_TRUE(manager_->OpenPath(wxString::FromUTF8(path)));
  int offered = -1;
  class Offered : public wxModalDialogHook {
   public:
    explicit Offered(int& index) : index_(index) { Register(); }
    ~Offered() override { Unregister(); }

   protected:
    int Enter(wxDialog* dialog) override {
      if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) index_ = files->GetFilterIndex();
      return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

   private:
    int& index_;
  } offeredHook(offered);
  EXPECT_FALSE(frame_->ActiveDocument()->SaveAs());
  EXPECT_EQ(offered, 1);
}

// Quick Print on the desktop's own print path with no print service: a
// message within seconds, not a wait for a printer that never comes.
TEST_F(FramePropertiesTest, QuickPrintWithoutAPrintServiceSaysSo) {
  setenv("CUPS_SERVER", (root_ + "/no-print-service.sock").c_str(), 1);
  ASSERT_TRUE(UsesDesktopPrinting());
  const auto start = std::chrono::steady_clock::now();
  RunStudioCommand(*frame_, commands::kFilePrintDirect);
  PumpEvents();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  ASSERT_EQ(prompts_.errors.size(), 1u);
  EXPECT_EQ(prompts_.errors[0].rfind("No printer can be reached.", 0), 0u) << prompts_.errors[0];
  unsetenv("CUPS_SERVER");
}

// A property's description in the status bar gives way to the selected
// object's name once the keyboard leaves the grid.
TEST_F(FramePropertiesTest, StatusBarForgetsTheGridsDescriptionWhenItLosesFocus) {
  CdxDataObject* object = FirstObject();
  Select(object);
  const wxString name = frame_->GetStatusBar()->GetStatusText();
  wxPropertyGrid* grid = frame_->Pane(0)->Grid()->GetGrid();
  wxPGProperty* described = nullptr;
  for (wxPropertyGridIterator it = grid->GetIterator(); !it.AtEnd() && !described; ++it)
    if (!(*it)->GetHelpString().empty() && (*it)->IsVisible()) described = *it;
  ASSERT_NE(described, nullptr);
  wxChildFocusEvent intoGrid(grid);
  grid->GetEventHandler()->ProcessEvent(intoGrid);
  grid->SelectProperty(described, false);
  ASSERT_EQ(frame_->GetStatusBar()->GetStatusText(), described->GetHelpString());
  wxWindow* canvas = frame_->CanvasOwner().Canvas();
  ASSERT_NE(canvas, nullptr);
  wxChildFocusEvent intoCanvas(canvas);
  canvas->GetEventHandler()->ProcessEvent(intoCanvas);
  EXPECT_EQ(frame_->GetStatusBar()->GetStatusText(), name);
}

}  // namespace
}  // namespace studio::shell
