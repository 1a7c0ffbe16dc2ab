// render-scene [--width W] [--height H] [--samples N] [--time SECONDS] [--scene N] [DOCUMENT] OUTPUT.png
// Renders scene N (default 1) of a document at a play time (default 0) with the
// player's scene runtime, or without a document the built-in test scene, on a
// headless OpenGL context and writes it as a PNG, or a JPEG when OUTPUT ends in
// ".jpg" (a template's picture is one) (W and H 1..8192, default
// 800x600; N multisamples, default 4). "<GALLERY>\" pictures come from
// $PRISMADEL_GALLERY, else from the source tree's gallery.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/atomic_file.h"
#include "platform/gfx/device/device.h"
#include "platform/gfx/gl/context.h"
#include "tools/render-scene/document_frame.h"
#include "tools/render-scene/shape_row.h"
#include "tools/render-scene/test_scene.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: render-scene [--width W] [--height H] [--samples N] [--time SECONDS] [--scene N] "
               "[DOCUMENT] OUTPUT.png\n"
               "       render-scene [--width W] [--height H] [--samples N] --shapes OUTPUT.png\n"
               "  DOCUMENT  a document whose scene N (default 1) is drawn at SECONDS (default 0)\n"
               "  --shapes  the built-in shapes of the mesh builder instead of the test scene\n");
  return 2;
}

bool ParseSize(const char* text, UINT* out, UINT low, UINT high) {
  const std::string_view s(text);
  UINT v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < low || v > high) return false;
  *out = v;
  return true;
}

// Encodes `surface` as PNG, or JPEG when `jpeg`, into `file`.
HRESULT WritePicture(SDL_Surface* surface, bool jpeg, platform::AtomicFile& file) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return E_OUTOFMEMORY;
  struct Sink {
    platform::AtomicFile* file;
    HRESULT hr;
  } sink{&file, S_OK};
  rw->hidden.unknown.data1 = &sink;
  rw->write = [](SDL_RWops* ops, const void* data, size_t size, size_t count) -> size_t {
    auto* s = static_cast<Sink*>(ops->hidden.unknown.data1);
    if (FAILED(s->hr)) return 0;
    s->hr = s->file->Write(data, size * count);
    return SUCCEEDED(s->hr) ? count : 0;
  };
  rw->close = [](SDL_RWops* ops) -> int {
    SDL_FreeRW(ops);
    return 0;
  };
  const bool encoded = (jpeg ? IMG_SaveJPG_RW(surface, rw, 1, 90) : IMG_SavePNG_RW(surface, rw, 1)) == 0;
  if (FAILED(sink.hr)) return sink.hr;
  return encoded ? S_OK : E_FAIL;
}

bool ParseSeconds(const char* text, double* out) {
  const std::string_view s(text);
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !(v >= 0.0) || v > 1e6) return false;
  *out = v;
  return true;
}

// Draws the picture and writes it to `output`; every GL object and the context
// are gone on return.
int RenderToFile(const platform::gfx::Device::Settings& settings, const render_scene::DocumentFrame& frame, bool shapes,
                 const std::string& output) {
  std::string error;
  auto context = platform::gfx::CreateHeadlessContext(&error);
  if (!context) {
    std::fprintf(stderr, "render-scene: %s\n", error.c_str());
    return 1;
  }
  platform::gfx::ComPtr<platform::gfx::Device> device;
  if (FAILED(platform::gfx::CreateGlDevice(settings, device.ReleaseAndGetAddressOf()))) {
    std::fprintf(stderr, "render-scene: no OpenGL device\n");
    return 1;
  }
  if (FAILED(shapes                    ? render_scene::DrawShapeRows(device.Get(), &error)
             : !frame.document.empty() ? render_scene::DrawDocumentFrame(device.Get(), frame, &error)
                                       : render_scene::DrawTestScene(device.Get(), &error))) {
    std::fprintf(stderr, "render-scene: %s\n", error.c_str());
    return 1;
  }
  platform::gfx::ComPtr<platform::gfx::Surface> target, copy;
  device->GetRenderTarget(0, target.ReleaseAndGetAddressOf());
  device->CreateOffscreenPlainSurface(settings.width, settings.height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                      copy.ReleaseAndGetAddressOf());
  if (!copy || FAILED(device->GetRenderTargetData(target.Get(), copy.Get()))) {
    std::fprintf(stderr, "render-scene: the frame could not be read back\n");
    return 1;
  }
  D3DLOCKED_RECT locked;
  copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  // Read-back rows are top first, BGRA bytes: exactly an ARGB8888 surface.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(locked.pBits, int(settings.width), int(settings.height),
                                                            32, locked.Pitch, SDL_PIXELFORMAT_ARGB8888);
  // The picture goes through a temporary file, so a failed write leaves no half picture in place.
  platform::AtomicFile file;
  HRESULT hr = surface ? file.Begin(output, {.userPath = true}) : E_OUTOFMEMORY;
  const bool jpeg = output.size() > 4 && output.compare(output.size() - 4, 4, ".jpg") == 0;
  if (SUCCEEDED(hr)) hr = WritePicture(surface, jpeg, file);
  if (SUCCEEDED(hr)) hr = file.Commit();
  if (surface) SDL_FreeSurface(surface);
  copy->UnlockRect();
  if (FAILED(hr)) {
    std::fprintf(stderr, "render-scene: cannot write %s (error 0x%08X)\n", output.c_str(), static_cast<unsigned>(hr));
    return 1;
  }
  std::printf("%s\n", output.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::gfx::Device::Settings settings;
  settings.width = 800;
  settings.height = 600;
  settings.samples = 4;
  std::vector<std::string> files;
  bool shapes = false;
  render_scene::DocumentFrame frame;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a(argv[i]);
    UINT* target = a == "--width" ? &settings.width : a == "--height" ? &settings.height
                                                    : a == "--samples" ? &settings.samples : nullptr;
    if (a == "--shapes") {
      shapes = true;
    } else if (a == "--time") {
      if (i + 1 >= argc || !ParseSeconds(argv[++i], &frame.time)) return Usage();
    } else if (a == "--scene") {
      if (i + 1 >= argc || !ParseSize(argv[++i], &frame.scene, 1, 100000)) return Usage();
    } else if (target) {
      if (i + 1 >= argc || !ParseSize(argv[++i], target, target == &settings.samples ? 0 : 1, 8192)) return Usage();
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else {
      files.emplace_back(a);
    }
  }
  if (files.empty() || files.size() > 2 || (shapes && files.size() == 2)) return Usage();
  const std::string output = files.back();
  if (files.size() == 2) frame.document = files.front();
  if (const char* gallery = std::getenv("PRISMADEL_GALLERY"); gallery && *gallery) {
    frame.gallery = gallery;
    if (frame.gallery.back() != '/') frame.gallery += '/';
  } else {
    frame.gallery = RENDER_SCENE_GALLERY;
  }

  const int status = RenderToFile(settings, frame, shapes, output);
  // The driver's threads end here, with every context and device gone, so the
  // process exits with no thread but its own (the leak check at exit then
  // inspects a quiet process).
  platform::gfx::EndHeadlessDisplay();
  return status;
}
