// The studio's dialogs reached from the main frame's commands under a display:
// the slot chooser for opening and saving a screen saver slot, the material
// selection behind the ribbon's "Select Multiple...", the subset entries of the
// ribbon's material combo, the 3D text dialog's Help, and the options library's
// dialogs that the frame opens.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <thread>

#include "foundation/product_info.h"
#include "options_library/option_codes.h"
#include "platform/core/leak_check_pause.h"
#include "platform/core/session_bus.h"
#include "platform/core/text.h"
#include "scene_model/data_file.h"
#include "scene_model/object_record.h"
#include "scene_model/scene_record.h"
#include "scene_model/screen_saver_slots.h"
#include "studio/commands/command_ids.h"
#include "studio/dialogs/effects/slot_chooser.h"
#include "studio/dialogs/effects/wx/material_dialogs_wx.h"
#include "studio/dialogs/effects/wx/slot_dialog.h"
#include "studio/dialogs/effects/wx/text_mesh_dialog.h"
#include "studio/document/start_up.h"
#include "studio/shell/app/config_doc.h"
#include "studio/shell/app/frame_slots.h"
#include "studio/shell/app/frame_prompts.h"
#include "studio/shell/app/frame_view_owners.h"
#include "studio/shell/panes/objects_pane.h"
#include "studio/shell/app/main_frame.h"
#include "studio/shell/app/printer_probe.h"
#include "studio/shell/app/shell_services.h"
#include "studio/shell/app/startup_windows.h"
#include "studio/shell/ribbon/ribbon_controls.h"
#include "support/dialog_steps.h"
#include "support/stderr_capture.h"
#include "support/studio_prompt_fakes.h"
#include "support/studio_test_root.h"
#include "frame_test_support.h"
#include "wx_test_app.h"

using namespace scene_model;
using namespace studio::dialogs;
using namespace studio::document;
using namespace studio::shell;

namespace studio::shell {
namespace {

namespace fs = std::filesystem;
using studio::dialogs::CdlgMaterialSelection;
using studio::dialogs::CdlgSelectScreenSaverSlot;
using studio::dialogs::CdlgTextMesh;
using test_support::DialogSteps;
using test_support::ExpectNoComplaint;
using test_support::StandardErrorCapture;
using test_support::PlaceFaults;
using test_support::Press;

// The dialog as the one a step expects; another is cancelled.
template <typename T>
T* As(wxDialog& dialog) {
  T* typed = dynamic_cast<T*>(&dialog);
  if (!typed) {
    ADD_FAILURE() << "unexpected dialog: " << dialog.GetTitle().utf8_string();
    dialog.EndModal(wxID_CANCEL);
  }
  return typed;
}

class FrameDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test_support::MakeStudioTestRoot("studio-frame-dialogs");
    ASSERT_FALSE(root_.empty());
    // GLib keeps the data folder of the first test's root for the whole run, and
    // the toolkit writes its list of recent files there: it is made again for
    // each test, or the toolkit complains of it on standard error.
    fs::create_directories(g_get_user_data_dir());
    nsTolvar::ProductInfo info;
    nsTolvar::ProductInfo::Load(info, u"Prismadel");
    slotFolder_ = ScreenSaverSlotFolder(info, SlotScope::User);
    {
      // GIO reads the system's content types once, on the first icon the
      // frame loads, into blocks that its re-reading of the MIME folders (the
      // file chooser's) loses track of: a library's one-off start, made here
      // with the leak check paused.
      const platform::LeakCheckPause contentTypes;
      g_free(g_content_type_guess("icon.png", nullptr, 0, nullptr));
    }
    manager_ = new DocManagerPlus;
    manager_->RegisterTemplates();
    frame_ = new MainFrame(manager_, "Prismadel Studio");
    // Errors are kept; questions are answered yes.
    prompts_.yes = true;
    frame_->SetPrompts(std::make_unique<test_support::FakeStudioPrompts>(prompts_));
    // The dialogs' questions: OK, or No to a yes/no question.
    editor_.okCancel = PromptAnswer::Ok;
    frame_->SetEditorPrompts(std::make_unique<test_support::FakeUiPrompts>(editor_));
    frame_->SetWebLauncher([this](const std::string& address) {
      launched_.push_back(address);
      return S_OK;
    });
    frame_->Show();
    PumpEvents();
    // The frame as the studio shows it once started (maximised), when the run asks for it.
    if (std::getenv("STUDIO_TEST_STARTED_FRAME")) {
      ShowStartedFrame(*frame_);
      for (int i = 0; i < 500 && !frame_->IsMaximized(); ++i) {
        wxYield();
        PumpEvents();
        wxMilliSleep(20);
      }
      ASSERT_TRUE(frame_->IsMaximized()) << "the window manager did not maximise the frame";
    }
    ASSERT_TRUE(manager_->FileNew());
    PumpEvents();
  }
  void TearDown() override {
    frame_->Close(true);
    PumpEvents();
    delete manager_;
    fs::remove_all(root_);
  }

  ConfigDoc* Doc() { return frame_->ActiveDocument(); }
  StudioDocument& Core() { return Doc()->Core(); }
  std::string SlotPath(int n) const { return platform::Utf16ToUtf8(ScreenSaverSlotPath(slotFolder_, n)); }
  void WriteSlot(int n, const std::u16string& title) {
    CdxDataFile document;
    document.SetTitle(&title);
    ASSERT_EQ(document.Save(SlotPath(n).c_str(), 0), S_OK);
  }
  bool Send(uint32_t id) {
    ribbon::RibbonCommand command;
    command.id = id;
    const bool sent = frame_->SendRibbonCommand(command);
    PumpEvents();
    return sent;
  }
  void Select(CdxDataObject* object) {
    Core().SetSelection(Core().CurrentScene(), object);
    frame_->SelectObject(object, Core().CurrentScene(), &Core().Record());
    PumpEvents();
  }
  // The combo's entries as the user reads them.
  std::vector<std::u16string> ComboTexts() {
    std::vector<std::u16string> texts;
    ribbon::RibbonMaterialCombo* combo = frame_->Ribbon()->materialCombo();
    for (unsigned i = 0; i < combo->GetCount(); ++i) {
      texts.push_back(platform::Utf8ToUtf16(combo->GetString(i).utf8_string()));
    }
    return texts;
  }

  std::string root_;
  std::u16string slotFolder_;
  DocManagerPlus* manager_ = nullptr;
  MainFrame* frame_ = nullptr;
  test_support::FramePromptLog prompts_;
  test_support::EditorPromptLog editor_;
  std::vector<std::string> launched_;
};

TEST_F(FrameDialogsTest, OpenScreenSaverOpensTheChosenSlotsDocument) {
  WriteSlot(2, u"Aquarium");
  // Both commands (the File menu's and the Screen Saver tab's) ask with the chooser in open mode.
  for (uint32_t id : {commands::kFileOpenScreenSaver, commands::kScreenSaverLoad}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(manager_->FileNew());
    PumpEvents();
    DialogSteps dialogs;
    dialogs.steps.push_back([](wxDialog& d) {
      auto* chooser = As<CdlgSelectScreenSaverSlot>(d);
      if (!chooser) return;
      EXPECT_FALSE(chooser->TitleBox()->IsShown());
      EXPECT_FALSE(chooser->SlotButton(1)->IsEnabled());
      EXPECT_TRUE(chooser->SlotButton(2)->IsEnabled());
      EXPECT_FALSE(chooser->SlotButton(3)->IsEnabled());
      EXPECT_EQ(chooser->SlotTitle(2)->GetValue(), "Aquarium");
      if (chooser->PressSlot(2)) chooser->EndModal(wxID_OK);
    });
    ASSERT_TRUE(Send(id));
    EXPECT_EQ(dialogs.opened, 1);
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(fs::path(Doc()->GetFilename().utf8_string()), fs::path(SlotPath(2)));
    EXPECT_EQ(Core().Record().title, u"Aquarium");
  }

  // Cancelled, or the slot's file gone while the chooser was open: the
  // document stays and nothing is said.
  const wxString before = Doc()->GetFilename();
  {
    DialogSteps dialogs;
    ASSERT_TRUE(Send(commands::kScreenSaverLoad));
    EXPECT_EQ(dialogs.opened, 1);
  }
  {
    DialogSteps dialogs;
    dialogs.steps.push_back([this](wxDialog& d) {
      auto* chooser = As<CdlgSelectScreenSaverSlot>(d);
      if (!chooser) return;
      fs::remove(SlotPath(2));
      if (chooser->PressSlot(2)) chooser->EndModal(wxID_OK);
    });
    ASSERT_TRUE(Send(commands::kScreenSaverLoad));
    EXPECT_EQ(dialogs.opened, 1);
  }
  EXPECT_EQ(Doc()->GetFilename(), before);
  EXPECT_TRUE(prompts_.errors.empty());
  EXPECT_TRUE(editor_.asked.empty());

  // A damaged slot file shows as unused but can be chosen; its open then
  // fails with a message and the document stays.
  std::ofstream(SlotPath(3), std::ios::binary) << "not a document";
  {
    DialogSteps dialogs;
    dialogs.steps.push_back([](wxDialog& d) {
      auto* chooser = As<CdlgSelectScreenSaverSlot>(d);
      if (!chooser) return;
      EXPECT_EQ(chooser->SlotTitle(3)->GetValue(), "Unused");
      EXPECT_TRUE(chooser->SlotButton(3)->IsEnabled());
      if (chooser->PressSlot(3)) chooser->EndModal(wxID_OK);
    });
    ASSERT_TRUE(Send(commands::kFileOpenScreenSaver));
    EXPECT_EQ(dialogs.opened, 1);
  }
  EXPECT_EQ(Doc()->GetFilename(), before);
  EXPECT_EQ(prompts_.errors.size(), 1u);
}

TEST_F(FrameDialogsTest, SaveAsScreenSaverNamesAndFillsTheChosenSlot) {
  WriteSlot(1, u"Old Reef");
  const std::u16string title = u"Draft";
  Core().Record().SetTitle(&title);
  {
    DialogSteps dialogs;
    dialogs.steps.push_back([this](wxDialog& d) {
      auto* chooser = As<CdlgSelectScreenSaverSlot>(d);
      if (!chooser) return;
      EXPECT_TRUE(chooser->TitleBox()->IsShown());
      EXPECT_EQ(chooser->TitleBox()->GetValue(), "Draft");
      EXPECT_EQ(chooser->SlotTitle(1)->GetValue(), "Old Reef");
      EXPECT_EQ(chooser->SlotTitle(3)->GetValue(), "Unused");
      // A slot without a name is refused; the dialog stays.
      chooser->TitleBox()->ChangeValue("");
      EXPECT_FALSE(chooser->PressSlot(3));
      EXPECT_EQ(editor_.asked, std::vector<std::u16string>{kSlotNameMissingText});
      chooser->TitleBox()->ChangeValue("Coral");
      if (chooser->PressSlot(3)) chooser->EndModal(wxID_OK);
    });
    ASSERT_TRUE(Send(commands::kFileSaveAsScreenSaver));
    EXPECT_EQ(dialogs.opened, 1);
    // The document now lives in slot 3 under its new title.
    EXPECT_EQ(fs::path(Doc()->GetFilename().utf8_string()), fs::path(SlotPath(3)));
    CdxDataFile saved;
    ASSERT_EQ(saved.Load(SlotPath(3).c_str()), S_OK);
    EXPECT_EQ(saved.title, u"Coral");
    EXPECT_TRUE(prompts_.errors.empty());
  }

  // Cancelled: no slot is written.
  DialogSteps cancel;
  ASSERT_TRUE(Send(commands::kFileSaveAsScreenSaver));
  EXPECT_EQ(cancel.opened, 1);
  EXPECT_FALSE(fs::exists(SlotPath(2)));
}

TEST_F(FrameDialogsTest, RibbonMaterialComboShowsTheSubsetsAndSelectsSeveral) {
  Core().InsertObject3D(0x10000000);  // a cube: one subset per face
  CdxDataObject* cube = Core().SelectedObject();
  ASSERT_NE(cube, nullptr);
  ASSERT_GE(cube->mesh.GetSubsetCount(), 2);
  Select(cube);
  // The entries of the subset list, each subset showing the base material.
  const SubsetEntries entries = FillMaterialSubsetEntries(*cube, 0xFFFF, true);
  std::vector<std::u16string> expected;
  for (const SubsetEntry& e : entries.entries) expected.push_back(e.text);
  EXPECT_EQ(ComboTexts(), expected);
  EXPECT_EQ(ComboTexts().front(), u"Base");
  EXPECT_EQ(ComboTexts().back(), u"Select Multiple...");
  EXPECT_TRUE(ComboTexts()[1].ends_with(u" > Base"));

  // "Select Multiple...": the material selection dialog; Base and the second
  // subset ticked and OK.
  DialogSteps dialogs;
  dialogs.steps.push_back([](wxDialog& d) {
    auto* selection = As<CdlgMaterialSelection>(d);
    if (!selection) return;
    EXPECT_EQ(selection->List()->GetItemText(0, 2), "Base");
    selection->List()->CheckItem(0, true);
    selection->List()->CheckItem(2, true);
    wxWindow* ok = d.FindWindow(wxID_OK);
    ASSERT_TRUE(ok && ok->IsEnabled());
    wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
    press.SetEventObject(ok);
    d.GetEventHandler()->ProcessEvent(press);
  });
  ribbon::RibbonMaterialCombo* combo = frame_->Ribbon()->materialCombo();
  const int last = static_cast<int>(combo->GetCount()) - 1;
  combo->SetSelection(last);
  wxCommandEvent choose(wxEVT_COMBOBOX, combo->GetId());
  choose.SetEventObject(combo);
  choose.SetInt(last);
  combo->GetEventHandler()->ProcessEvent(choose);
  PumpEvents();
  EXPECT_EQ(dialogs.opened, 1);
  EXPECT_EQ(frame_->RibbonState().selectedSubsets, (std::vector<uint16_t>{0xFFFF, 1}));
  // Subset 1 now has a material of its own; the combo says how many are chosen.
  EXPECT_FALSE(ComboTexts()[2].ends_with(u" > Base"));
  const std::u16string shown = platform::Utf8ToUtf16(combo->GetValue().utf8_string());
  EXPECT_EQ(shown, u"2/" + platform::ToU16(cube->mesh.GetSubsetCount() + 1) + u" Selected Items");
}

TEST_F(FrameDialogsTest, TextDialogHelpOpensItsTopic) {
  DialogSteps dialogs;
  dialogs.steps.push_back([](wxDialog& d) {
    if (!As<CdlgTextMesh>(d)) return;
    wxCommandEvent help(wxEVT_BUTTON, wxID_HELP);
    help.SetEventObject(d.FindWindow(wxID_HELP));
    d.GetEventHandler()->ProcessEvent(help);
    d.EndModal(wxID_CANCEL);
  });
  const size_t objects = Core().CurrentScene()->ObjectList().size();
  ribbon::RibbonCommand insert;
  insert.id = ribbon::cmd::kInsertObject3DText;
  ASSERT_TRUE(frame_->SendRibbonCommand(insert));
  PumpEvents();
  EXPECT_EQ(dialogs.opened, 1);
  EXPECT_EQ(Core().CurrentScene()->ObjectList().size(), objects);
  // The dialog's template (375) names the topic.
  ASSERT_EQ(launched_.size(), 1u);
  EXPECT_NE(launched_[0].find("/help/?topic=131447"), std::string::npos) << launched_[0];
}

// Every dialog of an object's, the scene's and the document's commands, and
// the album managers from the objects tree, shown for real and closed: each
// opens whole over the frame, and GTK reports no fault (no impossible size, no
// event for an unrealized window, no control measured below its least size).
TEST_F(FrameDialogsTest, EveryDialogOpensAndClosesWithoutGtkComplaints) {
  ribbon::RibbonCommand insert;
  insert.id = commands::kInsertObject3D;
  insert.galleryIndex = 0;
  ASSERT_TRUE(frame_->SendRibbonCommand(insert));
  PumpEvents();
  CdxDataObject* object = Core().SelectedObject();
  ASSERT_NE(object, nullptr);
  CdxDataText text;
  const std::u16string title = u"Title", body = u"Body", footer = u"Footer";
  text.SetLines(&title, &body, &footer);
  ASSERT_EQ(object->SetOverlayText(&text), S_OK);
  Select(object);

  const uint32_t commands[] = {
      commands::kBaseMaterialPicture, commands::kBaseMaterialIntro, commands::kBaseMaterialMain, commands::kBaseMaterialOutro,
      commands::kMotionIntro,         commands::kMotionMain,        commands::kMotionOutro,      commands::kObjectTextEdit,
      commands::kObjectTextEffectIntro, commands::kObjectTextEffectOutro, commands::kObjectStyles, commands::kSceneSetup,
      commands::kSceneReflections,    commands::kTextureAlbumManage, commands::kTextAlbumManage, commands::kFileProperties};
  std::vector<std::string> silent;
  const DialogSteps::Step lookAt = [&](wxDialog& dialog) {
    for (const std::string& fault : PlacementFaults(&dialog, frame_)) {
      ADD_FAILURE() << dialog.GetTitle().utf8_string() << ": " << fault;
    }
  };
  for (uint32_t command : commands) {
    SCOPED_TRACE(command);
    StandardErrorCapture capture;
    DialogSteps steps;  // each dialog is closed as the user closes it
    steps.look = lookAt;
    RunStudioCommand(*frame_, command);
    PumpEvents();
    if (steps.opened == 0) silent.push_back(std::to_string(command));
    ExpectNoComplaint(capture.Text());
  }
  // The album managers from the roots of the objects tree.
  ObjectsPane& pane = *frame_->ObjectsOwner().Pane();
  for (TreeRoot root : {TreeRoot::PictureAlbums, TreeRoot::StoryAlbums}) {
    SCOPED_TRACE("tree " + std::to_string(static_cast<int>(root)));
    StandardErrorCapture capture;
    DialogSteps steps;
    steps.look = lookAt;
    const TreeItem* item = pane.Model().Roots()[static_cast<size_t>(root)].get();
    pane.RunMenuCommand(item, root == TreeRoot::PictureAlbums ? commands::kTextureAlbumManage : commands::kTextAlbumManage);
    PumpEvents();
    if (steps.opened == 0) silent.push_back("tree " + std::to_string(static_cast<int>(root)));
    ExpectNoComplaint(capture.Text());
  }
  std::string names;
  for (const std::string& name : silent) names += name + " ";
  EXPECT_TRUE(silent.empty()) << "no dialog opened for " << names;
}

// Every dialog of the options library that the frame reaches, shown for real:
// the screen saver tab's slots, quality and eco mode, About from the menu, a
// hint, and the player's settings from the Options sheet with the quality, eco
// mode and About dialogs it opens in turn. Each opens whole over its owner (the
// frame, or the settings dialog that opened it), and GTK reports no fault.
TEST_F(FrameDialogsTest, EveryDialogOfTheOptionsLibraryOpensWholeOverItsOwner) {
  std::vector<std::string> seen;
  const DialogSteps::Step lookAt = [&](wxDialog& dialog) {
    const std::string title = dialog.GetTitle().utf8_string();
    wxWindow* owner = dialog.GetParent();
    if (!owner || !owner->IsShown()) {
      seen.push_back(title + " alone");
      ADD_FAILURE() << title << ": no shown owner, though the frame is shown";
      return;
    }
    seen.push_back(title + " over " + (owner == frame_ ? std::string("the frame") : owner->GetLabel().utf8_string()));
    for (const std::string& fault : PlacementFaults(&dialog, owner)) ADD_FAILURE() << title << ": " << fault;
  };
  // The settings' own dialogs in turn, each cancelled, then the settings.
  const DialogSteps::Step settingsOpensItsDialogs = [](wxDialog& settings) {
    settings.CallAfter([&settings] {
      for (const char* name : {"ID_QUALITY", "ID_ECO_MODE", "ID_ABOUT"}) Press(settings, name);
      settings.EndModal(wxID_CANCEL);
    });
  };
  struct Road {
    const char* what;
    std::function<void()> take;
    std::vector<DialogSteps::Step> steps;
    std::vector<std::string> dialogs;
  };
  const Road roads[] = {
      {"the active slots", [this] { RunStudioCommand(*frame_, commands::kScreenSaverActiveSlots); }, {},
       {"3D Player Settings over the frame"}},
      {"quality", [this] { RunStudioCommand(*frame_, commands::kScreenSaverQuality); }, {},
       {"Quality Settings over the frame"}},
      {"eco mode", [this] { RunStudioCommand(*frame_, commands::kScreenSaverEco); }, {},
       {"Eco Mode Settings over the frame"}},
      {"About", [this] { RunStudioCommand(*frame_, commands::kAppAbout); }, {}, {"About over the frame"}},
      {"a hint", [this] { frame_->ShowHint(mendrix::HintScreenSaverSettings); }, {}, {"Hint over the frame"}},
      {"the player's settings",
       [this] { RunStudioCommand(*frame_, commands::kAppOptions); },
       {[](wxDialog& sheet) {
          sheet.CallAfter([&sheet] {
            Press(sheet, "", 1063);  // 3D Player Settings...
            sheet.EndModal(wxID_CANCEL);
          });
        },
        settingsOpensItsDialogs},
       {"Options over the frame", "3D Player Settings over the frame", "Quality Settings over 3D Player Settings",
        "Eco Mode Settings over 3D Player Settings", "About over 3D Player Settings"}},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    seen.clear();
    std::string complaints;
    {
      StandardErrorCapture capture;
      DialogSteps dialogs;
      dialogs.look = lookAt;
      dialogs.steps.assign(road.steps.begin(), road.steps.end());
      road.take();
      PumpEvents();
      complaints = capture.Text();
    }
    EXPECT_EQ(seen, road.dialogs);
    ExpectNoComplaint(complaints);
  }
}

// A message bus of the test's own standing as the system's: a bus daemon on a
// socket in a folder of its own, with or without a stand-in for the network
// discovery service, which owns that service's name and answers the print
// back end's call for a browser of printers with a browser's path, browsing
// nothing. Without a daemon (`daemon` false) the address names a socket nobody
// listens on.
class PrivateSystemBus {
 public:
  PrivateSystemBus(bool daemon, bool discovery) {
    std::string folder = (fs::temp_directory_path() / "prismadel-bus.XXXXXX").string();
    if (!::mkdtemp(folder.data())) return;
    folder_ = folder;
    address_ = "unix:path=" + folder_ + "/bus";
    if (!daemon) return;
    const std::string config = folder_ + "/bus.conf";
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n  <listen>" + address_ + "</listen>\n  <auth>EXTERNAL</auth>\n"
                             "  <policy context=\"default\">\n    <allow send_destination=\"*\"/>\n"
                             "    <allow receive_sender=\"*\"/>\n    <allow own=\"*\"/>\n"
                             "    <allow user=\"*\"/>\n  </policy>\n</busconfig>\n";
    const std::string configArg = "--config-file=" + config;
    const char* argv[] = {"dbus-daemon", configArg.c_str(), "--nofork", "--print-address", nullptr};
    gint out = -1;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(argv), nullptr,
                                  static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                                           G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                                  nullptr, &daemon_, nullptr, &out, nullptr, nullptr))
      return;
    // The daemon prints its address once it listens.
    std::string printed;
    char c = 0;
    while (::read(out, &c, 1) == 1 && c != '\n') printed += c;
    ::close(out);
    listening_ = !printed.empty();
    if (listening_ && discovery) StartDiscovery();
  }
  ~PrivateSystemBus() {
    if (loop_) {
      g_main_loop_quit(loop_);
      server_.join();
      g_main_loop_unref(loop_);
      g_main_context_unref(context_);
    }
    if (daemon_ > 0) {
      ::kill(daemon_, SIGTERM);
      ::waitpid(daemon_, nullptr, 0);
    }
    if (!folder_.empty()) fs::remove_all(folder_);
  }
  // Whether the bus is as asked: its daemon listens and its stand-in owns its name.
  bool Ready() const { return !folder_.empty() && (daemon_ <= 0 || listening_) && (!loop_ || serving_); }
  const std::string& Address() const { return address_; }

 private:
  void StartDiscovery() {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    std::promise<bool> owned;
    std::future<bool> ready = owned.get_future();
    server_ = std::thread([this, &owned] {
      g_main_context_push_thread_default(context_);
      GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
          address_.c_str(),
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, nullptr);
      GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
          "<node><interface name='org.freedesktop.Avahi.Server'><method name='ServiceBrowserNew'>"
          "<arg type='i' direction='in'/><arg type='i' direction='in'/><arg type='s' direction='in'/>"
          "<arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='o' direction='out'/>"
          "</method></interface></node>",
          nullptr);
      static const GDBusInterfaceVTable answers = {
          [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
             GDBusMethodInvocation* call, gpointer) {
            g_dbus_method_invocation_return_value(call, g_variant_new("(o)", "/Client1/ServiceBrowser1"));
          },
          nullptr, nullptr, {}};
      bool isOwner = false;
      if (bus && node && g_dbus_connection_register_object(bus, "/", node->interfaces[0], &answers, nullptr, nullptr,
                                                           nullptr) > 0) {
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.Avahi", 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (reply) {
          guint32 result = 0;
          g_variant_get(reply, "(u)", &result);
          isOwner = result == 1;  // the primary owner
          g_variant_unref(reply);
        }
      }
      owned.set_value(isOwner);
      if (isOwner) g_main_loop_run(loop_);
      if (node) g_dbus_node_info_unref(node);
      if (bus) {
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
      }
      g_main_context_pop_thread_default(context_);
    });
    serving_ = ready.get();
  }

  std::string folder_, address_;
  GPid daemon_ = 0;
  bool listening_ = false, serving_ = false;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread server_;
};

// The toolkit's own dialogs from the frame's commands: Print Setup and Print
// (its page setup and print dialogs), Open and Save As (its file chooser). Each opens once, is first seen where
// it stays, whole over the frame's middle and within the screen (they are
// placed by CentreDialogsOverOwners, as the studio asks at its start), and
// neither the toolkit nor a print back end writes a word on standard error.
// The printing dialogs are opened whatever the system's message bus: none
// (the print service's back end warned that it could not reach it), one
// without the network discovery service (it warned that the service is not
// there, twice), and one with it, where the print service's back end stays
// (the studio chooses the back ends once the toolkit has started, as this test
// does). The choosers are cancelled, and the document and its file stay as
// they were.
TEST_F(FrameDialogsTest, ToolkitDialogsOpenOverTheFrameWithNothingOnStandardError) {
  nsTolvar::CentreDialogsOverOwners();
  test_support::FirstMapped::Get();
  // Opens `dialog` by `take`: the user looks at the toolkit's dialog once it
  // is on the screen and has settled (up to 30 s, as the window manager may be
  // starved), then cancels it.
  const auto openAndCancel = [this](const std::string& dialog, const std::function<void()>& take) {
    SCOPED_TRACE(dialog);
    std::vector<std::string> opened, faults;
    int shownFor = 0;
    wxTimer user;
    user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      GList* windows = gtk_window_list_toplevels();
      for (GList* w = windows; w; w = w->next) {
        GtkWidget* window = GTK_WIDGET(w->data);
        if (!GTK_IS_DIALOG(window) || !gtk_widget_get_mapped(window)) continue;
        GdkRectangle whole{}, owner{};
        gdk_window_get_frame_extents(gtk_widget_get_window(window), &whole);
        gdk_window_get_frame_extents(gtk_widget_get_window(frame_->GetHandle()), &owner);
        const wxRect box(whole.x, whole.y, whole.width, whole.height), area(owner.x, owner.y, owner.width, owner.height);
        faults = PlaceFaults(box, area, wxDisplay(frame_).GetGeometry(), true);
        if (++shownFor < 10 ||
            ((!faults.empty() || !test_support::FirstMappingSeen(gtk_widget_get_window(window))) && shownFor < 1000)) {
          break;
        }
        shownFor = 0;
        opened.push_back(G_OBJECT_TYPE_NAME(window));
        for (std::string& fault : test_support::FirstSeenFaults(gtk_widget_get_window(window), box)) {
          faults.push_back(std::move(fault));
        }
        gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
        break;
      }
      g_list_free(windows);
    });
    user.Start(30);
    std::string complaints;
    {
      StandardErrorCapture capture;
      take();
      PumpEvents();
      complaints = capture.Text();
    }
    user.Stop();
    EXPECT_EQ(opened, std::vector<std::string>{dialog});
    for (const std::string& fault : faults) ADD_FAILURE() << dialog << ": " << fault;
    ExpectNoComplaint(complaints);
    EXPECT_EQ(complaints.find("WARNING **"), std::string::npos) << complaints;
    EXPECT_EQ(complaints.find("CRITICAL **"), std::string::npos) << complaints;
  };
  GtkSettings* settings = gtk_settings_get_default();
  gchar* toolkitBackends = nullptr;
  g_object_get(settings, "gtk-print-backends", &toolkitBackends, nullptr);
  const std::string defaultBackends = toolkitBackends ? toolkitBackends : "";
  g_free(toolkitBackends);
  const char* systemBus = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
  const std::optional<std::string> savedBus = systemBus ? std::optional<std::string>(systemBus) : std::nullopt;
  // The test's machine has no print service: where the discovery service is
  // missing, printing to a file is all there is to offer.
  const struct {
    const char* what;
    bool daemon, discovery;
    std::string backends;
  } buses[] = {
      {"no system bus", false, false, "file"},
      {"a system bus without the discovery service", true, false, "file"},
      {"a system bus with the discovery service", true, true, defaultBackends},
  };
  for (const auto& kind : buses) {
    SCOPED_TRACE(kind.what);
    PrivateSystemBus bus(kind.daemon, kind.discovery);
    ASSERT_TRUE(bus.Ready()) << "the test's bus could not be started (dbus-daemon)";
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.Address().c_str(), 1);
    // The shared connection the print back end makes to this bus must not end
    // the program when the bus goes with the case.
    GDBusConnection* shared = kind.daemon ? g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr) : nullptr;
    if (shared) g_dbus_connection_set_exit_on_close(shared, FALSE);
    g_object_set(settings, "gtk-print-backends", defaultBackends.c_str(), nullptr);
    ChoosePrintBackends();
    gchar* chosen = nullptr;
    g_object_get(settings, "gtk-print-backends", &chosen, nullptr);
    EXPECT_STREQ(chosen, kind.backends.c_str());
    g_free(chosen);
    openAndCancel("GtkPageSetupUnixDialog", [this] { RunStudioCommand(*frame_, commands::kFilePrintSetup); });
    openAndCancel("GtkPrintUnixDialog", [this] { RunStudioCommand(*frame_, commands::kFilePrint); });
    if (shared) g_object_unref(shared);
  }
  g_object_set(settings, "gtk-print-backends", defaultBackends.c_str(), nullptr);
  if (savedBus) ::setenv("DBUS_SYSTEM_BUS_ADDRESS", savedBus->c_str(), 1);
  else ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");

  // The file choosers, asked for by the frame's own prompts, over a document
  // saved in a file. One larger than the unmaximised frame (no window
  // manager) is over its middle but for what keeps it within the screen. The
  // chooser keeps its size and columns through GSettings, kept in memory out
  // of the session bus's reach, as the studio's start chooses (else each
  // write warns).
  if (platform::SessionBusOutOfReach()) ::setenv("GSETTINGS_BACKEND", "memory", 0);
  frame_->SetPrompts(MakeWindowPrompts(frame_));
  const std::string path = (fs::path(root_) / "reef.pmdli").string();
  ASSERT_TRUE(Doc()->OnSaveDocument(wxString::FromUTF8(path)));
  Doc()->SetFilename(wxString::FromUTF8(path), true);
  Doc()->Modify(false);
  ASSERT_FALSE(Doc()->IsModified());
  const auto bytes = [&path] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string saved = bytes();
  ASSERT_FALSE(saved.empty());
  ConfigDoc* const document = Doc();
  openAndCancel("GtkFileChooserDialog", [this] { RunStudioCommand(*frame_, commands::kFileOpen); });
  openAndCancel("GtkFileChooserDialog", [this] { RunStudioCommand(*frame_, commands::kFileSaveAs); });
  EXPECT_EQ(Doc(), document);
  EXPECT_EQ(fs::path(Doc()->GetFilename().utf8_string()), fs::path(path));
  EXPECT_EQ(bytes(), saved);
}

// Save As: picking another type in the chooser changes the name field's
// extension with it, so Save (and its replace question) is about the file
// that type writes, never the open document itself.
TEST(SaveAsChooser, TheNameFollowsThePickedType) {
  wxFileDialog dialog(nullptr, "Save As", wxFileName::GetTempDir(), "lighthouse.pmdli",
                      wxString::FromUTF8(DocumentTypesWildcard(false)), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  dialog.SetFilterIndex(0);
  NameFollowsType(dialog);
  auto* chooser = GTK_FILE_CHOOSER(dialog.GetHandle());
  ASSERT_NE(chooser, nullptr);
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  ASSERT_EQ(g_slist_length(filters), 3u);
  const auto nameAfterPicking = [&](guint type) {
    gtk_file_chooser_set_filter(chooser, GTK_FILE_FILTER(g_slist_nth_data(filters, type)));
    gchar* name = gtk_file_chooser_get_current_name(chooser);
    std::string shown = name ? name : "";
    g_free(name);
    return shown;
  };
  EXPECT_EQ(nameAfterPicking(2), "lighthouse.pmdlip");
  EXPECT_EQ(nameAfterPicking(1), "lighthouse.pmdlit");
  EXPECT_EQ(nameAfterPicking(0), "lighthouse.pmdli");
  g_slist_free(filters);
}

}  // namespace
}  // namespace studio::shell
