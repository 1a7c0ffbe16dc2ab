#include "player/app/options_hand_over.h"

#include <cstdlib>

#include "options_library/options_client.h"
#include "platform/core/text.h"
#include "platform/display/display_probe.h"
#include "player/app/quit_signal.h"

namespace player::app {

bool LoadOptionsLibrary(OptionsEntryPoints* entry, std::string* error) {
  const mendrix::client::Entries* entries = nullptr;
  std::string message;
  if (FAILED(mendrix::client::Load(&entries, &message)) || !entries) {
    if (error) *error = "the settings library is not available" + (message.empty() ? std::string() : ": " + message);
    return false;
  }
  entry->doOption = [entries](int code) { return entries->DoOption(code); };
  entry->doOptionS = [entries](int code, const char* a, const char* b, const char* c) {
    return entries->DoOptionS(code, a, b, c);
  };
  entry->setQuitCheck = [entries](int (*check)()) { entries->SetQuitCheck(check); };
  return true;
}

bool RunOptionsHandOver(PlayerMode mode, const std::u16string& path, std::string* error,
                        const OptionsLoader& loader) {
  int code = 0;
  switch (mode) {
    case PlayerMode::Configure: code = kOptionPlayerSettings; break;
    case PlayerMode::Setup: code = kOptionSetupWizard; break;
    case PlayerMode::Upgrade: code = kOptionUpgradeWizard; break;
    case PlayerMode::ImportPackage: code = kOptionImportPackage; break;
    default: return true;
  }
  OptionsEntryPoints entry;
  if (!loader || !loader(&entry, error)) return false;
  if (entry.setQuitCheck) entry.setQuitCheck(PlayerQuitRequested);
  // A quit asked for before the library was ready ends the run here.
  if (PlayerQuitRequested()) return true;
  entry.doOption(kOptionStandaloneHost);
  int answer = 0;
  if (code == kOptionImportPackage) {
    const std::string utf8 = platform::Utf16ToUtf8(path);
    answer = entry.doOptionS(code, utf8.c_str(), nullptr, nullptr);
  } else {
    answer = entry.doOption(code);
  }
  // A quit while the library started ends the run as Cancel does, whatever the
  // library had got to.
  if (PlayerQuitRequested()) return true;
  // The run must not end as if the dialog had been shown; the library writes
  // nothing itself, so this is the one line that says why.
  const char* display = std::getenv("DISPLAY");
  const bool named = display && *display;
  const std::string on = std::string("the window system could not be started on the display ") + (named ? display : "");
  using platform::display::DisplayAnswer;
  if (answer == kOptionAnswerNoDisplay && !named) {
    if (error) *error = "the window system could not be started: no display is set (DISPLAY), so nothing could be shown";
    return false;
  }
  for (const auto& [code, cause] : {std::pair{kOptionAnswerNoDisplay, DisplayAnswer::NotRunning},
                                    std::pair{kOptionAnswerDisplayDenied, DisplayAnswer::Refused},
                                    std::pair{kOptionAnswerDisplayFull, DisplayAnswer::Full}}) {
    if (answer != code) continue;
    if (error) *error = on + " " + platform::display::DisplayCause(cause) + ", so nothing could be shown";
    return false;
  }
  if (answer == kOptionAnswerToolkitFailed) {
    if (error) *error = on + " (it answers, but the toolkit failed on it in every try), so nothing could be shown";
    return false;
  }
  if (answer == kOptionAnswerDisplaySilent) {
    if (error) *error = platform::display::DisplayFailure(DisplayAnswer::Silent, named ? display : "") + ", so nothing could be shown";
    return false;
  }
  return true;
}

}  // namespace player::app
