// Takes memory as a new device does, after a warm-up of its targets' memory
// or not, and prints whether this thread took the page faults: of the
// warm-up (the helper thread should) and of the target (nobody should, after
// a warm-up). Built without the sanitizers, whose allocators are not the C
// library's heap, for the faults; and built with them as its twin, which runs
// the same steps for what the sanitizers see of the helper thread (the faults
// it prints then mean nothing).
//   fresh_memory_probe warm|none|unsized|stop
// "stop": the device is there while the helper is still at work (Finish stops it).
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gfx/gl/fresh_memory.h"

namespace {

constexpr size_t kTarget = size_t(14) << 20;  // a multisampled colour target at 1280 x 720
constexpr long kTargetPages = long(kTarget >> 12);

long ThreadFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

long ResidentPages() {
  long size = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * (sysconf(_SC_PAGESIZE) >> 12);
}

// Keeps the compiler from dropping memory that is only written and freed.
void Touch(void* p, size_t bytes) {
  std::memset(p, 1, bytes);
  asm volatile("" : : "r"(p) : "memory");
}

// "yes" when this thread took most of the target's pages' faults.
const char* Most(long faults) { return faults > kTargetPages / 2 ? "yes" : "no"; }

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  platform::gfx::KeepFrameMemoryMapped();
  const long before = ThreadFaults();
  if (mode != "none") {
    // "unsized": the size asked on the helper is not known there.
    const size_t wanted = mode == "warm" || mode == "stop" ? 2 * kTarget : 0;
    const long resident = ResidentPages();
    platform::gfx::FreshMemoryWarmUp warmUp(2 * kTarget, [wanted] { return wanted; });
    // Finish stops the helper where it is: here it is given the time to end,
    // or, with "stop", to get half way.
    const long wantedPages = long(wanted >> 12);
    if (mode == "stop") {
      for (int i = 0; i < 1000000 && ResidentPages() - resident < wantedPages / 2; ++i) {
      }
    } else {
      for (int i = 0; i < 1000 && ResidentPages() - resident < wantedPages; ++i) usleep(10000);
    }
    warmUp.Finish();
  }
  const long warmed = ThreadFaults();
  auto* target = static_cast<char*>(std::malloc(kTarget));
  Touch(target, kTarget);
  const long taken = ThreadFaults();
  std::printf("warm-up here=%s target here=%s\n", Most(warmed - before), Most(taken - warmed));
  std::free(target);
  return 0;
}
