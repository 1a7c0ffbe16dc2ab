// A 3D text made in the text dialog plays as it looked there: the dialog runs
// modally and is worked as a user works it, the document inserts the text,
// saves it, and the player's renderer (render-scene) draws the saved file. The
// face, size and weight chosen survive the file, the letters show where the
// object stands, and bold letters cover more of the picture than regular ones.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/image.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/timer.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/registry/registry_fixture.h"
#include "scene_model/data_file.h"
#include "scene_model/object_record.h"
#include "scene_model/scene_record.h"
#include "studio/dialogs/editors/wx_editor_dialogs.h"
#include "studio/dialogs/effects/wx/text_mesh_dialog.h"
#include "studio/dialogs/kit/dialog_kit.h"
#include "studio/document/studio_fixture.h"
#include "wx_test_app.h"

using namespace scene_model;
using namespace studio::document;

#ifdef RENDER_SCENE_TOOL

namespace {

namespace fs = std::filesystem;
using namespace studio::dialogs;

struct Choice {
  const char* face;
  const char* size;
  bool bold;
};

// Works the text dialog once it is shown modally: types the text, picks the
// face and the size from their lists, presses B as asked and then OK; each
// step goes through the control's own event, as a user's would.
class DialogUser {
 public:
  DialogUser(const Choice& choice, wxString text) : choice_(choice), text_(std::move(text)) {
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Work(); });
    timer_.Start(30);
  }
  bool worked = false;
  bool faceListed = false;

 private:
  void Work() {
    for (wxWindow* window : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<CdlgTextMesh*>(window);
      if (!dialog || !dialog->IsModal()) continue;
      timer_.Stop();
      dialog->TextBox()->SetValue(text_);
      const int face = dialog->Faces()->FindString(choice_.face);
      faceListed = face != wxNOT_FOUND;
      if (faceListed) {
        dialog->Faces()->SetSelection(face);
        Send(dialog->Faces(), wxEVT_COMBOBOX, face);
      }
      const int size = dialog->SizeBox()->FindString(choice_.size);
      dialog->SizeBox()->SetSelection(size);
      Send(dialog->SizeBox(), wxEVT_COMBOBOX, size);
      if (choice_.bold) {
        dialog->BoldButton()->SetValue(true);
        Send(dialog->BoldButton(), wxEVT_TOGGLEBUTTON, 1);
      }
      wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
      ok.SetEventObject(dialog->FindWindow(wxID_OK));
      dialog->GetEventHandler()->ProcessEvent(ok);
      worked = true;
      return;
    }
  }
  static void Send(wxWindow* control, wxEventType type, int value) {
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(value);
    control->GetEventHandler()->ProcessEvent(event);
  }

  Choice choice_;
  wxString text_;
  wxTimer timer_;
};

struct Picture {
  wxImage image;
  // Pixels of the rectangle that differ clearly from the top-left corner (the background).
  int Lit(int x0, int y0, int x1, int y1) const {
    const unsigned char* bg = image.GetData();
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const unsigned char* p = image.GetData() + 3 * (size_t(y) * size_t(image.GetWidth()) + size_t(x));
        n += std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]) > 48;
      }
    }
    return n;
  }
};

class TextMeshRender : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("text-mesh-render-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    wxImage::AddHandler(new wxPNGHandler);
  }
  void TearDown() override {
    wxImage::CleanUpHandlers();
    fs::remove_all(dir_);
  }

  // Inserts a 3D text through the dialog and saves the document; the saved path.
  std::string MakeDocument(const Choice& choice, const std::string& name) {
    ScriptedUiPrompts prompts;
    WxStudioDialogs dialogs(nullptr, prompts);
    RecordingHost host;
    StudioDocument doc(host, dialogs, {1920, 1080});
    EXPECT_TRUE(doc.NewDocument({}));
    DialogUser user(choice, "Text");
    doc.InsertObject3DText(-1);
    EXPECT_TRUE(user.worked);
    EXPECT_TRUE(user.faceListed) << choice.face << " is not offered";
    const std::string path = (dir_ / (name + ".pmdli")).string();
    EXPECT_TRUE(doc.SaveDocument(path.c_str()));
    return path;
  }

  Picture Render(const std::string& document) {
    const std::string png = document + ".png", log = document + ".log";
    const std::string command = std::string(RENDER_SCENE_TOOL) + " --width 320 --height 240 --samples 0 --time 5 '" +
                                document + "' '" + png + "' >'" + log + "' 2>&1";
    Picture picture;
    if (const int rc = std::system(command.c_str()); rc != 0) {
      std::stringstream text;
      text << std::ifstream(log).rdbuf();
      ADD_FAILURE() << "render-scene failed (" << rc << "):\n" << text.str();
      return picture;
    }
    EXPECT_TRUE(picture.image.LoadFile(png, wxBITMAP_TYPE_PNG));
    return picture;
  }

  TempRegistryRoot registry_;
  fs::path dir_;
};

// The saved document's 3D text object.
const CdxDataObject* TextObject(const CdxDataFile& file) {
  for (const auto& object : file.SceneList().front()->ObjectList()) {
    if (!object->mesh.text3D.empty()) return object.get();
  }
  return nullptr;
}

TEST_F(TextMeshRender, ATextMadeInTheDialogPlaysAsChosen) {
  const Choice bold{"DejaVu Serif", "50", true}, regular{"DejaVu Serif", "50", false};
  const std::string boldPath = MakeDocument(bold, "bold"), regularPath = MakeDocument(regular, "regular");

  // What the dialog chose is what the file holds.
  struct Row {
    std::string path;
    uint32_t weight;
  } rows[] = {{boldPath, 700}, {regularPath, 400}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    CdxDataFile loaded;
    ASSERT_EQ(loaded.Load(row.path.c_str()), S_OK);
    const CdxDataObject* text = TextObject(loaded);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->mesh.text3D, u"Text");
    EXPECT_EQ(text->mesh.font.FaceName(), u"DejaVu Serif");
    EXPECT_EQ(text->mesh.font.Weight(), row.weight);
    EXPECT_FALSE(text->mesh.font.IsItalic());
    platform::LogFont font;
    ASSERT_EQ(text->mesh.font.ToLogFont(font, platform::kDefaultPixelsPerInch), S_OK);
    EXPECT_EQ(font.lfHeight, PointsToHeight(50, platform::kDefaultPixelsPerInch));
  }

  // The player draws the letters where the object stands (the middle of the
  // screen) and nothing in the corners; the bold face is the heavier one.
  const Picture boldPicture = Render(boldPath), regularPicture = Render(regularPath);
  ASSERT_TRUE(boldPicture.image.IsOk());
  ASSERT_TRUE(regularPicture.image.IsOk());
  const int boldLetters = boldPicture.Lit(40, 60, 280, 180), regularLetters = regularPicture.Lit(40, 60, 280, 180);
  EXPECT_GT(regularLetters, 300);
  EXPECT_GT(boldLetters, regularLetters * 11 / 10) << "bold " << boldLetters << ", regular " << regularLetters;
  for (const Picture* p : {&boldPicture, &regularPicture}) {
    EXPECT_EQ(p->Lit(0, 0, 30, 30) + p->Lit(290, 210, 320, 240), 0);
  }
}

}  // namespace

#endif  // RENDER_SCENE_TOOL
