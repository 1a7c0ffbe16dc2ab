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

// The entry points the studio calls (another one is a link error here, not a
// silent gap).
extern "C" {

int DoOption(int code) { return Loaded() ? Loaded()->DoOption(code) : E_FAIL; }

int DoOptionS(int code, const char* s1, const char* s2, const char* s3) {
  return Loaded() ? Loaded()->DoOptionS(code, s1, s2, s3) : E_FAIL;
}

int DoOptionN(int code, int n) { return Loaded() ? Loaded()->DoOptionN(code, n) : E_FAIL; }

int32_t GetPreviewDatFileName(char* out, int cch, const char* name) {
  return Loaded() ? Loaded()->GetPreviewDatFileName(out, cch, name) : E_FAIL;
}

int32_t SelectScreenSaver(const char* playerPath) {
  return Loaded() ? Loaded()->SelectScreenSaver(playerPath) : E_FAIL;
}

}  // extern "C"
