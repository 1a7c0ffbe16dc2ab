#include "movie_fakes.h"

#include <sys/wait.h>
#include <wx/window.h>

#include <cstdlib>
#include <filesystem>

#include "options_library/mendrix.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "studio/document/jobs/studio_services.h"
#include "studio/shell/app/frame_movie.h"

// Last: Xlib's macros (None, Bool) would spoil the names of the headers above.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

using namespace studio::document;

namespace studio::shell {
namespace {

class MoviePrompts : public JobPrompts {
 public:
  explicit MoviePrompts(MovieFakeRecord& r) : r_(r) {}
  std::optional<std::string> PromptForSaveFile(const std::u16string&) override { return r_.file; }
  std::optional<SlotChoice> SelectScreenSaverSlot(const std::u16string&) override { return std::nullopt; }
  PromptAnswer Ask(const std::u16string&, PromptButtons, bool) override { return PromptAnswer::No; }
  void Show(const std::u16string& text) override { r_.shown.push_back(platform::Utf16ToUtf8(text)); }

 private:
  MovieFakeRecord& r_;
};

// The options library's preview path, as the studio's own services use it.
class MovieServices : public StudioServices {
 public:
  explicit MovieServices(MovieFakeRecord& r) : r_(r) {}
  int DoOption(int) override { return 0; }
  void ShowHint(int id) override { r_.hints.push_back(id); }
  HRESULT GetPreviewFilePath(std::string& out) override {
    char path[4096] = {};
    const HRESULT hr = GetPreviewDatFileName(path, static_cast<int>(sizeof path), nullptr);
    out = path;
    return hr;
  }
  HRESULT Spawn(const std::vector<std::string>& argv) override {
    r_.spawned.push_back(argv);
    if (!r_.runPlayer) return platform::SpawnDetached(argv);
    // The movie renders at idle priority: the runner gives up (77) when other
    // processes held every processor the player may use, and only once the
    // movie has frames; it fails one that hangs, or spins without the movie
    // in its folder growing.
    const char* runner = std::getenv("STUDIO_TEST_RUN_OR_GIVE_UP");
    const std::string folder = std::filesystem::path(r_.file.value_or("")).parent_path().string();
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY PRISMADEL_NO_MESSAGE_BOXES=1 ";
    if (!r_.boxCheck.empty()) {
      command = "env";
      for (const std::string& entry : r_.playerEnv) command += " '" + entry + "'";
      command += " bash '" + r_.boxCheck + "' '" + r_.boxOwner + "' '" + r_.boxTitle + "'";
    }
    if (!r_.boxCheck.empty() && runner) command += " '" + std::string(runner) + "' '" + folder + "'";
    else command += runner ? "bash '" + std::string(runner) + "' --progress '" + folder + "' 180" : "timeout 180";
    for (const std::string& arg : argv) command += " '" + arg + "'";
    const int status = std::system((command + " >" + r_.playerLog + " 2>&1").c_str());
    r_.playerExit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return S_OK;
  }
  HRESULT OpenFolder(const std::string& folder) override {
    r_.opened.push_back(folder);
    return S_OK;
  }
  void InstallScreenSaver(const std::string&) override {}

 private:
  MovieFakeRecord& r_;
};

struct Fakes {
  explicit Fakes(MovieFakeRecord& r) : prompts(r), services(r) {}
  MoviePrompts prompts;
  MovieServices services;
};

}  // namespace

std::shared_ptr<void> UseMovieFakes(FrameMovie& movie, MovieFakeRecord& record) {
  auto fakes = std::make_shared<Fakes>(record);
  movie.UseServices(&fakes->services, &fakes->prompts);
  return fakes;
}

std::string XWindowOf(wxWindow& window) {
  GdkWindow* shown = window.GetHandle() ? gtk_widget_get_window(window.GetHandle()) : nullptr;
  if (!shown || !GDK_IS_X11_WINDOW(shown)) return {};
  return std::to_string(gdk_x11_window_get_xid(shown));
}

}  // namespace studio::shell
