// The OpenGL 3.3 core back end of the device. It always draws into a framebuffer
// of its own (multisampled when asked) whose memory row 0 is the Direct3D top
// row; shaders flip y and add Direct3D 9's half-pixel offset (see the prelude),
// clip z runs from 0 to 1, and Present copies the frame upside down to a window.
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gfx/backend/device_backend.h"
#include "platform/gfx/device/device.h"
#include "platform/gfx/gl/context.h"
#include "platform/gfx/gl/fresh_memory.h"
#include "platform/gfx/gl/gl_objects.h"
#include "platform/gfx/gl/program_cache.h"

namespace platform::gfx {

namespace {

bool ContextCurrent() { return eglGetCurrentContext() != EGL_NO_CONTEXT || glXGetCurrentContext() != nullptr; }

// Set to false when the device goes, so GL names outliving it are not deleted
// on a context that no longer exists.
using AliveToken = std::shared_ptr<bool>;

// A name a wrapper owns: counted as held while the wrapper lives, then deleted,
// or gone with its context when the device went first.
void ReleaseName(const AliveToken& alive, GlKind kind, GLuint name, void (*del)(GLsizei, const GLuint*)) {
  CountHeld(kind, -1);
  if (*alive) {
    del(1, &name);
  } else {
    CountGoneWithContext(kind, 1, &name);
  }
}

class GlTextureObject : public GpuObject {
 public:
  GlTextureObject(AliveToken alive, GLenum target) : alive_(std::move(alive)), target(target) {
    glGenTextures(1, &name);
    CountHeld(GlKind::kTexture, 1);
  }
  ~GlTextureObject() override {
    ReleaseName(alive_, GlKind::kTexture, name, [](GLsizei n, const GLuint* names) { glDeleteTextures(n, names); });
  }
  AliveToken alive_;
  GLenum target;
  GLuint name = 0;
};

class GlBuffer : public GpuBuffer {
 public:
  GlBuffer(AliveToken alive, GLenum target) : alive_(std::move(alive)), target_(target) {
    glGenBuffers(1, &name);
    CountHeld(GlKind::kBuffer, 1);
  }
  ~GlBuffer() override {
    ReleaseName(alive_, GlKind::kBuffer, name, [](GLsizei n, const GLuint* names) { glDeleteBuffers(n, names); });
  }
  void Upload(const void* data, size_t bytes) override {
    glBindBuffer(target_, name);
    glBufferData(target_, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
  }
  GLuint name = 0;

 private:
  AliveToken alive_;
  GLenum target_;
};

class GlProgram : public ShaderProgram {
 public:
  GlProgram(std::string name, AliveToken alive, GLuint program)
      : ShaderProgram(std::move(name)), alive_(std::move(alive)), program(program) {
    viewportSize = glGetUniformLocation(program, "gfx_ViewportSize");
    CountHeld(GlKind::kProgram, 1);
  }
  ~GlProgram() override {
    ReleaseName(alive_, GlKind::kProgram, program, [](GLsizei, const GLuint* names) { glDeleteProgram(*names); });
  }
  // Uniform locations of the parameter list last used with this program.
  const std::vector<GLint>& Locations(const std::vector<ProgramParam>& params) {
    if (cachedFor_ != &params || locations_.size() != params.size()) {
      locations_.clear();
      for (const auto& p : params) locations_.push_back(glGetUniformLocation(program, p.name.c_str()));
      cachedFor_ = &params;
    }
    return locations_;
  }
  AliveToken alive_;
  GLuint program;
  GLint viewportSize;

 private:
  const std::vector<ProgramParam>* cachedFor_ = nullptr;
  std::vector<GLint> locations_;
};

enum Attribute : GLuint { kPosition = 0, kNormal = 1, kColour = 2, kTexCoord = 3 };

// The info log of a shader or program (glGetShaderiv/InfoLog or glGetProgramiv/InfoLog).
template <typename GetIv, typename GetLog>
void AppendInfoLog(GLuint object, GetIv getIv, GetLog getLog, std::string* log) {
  GLint size = 0;
  getIv(object, GL_INFO_LOG_LENGTH, &size);
  std::string text(size_t(std::max(size, 1)), '\0');
  getLog(object, size, nullptr, text.data());
  if (log) *log += text.c_str();
}

GLuint Compile(GLenum type, std::string_view source, std::string* log) {
  GLuint shader = glCreateShader(type);
  const GLchar* text = source.data();
  const GLint length = GLint(source.size());
  glShaderSource(shader, 1, &text, &length);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    AppendInfoLog(shader, glGetShaderiv, glGetShaderInfoLog, log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// `retrievable`: the driver keeps the binary for the program cache.
GLuint Link(std::string_view vs, std::string_view fs, bool retrievable, std::string* log) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, log);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, log);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, v);
  glAttachShader(program, f);
  glBindAttribLocation(program, kPosition, "in_Position");
  glBindAttribLocation(program, kNormal, "in_Normal");
  glBindAttribLocation(program, kColour, "in_Colour");
  glBindAttribLocation(program, kTexCoord, "in_TexCoord");
  if (retrievable) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glLinkProgram(program);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    AppendInfoLog(program, glGetProgramiv, glGetProgramInfoLog, log);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

GLenum BlendFactor(DWORD b) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
  }
}

GLenum CompareFunc(DWORD f) {
  static constexpr GLenum table[] = {GL_ALWAYS, GL_NEVER,   GL_LESS,     GL_EQUAL, GL_LEQUAL,
                                     GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return f < 9 ? table[f] : GL_LEQUAL;
}

constexpr GLenum kMirrorClampToEdge = 0x8743;
constexpr GLenum kMaxAnisotropy = 0x84FE;
constexpr GLenum kMaxAnisotropyLimit = 0x84FF;

const char* kSpriteVs = R"(
in vec2 in_Position;
in vec2 in_TexCoord;
in vec4 in_Colour;
uniform vec2 gfx_TargetSize;
out vec2 v_uv;
out vec4 v_colour;
void main() {
  // Pixel edges map straight to window coordinates; memory row 0 is the top.
  gl_Position = vec4(in_Position / gfx_TargetSize * 2.0 - 1.0, 0.0, 1.0);
  v_uv = in_TexCoord;
  v_colour = in_Colour;
}
)";
const char* kSpriteFs = R"(
in vec2 v_uv;
in vec4 v_colour;
uniform sampler2D gfx_Texture;
uniform bool gfx_Textured;
out vec4 o_colour;
void main() {
  o_colour = gfx_Textured ? texture(gfx_Texture, v_uv) * v_colour : v_colour;
}
)";

// The frame into the window in one pass: turned over (the frame's row 0 is
// the window's top row) and, when multisampled, resolved on the way
// (TURN_OVER 1); or only resolved, as it is, into the frame's single-sample
// copy a window that reads frames takes (TURN_OVER 0), with red and blue
// swapped (SWAP_RED_BLUE 1) so that the copy's RGBA bytes are the window's
// BGRA ones and the read back copies rows as they lie: read as BGRA, the
// software renderer converts every pixel (6 million instructions of a
// 1280x720 frame, of some 150 million at 4x). Each use has a program of its
// own: a choice between them made per pixel costs half as much again. A
// program of our own, not a framebuffer copy: the driver keeps its compiled
// form between runs like any other program's, where for a copy it generates
// shaders afresh in every process (a tenth of a start's CPU, at the first
// frame).
const char* kPresentVs = R"(#version 330 core
void main() {
  // One triangle over the whole window.
  vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* kPresentFs = R"(
out vec4 o_colour;
#if TURN_OVER
uniform int gfx_FrameHeight;
#endif
void main() {
#if TURN_OVER
  ivec2 p = ivec2(int(gl_FragCoord.x), gfx_FrameHeight - 1 - int(gl_FragCoord.y));
#else
  ivec2 p = ivec2(gl_FragCoord.xy);
#endif
#if SAMPLES > 1
  vec4 sum = vec4(0.0);
  for (int i = 0; i < SAMPLES; ++i) sum += texelFetch(gfx_Frame, p, i);
  vec4 colour = sum / float(SAMPLES);
#else
  vec4 colour = texelFetch(gfx_Frame, p, 0);
#endif
#if SWAP_RED_BLUE
  o_colour = colour.bgra;
#else
  o_colour = colour;
#endif
}
)";

// The two uses of the window copy's program.
enum PresentUse { kIntoWindow = 0, kIntoReadCopy = 1 };
// The read copy's red and blue are swapped where the RGBA bytes that gives are
// the BGRA ones the window takes: on a little-endian machine, as the window's
// pixels are 32-bit words in the machine's order.
constexpr bool kReadCopySwapsRedBlue = std::endian::native == std::endian::little;
// Faulted in beyond the read copy's own bytes: the framebuffer's small
// allocations made with it may come first from the same memory.
constexpr size_t kReadCopySlackBytes = size_t(64) << 10;

class GlDevice : public DeviceBackend {
 public:
  explicit GlDevice(const Settings& settings) : DeviceBackend(settings), alive_(std::make_shared<bool>(true)) {
    DeviceMade();
  }

  ~GlDevice() override {
    *alive_ = false;
    // Released after its context went (a holder outliving the window): the
    // names went with the context, and a GL call now would end the process.
    if (!ContextCurrent()) {
      LetNamesGoWithContext();
      DeviceGone();
      return;
    }
    DestroyTargets();
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &streamVbo_);
    glDeleteBuffers(1, &streamIbo_);
    glDeleteSamplers(GLsizei(samplers_.size()), samplers_.data());
    glDeleteSamplers(1, &spriteSampler_);
    // The sprite program still deletes its name while the context is there.
    *alive_ = true;
    spriteProgram_.Reset();
    for (PresentProgramOf& p : present_) p.program.Reset();
    *alive_ = false;
    DeviceGone();
  }

  HRESULT Init(std::string* error) {
    if (epoxy_gl_version() < 33) {
      *error = "OpenGL 3.3 is missing";
      return E_FAIL;
    }
    if (epoxy_gl_version() < 45 && !epoxy_has_gl_extension("GL_ARB_clip_control")) {
      *error = "GL_ARB_clip_control is missing";
      return E_FAIL;
    }
    mirrorOnce_ = epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_texture_mirror_clamp_to_edge") ||
                  epoxy_has_gl_extension("GL_EXT_texture_mirror_clamp");
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic")) {
      GLfloat limit = 1.0f;
      glGetFloatv(kMaxAnisotropyLimit, &limit);
      maxAnisotropy_ = DWORD(limit);
    }
    // The colour target is a texture the window's copy reads, the depth a
    // renderbuffer: both limits hold.
    GLint textureSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &textureSamples);
    maxSamples_ = std::min(maxSamples_, textureSamples);
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    presentUnit_ = std::max(units - 1, GLint(kSamplerStageCount));
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glDisable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glFrontFace(GL_CCW);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &streamVbo_);
    glGenBuffers(1, &streamIbo_);
    samplers_.resize(kSamplerStageCount);
    glGenSamplers(GLsizei(samplers_.size()), samplers_.data());
    samplerKeys_.assign(kSamplerStageCount, {});
    glGenSamplers(1, &spriteSampler_);
    glSamplerParameteri(spriteSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(spriteSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(spriteSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(spriteSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    programs_.Open();
    std::string log;
    spriteProgram_ = CreateProgram("sprite", std::string(ShaderPrelude()) + kSpriteVs,
                                   std::string(ShaderPrelude()) + kSpriteFs, &log);
    if (!spriteProgram_) {
      *error = "sprite shader: " + log;
      return E_FAIL;
    }
    settings_.samples = ClampSamples(settings_.samples);
    if (!CreateTargets()) {
      *error = "no framebuffer";
      return E_FAIL;
    }
    return S_OK;
  }

  // ---- Frame ----

  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                DWORD stencil) override {
    if ((flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) == 0 || (count && !rects)) {
      return D3DERR_INVALIDCALL;
    }
    BindDrawTarget();
    // Direct3D clears the viewport's rectangle (or the given rectangles inside it).
    glEnable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                 float(colour & 0xFF) / 255.0f, float(colour >> 24) / 255.0f);
    glClearDepth(z);
    glClearStencil(GLint(stencil));
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET) bits |= GL_COLOR_BUFFER_BIT;
    // The device has no stencil test, so nothing reads the stencil bits: a
    // depth clear takes them along, which the software rasterizer does as one
    // fill instead of reading and rewriting every depth value (a tenth of a
    // multisampled frame's CPU).
    if (flags & D3DCLEAR_ZBUFFER) bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    if (flags & D3DCLEAR_STENCIL) bits |= GL_STENCIL_BUFFER_BIT;
    const D3DVIEWPORT9& vp = Viewport();
    const int vx0 = int(vp.X), vy0 = int(vp.Y), vx1 = int(vp.X + vp.Width), vy1 = int(vp.Y + vp.Height);
    if (count == 0) {
      glScissor(vx0, vy0, GLsizei(vp.Width), GLsizei(vp.Height));
      glClear(bits);
    }
    for (DWORD i = 0; i < count; ++i) {
      const int x0 = std::max(rects[i].x1, vx0), y0 = std::max(rects[i].y1, vy0);
      const int x1 = std::min(rects[i].x2, vx1), y1 = std::min(rects[i].y2, vy1);
      if (x1 <= x0 || y1 <= y0) continue;
      glScissor(x0, y0, x1 - x0, y1 - y0);
      glClear(bits);
    }
    glDisable(GL_SCISSOR_TEST);
    appliedDepthWrite_ = -1;
    return D3D_OK;
  }

  HRESULT Present() override {
    if (window_ && window_->HasWindow()) {
      int w = 0, h = 0;
      window_->DrawableSize(&w, &h);
      const GLint bw = GLint(settings_.width), bh = GLint(settings_.height);
      const bool sameSize = w == bw && h == bh;
      bool redBlueSwapped = false;
      if (sameSize && window_->ReadsFrames() && ResolveForWindow(&redBlueSwapped)) {
        window_->ShowFrame(ReadFbo(), redBlueSwapped);
        TellFrameDone();
        return D3D_OK;
      }
      // A window of another size (until the device is reset) takes a scaled copy.
      if (!(sameSize && DrawFrameIntoWindow()) && Resolve()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, ReadFbo());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, bw, bh, 0, h, w, 0, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
      }
      window_->SwapBuffers();
    }
    TellFrameDone();
    return D3D_OK;
  }

  HRESULT GetDeviceCaps(D3DCAPS9* caps) const override {
    if (!caps) return D3DERR_INVALIDCALL;
    *caps = D3DCAPS9{};
    caps->PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps->VertexShaderVersion = D3DPS_VERSION(3, 0) & 0xFFFEFFFF;
    caps->MaxAnisotropy = maxAnisotropy_;
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    caps->MaxTextureWidth = caps->MaxTextureHeight = DWORD(std::min(size, 16384));
    for (GLint t = 2; t <= std::min(maxSamples_, 16); ++t) caps->MultiSampleTypes |= 1u << (t - 1);
    return D3D_OK;
  }

  HRESULT ResizeBackBuffer(UINT width, UINT height, UINT samples) override {
    if (width == 0 || height == 0 || width > 16384 || height > 16384) return D3DERR_INVALIDCALL;
    DestroyTargets();
    settings_.width = width;
    settings_.height = height;
    settings_.samples = ClampSamples(samples);
    if (!CreateTargets()) return D3DERR_OUTOFVIDEOMEMORY;
    ResetStates();
    return D3D_OK;
  }

  void SetPresentContext(GlContext* context) override {
    window_ = context;
    readCopyMemory_.reset();
    // A window that reads its frames back takes a multisampled one through
    // the single-sample copy, made at the first frame; the driver clears it
    // then, a page fault a page on the way to the first pixel. Its memory is
    // faulted in on another processor meanwhile, while the scene loads (where
    // the heap serves it: a larger one is mapped apart, fresh).
    const size_t bytes = size_t(settings_.width) * size_t(settings_.height) * 4 + kReadCopySlackBytes;
    if (window_ && window_->ReadsFrames() && settings_.samples > 1 && !resolveFbo_ &&
        bytes < kMappedAllocationBytes) {
      readCopyMemory_ = std::make_unique<FreshMemoryWarmUp>(bytes, [bytes] { return bytes; });
    }
  }

  // ---- Resources ----

  ComPtr<GpuBuffer> CreateBuffer(bool indices) override {
    return ComPtr<GpuBuffer>::Attach(new GlBuffer(alive_, indices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER));
  }

  ComPtr<ShaderProgram> CreateProgram(std::string_view name, std::string_view vs, std::string_view fs,
                                      std::string* log) override {
    std::string text;
    GLuint program = programs_.Load(vs, fs);
    if (!program) {
      program = Link(vs, fs, programs_.Usable(), &text);
      if (program) programs_.Store(program, vs, fs);
    }
    if (!program) {
      Log(std::string("shader program ") + std::string(name) + " failed: " + text);
      if (log) *log = text;
      return nullptr;
    }
    return ComPtr<ShaderProgram>::Attach(new GlProgram(std::string(name), alive_, program));
  }

  // ---- Drawing ----

  void SetProgram(ShaderProgram* program, const std::vector<ProgramParam>* params) override {
    program_ = static_cast<GlProgram*>(program);
    params_ = params;
  }

  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT stride) override {
    const VertexLayout& layout = CurrentLayout();
    if (!vertices || count == 0 || layout.stride == 0 || stride < layout.stride) return D3DERR_INVALIDCALL;
    GLenum mode;
    GLsizei n;
    if (!Primitive(type, count, &mode, &n)) return D3DERR_INVALIDCALL;
    if (!PrepareDraw()) return D3DERR_INVALIDCALL;
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(n) * stride), vertices, GL_STREAM_DRAW);
    VertexLayout strided = layout;
    strided.stride = stride;
    BindLayout(strided, streamVbo_);
    glDrawArrays(mode, 0, n);
    return D3D_OK;
  }

  HRESULT DrawIndexed(const VertexLayout& layout, GpuBuffer* vertices, GpuBuffer* indices, bool indices32,
                      UINT firstIndex, UINT triangleCount) override {
    if (!vertices || !indices || layout.stride == 0) return D3DERR_INVALIDCALL;
    if (triangleCount == 0) return D3D_OK;
    if (!PrepareDraw()) return D3DERR_INVALIDCALL;
    BindLayout(layout, static_cast<GlBuffer*>(vertices)->name);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GlBuffer*>(indices)->name);
    const size_t size = indices32 ? 4 : 2;
    glDrawElements(GL_TRIANGLES, GLsizei(triangleCount * 3), indices32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(firstIndex * size));
    return D3D_OK;
  }

  HRESULT DrawSprites(BaseTexture* texture, const SpriteVertex* vertices, UINT quadCount) override {
    if (!vertices) return D3DERR_INVALIDCALL;
    if (quadCount == 0) return D3D_OK;
    BindDrawTarget();
    ApplyBlend();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    appliedDepth_ = appliedCull_ = appliedFill_ = -1;
    // Sprite corners are back-buffer pixels whatever the viewport, which only
    // clips them (as overlay text drawn into an object's rectangle expects).
    const D3DVIEWPORT9& vp = Viewport();
    glViewport(0, 0, GLsizei(settings_.width), GLsizei(settings_.height));
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(vp.X), GLint(vp.Y), GLsizei(vp.Width), GLsizei(vp.Height));
    auto* program = static_cast<GlProgram*>(spriteProgram_.Get());
    glUseProgram(program->program);
    glUniform2f(glGetUniformLocation(program->program, "gfx_TargetSize"), float(settings_.width),
                float(settings_.height));
    glUniform1i(glGetUniformLocation(program->program, "gfx_Textured"), texture ? 1 : 0);
    glUniform1i(glGetUniformLocation(program->program, "gfx_Texture"), 0);
    if (texture) {
      BindTexture(0, texture);
      glBindSampler(0, spriteSampler_);
      samplerKeys_[0] = {};
    }
    // Two triangles per quad from four corners (top-left, top-right, bottom-right, bottom-left).
    std::vector<SpriteVertex> triangles;
    triangles.reserve(size_t(quadCount) * 6);
    for (UINT q = 0; q < quadCount; ++q) {
      const SpriteVertex* c = vertices + q * 4;
      for (int i : {0, 1, 2, 0, 2, 3}) triangles.push_back(c[i]);
    }
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(triangles.size() * sizeof(SpriteVertex)), triangles.data(),
                 GL_STREAM_DRAW);
    const GLsizei stride = sizeof(SpriteVertex);
    DisableAttributes();
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(kTexCoord);
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(kColour);
    glVertexAttribPointer(kColour, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(16));
    boundLayout_ = {};
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(triangles.size()));
    glDisable(GL_SCISSOR_TEST);
    ApplyViewport();
    lastProgram_ = 0;
    return D3D_OK;
  }

 protected:
  HRESULT ReadBackBuffer(uint8_t* bgra, int32_t pitch, UINT width, UINT height,
                         D3DTEXTUREFILTERTYPE filter) override {
    // A multisampled framebuffer cannot be scaled while it is resolved: it is
    // resolved at its own size first, then the single-sample copy is scaled.
    if (!Resolve()) return E_OUTOFMEMORY;
    GLuint source = ReadFbo();
    if (width != settings_.width || height != settings_.height) {
      const bool linear = filter != D3DTEXF_NONE && filter != D3DTEXF_POINT;
      if (!ScaleStages(width, height, linear)) {
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
        return E_OUTOFMEMORY;
      }
      GLint w = GLint(settings_.width), h = GLint(settings_.height);
      for (const ScaleStage& stage : scaleStages_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, stage.fbo);
        // Every framebuffer keeps the Direct3D top row at GL row 0: no flip.
        glBlitFramebuffer(0, 0, w, h, 0, 0, GLint(stage.width), GLint(stage.height), GL_COLOR_BUFFER_BIT,
                          linear ? GL_LINEAR : GL_NEAREST);
        source = stage.fbo;
        w = GLint(stage.width);
        h = GLint(stage.height);
      }
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glPixelStorei(GL_PACK_ROW_LENGTH, pitch / 4);
    // Memory row 0 is the Direct3D top row already.
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    // The back buffer is X8R8G8B8: its unused byte reads as opaque.
    for (UINT y = 0; y < height; ++y) {
      uint8_t* row = bgra + size_t(y) * size_t(pitch);
      for (UINT x = 0; x < width; ++x) row[x * 4 + 3] = 0xFF;
    }
    // A movie without a window reads each frame back and presents none.
    TellFrameDone();
    return glGetError() == GL_NO_ERROR ? D3D_OK : E_FAIL;
  }

 private:
  UINT ClampSamples(UINT samples) const {
    if (samples < 2) return 0;
    return std::min<UINT>(samples, UINT(std::max(maxSamples_, 0)));
  }

  // A framebuffer of the back buffer's size with a colour renderbuffer (and
  // a depth one), or with the colour in a texture the window's copy reads.
  bool MakeFramebuffer(GLuint* fbo, GLuint* colour, GLuint* depth, GLsizei samples, bool colourTexture = false) {
    const GLsizei w = GLsizei(settings_.width), h = GLsizei(settings_.height);
    glGenFramebuffers(1, fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
    if (colourTexture) {
      // Made on the window copy's own unit: no stage's binding changes.
      glActiveTexture(GL_TEXTURE0 + GLenum(presentUnit_));
      glGenTextures(1, colour);
      if (samples > 0) {
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, *colour);
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_RGBA8, w, h, GL_TRUE);
        // The driver may keep more samples than asked (2 taken as 4): the
        // window copy must average all it keeps, as a resolve does.
        GLint kept = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D_MULTISAMPLE, 0, GL_TEXTURE_SAMPLES, &kept);
        frameSamples_ = UINT(kept > 0 ? kept : samples);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, *colour, 0);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
      } else {
        frameSamples_ = 1;
        glBindTexture(GL_TEXTURE_2D, *colour);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, *colour, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
      }
      glActiveTexture(GL_TEXTURE0);
    } else {
      glGenRenderbuffers(1, colour);
      glBindRenderbuffer(GL_RENDERBUFFER, *colour);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, *colour);
    }
    if (depth) {
      glGenRenderbuffers(1, depth);
      glBindRenderbuffer(GL_RENDERBUFFER, *depth);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, *depth);
    }
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }

  // The single-sample copy of a multisampled back buffer is made when first
  // read back (or presented into a window of another size).
  bool CreateTargets() {
    const bool ok = MakeFramebuffer(&drawFbo_, &drawColour_, &drawDepth_, GLsizei(settings_.samples), true);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    // A new back buffer starts black with the far depth, not with leftovers.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    appliedDepthWrite_ = -1;
    return ok;
  }

  // The single-sample framebuffers a scaled read-back goes through, kept
  // between frames while the sizes stay. A linear filter reads only the two
  // nearest pixels each way, so a shrink by more than half goes by halvings
  // first: each pixel of the result then averages all the pixels it covers.
  bool ScaleStages(UINT width, UINT height, bool linear) {
    std::vector<std::pair<UINT, UINT>> sizes;
    UINT w = settings_.width, h = settings_.height;
    while (linear && (w > 2 * width || h > 2 * height)) {
      w = std::max(width, (w + 1) / 2);
      h = std::max(height, (h + 1) / 2);
      sizes.emplace_back(w, h);
    }
    sizes.emplace_back(width, height);
    bool same = sizes.size() == scaleStages_.size();
    for (size_t i = 0; same && i < sizes.size(); ++i) {
      same = sizes[i] == std::make_pair(scaleStages_[i].width, scaleStages_[i].height);
    }
    if (same) return true;
    DestroyScaleStages();
    for (const auto& [sw, sh] : sizes) {
      ScaleStage& stage = scaleStages_.emplace_back();
      stage.width = sw;
      stage.height = sh;
      glGenFramebuffers(1, &stage.fbo);
      glBindFramebuffer(GL_FRAMEBUFFER, stage.fbo);
      glGenRenderbuffers(1, &stage.colour);
      glBindRenderbuffer(GL_RENDERBUFFER, stage.colour);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, GLsizei(sw), GLsizei(sh));
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, stage.colour);
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        DestroyScaleStages();
        return false;
      }
    }
    return true;
  }

  void DestroyScaleStages() {
    for (ScaleStage& stage : scaleStages_) {
      glDeleteFramebuffers(1, &stage.fbo);
      glDeleteRenderbuffers(1, &stage.colour);
    }
    scaleStages_.clear();
  }

  // Each of the device's own names, which its teardown deletes (the programs
  // it keeps are wrappers, counted as held): fn(kind, count, names).
  template <typename Fn>
  void ForEachOwnName(Fn fn) const {
    for (const ScaleStage& stage : scaleStages_) {
      fn(GlKind::kFramebuffer, 1, &stage.fbo);
      fn(GlKind::kRenderbuffer, 1, &stage.colour);
    }
    for (const GLuint* fbo : {&drawFbo_, &resolveFbo_}) fn(GlKind::kFramebuffer, 1, fbo);
    fn(GlKind::kTexture, 1, &drawColour_);
    for (const GLuint* rb : {&drawDepth_, &resolveColour_}) fn(GlKind::kRenderbuffer, 1, rb);
    fn(GlKind::kVertexArray, 1, &vao_);
    for (const GLuint* buffer : {&streamVbo_, &streamIbo_}) fn(GlKind::kBuffer, 1, buffer);
    fn(GlKind::kSampler, GLsizei(samplers_.size()), samplers_.data());
    fn(GlKind::kSampler, 1, &spriteSampler_);
  }

  // The device's own names, when its context went first.
  void LetNamesGoWithContext() { ForEachOwnName(CountGoneWithContext); }

  // A frame is done (presented or read back): every name of it is counted, so
  // what is left beyond the device's own was made and forgotten.
  void TellFrameDone() const {
    GlNameCounts own{};
    ForEachOwnName([&own](GlKind kind, GLsizei count, const GLuint* names) {
      for (GLsizei i = 0; i < count; ++i) own[size_t(kind)] += names[i] != 0;
    });
    CountBetweenFrames(own);
  }

  void DestroyTargets() {
    DestroyScaleStages();
    glDeleteFramebuffers(1, &drawFbo_);
    glDeleteFramebuffers(1, &resolveFbo_);
    glDeleteTextures(1, &drawColour_);
    glDeleteRenderbuffers(1, &drawDepth_);
    glDeleteRenderbuffers(1, &resolveColour_);
    drawFbo_ = resolveFbo_ = drawColour_ = drawDepth_ = resolveColour_ = 0;
  }

  GLuint ReadFbo() const { return settings_.samples > 1 ? resolveFbo_ : drawFbo_; }

  // The program that copies the frame for `use`, made for the frame's sample
  // count on first use; null where it cannot be made.
  GlProgram* PresentProgram(PresentUse use) {
    PresentProgramOf& p = present_[use];
    const UINT samples = frameSamples_;
    if (p.samples != samples) {
      p.samples = samples;
      p.program.Reset();
      const bool intoWindow = use == kIntoWindow;
      std::string fs = "#version 330 core\n#define SAMPLES " + std::to_string(samples) + "\n";
      fs += std::string("#define TURN_OVER ") + (intoWindow ? "1" : "0") + "\n";
      fs += std::string("#define SWAP_RED_BLUE ") + (!intoWindow && kReadCopySwapsRedBlue ? "1" : "0") + "\n";
      fs += samples > 1 ? "uniform sampler2DMS gfx_Frame;\n" : "uniform sampler2D gfx_Frame;\n";
      fs += kPresentFs;
      std::string log;
      p.program = CreateProgram(intoWindow ? "window copy" : "read copy", kPresentVs, fs, &log);
      if (p.program) {
        const GLuint program = static_cast<GlProgram*>(p.program.Get())->program;
        p.frame = glGetUniformLocation(program, "gfx_Frame");
        p.height = glGetUniformLocation(program, "gfx_FrameHeight");
      }
    }
    return static_cast<GlProgram*>(p.program.Get());
  }

  // The frame drawn into the window (of the frame's size) by PresentProgram.
  bool DrawFrameIntoWindow() { return DrawFrameWithProgram(0, kIntoWindow); }

  // The frame drawn by the program for `use` into `fbo` (of the frame's size).
  bool DrawFrameWithProgram(GLuint fbo, PresentUse use) {
    GlProgram* program = PresentProgram(use);
    if (!program) return false;
    const PresentProgramOf& p = present_[use];
    const GLenum target = settings_.samples > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    appliedDepth_ = appliedCull_ = appliedFill_ = -1;
    glViewport(0, 0, GLsizei(settings_.width), GLsizei(settings_.height));
    glActiveTexture(GL_TEXTURE0 + GLenum(presentUnit_));
    glBindTexture(target, drawColour_);
    glUseProgram(program->program);
    glUniform1i(p.frame, presentUnit_);
    if (p.height >= 0) glUniform1i(p.height, GLint(settings_.height));
    DisableAttributes();
    boundLayout_ = {};
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Unbound again: the next frame draws into that texture.
    glBindTexture(target, 0);
    glActiveTexture(GL_TEXTURE0);
    lastProgram_ = 0;
    return true;
  }

  // The single-sample copy of a multisampled back buffer, made on first use.
  bool MakeResolveTarget() {
    if (resolveFbo_) return true;
    // Its memory given back to the heap right before the copy takes it.
    readCopyMemory_.reset();
    if (MakeFramebuffer(&resolveFbo_, &resolveColour_, nullptr, 0)) return true;
    glDeleteFramebuffers(1, &resolveFbo_);
    glDeleteRenderbuffers(1, &resolveColour_);
    resolveFbo_ = resolveColour_ = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    return false;
  }

  // The multisampled back buffer resolved for a window that reads frames, by
  // the read copy's program (whose compiled form the driver keeps between
  // runs, where a framebuffer copy's is made again at each start's first
  // frame), its red and blue swapped where `redBlueSwapped` says so; by a
  // framebuffer copy, as drawn, where the program cannot be made.
  bool ResolveForWindow(bool* redBlueSwapped) {
    *redBlueSwapped = false;
    if (settings_.samples <= 1) return true;
    if (!MakeResolveTarget()) return false;
    const bool drawn = DrawFrameWithProgram(resolveFbo_, kIntoReadCopy);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    if (drawn) {
      *redBlueSwapped = kReadCopySwapsRedBlue;
      return true;
    }
    return Resolve();
  }

  // The multisampled back buffer resolved into its single-sample copy (made on first use).
  bool Resolve() {
    if (settings_.samples <= 1) return true;
    if (!MakeResolveTarget()) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    const GLint w = GLint(settings_.width), h = GLint(settings_.height);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    return true;
  }

  void BindDrawTarget() { glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_); }

  static bool Primitive(D3DPRIMITIVETYPE type, UINT count, GLenum* mode, GLsizei* n) {
    switch (type) {
      case D3DPT_POINTLIST: *mode = GL_POINTS; *n = GLsizei(count); return true;
      case D3DPT_LINELIST: *mode = GL_LINES; *n = GLsizei(count * 2); return true;
      case D3DPT_LINESTRIP: *mode = GL_LINE_STRIP; *n = GLsizei(count + 1); return true;
      case D3DPT_TRIANGLELIST: *mode = GL_TRIANGLES; *n = GLsizei(count * 3); return true;
      case D3DPT_TRIANGLESTRIP: *mode = GL_TRIANGLE_STRIP; *n = GLsizei(count + 2); return true;
      case D3DPT_TRIANGLEFAN: *mode = GL_TRIANGLE_FAN; *n = GLsizei(count + 2); return true;
    }
    return false;
  }

  void DisableAttributes() {
    for (GLuint a : {kPosition, kNormal, kColour, kTexCoord}) glDisableVertexAttribArray(a);
    // A vertex without colour is white, as in Direct3D's fixed defaults.
    glVertexAttrib4f(kColour, 1.0f, 1.0f, 1.0f, 1.0f);
  }

  void BindLayout(const VertexLayout& l, GLuint vbo) {
    if (boundLayout_ == l && boundVbo_ == vbo && vbo != streamVbo_) return;
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    DisableAttributes();
    auto at = [](int32_t offset) { return reinterpret_cast<const void*>(intptr_t(offset)); };
    const GLsizei s = GLsizei(l.stride);
    if (l.position >= 0) {
      glEnableVertexAttribArray(kPosition);
      glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, s, at(l.position));
    }
    if (l.normal >= 0) {
      glEnableVertexAttribArray(kNormal);
      glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, s, at(l.normal));
    }
    if (l.colour >= 0) {
      glEnableVertexAttribArray(kColour);
      glVertexAttribPointer(kColour, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, s, at(l.colour));
    }
    if (l.texcoord >= 0) {
      glEnableVertexAttribArray(kTexCoord);
      glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, s, at(l.texcoord));
    }
    boundLayout_ = l;
    boundVbo_ = vbo;
  }

  void ApplyViewport() {
    const D3DVIEWPORT9& vp = Viewport();
    glViewport(GLint(vp.X), GLint(vp.Y), GLsizei(vp.Width), GLsizei(vp.Height));
    glDepthRange(vp.MinZ, vp.MaxZ);
  }

  void ApplyBlend() {
    if (RenderState(D3DRS_ALPHABLENDENABLE)) {
      glEnable(GL_BLEND);
      glBlendFunc(BlendFactor(RenderState(D3DRS_SRCBLEND)), BlendFactor(RenderState(D3DRS_DESTBLEND)));
    } else {
      glDisable(GL_BLEND);
    }
  }

  void ApplyStates() {
    ApplyBlend();
    const int depth = RenderState(D3DRS_ZENABLE) ? int(CompareFunc(RenderState(D3DRS_ZFUNC))) : 0;
    if (depth != appliedDepth_) {
      if (depth) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GLenum(depth));
      } else {
        glDisable(GL_DEPTH_TEST);
      }
      appliedDepth_ = depth;
    }
    const int write = RenderState(D3DRS_ZWRITEENABLE) ? 1 : 0;
    if (write != appliedDepthWrite_) {
      glDepthMask(write ? GL_TRUE : GL_FALSE);
      appliedDepthWrite_ = write;
    }
    const int cull = int(RenderState(D3DRS_CULLMODE));
    if (cull != appliedCull_) {
      // Front faces are Direct3D's clockwise ones (glFrontFace(GL_CCW) after the y flip).
      if (cull == D3DCULL_CCW) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
      } else if (cull == D3DCULL_CW) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
      } else {
        glDisable(GL_CULL_FACE);
      }
      appliedCull_ = cull;
    }
    const int fill = int(RenderState(D3DRS_FILLMODE));
    if (fill != appliedFill_) {
      glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
      appliedFill_ = fill;
    }
    ApplyViewport();
  }

  void ApplySampler(DWORD stage, const BaseTexture* texture) {
    std::array<DWORD, 8> key = {SamplerState(stage, D3DSAMP_ADDRESSU),   SamplerState(stage, D3DSAMP_ADDRESSV),
                                SamplerState(stage, D3DSAMP_ADDRESSW),   SamplerState(stage, D3DSAMP_BORDERCOLOR),
                                SamplerState(stage, D3DSAMP_MAGFILTER),  SamplerState(stage, D3DSAMP_MINFILTER),
                                SamplerState(stage, D3DSAMP_MIPFILTER), SamplerState(stage, D3DSAMP_MAXANISOTROPY)};
    glBindSampler(stage, samplers_[stage]);
    if (key == samplerKeys_[stage]) return;
    samplerKeys_[stage] = key;
    const GLuint s = samplers_[stage];
    auto wrap = [&](DWORD mode) -> GLint {
      switch (mode) {
        case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
        case D3DTADDRESS_MIRRORONCE: return mirrorOnce_ ? GLint(kMirrorClampToEdge) : GL_MIRRORED_REPEAT;
        default: return GL_REPEAT;
      }
    };
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap(key[0]));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap(key[1]));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_R, wrap(key[2]));
    const D3DCOLOR b = key[3];
    const GLfloat border[4] = {float((b >> 16) & 0xFF) / 255.0f, float((b >> 8) & 0xFF) / 255.0f,
                               float(b & 0xFF) / 255.0f, float(b >> 24) / 255.0f};
    glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, border);
    const bool linearMag = key[4] == D3DTEXF_LINEAR || key[4] == D3DTEXF_ANISOTROPIC;
    const bool linearMin = key[5] == D3DTEXF_LINEAR || key[5] == D3DTEXF_ANISOTROPIC;
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, linearMag ? GL_LINEAR : GL_NEAREST);
    GLint min;
    if (key[6] == D3DTEXF_NONE) {
      min = linearMin ? GL_LINEAR : GL_NEAREST;
    } else if (key[6] == D3DTEXF_POINT) {
      min = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    } else {
      min = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, min);
    if (maxAnisotropy_ > 0) {
      // Anisotropic filtering only where mip levels are read: without them
      // the software rasteriser walks a sample's whole footprint in the base
      // level (seconds a frame at the rim of a textured sphere); the base
      // level is then read bilinearly.
      const bool aniso =
          (key[4] == D3DTEXF_ANISOTROPIC || key[5] == D3DTEXF_ANISOTROPIC) && key[6] != D3DTEXF_NONE;
      const DWORD level = aniso ? std::clamp<DWORD>(key[7], 1, maxAnisotropy_) : 1;
      glSamplerParameterf(s, kMaxAnisotropy, float(level));
    }
    (void)texture;
  }

  // Uploads a texture whose data changed since its last upload and binds it.
  void BindTexture(DWORD stage, BaseTexture* t) {
    glActiveTexture(GL_TEXTURE0 + stage);
    const bool cube = t->GetType() == D3DRTYPE_CUBETEXTURE;
    const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    auto* object = static_cast<GlTextureObject*>(t->gpu.Get());
    if (!object || object->target != target || !*object->alive_ || object->alive_ != alive_) {
      t->gpu = ComPtr<GpuObject>::Attach(new GlTextureObject(alive_, target));
      object = static_cast<GlTextureObject*>(t->gpu.Get());
      t->gpuRevision = 0;
    }
    glBindTexture(target, object->name);
    if (t->gpuRevision == t->Revision()) return;
    GLint internal = GL_RGBA8;
    GLenum format = GL_BGRA, type = GL_UNSIGNED_BYTE;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    switch (t->Format()) {
      case D3DFMT_X8R8G8B8: swizzle[3] = GL_ONE; break;
      case D3DFMT_R8G8B8: internal = GL_RGB8; format = GL_BGR; break;
      case D3DFMT_R5G6B5: internal = GL_RGB8; format = GL_RGB; type = GL_UNSIGNED_SHORT_5_6_5; break;
      case D3DFMT_L8:
        internal = GL_R8; format = GL_RED;
        swizzle[1] = swizzle[2] = GL_RED; swizzle[3] = GL_ONE;
        break;
      case D3DFMT_A8L8:
        internal = GL_RG8; format = GL_RG;
        swizzle[1] = swizzle[2] = GL_RED; swizzle[3] = GL_GREEN;
        break;
      case D3DFMT_A8:
        internal = GL_R8; format = GL_RED;
        swizzle[0] = swizzle[1] = swizzle[2] = GL_ZERO; swizzle[3] = GL_RED;
        break;
      default: break;
    }
    glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, GLint(t->GetLevelCount() - 1));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    for (UINT face = 0; face < t->FaceCount(); ++face) {
      const GLenum faceTarget = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
      for (UINT level = 0; level < t->GetLevelCount(); ++level) {
        glTexImage2D(faceTarget, GLint(level), internal, GLsizei(t->LevelWidth(level)),
                     GLsizei(t->LevelHeight(level)), 0, format, type, t->Bits(face, level));
      }
    }
    t->gpuRevision = t->Revision();
  }

  bool PrepareDraw() {
    if (!program_ || !params_) return false;
    BindDrawTarget();
    ApplyStates();
    if (lastProgram_ != program_->program) {
      glUseProgram(program_->program);
      lastProgram_ = program_->program;
    }
    const D3DVIEWPORT9& vp = Viewport();
    glUniform2f(program_->viewportSize, float(vp.Width), float(vp.Height));
    const auto& locations = program_->Locations(*params_);
    std::array<BaseTexture*, kSamplerStageCount> bound{};
    for (size_t i = 0; i < params_->size(); ++i) {
      const ProgramParam& p = (*params_)[i];
      const GLint loc = locations[i];
      switch (p.type) {
        case ParamType::Float: if (loc >= 0) glUniform1f(loc, p.f[0]); break;
        case ParamType::Float2: if (loc >= 0) glUniform2fv(loc, 1, p.f.data()); break;
        case ParamType::Float3: if (loc >= 0) glUniform3fv(loc, 1, p.f.data()); break;
        case ParamType::Float4: if (loc >= 0) glUniform4fv(loc, 1, p.f.data()); break;
        // Direct3D memory layout as is: GLSL's M * v then equals the row-vector product.
        case ParamType::Matrix: if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, p.f.data()); break;
        case ParamType::Int: if (loc >= 0) glUniform1i(loc, p.i); break;
        case ParamType::Texture2D:
        case ParamType::TextureCube:
          if (loc >= 0) glUniform1i(loc, GLint(p.stage));
          if (p.stage < kSamplerStageCount) bound[p.stage] = p.texture;
          break;
      }
    }
    for (DWORD stage = 0; stage < kSamplerStageCount; ++stage) {
      BaseTexture* t = bound[stage] ? bound[stage] : StageTexture(stage);
      if (!t) continue;
      BindTexture(stage, t);
      ApplySampler(stage, t);
    }
    glActiveTexture(GL_TEXTURE0);
    return true;
  }

  AliveToken alive_;
  ProgramCache programs_;
  GlContext* window_ = nullptr;
  // The read copy's memory being faulted in until the copy is made.
  std::unique_ptr<FreshMemoryWarmUp> readCopyMemory_;
  GLuint drawFbo_ = 0, drawColour_ = 0, drawDepth_ = 0, resolveFbo_ = 0, resolveColour_ = 0;
  // The window copy's programs, by PresentUse.
  struct PresentProgramOf {
    ComPtr<ShaderProgram> program;
    UINT samples = 0;  // the sample count the program was made for (0: none yet)
    GLint frame = -1, height = -1;
  };
  PresentProgramOf present_[2];
  UINT frameSamples_ = 1;  // the samples a pixel of the frame's colour texture holds
  GLint presentUnit_ = 0;  // a texture unit no sampler stage uses
  struct ScaleStage {
    GLuint fbo = 0, colour = 0;
    UINT width = 0, height = 0;
  };
  std::vector<ScaleStage> scaleStages_;
  GLuint vao_ = 0, streamVbo_ = 0, streamIbo_ = 0;
  std::vector<GLuint> samplers_;
  std::vector<std::array<DWORD, 8>> samplerKeys_;
  GLuint spriteSampler_ = 0;
  ComPtr<ShaderProgram> spriteProgram_;
  GlProgram* program_ = nullptr;
  const std::vector<ProgramParam>* params_ = nullptr;
  GLuint lastProgram_ = 0;
  VertexLayout boundLayout_;
  GLuint boundVbo_ = 0;
  int appliedDepth_ = -1, appliedDepthWrite_ = -1, appliedCull_ = -1, appliedFill_ = -1;
  bool mirrorOnce_ = false;
  DWORD maxAnisotropy_ = 0;
  GLint maxSamples_ = 0;
};

}  // namespace

HRESULT CreateGlDevice(const Device::Settings& settings, Device** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (settings.width == 0 || settings.height == 0) return D3DERR_INVALIDCALL;
  KeepFrameMemoryMapped();
  // Without a current context every GL call would end the process.
  if (!ContextCurrent()) {
    Log("OpenGL device: no current context");
    return E_FAIL;
  }
  return HrGuard([&]() -> HRESULT {
    auto device = ComPtr<GlDevice>::Attach(new GlDevice(settings));
    std::string error;
    const HRESULT hr = device->Init(&error);
    if (FAILED(hr)) {
      Log("OpenGL device: " + error);
      return hr;
    }
    *out = device.Detach();
    return S_OK;
  });
}

}  // namespace platform::gfx
