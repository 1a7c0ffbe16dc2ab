#include "options_library/shell.h"

#include <cstdio>

#include "platform/core/process.h"
#include "platform/core/resources.h"
#include "platform/core/text.h"

namespace mendrix {

namespace {
Shell*& Installed() {
  static Shell* shell = nullptr;
  return shell;
}
}  // namespace

Shell& CurrentShell() {
  static ConsoleShell console;
  Shell* shell = Installed();
  return shell ? *shell : console;
}

Shell* SetShell(Shell* shell) {
  Shell* previous = Installed();
  Installed() = shell;
  return previous;
}

int ConsoleShell::Prompt(const std::u16string& text, PromptStyle style) {
  std::fprintf(stderr, "%s\n", platform::Utf16ToUtf8(text).c_str());
  return style == PromptStyle::YesNo || style == PromptStyle::YesNoWarning ? IDNO : IDOK;
}

HRESULT ConsoleShell::Spawn(const std::vector<std::string>& argv) { return platform::SpawnDetached(argv); }

HRESULT ConsoleShell::SpawnWindowProgram(const std::vector<std::string>& argv) {
  return platform::SpawnDetached(argv, true);
}

HRESULT ConsoleShell::OpenWithDesktop(const std::string& target) { return platform::OpenWithDesktop(target); }

int PromptString(uint32_t stringId, PromptStyle style) {
  return CurrentShell().Prompt(platform::LoadString(stringId).value_or(u""), style);
}

}  // namespace mendrix
