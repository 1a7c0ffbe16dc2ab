/*
 * Locates and loads the movie encoder module once per process, then passes one movie at a time to
 * its entry table through WmvFileWriter. MovieModuleFolders lists where to look. LoadMovieModule
 * opens the first module found and checks its table. MovieModule caches that outcome, so every
 * writer shares one table. The encoder log sink lives in process-wide atomics, so it can be set
 * before or after the module loads. A writer must Open before WriteFrame and ends with Finish or
 * Discard, after which it may Open again.
 */
#include "platform/media/wmv_file_writer.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "platform/core/file_checks.h"
#include "platform/core/folders.h"
#include "platform/core/shared_module.h"
#include "platform/media/movie_module.h"

namespace platform::media {

std::vector<std::string> MovieModuleFolders() {
  const std::string own = ExecutableFolder();
  std::vector<std::string> folders{own};
#ifdef PRISMADEL_BUILD_ROOT
  // Programs and tests run inside the build tree, where the module is built
  // into a folder of its own; an installed program never looks there.
  const std::string buildRoot = PRISMADEL_BUILD_ROOT;
  // The prefix is compared with a trailing "/" so that only folders inside the build root match,
  // not a sibling folder whose name merely begins with the same text.
  if (own.compare(0, buildRoot.size() + 1, buildRoot + "/") == 0) folders.push_back(PRISMADEL_MOVIE_MODULE_DIR);
#endif
  return folders;
}

HRESULT LoadMovieModule(const std::vector<std::string>& folders, const PrismadelMovieEntries** entries,
                        std::string* message) {
  *entries = nullptr;
  std::string tried;
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" + kMovieModuleName;
    tried += "\n  " + path;
    if (!platform::Exists(path)) continue;
    // The first module found is the one: a damaged one is reported, not passed over.
    std::string error;
    void* handle = OpenSharedModule(path, &error);
    if (!handle) {
      if (message) *message = "The movie module " + path + " could not be loaded (" + error + ").";
      return kMovieModuleUnusable;
    }
    using EntryPoint = const PrismadelMovieEntries* (*)();
    auto entryPoint = reinterpret_cast<EntryPoint>(::dlsym(handle, kMovieModuleEntryPoint));
    const PrismadelMovieEntries* found = entryPoint ? entryPoint() : nullptr;
    // open, writeFrame, finish, discard and setLog must all be present and the version must match
    // exactly; otherwise the module is closed again and reported as unusable, and the search does
    // not go on.
    if (!found || found->version != kMovieModuleVersion || !found->open || !found->writeFrame || !found->finish ||
        !found->discard || !found->setLog) {
      ::dlclose(handle);
      if (message) *message = "The movie module " + path + " does not fit this program (no usable " +
                              kMovieModuleEntryPoint + ").";
      return kMovieModuleUnusable;
    }
    *entries = found;
    if (message) message->clear();
    return S_OK;
  }
  if (message) {
    *message = std::string("The movie module ") + kMovieModuleName + " was not found; looked for:" + tried;
  }
  return kMovieModuleMissing;
}

namespace {
std::atomic<void (*)(const char*)> encoderLog{nullptr};
std::atomic<const PrismadelMovieEntries*> loadedModule{nullptr};
}  // namespace

void SetEncoderLog(void (*sink)(const char* line)) {
  encoderLog.store(sink);
  // A module loaded already takes the new sink at once; one not loaded yet takes it when it loads.
  if (const PrismadelMovieEntries* module = loadedModule.load()) module->setLog(sink);
}

HRESULT MovieModule(const PrismadelMovieEntries** entries, std::string* message) {
  static std::once_flag once;
  static const PrismadelMovieEntries* loaded = nullptr;
  static HRESULT result = E_UNEXPECTED;
  static std::string failure;
  // Runs once per process; a failure is cached too, so later calls give the same result and
  // message without searching again.
  std::call_once(once, [] {
    result = LoadMovieModule(MovieModuleFolders(), &loaded, &failure);
    if (SUCCEEDED(result)) {
      loadedModule.store(loaded);
      loaded->setLog(encoderLog.load());
    }
  });
  if (entries) *entries = loaded;
  if (message) *message = failure;
  return result;
}

WmvFileWriter::WmvFileWriter() = default;

WmvFileWriter::~WmvFileWriter() { Discard(); }

std::string WmvFileWriter::TemporaryPath() const {
  return movie_ ? std::string(entries_->temporaryPath(movie_)) : std::string();
}

HRESULT WmvFileWriter::Open(const std::string& path, const WmvSettings& settings) {
  // A second Open while a movie is in progress is refused; Finish or Discard must come first.
  if (movie_) return E_UNEXPECTED;
  if (!entries_) {
    // The table is fetched on the first Open and kept in the writer.
    const HRESULT hr = MovieModule(&entries_, nullptr);
    if (FAILED(hr)) return hr;
  }
  const PrismadelMovieSettings s{settings.frameWidth,   settings.frameHeight,  settings.outputWidth,
                                 settings.outputHeight, settings.framesPerSecond, settings.quantiser,
                                 settings.pixelAspectX, settings.pixelAspectY, settings.toolName.c_str()};
  return entries_->open(path.c_str(), &s, &movie_);
}

HRESULT WmvFileWriter::WriteFrame(const void* pixels, int64_t time100ns) {
  if (!movie_) return E_UNEXPECTED;
  return entries_->writeFrame(movie_, pixels, time100ns);
}

HRESULT WmvFileWriter::Finish() {
  if (!movie_) return E_UNEXPECTED;
  // movie_ is cleared before finish is called, so the writer counts as closed whatever finish
  // returns, and the destructor does not discard the movie again.
  PrismadelMovie* movie = movie_;
  movie_ = nullptr;
  return entries_->finish(movie);
}

void WmvFileWriter::Discard() {
  if (!movie_) return;
  entries_->discard(movie_);
  movie_ = nullptr;
}

}  // namespace platform::media
