// The C entry points of libmendrix.so. Nothing escapes them: every one catches
// everything and answers with its own failure value.
#include "options_library/mendrix.h"

#include <cstring>

#include "options_library/launch.h"
#include "options_library/library_state.h"
#include "options_library/option_codes.h"
#include "options_library/screen_saver_install.h"
#include "options_library/ui_app.h"

namespace {

template <typename F, typename R>
R Guarded(F&& body, R onFailure) noexcept {
  try {
    return body();
  } catch (...) {
    return onFailure;
  }
}

}  // namespace

extern "C" {

int DoOption(int code) {
  return Guarded([&] { return mendrix::RunOption(code, nullptr, nullptr, nullptr, -1); }, E_UNEXPECTED);
}

int DoOptionS(int code, const char* s1, const char* s2, const char* s3) {
  return Guarded([&] { return mendrix::RunOption(code, s1, s2, s3, -1); }, E_UNEXPECTED);
}

int DoOptionN(int code, int n) {
  return Guarded([&] { return mendrix::RunOption(code, nullptr, nullptr, nullptr, n); }, E_UNEXPECTED);
}

void DoOptionExtW(void*, void*, const char* commandLine, int) {
  Guarded([&] {
    int code = 0;
    if (commandLine && mendrix::ParseOptionCodeText(commandLine, &code)) {
      mendrix::RunOption(mendrix::StandaloneHost, nullptr, nullptr, nullptr, -1);
      mendrix::RunOption(code, nullptr, nullptr, nullptr, -1);
    }
    return 0;
  }, 0);
}

bool EnsureCreateProcess(const char* commandLine, bool showError) {
  return Guarded([&] { return mendrix::EnsureCreateProcessImpl(commandLine ? commandLine : "", showError); }, false);
}

bool EnsureShellExecute(const char* verb, const char* file, const char* parameters) {
  return Guarded([&] { return mendrix::EnsureShellExecuteImpl(verb, file, parameters); }, false);
}

void SetQuitCheck(QuitCheckFn check) { mendrix::SetQuitCheck(check); }

int32_t SelectScreenSaver(const char* playerPath) {
  return Guarded([&]() -> int32_t {
    if (!playerPath) return E_INVALIDARG;
    if (HRESULT hr = mendrix::EnsureWindowSystem(); FAILED(hr)) return hr;
    return mendrix::SelectAsScreenSaver(playerPath);
  }, E_UNEXPECTED);
}

int32_t GetPreviewDatFileName(char* out, int cch, const char* name) {
  return Guarded([&] { return mendrix::GetPreviewDatFileNameImpl(mendrix::State().info, out, cch, name); },
                 E_UNEXPECTED);
}

}  // extern "C"
