#include "options_library/options_client.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>

#include "platform/core/file_checks.h"
#include "platform/core/folders.h"
#include "platform/core/shared_module.h"

namespace mendrix::client {

std::vector<std::string> SearchFolders() {
  const std::string own = platform::ExecutableFolder();
  std::vector<std::string> folders{own, own + "/../lib/prismadel"};
#ifdef PRISMADEL_INSTALL_LIBDIR
  folders.push_back(PRISMADEL_INSTALL_LIBDIR);
#endif
  return folders;
}

namespace {

template <typename F>
bool Bind(void* handle, const char* name, F& out, std::string* missing) {
  out = reinterpret_cast<F>(::dlsym(handle, name));
  if (!out && missing->empty()) *missing = name;
  return out != nullptr;
}

}  // namespace

HRESULT LoadFrom(const std::vector<std::string>& folders, Entries* entries, std::string* message) {
  std::string tried;
  std::string lastError;
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" + kLibraryName;
    tried += "\n  " + path;
    if (!platform::Exists(path)) continue;
    std::string error;
    void* handle = platform::OpenSharedModule(path, &error);
    if (!handle) {
      // The first library that is there but unusable says why; later folders
      // are still tried.
      if (lastError.empty()) lastError = path + ": " + error;
      continue;
    }
    std::string missing;
    Entries e;
    Bind(handle, "DoOption", e.DoOption, &missing);
    Bind(handle, "DoOptionS", e.DoOptionS, &missing);
    Bind(handle, "DoOptionN", e.DoOptionN, &missing);
    Bind(handle, "DoOptionExtW", e.DoOptionExtW, &missing);
    Bind(handle, "EnsureCreateProcess", e.EnsureCreateProcess, &missing);
    Bind(handle, "EnsureShellExecute", e.EnsureShellExecute, &missing);
    Bind(handle, "GetPreviewDatFileName", e.GetPreviewDatFileName, &missing);
    Bind(handle, "SetQuitCheck", e.SetQuitCheck, &missing);
    Bind(handle, "SelectScreenSaver", e.SelectScreenSaver, &missing);
    if (!missing.empty()) {
      if (message) *message = "The options library " + path + " has no entry point " + missing + ".";
      return kEntryPointMissing;
    }
    *entries = e;
    return S_OK;
  }
  if (message) {
    *message = std::string("The options library ") + kLibraryName + " could not be loaded; looked for:" + tried;
    if (!lastError.empty()) *message += "\n(" + lastError + ")";
  }
  return kLibraryMissing;
}

HRESULT Load(const Entries** entries, std::string* message) {
  static std::once_flag once;
  static Entries loaded;
  static HRESULT result = E_UNEXPECTED;
  static std::string failure;
  std::call_once(once, [] { result = LoadFrom(SearchFolders(), &loaded, &failure); });
  if (entries) *entries = SUCCEEDED(result) ? &loaded : nullptr;
  if (message) *message = failure;
  return result;
}

}  // namespace mendrix::client
