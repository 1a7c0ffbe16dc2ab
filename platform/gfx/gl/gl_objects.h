// The GL objects the back end makes and deletes, counted by kind: the leak
// check cannot see what the driver holds for us. A source of the back end
// includes this after epoxy, so every make and delete it writes goes through
// the count, a plain GL call included.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <string>

namespace platform::gfx {

enum class GlKind { kBuffer, kTexture, kProgram, kShader, kFramebuffer, kRenderbuffer, kVertexArray, kSampler, kCount };

void CountMade(GlKind kind, GLsizei count, const GLuint* names);
void CountDeleted(GlKind kind, GLsizei count, const GLuint* names);
// Names an owner gives up without deleting them: their context is gone, and
// they went with it.
void CountGoneWithContext(GlKind kind, GLsizei count, const GLuint* names);
// Names a live object of the back end owns (a texture, buffer or program
// wrapper), which may outlive the device that made it.
void CountHeld(GlKind kind, int change);

// The devices alive; when the last one goes, a sanitizer build reports each
// kind with names made and never deleted nor held (platform::ReportUnseenLeak).
void DeviceMade();
void DeviceGone();
// "3 buffers, 1 texture": the names made and neither deleted, gone with their
// context nor held; empty when there are none.
std::string GlObjectsLeft();

// The names by kind, as GlKind numbers them.
using GlNameCounts = std::array<int64_t, size_t(GlKind::kCount)>;

// Told by a device after each frame, on its own thread, where no name is half
// counted: what is left then, less the device's own names (`own`), which its
// teardown deletes. A way out that ends the process without the teardown (the
// player's quick one) reports that as made and never deleted, while the device
// is still alive (platform::AddExitCheck). Only while one device is alive: the
// others' own names are not known here.
void CountBetweenFrames(const GlNameCounts& own);
// What the last frame left, as GlObjectsLeft says it; empty when nothing was
// left or no frame of a sole device was told since it was made.
std::string GlObjectsLeftBetweenFrames();

namespace gl_count {

inline void Gen(GlKind kind, void(EPOXY_CALLSPEC* gen)(GLsizei, GLuint*), GLsizei n, GLuint* names) {
  gen(n, names);
  CountMade(kind, n, names);
}
inline void Delete(GlKind kind, void(EPOXY_CALLSPEC* del)(GLsizei, const GLuint*), GLsizei n, const GLuint* names) {
  CountDeleted(kind, n, names);
  del(n, names);
}
inline GLuint Create(GlKind kind, GLuint name) {
  CountMade(kind, 1, &name);
  return name;
}
inline void DeleteOne(GlKind kind, void(EPOXY_CALLSPEC* del)(GLuint), GLuint name) {
  CountDeleted(kind, 1, &name);
  del(name);
}

}  // namespace gl_count
}  // namespace platform::gfx

#undef glGenBuffers
#undef glDeleteBuffers
#undef glGenTextures
#undef glDeleteTextures
#undef glGenFramebuffers
#undef glDeleteFramebuffers
#undef glGenRenderbuffers
#undef glDeleteRenderbuffers
#undef glGenVertexArrays
#undef glDeleteVertexArrays
#undef glGenSamplers
#undef glDeleteSamplers
#undef glCreateProgram
#undef glDeleteProgram
#undef glCreateShader
#undef glDeleteShader
#define glGenBuffers(n, names) ::platform::gfx::gl_count::Gen(::platform::gfx::GlKind::kBuffer, epoxy_glGenBuffers, n, names)
#define glDeleteBuffers(n, names) \
  ::platform::gfx::gl_count::Delete(::platform::gfx::GlKind::kBuffer, epoxy_glDeleteBuffers, n, names)
#define glGenTextures(n, names) \
  ::platform::gfx::gl_count::Gen(::platform::gfx::GlKind::kTexture, epoxy_glGenTextures, n, names)
#define glDeleteTextures(n, names) \
  ::platform::gfx::gl_count::Delete(::platform::gfx::GlKind::kTexture, epoxy_glDeleteTextures, n, names)
#define glGenFramebuffers(n, names) \
  ::platform::gfx::gl_count::Gen(::platform::gfx::GlKind::kFramebuffer, epoxy_glGenFramebuffers, n, names)
#define glDeleteFramebuffers(n, names) \
  ::platform::gfx::gl_count::Delete(::platform::gfx::GlKind::kFramebuffer, epoxy_glDeleteFramebuffers, n, names)
#define glGenRenderbuffers(n, names) \
  ::platform::gfx::gl_count::Gen(::platform::gfx::GlKind::kRenderbuffer, epoxy_glGenRenderbuffers, n, names)
#define glDeleteRenderbuffers(n, names) \
  ::platform::gfx::gl_count::Delete(::platform::gfx::GlKind::kRenderbuffer, epoxy_glDeleteRenderbuffers, n, names)
#define glGenVertexArrays(n, names) \
  ::platform::gfx::gl_count::Gen(::platform::gfx::GlKind::kVertexArray, epoxy_glGenVertexArrays, n, names)
#define glDeleteVertexArrays(n, names) \
  ::platform::gfx::gl_count::Delete(::platform::gfx::GlKind::kVertexArray, epoxy_glDeleteVertexArrays, n, names)
#define glGenSamplers(n, names) \
  ::platform::gfx::gl_count::Gen(::platform::gfx::GlKind::kSampler, epoxy_glGenSamplers, n, names)
#define glDeleteSamplers(n, names) \
  ::platform::gfx::gl_count::Delete(::platform::gfx::GlKind::kSampler, epoxy_glDeleteSamplers, n, names)
#define glCreateProgram() ::platform::gfx::gl_count::Create(::platform::gfx::GlKind::kProgram, epoxy_glCreateProgram())
#define glDeleteProgram(name) \
  ::platform::gfx::gl_count::DeleteOne(::platform::gfx::GlKind::kProgram, epoxy_glDeleteProgram, name)
#define glCreateShader(type) ::platform::gfx::gl_count::Create(::platform::gfx::GlKind::kShader, epoxy_glCreateShader(type))
#define glDeleteShader(name) \
  ::platform::gfx::gl_count::DeleteOne(::platform::gfx::GlKind::kShader, epoxy_glDeleteShader, name)
