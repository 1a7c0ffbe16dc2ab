#include "options_library/library_state.h"

namespace mendrix {

LibraryState& State() {
  static LibraryState* state = [] {
    auto* s = new LibraryState;
    nsTolvar::ProductInfo::Load(s->info);
    s->templatesFolder = s->info.InstallFolder() + u"Templates/";
    return s;
  }();
  return *state;
}

void SetStandaloneTheme() {
  // The window toolkit draws the library's dialogs in the desktop's theme in any
  // host, so only the bracket itself is kept.
  LibraryState& state = State();
  state.themeActive = !state.themeActive;
}

}  // namespace mendrix
