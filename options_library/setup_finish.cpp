#include "options_library/setup_finish.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "foundation/product_info.h"
#include "options_library/launch.h"
#include "options_library/message_format.h"
#include "options_library/replace_file.h"
#include "options_library/screen_saver_install.h"
#include "options_library/shell.h"
#include "platform/core/file_checks.h"
#include "platform/core/folders.h"
#include "platform/core/resources.h"
#include "platform/core/text.h"

namespace mendrix {

using platform::Utf16ToUtf8;

std::string StudioPath(const nsTolvar::ProductInfo& info) { return Utf16ToUtf8(info.InstallFolder()) + "halvestra"; }
std::string PlayerPath(const nsTolvar::ProductInfo& info) { return Utf16ToUtf8(info.InstallFolder()) + "orvanta"; }

bool StudioInstalled(const nsTolvar::ProductInfo& info) { return platform::IsRegularFile(StudioPath(info)); }

SetupChoices InitialSetupChoices(bool studioInstalled) {
  SetupChoices choices;
  if (!studioInstalled) choices.runStudio = choices.shortcut = false;
  return choices;
}

int FinishActionsInOrder(const SetupChoices& choices, FinishAction out[3]) {
  int n = 0;
  if (choices.screenSaver) out[n++] = FinishAction::SelectScreenSaver;
  if (choices.runStudio) out[n++] = FinishAction::RunStudio;
  if (choices.shortcut) out[n++] = FinishAction::DesktopShortcut;
  return n;
}

void CarryOutFinishActions(const nsTolvar::ProductInfo& info, const SetupChoices& choices) {
  FinishAction actions[3];
  const int n = FinishActionsInOrder(choices, actions);
  for (int i = 0; i < n; ++i) {
    switch (actions[i]) {
      case FinishAction::SelectScreenSaver:
        SelectAsScreenSaver(PlayerPath(info));
        break;
      case FinishAction::RunStudio:
        CurrentShell().Spawn({StudioPath(info)});
        break;
      case FinishAction::DesktopShortcut: {
        const std::u16string target = platform::Utf8ToUtf16(StudioPath(info));
        const std::u16string desktop = platform::Utf8ToUtf16(platform::UserFolderPath(platform::UserFolder::Desktop));
        const std::u16string name = platform::LoadString(40600).value_or(u"");
        const std::u16string description = platform::LoadString(40601).value_or(u"");
        CreateDesktopShortcut(target.c_str(), desktop.c_str(), name.c_str(), description.c_str());
        break;
      }
    }
  }
}

std::optional<CpuTimes> ParseProcStat(std::string_view text) {
  if (text.substr(0, 4) != "cpu ") return std::nullopt;
  const size_t end = text.find('\n');
  std::istringstream in(std::string(text.substr(4, end == std::string_view::npos ? text.npos : end - 4)));
  CpuTimes times;
  uint64_t value = 0;
  int field = 0;
  while (in >> value) {
    // user nice system idle iowait irq softirq steal; guest times are already in user.
    if (field < 8) times.total += value;
    if (field == 3 || field == 4) times.idle += value;
    ++field;
  }
  if (field < 4) return std::nullopt;
  return times;
}

std::optional<CpuTimes> ReadCpuTimes(const char* path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::string line;
  std::getline(in, line);
  return ParseProcStat(line);
}

std::optional<double> IdleShare(const CpuTimes& before, const CpuTimes& after) {
  if (after.total <= before.total || after.idle < before.idle) return std::nullopt;
  return static_cast<double>(after.idle - before.idle) / static_cast<double>(after.total - before.total) * 100.0;
}

std::optional<std::u16string> BusyComputerMessage(double idlePercent) {
  if (idlePercent > 50.0) return std::nullopt;
  int shown = static_cast<int>(idlePercent + 0.5);
  if (shown < 1) shown = 1;
  if (shown > 100) shown = 100;
  return u"A busy computer has been detected.\n\nA quick check of your computer's current workload suggests that "
         u"some other tasks are being performed that is leaving less than " +
         platform::ToU16(shown) +
         u"% processing power available.  This may be the result of some housekeeping by the system due to the "
         u"installation of this new program.\n\nPlease be aware that the demo may appear jerky until these tasks "
         u"have completed.";
}

HRESULT CopyFileReplacing(const std::string& from, const std::string& to) {
  return HrGuard([&]() -> HRESULT {
    std::ifstream in(from, std::ios::binary);
    if (!in) return HR_FILE_NOT_FOUND;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return ReplaceFileWith(to, buffer.str(), 0600);
  }, E_UNEXPECTED);
}

HRESULT PlayExample(const nsTolvar::ProductInfo& info, const std::u16string& templatesFolder) {
  const std::string example = Utf16ToUtf8(templatesFolder) + "Demos/Test.pmdlit";
  char preview[4096];
  if (HRESULT hr = GetPreviewDatFileNameImpl(info, preview, sizeof preview, nullptr); FAILED(hr)) return hr;
  if (HRESULT hr = CopyFileReplacing(example, preview); FAILED(hr)) return hr;
  return CurrentShell().Spawn({PlayerPath(info), "/previewFS"});
}

}  // namespace mendrix
