// The library's contact with the world outside its decisions: message boxes,
// process starts and the desktop's opener. Every prompt of every dialog goes
// through the current Shell, so tests answer prompts and record starts.
#pragma once

#include <string>
#include <vector>

#include "platform/core/hresult.h"

namespace mendrix {

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

enum class PromptStyle { Ok, OkWarning, OkInformation, OkError, YesNo, YesNoWarning };

class Shell {
 public:
  virtual ~Shell() = default;
  // Shows a message and returns the button pressed (IDOK, IDYES or IDNO).
  virtual int Prompt(const std::u16string& text, PromptStyle style) = 0;
  // Starts a program with an argument vector; it runs on its own.
  virtual HRESULT Spawn(const std::vector<std::string>& argv) = 0;
  // The same for a program with a window of its own that may stay open long
  // after the call: it gets no part of the caller's standard streams, so a
  // caller read through a pipe is not held until that window closes.
  virtual HRESULT SpawnWindowProgram(const std::vector<std::string>& argv) { return Spawn(argv); }
  // Opens an http(s) address or an existing file with the desktop's handler.
  virtual HRESULT OpenWithDesktop(const std::string& target) = 0;
};

// The shell in use: the window shell once dialogs can be shown, a console shell
// (messages on standard error, "No" to questions) before that.
Shell& CurrentShell();
// Installs `shell` (null restores the default); returns the previous one.
Shell* SetShell(Shell* shell);

// The shell that prints messages to standard error and starts processes for real.
class ConsoleShell : public Shell {
 public:
  int Prompt(const std::u16string& text, PromptStyle style) override;
  HRESULT Spawn(const std::vector<std::string>& argv) override;
  HRESULT SpawnWindowProgram(const std::vector<std::string>& argv) override;
  HRESULT OpenWithDesktop(const std::string& target) override;
};

// Prompts with a string of the library's table.
int PromptString(uint32_t stringId, PromptStyle style);

}  // namespace mendrix
