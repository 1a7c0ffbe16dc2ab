#include "options_library/dispatcher.h"

#include "foundation/settings.h"
#include "options_library/library_state.h"
#include "options_library/launch.h"
#include "options_library/option_codes.h"
#include "options_library/shell.h"
#include "platform/core/text.h"

namespace mendrix {

namespace {

// The library's own look is on exactly while one of its windows is open in a
// host without an application of its own.
class ThemeBracket {
 public:
  ThemeBracket() : active_(State().standaloneHost) {
    if (active_) SetStandaloneTheme();
  }
  ~ThemeBracket() {
    if (active_) SetStandaloneTheme();
  }
  ThemeBracket(const ThemeBracket&) = delete;
  ThemeBracket& operator=(const ThemeBracket&) = delete;

 private:
  bool active_;
};

int EndCodeToResult(int endCode) { return endCode == IDOK ? 0 : 1; }

int RunHintCode(int n, OptionUi& ui) {
  if (n == -1) return E_INVALIDARG;
  const nsTolvar::ProductInfo& info = State().info;
  const std::u16string maker = info.RegistryMakerName();
  const std::u16string product = info.RegistryProductName();
  const std::u16string name = HintValueName(n);
  DWORD flag = 0;
  ReadHintFlag(maker.c_str(), product.c_str(), &flag, kHintsSection, name.c_str());
  if (flag == 1) return 1;
  bool ticked = false;
  {
    ThemeBracket theme;
    ticked = ui.RunHint(n);
  }
  if (ticked) {
    nsTolvar::WriteSettingDword(HKEY_CURRENT_USER, maker.c_str(), product.c_str(), kHintsSection, name.c_str(), 1);
  }
  return 0;
}

int RunScreenSaverConfiguration() {
  const std::string program = platform::Utf16ToUtf8(State().info.SystemFolderX86()) + "orvanta";
  if (SUCCEEDED(CurrentShell().Spawn({program, "/c"}))) return 0;
  PromptString(40101, PromptStyle::Ok);
  return E_FAIL;
}

int RunSetupWizard(OptionUi& ui) {
  SetupChoices choices;
  bool finished = false;
  {
    ThemeBracket theme;
    finished = ui.RunSetupWizard(choices);
  }
  if (!finished) return 1;
  CarryOutFinishActions(State().info, choices);
  return 0;
}

int Dispatch(int code, const char16_t* s1, const char16_t* s2, const char16_t* s3, int n, OptionUi& ui) {
  switch (code) {
    case ScreenSaverConfiguration:
      return RunScreenSaverConfiguration();
    case StandaloneHost:
      State().standaloneHost = true;
      return 0;
    case About: {
      ThemeBracket theme;
      return EndCodeToResult(ui.RunAbout(s1, s2, s3));
    }
    case Hint:
      return RunHintCode(n, ui);
    case PlayerSettings:
    case ActiveSlots: {
      ThemeBracket theme;
      return EndCodeToResult(ui.RunSettings(code == PlayerSettings ? SettingsForm::Full : SettingsForm::SlotsOnly));
    }
    case Quality: {
      ThemeBracket theme;
      return EndCodeToResult(ui.RunQuality());
    }
    case EcoMode: {
      ThemeBracket theme;
      return EndCodeToResult(ui.RunEcoMode());
    }
    case SetupWizard:
    case UpgradeWizard:
      return RunSetupWizard(ui);
    case ImportPackage: {
      if (!s1) return E_INVALIDARG;
      ThemeBracket theme;
      return ui.RunImport(s1);
    }
    case OpenWebAddress:
      if (!s1) return E_INVALIDARG;
      OpenUrl(s1);
      return E_FAIL;  // the opener's outcome is not the result
    default:
      return E_FAIL;
  }
}

}  // namespace

int DispatchOptionCode(int code, const char16_t* s1, const char16_t* s2, const char16_t* s3, int n,
                       OptionUi& ui) {
  return HrGuard([&]() -> HRESULT { return Dispatch(code, s1, s2, s3, n, ui); }, E_UNEXPECTED);
}

HRESULT ReadHintFlag(const char16_t* maker, const char16_t* product, DWORD* value, const char16_t* section,
                     const char16_t* valueName) {
  if (!value) return E_POINTER;
  DWORD copy = *value;
  const HRESULT hr = nsTolvar::ReadSettingDword(HKEY_CURRENT_USER, false, maker, product, section, valueName, &copy);
  if (hr == S_OK) *value = copy;
  return hr;
}

}  // namespace mendrix
