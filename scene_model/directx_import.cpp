/*
 * Builds a mesh record's subset list from the materials of a DirectX .x file. The file is loaded
 * through the platform mesh reader, and each material index below the reader's subset count
 * becomes one entry appended to every parallel vector of MeshSubsetInfo. Float colour components
 * become packed ARGB words through XColorComponent. Texture names become picture paths in the .x
 * file's folder.
 */
#include "scene_model/directx_import.h"

#include "platform/core/text.h"
#include "scene_model/mesh_import_paths.h"

namespace scene_model {

namespace {

// Packs four components into one ARGB word with alpha in the top byte; callers pass
// XColorComponent results, so each component fits its byte.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// Texture names are 8-bit text of no stated code page: UTF-8 when they are
// valid UTF-8, else the western code page.
std::u16string TextFrom8Bit(const std::string& bytes) {
  return platform::IsValidUtf8(bytes) ? platform::Utf8ToUtf16(bytes) : platform::Cp1252ToUtf16(bytes);
}

}  // namespace

// Example: 0.5 gives 0.5 × 255 + 0.5 = 128.0, truncated to 128; a NaN fails both comparisons and
// gives 0.
uint32_t XColorComponent(float x) {
  if (x >= 1) return 255;
  if (x > 0) return static_cast<uint32_t>(x * 255 + 0.5f);
  return 0;
}

HRESULT ReadXFileSubsets(const std::u16string* path, MeshSubsetInfo* subsets) {
  if (!path || !subsets) return E_POINTER;
  subsets->Clear();
  platform::meshfile::XMeshData mesh;
  const HRESULT hr = platform::meshfile::LoadXFile(MeshFileSystemPath(*path), mesh);
  // An out-of-memory failure from the loader is reported as E_UNEXPECTED, and any other failure is
  // returned unchanged.
  if (FAILED(hr)) return hr == E_OUTOFMEMORY ? E_UNEXPECTED : hr;
  const std::u16string folder = MeshFileFolder(*path);
  const uint32_t count = platform::meshfile::XSubsetCount(mesh);
  return HrGuard(
      [&]() -> HRESULT {
        for (uint32_t i = 0; i < count; ++i) {
          const platform::meshfile::XMaterial& m = mesh.materials[i];
          // A diffuse alpha of exactly 0 falls back to the ambient alpha.
          const float alpha = m.diffuse.a == 0 ? m.ambient.a : m.diffuse.a;
          std::u16string picture;
          if (m.hasTexture) picture = MeshPicturePath(folder, TextFrom8Bit(m.textureFile));
          const uint32_t a = XColorComponent(alpha);
          // A textured material shows its picture untinted.
          const uint32_t colour = picture.empty() ? Argb(a, XColorComponent(m.diffuse.r), XColorComponent(m.diffuse.g),
                                                         XColorComponent(m.diffuse.b))
                                                  : Argb(a, 255, 255, 255);
          // Each vector of the subset info gets one push per material, so they stay the same
          // length and share an index; the name stays empty and the imported flag is 1.
          subsets->names.emplace_back();
          subsets->importedMaterial.push_back(1);
          subsets->colours.push_back(colour);
          subsets->specularColours.push_back(Argb(XColorComponent(m.specular.a), XColorComponent(m.specular.r),
                                                  XColorComponent(m.specular.g), XColorComponent(m.specular.b)));
          subsets->specularPowers.push_back(m.power);
          subsets->pictureFiles.push_back(std::move(picture));
        }
        return S_OK;
      },
      E_UNEXPECTED);
}

}  // namespace scene_model
