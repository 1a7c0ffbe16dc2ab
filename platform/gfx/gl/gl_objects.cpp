#include "platform/gfx/gl/gl_objects.h"

#include <array>
#include <atomic>
#include <cstdint>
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

}  // namespace

void CountMade(GlKind kind, GLsizei count, const GLuint* names) {
  Counts().unaccounted[size_t(kind)] += NonZero(count, names);
}

void CountDeleted(GlKind kind, GLsizei count, const GLuint* names) {
  Counts().unaccounted[size_t(kind)] -= NonZero(count, names);
}

void CountGoneWithContext(GlKind kind, GLsizei count, const GLuint* names) { CountDeleted(kind, count, names); }

void CountHeld(GlKind kind, int change) { Counts().held[size_t(kind)] += change; }

void DeviceMade() { ++Counts().devices; }

void DeviceGone() {
  if (--Counts().devices != 0) return;
  const std::string left = GlObjectsLeft();
  if (left.empty() || left == std::exchange(Counts().reported, left)) return;
  const std::string line = "OpenGL device: made and never deleted: " + left + "\n";
  platform::ReportUnseenLeak(line.c_str());
}

std::string GlObjectsLeft() {
  std::string text;
  for (size_t k = 0; k < kKinds; ++k) {
    const int64_t left = Counts().unaccounted[k].load() - Counts().held[k].load();
    if (left == 0) continue;
    if (!text.empty()) text += ", ";
    text += std::to_string(left) + " " + (left == 1 ? kNames[k].one : kNames[k].many);
  }
  return text;
}

}  // namespace platform::gfx
