// Takes memory as a new device does, after the heap's top was offered huge
// pages or not, and prints whether the memory taken lies in a stretch asked for
// huge pages ("hg" among the kernel's flags of its mapping). Built without the
// sanitizers: their allocators are not the C library's heap.
//   fresh_memory_probe offer|none|pieces
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/gfx/gl/fresh_memory.h"

namespace {

constexpr size_t kTarget = size_t(14) << 20;  // a multisampled colour target at 1280 x 720

// Whether the mapping holding `address` (any mapping, for 0) is asked for huge pages.
bool Advised(uintptr_t address) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    uintptr_t from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) {  // a mapping's first line
      inside = address == 0 || (address >= from && address < to);
      continue;
    }
    if (inside && line.rfind("VmFlags:", 0) == 0) {
      std::istringstream flags(line.substr(8));
      std::string flag;
      while (flags >> flag) {
        if (flag == "hg") return true;
      }
    }
  }
  return false;
}

// Keeps the compiler from dropping memory that is only written and freed.
void Touch(void* p, size_t bytes) {
  std::memset(p, 1, bytes);
  asm volatile("" : : "r"(p) : "memory");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  platform::gfx::KeepFrameMemoryMapped();
  if (mode == "pieces") {
    // A large free chunk inside the heap: the first block offered comes from there.
    void* earlier = std::malloc(size_t(10) << 20);
    void* kept = std::malloc(4096);
    Touch(earlier, size_t(10) << 20);
    Touch(kept, 4096);
    std::free(earlier);
    platform::gfx::OfferHugePages(size_t(24) << 20);
    std::printf("advised=%d\n", Advised(0) ? 1 : 0);
    std::free(kept);
    return 0;
  }
  if (mode == "offer") platform::gfx::OfferHugePages(size_t(40) << 20);
  auto* target = static_cast<char*>(std::malloc(kTarget));
  Touch(target, kTarget);
  std::printf("advised=%d\n", Advised(reinterpret_cast<uintptr_t>(target)) ? 1 : 0);
  std::free(target);
  return 0;
}
