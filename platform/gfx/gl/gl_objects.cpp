#include "platform/gfx/gl/gl_objects.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/core/leak_check_pause.h"

namespace platform::gfx {

namespace {

constexpr size_t kKinds = size_t(GlKind::kCount);

// Names made, less those deleted, gone with their context and held: what is
// left when no device is alive was made and forgotten.
struct Tally {
  std::array<std::atomic<int64_t>, kKinds> unaccounted{};
  std::array<std::atomic<int64_t>, kKinds> held{};
  std::atomic<int> devices{0};
  // What the last frame of a sole device left (CountBetweenFrames), and whether
  // one was told since that device was made.
  std::array<std::atomic<int64_t>, kKinds> betweenFrames{};
  std::atomic<bool> frameTold{false};
  std::string reported;  // what the last report named, so a later device's end does not repeat it
};

Tally& Counts() {
  static Tally tally;
  return tally;
}

int64_t NonZero(GLsizei count, const GLuint* names) {
  int64_t n = 0;
  for (GLsizei i = 0; names && i < count; ++i) n += names[i] != 0;
  return n;
}

struct KindName {
  const char* one;
  const char* many;
};
constexpr KindName kNames[kKinds] = {
    {"buffer", "buffers"},           {"texture", "textures"},
    {"program", "programs"},         {"shader", "shaders"},
    {"framebuffer", "framebuffers"}, {"renderbuffer", "renderbuffers"},
    {"vertex array", "vertex arrays"}, {"sampler", "samplers"},
};

// "3 buffers, 1 texture" into `out` (`size` bytes with its end), for every
// kind with a count; without an allocation, for the way out. Returns the
// length written.
size_t FormatLeft(const int64_t (&left)[kKinds], char* out, size_t size) {
  size_t at = 0;
  const auto put = [&](const char* text) {
    for (; *text && at + 1 < size; ++text) out[at++] = *text;
  };
  for (size_t k = 0; k < kKinds; ++k) {
    if (left[k] == 0) continue;
    if (at > 0) put(", ");
    char digits[24];
    char* end = digits + sizeof digits;
    char* d = end;
    *--d = '\0';
    uint64_t value = left[k] < 0 ? uint64_t(-left[k]) : uint64_t(left[k]);
    do {
      *--d = char('0' + value % 10);
      value /= 10;
    } while (value != 0);
    if (left[k] < 0) *--d = '-';
    put(d);
    put(" ");
    put(left[k] == 1 ? kNames[k].one : kNames[k].many);
  }
  if (size > 0) out[at] = '\0';
  return at;
}

constexpr char kLinePrefix[] = "OpenGL device: made and never deleted: ";

// The exit check (platform::AddExitCheck): what the last frame of the device
// still alive left, for a way out that never takes it down. A device gone has
// had its own check.
bool CheckLeftAtExit(char* line, size_t size) {
  Tally& t = Counts();
  if (t.devices.load() != 1 || !t.frameTold.load()) return false;
  int64_t left[kKinds];
  bool any = false;
  for (size_t k = 0; k < kKinds; ++k) any |= (left[k] = t.betweenFrames[k].load()) != 0;
  if (!any || size < sizeof kLinePrefix + 2) return false;
  std::memcpy(line, kLinePrefix, sizeof kLinePrefix - 1);
  size_t at = sizeof kLinePrefix - 1;
  at += FormatLeft(left, line + at, size - at - 1);
  line[at++] = '\n';
  line[at] = '\0';
  return true;
}

}  // namespace

void CountMade(GlKind kind, GLsizei count, const GLuint* names) {
  Counts().unaccounted[size_t(kind)] += NonZero(count, names);
}

void CountDeleted(GlKind kind, GLsizei count, const GLuint* names) {
  Counts().unaccounted[size_t(kind)] -= NonZero(count, names);
}

void CountGoneWithContext(GlKind kind, GLsizei count, const GLuint* names) { CountDeleted(kind, count, names); }

void CountHeld(GlKind kind, int change) { Counts().held[size_t(kind)] += change; }

void DeviceMade() {
  // The tally first: made before the exit check is registered, it is still
  // there when the check runs at exit.
  Tally& t = Counts();
  static std::once_flag once;
  std::call_once(once, [] { platform::AddExitCheck(CheckLeftAtExit); });
  t.frameTold = false;
  ++t.devices;
}

void DeviceGone() {
  Counts().frameTold = false;
  if (--Counts().devices != 0) return;
  const std::string left = GlObjectsLeft();
  if (left.empty() || left == std::exchange(Counts().reported, left)) return;
  const std::string line = kLinePrefix + left + "\n";
  platform::ReportUnseenLeak(line.c_str());
}

std::string GlObjectsLeft() {
  int64_t left[kKinds];
  for (size_t k = 0; k < kKinds; ++k) left[k] = Counts().unaccounted[k].load() - Counts().held[k].load();
  char text[512];
  return std::string(text, FormatLeft(left, text, sizeof text));
}

void CountBetweenFrames(const GlNameCounts& own) {
  Tally& t = Counts();
  if (t.devices.load() != 1) {
    t.frameTold = false;
    return;
  }
  for (size_t k = 0; k < kKinds; ++k) t.betweenFrames[k] = t.unaccounted[k].load() - t.held[k].load() - own[k];
  t.frameTold = true;
}

std::string GlObjectsLeftBetweenFrames() {
  char line[512];
  if (!CheckLeftAtExit(line, sizeof line)) return "";
  std::string text(line + sizeof kLinePrefix - 1);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace platform::gfx
