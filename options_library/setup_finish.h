// The set-up wizard's finish page: its choices, the actions carried out after
// Finish (in their fixed order), the processor-load check before the example
// plays, and the example itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/hresult.h"

namespace nsTolvar {
class ProductInfo;
}

namespace mendrix {

struct SetupChoices {
  bool screenSaver = false;
  bool runStudio = true;
  bool shortcut = true;
};

enum class FinishAction { SelectScreenSaver, RunStudio, DesktopShortcut };

// The studio program in the install folder, and whether it is there.
std::string StudioPath(const nsTolvar::ProductInfo& info);
std::string PlayerPath(const nsTolvar::ProductInfo& info);
bool StudioInstalled(const nsTolvar::ProductInfo& info);

// Without the studio its two choices are off (the page also hides them).
SetupChoices InitialSetupChoices(bool studioInstalled);

// The ticked actions in the order they are carried out.
int FinishActionsInOrder(const SetupChoices& choices, FinishAction out[3]);

// Carries out the ticked actions; their failures are not reported.
void CarryOutFinishActions(const nsTolvar::ProductInfo& info, const SetupChoices& choices);

// Busy and total processor time from the "cpu" line of /proc/stat (in clock ticks).
struct CpuTimes {
  uint64_t idle = 0;
  uint64_t total = 0;
};
std::optional<CpuTimes> ParseProcStat(std::string_view text);
std::optional<CpuTimes> ReadCpuTimes(const char* path = "/proc/stat");
// The idle share in percent between two readings; none when no time passed.
std::optional<double> IdleShare(const CpuTimes& before, const CpuTimes& after);
// The busy-computer message for an idle share of 50 % or less (the share rounded,
// limited to 1 .. 100); none above 50 %.
std::optional<std::u16string> BusyComputerMessage(double idlePercent);

// Copies the example over the preview document and starts the player's full-screen
// preview of it. Fails silently in the page; the result is for tests.
HRESULT PlayExample(const nsTolvar::ProductInfo& info, const std::u16string& templatesFolder);

// Replaces `to` with a copy of `from`, never leaving a half-written file.
HRESULT CopyFileReplacing(const std::string& from, const std::string& to);

}  // namespace mendrix
