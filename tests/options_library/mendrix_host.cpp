// A host of the options library for the child-process tests: it loads
// libmendrix.so as the player does (dlopen, no wx of its own, or with its own
// wxApp when the first argument is "--own-app") and runs the calls given as
// arguments, printing one "result <code> <value>" line per call; its standard
// error goes to the same place.
//   N        DoOption(N)
//   N:n      DoOptionN(N, n)
//   S:N:txt  DoOptionS(N, txt, null, null)
//   E:txt    DoOptionExtW(null, null, txt, 0), printed with the result 0
//   X:path   SelectScreenSaver(path)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef MENDRIX_HOST_WITH_APP
#include <wx/app.h>
#include <wx/init.h>
#endif

#include "options_library/options_client.h"
#ifdef MENDRIX_HOST_WITH_APP
#include "foundation/ui/font_caches.h"
#include "platform/core/leak_check_pause.h"
#endif

int main(int argc, char** argv) {
  // What the library or the toolkit writes on standard error reaches the test
  // among the results: a start must add nothing to them.
  ::dup2(STDOUT_FILENO, STDERR_FILENO);
  int first = 1;
#ifdef MENDRIX_HOST_WITH_APP
  // The studio's shape: an application object of its own before the library runs.
  class HostApp : public wxApp {
   public:
    bool OnInit() override { return true; }
  };
  wxApp::SetInstance(new HostApp);
  bool started = false;
  {
    // GTK's accessibility bridge, started with it, is never freed.
    const platform::LeakCheckPause toolkitStart;
    started = wxEntryStart(argc, argv);
  }
  if (!started || !wxTheApp->CallOnInit()) {
    std::printf("host-app failed\n");
    return 3;
  }
#endif
  mendrix::client::Entries entries;
  std::string message;
  const char* dir = std::getenv("MENDRIX_TEST_LIBDIR");
  const HRESULT hr = mendrix::client::LoadFrom({dir ? dir : "."}, &entries, &message);
  if (FAILED(hr)) {
    std::printf("load 0x%08X %s\n", static_cast<unsigned>(hr), message.c_str());
    return 2;
  }
  for (int i = first; i < argc; ++i) {
    const std::string call = argv[i];
    int result = 0;
    if (call.rfind("E:", 0) == 0) {
      entries.DoOptionExtW(nullptr, nullptr, call.c_str() + 2, 0);  // returns nothing
    } else if (call.rfind("X:", 0) == 0) {
      result = entries.SelectScreenSaver(call.c_str() + 2);
    } else if (call.rfind("S:", 0) == 0) {
      const size_t colon = call.find(':', 2);
      const int code = std::atoi(call.substr(2, colon - 2).c_str());
      result = entries.DoOptionS(code, call.substr(colon + 1).c_str(), nullptr, nullptr);
    } else if (const size_t colon = call.find(':'); colon != std::string::npos) {
      result = entries.DoOptionN(std::atoi(call.substr(0, colon).c_str()), std::atoi(call.substr(colon + 1).c_str()));
    } else {
      result = entries.DoOption(std::atoi(call.c_str()));
    }
    std::printf("result %s 0x%08X\n", call.c_str(), static_cast<unsigned>(result));
    std::fflush(stdout);
  }
#ifdef MENDRIX_HOST_WITH_APP
  wxEntryCleanup();
  nsTolvar::ReleaseFontCachesAtExit();
#endif
  return 0;
}
