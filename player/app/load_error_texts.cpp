#include "player/app/load_error_texts.h"

#include <fmt/printf.h>

#include "platform/core/text.h"
#include "player/app/start_up.h"

namespace player::app {

namespace {

struct ErrorRow {
  HRESULT code;
  const char* title;
  const char* message;
};

constexpr ErrorRow kKnownErrors[] = {
    {kNoScreenSaverFiles, "No Screen Saver Files", "You have not saved a file to any screen saver slot."},
    {kInactiveScreenSaverSlots, "Inactive Screen Saver Slots",
     "All of your used screen saver slots are marked as inactive."},
    {HR_FILE_NOT_FOUND, "File Not Found", ""},
    {HR_NEWER_VERSION, "Upgrade Required", "The data file requires a newer version of this product."},
};

constexpr const char* kMissingSceneTitle = "Scene Missing";
constexpr const char* kFileErrorTitle = "File Error";
constexpr const char* kLoadFailedMessage = "The data file failed to load. (Error = 0x%08X)";
constexpr const char* kContainedErrorsMessage = "The data file contained errors. (Error = 0x%08X)";

}  // namespace

LoadErrorText LoadErrorTexts(HRESULT loadResult, bool sceneCurrent) {
  if (SUCCEEDED(loadResult)) return {platform::Utf8ToUtf16(kMissingSceneTitle), {}};
  for (const ErrorRow& row : kKnownErrors) {
    if (row.code == loadResult) return {platform::Utf8ToUtf16(row.title), platform::Utf8ToUtf16(row.message)};
  }
  const std::string message =
      fmt::sprintf(sceneCurrent ? kContainedErrorsMessage : kLoadFailedMessage, static_cast<uint32_t>(loadResult));
  return {platform::Utf8ToUtf16(kFileErrorTitle), platform::Utf8ToUtf16(message)};
}

}  // namespace player::app
