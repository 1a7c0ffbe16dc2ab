/*
 * Shows a template in the player. It copies the template's bytes over the preview document, then
 * starts the player detached in its windowed preview mode. Each step that fails ends the preview
 * silently. Also forwards studio hints to the options library.
 */
#include <array>
#include <fstream>
#include <sstream>

#include "options_library/mendrix.h"
#include "platform/core/atomic_file.h"
#include "platform/core/process.h"
#include "studio/document/jobs/player_commands.h"
#include "studio/shell/app/template_choice.h"

using namespace studio::document;

// Kept apart from template_choice.cpp, which sees the frame: the jobs' prompt
// types share names with the frame's.
namespace studio::shell {

void PreviewTemplate(const nsTolvar::ProductInfo& info, const std::string& templatePath) {
  std::array<char, 4096> preview{};
  // The preview file name is written into this buffer; a failure to get it ends the preview before
  // the template is read.
  if (FAILED(GetPreviewDatFileName(preview.data(), static_cast<int>(preview.size()), nullptr))) return;
  std::ifstream in(templatePath, std::ios::binary);
  if (!in) return;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in.good() && !in.eof()) return;
  // The player is started only after the whole copy has been written; a failed write leaves the
  // player unlaunched.
  if (FAILED(platform::WriteFileAtomically(preview.data(), bytes.str()))) return;
  if (const auto argv = PlayerLaunchArgv(info, static_cast<int>(PlayerLaunchMode::PreviewWindowed)))
    platform::SpawnDetached(*argv);
}

// The hint id is passed as DoOptionN's second argument, with 1010 as the option.
void ShowStudioHint(uint32_t hintId) { DoOptionN(1010, static_cast<int>(hintId)); }

}  // namespace studio::shell
