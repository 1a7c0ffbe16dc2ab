// A program that loses one block of kPlantedBytes inside a callback of a
// toolkit: a wx event handler, a GTK (GLib) timer or an SDL event watch, each
// called by the toolkit's own dispatch. The leak check at its exit must report
// it: a suppression that matches a frame of the toolkit's dispatch would hide
// every leak in the studio's and the options library's handlers alike. Each
// toolkit starts and ends as our programs start and end it: its start with the
// leak check paused, the font caches freed after it.
//   planted_leak wx|gtk|sdl
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <cstdio>
#include <cstring>

#include "foundation/ui/font_caches.h"
#include "platform/core/leak_check_pause.h"

namespace {

constexpr int kPlantedBytes = 5555;

// The block's only pointer is dropped at once; volatile, so the compiler
// keeps the allocation.
char* volatile g_sink = nullptr;

__attribute__((noinline)) void PlantLeak() {
  g_sink = new char[kPlantedBytes];
  std::memset(g_sink, 1, kPlantedBytes);
  g_sink = nullptr;
}

// wx: a click on a real button, delivered from the main loop.
class PlantedLeakApp : public wxApp {
 public:
  bool OnInit() override {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "planted leak");
    auto* button = new wxButton(frame, wxID_OK, "OK");
    button->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { PlantLeak(); });
    frame->Show();
    CallAfter([frame, button] {
      wxCommandEvent click(wxEVT_BUTTON, button->GetId());
      click.SetEventObject(button);
      button->Command(click);
      frame->Close(true);
    });
    return true;
  }
};

int RunWx(int& argc, char** argv) {
  wxApp::SetInstance(new PlantedLeakApp);
  bool started = false;
  {
    const platform::LeakCheckPause toolkitStart;
    started = wxEntryStart(argc, argv);
  }
  if (!started) {
    std::fprintf(stderr, "planted_leak: no display\n");
    return 2;
  }
  int code = 2;
  if (wxTheApp->CallOnInit()) {
    code = wxTheApp->OnRun();
    wxTheApp->OnExit();
  }
  wxEntryCleanup();
  nsTolvar::ReleaseFontCachesAtExit();
  return code;
}

// GTK: a GLib timer run by GTK's main loop.
gboolean LeakOnTimer(gpointer) {
  PlantLeak();
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

int RunGtk(int& argc, char** argv) {
  bool started = false;
  {
    const platform::LeakCheckPause toolkitStart;
    started = gtk_init_check(&argc, &argv);
  }
  if (!started) {
    std::fprintf(stderr, "planted_leak: no display\n");
    return 2;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show_all(window);
  g_timeout_add(10, LeakOnTimer, nullptr);
  gtk_main();
  gtk_widget_destroy(window);
  nsTolvar::ReleaseFontCachesAtExit();
  return 0;
}

// SDL: an event watch, called by SDL as the event is queued.
int LeakOnEvent(void*, SDL_Event* event) {
  if (event->type == SDL_USEREVENT) PlantLeak();
  return 0;
}

int RunSdl() {
  int failed = 0;
  {
    const platform::LeakCheckPause videoStart;
    failed = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  if (failed != 0) {
    std::fprintf(stderr, "planted_leak: %s\n", SDL_GetError());
    return 2;
  }
  SDL_Window* window = SDL_CreateWindow("planted leak", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  SDL_AddEventWatch(LeakOnEvent, nullptr);
  SDL_Event user{};
  user.type = SDL_USEREVENT;
  SDL_PushEvent(&user);
  SDL_PumpEvents();
  SDL_DelEventWatch(LeakOnEvent, nullptr);
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* kind = argc > 1 ? argv[1] : "";
  // The toolkits see the program's name only.
  int toolkitArgc = 1;
  if (std::strcmp(kind, "wx") == 0) return RunWx(toolkitArgc, argv);
  if (std::strcmp(kind, "gtk") == 0) return RunGtk(toolkitArgc, argv);
  if (std::strcmp(kind, "sdl") == 0) return RunSdl();
  std::fprintf(stderr, "usage: planted_leak wx|gtk|sdl\n");
  return 2;
}
