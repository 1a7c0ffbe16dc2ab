/*
 * Connects the instance layer's service points to the mesh builder, the texture cache, picture
 * albums, overlay measuring and story albums. The opaque PictureEntry and PictureAlbum handles are
 * never defined; they are the texture cache's CdxTexture and RuntimeTextureAlbum pointers cast
 * back and forth. Instance views of built meshes are made lazily, one per BuiltMesh address, and
 * live until ReleaseInstanceMeshes clears them.
 */
#include "player/runtime/drawing/runtime_wiring.h"

#include <memory>
#include <unordered_map>

#include "player/runtime/scene/material_state.h"
#include "player/runtime/meshes/mesh_builder.h"
#include "player/runtime/drawing/object_drawing.h"
#include "player/runtime/feeds/story_album.h"
#include "player/runtime/base/text_instance.h"
#include "player/runtime/textures/texture_album.h"
#include "player/runtime/textures/texture_cache.h"

namespace player::runtime {

using namespace scene_model;

// The material's opaque picture handles are texture cache entries and
// runtime picture albums.
struct PictureEntry;
struct PictureAlbum;

namespace {

CdxTexture* Entry(PictureEntry* entry) { return reinterpret_cast<CdxTexture*>(entry); }
PictureEntry* Picture(CdxTexture* entry) { return reinterpret_cast<PictureEntry*>(entry); }
RuntimeTextureAlbum* Album(PictureAlbum* album) { return reinterpret_cast<RuntimeTextureAlbum*>(album); }

// Answers the material code's picture questions from the texture cache; each method that takes a
// handle gives null, false or no texture for a null one.
class CachePictures final : public MaterialPictures {
 public:
  PictureEntry* AcquirePicture(const CdxDataTexture& picture, platform::gfx::Device* device) override {
    CdxTexture* entry = nullptr;
    AcquireTexture(&entry, device, picture);
    return Picture(entry);
  }
  PictureAlbum* FindAlbum(uint8_t id) override { return reinterpret_cast<PictureAlbum*>(FindTextureAlbum(id)); }
  // An album that fails to give its next texture comes back as a null picture.
  PictureEntry* NextAlbumPicture(PictureAlbum* album, platform::gfx::Device* device) override {
    CdxTexture* entry = nullptr;
    if (!album || FAILED(NextAlbumTexture(Album(album), &entry, device))) return nullptr;
    return Picture(entry);
  }
  platform::gfx::BaseTexture* TextureOf(PictureEntry* entry) override { return entry ? Entry(entry)->texture.Get() : nullptr; }
  // A picture without a loaded texture gives no aspect and leaves *aspect untouched.
  bool PictureAspect(PictureEntry* entry, float* aspect) override {
    if (!entry || !Entry(entry)->texture || !aspect) return false;
    *aspect = Entry(entry)->aspect;
    return true;
  }
  bool HasAlpha(PictureEntry* entry) override { return entry && Entry(entry)->hasAlpha; }
  bool AlbumHasAlpha(PictureAlbum* album) override { return album && Album(album)->HasAlpha(); }
};

bool g_wired = false;

std::unordered_map<const BuiltMesh*, std::unique_ptr<InstanceMesh>>& InstanceMeshes() {
  static std::unordered_map<const BuiltMesh*, std::unique_ptr<InstanceMesh>> meshes;
  return meshes;
}

}  // namespace

const InstanceMesh* InstanceMeshOf(const BuiltMesh& built) {
  // operator[] inserts an empty slot on the first lookup of this address; the fields are copied
  // only then, so later changes to the built mesh are not seen until the map is cleared.
  auto& slot = InstanceMeshes()[&built];
  if (!slot) {
    slot = std::make_unique<InstanceMesh>();
    slot->mesh = built.mesh.Get();
    slot->subsetCount = built.subsetCount;
    slot->size = built.extent;
    slot->keepsSize = built.extentIsUnit != 0;
    slot->subsetOrder = built.subsetOrder;
  }
  return slot.get();
}

void ReleaseInstanceMeshes() { InstanceMeshes().clear(); }

HRESULT BuildInstanceMesh(CdxDataObject& object, platform::gfx::Device* device, const InstanceMesh** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  BuiltMesh* built = nullptr;
  const HRESULT hr = BuildMesh(&built, device, object.mesh, object.values.objectFlags);
  if (FAILED(hr)) return hr;
  // A success without a mesh is reported as E_FAIL, so *out is non-null whenever a success comes
  // back.
  if (!built) return E_FAIL;
  *out = InstanceMeshOf(*built);
  return hr;
}

void WirePlayerRuntime() {
  static CachePictures pictures;
  RuntimeServices& s = Services();
  s.buildMesh = &BuildInstanceMesh;
  s.measureOverlay = [](CdxObjectInstance& instance) { MeasureObjectOverlay(instance); };
  s.findStoryAlbum = &FindStoryAlbum;
  s.nextStoryText = [](StoryAlbum* album) -> CdxTextInstance* {
    CdxTextInstance* text = nullptr;
    if (album) album->NextItem(&text);
    return text;
  };
  // Bit 0 of the album's flags marks albums whose texts carry time fields.
  s.storyAlbumHasTimeFields = [](StoryAlbum* album) { return album && (album->Flags() & 1) != 0; };
  s.animateObjectMaterial = [](uint32_t attribute, CdxObjectInstance& instance, platform::gfx::Device* device) {
    // The attribute is narrowed to its low 16 bits; 0x10002 reaches the material code as subset 2.
    AnimateObjectMaterial(uint16_t(attribute), instance, device);
  };
  SetMaterialPictures(&pictures);
  SetStoryTextMaker(&CreateTextInstance);
  g_wired = true;
}

bool PlayerRuntimeWired() { return g_wired; }

}  // namespace player::runtime
