#include "player/app/options_hand_over.h"

#include "platform/core/text.h"

bool LoadOptionsLibrary(OptionsEntryPoints*, std::string* error) {
  if (error) *error = "the settings library is not available in this build";
  return false;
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
  entry.doOption(kOptionStandaloneHost);
  if (code == kOptionImportPackage) {
    const std::string utf8 = platform::Utf16ToUtf8(path);
    entry.doOptionS(code, utf8.c_str(), nullptr, nullptr);
  } else {
    entry.doOption(code);
  }
  return true;
}
