#include "studio/shell/app/options_entry_points.h"

#include "options_library/mendrix.h"
#include "options_library/options_client.h"

namespace studio::shell {

namespace {

// The loaded library's entry points; null when it could not be loaded (the
// program does not start then, so only a stray call before the check sees it).
const mendrix::client::Entries* Loaded() {
  const mendrix::client::Entries* entries = nullptr;
  mendrix::client::Load(&entries, nullptr);
  return entries;
}

}  // namespace

bool LoadOptionsLibrary(std::string* problem) {
  const mendrix::client::Entries* entries = nullptr;
  return SUCCEEDED(mendrix::client::Load(&entries, problem)) && entries;
}

}  // namespace studio::shell

using studio::shell::Loaded;

extern "C" {

int DoOption(int code) { return Loaded() ? Loaded()->DoOption(code) : E_FAIL; }

int DoOptionS(int code, const char* s1, const char* s2, const char* s3) {
  return Loaded() ? Loaded()->DoOptionS(code, s1, s2, s3) : E_FAIL;
}

int DoOptionN(int code, int n) { return Loaded() ? Loaded()->DoOptionN(code, n) : E_FAIL; }

void DoOptionExtW(void* window, void* instance, const char* commandLine, int show) {
  if (Loaded()) Loaded()->DoOptionExtW(window, instance, commandLine, show);
}

bool EnsureCreateProcess(const char* commandLine, bool showError) {
  return Loaded() && Loaded()->EnsureCreateProcess(commandLine, showError);
}

bool EnsureShellExecute(const char* verb, const char* file, const char* parameters) {
  return Loaded() && Loaded()->EnsureShellExecute(verb, file, parameters);
}

int32_t GetPreviewDatFileName(char* out, int cch, const char* name) {
  return Loaded() ? Loaded()->GetPreviewDatFileName(out, cch, name) : E_FAIL;
}

void SetQuitCheck(QuitCheckFn check) {
  if (Loaded()) Loaded()->SetQuitCheck(check);
}

int32_t SelectScreenSaver(const char* playerPath) {
  return Loaded() ? Loaded()->SelectScreenSaver(playerPath) : E_FAIL;
}

}  // extern "C"
