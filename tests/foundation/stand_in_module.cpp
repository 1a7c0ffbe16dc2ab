// Stand-ins for the movie module that load but do not fit: built once without
// the entry point and once with the entry point of another version.
#include "platform/media/movie_module.h"

#ifdef STAND_IN_OTHER_VERSION
extern "C" __attribute__((visibility("default"))) const PrismadelMovieEntries* PrismadelMovieModuleEntries() {
  static const PrismadelMovieEntries entries{platform::media::kMovieModuleVersion + 1, nullptr, nullptr, nullptr,
                                             nullptr, nullptr, nullptr};
  return &entries;
}
#else
extern "C" __attribute__((visibility("default"))) int PrismadelSomethingElse() { return 1; }
#endif
