/*
 * Reads, writes, copies and compares one scene object record, and manages its per-subset
 * materials, its optional own overlay text and the pictures that refer to a picture album. Read
 * and Write walk the same field order. Read also accepts older layouts: one-byte counts before
 * version 3, no extra flags before version 4 and no display conditions or origin offset before
 * version 5. Write always emits the widest layout. The overlay block in the stream exists only
 * when HasOverlay is true, so the album id and the own text must be settled before that block is
 * read or written.
 */
#include "scene_model/object_record.h"

#include "scene_model/embedded_data_map.h"
#include "scene_model/record_copy.h"

namespace scene_model {

namespace {

// Fills the three ranges in array order, so x, y and z follow the stream order.
void ReadRanges(ByteStream& s, RangeTriple& r) {
  for (ValueRange& v : r) v = ValueRange::ReadFrom(s);
}
void WriteRanges(ByteStream& s, const RangeTriple& r) {
  for (const ValueRange& v : r) v.WriteTo(s);
}
void ReadEffects(ByteStream& s, std::array<MotionEffectFlags, 3>& e) {
  for (MotionEffectFlags& f : e) f = s.ReadU64();  // low half first, as two u32 words
}
void WriteEffects(ByteStream& s, const std::array<MotionEffectFlags, 3>& e) {
  for (MotionEffectFlags f : e) s.WriteU64(f);
}
void ReadPair(ByteStream& s, FloatPair& p) {
  p[0] = s.ReadF32();
  p[1] = s.ReadF32();
}
void WritePair(ByteStream& s, const FloatPair& p) {
  s.WriteF32(p[0]);
  s.WriteF32(p[1]);
}

// Only the low byte of the source number is compared, so a source number of 0x105 matches album 5.
bool ShowsAlbum(const CdxDataMaterial& m, uint8_t albumId) {
  const CdxDataTexture& p = m.Picture();
  return p.GetSourceKind() == SourceKind::Album && static_cast<uint8_t>(p.SourceNumber() & 0xFF) == albumId;
}

}  // namespace

// Reset puts every field at its ObjectValues default before any other constructor adds to it.
CdxDataObject::CdxDataObject() : CdxDataBase(format::kTagObject, 0) { Reset(); }

CdxDataObject::CdxDataObject(uint32_t shapeCode) : CdxDataObject() { mesh.SetShape(Guid{}, shapeCode); }

// A null text still makes a 3D text shape, but its text stays empty and the mesh is not marked
// modified.
CdxDataObject::CdxDataObject(const std::u16string* text) : CdxDataObject() {
  mesh.SetShape(Guid{}, kShapeText3D);
  if (text) {
    mesh.SetModified();
    mesh.text3D = *text;
    mesh.RefreshDisplayText();
  }
}

// The copy takes the source's map, so both objects share the same embedded-data map.
CdxDataObject::CdxDataObject(const CdxDataObject& other) : CdxDataObject() { CopyFrom(other, other.Map()); }

CdxDataObject& CdxDataObject::operator=(const CdxDataObject& other) {
  CopyFrom(other, other.Map());
  return *this;
}

CdxDataObject::~CdxDataObject() = default;

// Returns fields to their defaults but leaves subsetMaterials alone; Clear is what empties that
// map.
void CdxDataObject::Reset() {
  ResetBase();
  values = ObjectValues{};
  name.clear();
  appearCondition.clear();
  appearVariable.clear();
  disappearCondition.clear();
  disappearVariable.clear();
  ownText_.reset();
  mesh.Clear(true);
  ownMaterial.Clear(true);
  for (CdxDataFont& f : fonts) f.Clear(true);
}

// With reset false, only the subset materials and the own text are dropped and every other field
// is kept.
void CdxDataObject::Clear(bool reset) {
  subsetMaterials.clear();
  ownText_.reset();
  if (reset) Reset();
}

// The size check comes first so that the paired walk over both maps below stays in range; std::map
// keeps keys sorted, so equal maps line up entry by entry.
bool CdxDataObject::SameAs(const CdxDataObject& other) const {
  if (!SameBaseAs(other) || !SameBytes(values, other.values) || name != other.name ||
      appearCondition != other.appearCondition || appearVariable != other.appearVariable ||
      disappearCondition != other.disappearCondition || disappearVariable != other.disappearVariable ||
      !mesh.SameAs(other.mesh) || !ownMaterial.SameAs(other.ownMaterial) ||
      subsetMaterials.size() != other.subsetMaterials.size())
    return false;
  for (size_t i = 0; i < fonts.size(); ++i)
    if (!fonts[i].SameAs(other.fonts[i])) return false;
  for (auto a = subsetMaterials.begin(), b = other.subsetMaterials.begin(); a != subsetMaterials.end(); ++a, ++b)
    if (a->first != b->first || !a->second->SameAs(*b->second)) return false;
  // Two missing texts are equal, and exactly one missing makes the objects differ.
  if (!ownText_ || !other.ownText_) return ownText_ == other.ownText_;
  return ownText_->SameAs(*other.ownText_);
}

// Self-copy returns early, because Clear(true) would otherwise wipe the source. The base
// assignment copies the other's map, and SetMap then replaces it with targetMap. Every subset
// material is copied into a new unique_ptr, so the two objects never share a material.
void CdxDataObject::CopyFrom(const CdxDataObject& other, EmbeddedDataMap* targetMap) {
  if (this == &other) return;
  Clear(true);
  CdxDataBase::operator=(other);
  SetMap(targetMap);
  values = other.values;
  name = other.name;
  appearCondition = other.appearCondition;
  appearVariable = other.appearVariable;
  disappearCondition = other.disappearCondition;
  disappearVariable = other.disappearVariable;
  mesh.CopyFrom(other.mesh, targetMap);
  CopyMaterial(ownMaterial, other.ownMaterial, targetMap);
  for (size_t i = 0; i < fonts.size(); ++i) {
    fonts[i] = other.fonts[i];
    fonts[i].SetMap(targetMap);
  }
  for (const auto& [key, material] : other.subsetMaterials) {
    auto copy = std::make_unique<CdxDataMaterial>();
    CopyMaterial(*copy, *material, targetMap);
    subsetMaterials[key] = std::move(copy);
  }
  if (other.ownText_) ownText_ = std::make_unique<CdxDataText>(*other.ownText_, targetMap);
}

// Example: objectFlags 0x200028 has quality bits 0x200000 (High), so the level becomes 1. Flags
// without quality bits keep the mesh's current level. The extra flag overrides all of these with
// 100.
void CdxDataObject::ApplyTessellationLevel() {
  switch (values.objectFlags & kObjectQualityMask) {
    case kObjectQualityLow: mesh.tessellationLevel = -1; break;
    case kObjectQualityHigh: mesh.tessellationLevel = 1; break;
    case kObjectQualityMaximum: mesh.tessellationLevel = 10; break;
    default: break;
  }
  if (values.extraFlags & kObjectExtraHighestTessellation) mesh.tessellationLevel = 100;
}

HRESULT CdxDataObject::Read(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    // Clearing first stops subset materials or an own text left from earlier contents from
    // surviving a read that does not contain them.
    Clear(true);
    ThrowIfFailed(ReadHeader(stream, *this, kVersion, map));
    ByteStream& s = *stream;
    // Version() is only valid after ReadHeader, so this test must come after it.
    const bool narrowCounts = Version() < 3;  // versions 1 and 2 store these as one byte
    ObjectValues& v = values;

    ReadRanges(s, v.position);
    v.scaleBy = s.ReadU8();
    ReadRanges(s, v.scale);
    ReadRanges(s, v.rotation);
    ReadRanges(s, v.orientation);
    v.baseQuantity = s.ReadU16();
    v.quantityStep = s.ReadU16();
    // A one-byte 0xFF is read as 255, not as 0xFFFF.
    v.subsetsDrawn = narrowCounts ? s.ReadU8() : s.ReadU16();
    v.childId = s.ReadU32();
    v.objectFlags = s.ReadU32();
    // Older records keep the extraFlags of 0 that Clear(true) set.
    if (Version() >= 4) v.extraFlags = s.ReadU32();
    // A stored layer of 0 becomes the main layer, so stored flags of 0x20 become 0x28.
    if ((v.objectFlags & kObjectLayerMask) == 0) v.objectFlags |= kObjectLayerMain;

    ReadEffects(s, v.introEffects);
    v.introDelay = ValueRange::ReadFrom(s);
    v.introDuration = ValueRange::ReadFrom(s);
    v.introSpeed = ValueRange::ReadFrom(s);
    v.introWithOrientation = s.ReadU8();
    v.introWithMainEffect = s.ReadU8();
    ReadEffects(s, v.mainEffects);
    v.mainSpeed = ValueRange::ReadFrom(s);
    v.mainRange = ValueRange::ReadFrom(s);
    v.mainWithOrientation = s.ReadU8();
    ReadEffects(s, v.outroEffects);
    v.outroDelay = ValueRange::ReadFrom(s);
    v.outroDuration = ValueRange::ReadFrom(s);
    v.outroSpeed = ValueRange::ReadFrom(s);
    v.outroWithOrientation = s.ReadU8();
    v.outroWithMainEffect = s.ReadU8();
    v.cycleDelay = ValueRange::ReadFrom(s);
    v.cycleCount = s.ReadU32();
    ReadRanges(s, v.motionOrientation);
    // The album id and the own text below are both read before the overlay block, because
    // HasOverlay depends on them.
    v.overlayAlbumId = s.ReadU8();
    ReadString(stream, name);

    ThrowIfFailed(mesh.Read(stream, flags, map));
    ThrowIfFailed(ownMaterial.Read(stream, flags, map));
    const uint16_t materialCount = narrowCounts ? s.ReadU8() : s.ReadU16();
    for (uint16_t i = 0; i < materialCount; ++i) {
      const uint16_t key = narrowCounts ? s.ReadU8() : s.ReadU16();
      auto material = std::make_unique<CdxDataMaterial>();
      // The material is always read, even when it is then discarded, so that the stream stays
      // aligned with the next entry.
      ThrowIfFailed(material->Read(stream, flags, map));
      // The first material of a key wins; the own-material key never enters the map.
      if (key != kOwnMaterialKey && subsetMaterials.find(key) == subsetMaterials.end())
        subsetMaterials[key] = std::move(material);
    }
    // Only bit 0 of this word tells whether an own text follows.
    if (s.ReadU16() & 1) {
      ownText_ = std::make_unique<CdxDataText>();
      ThrowIfFailed(ownText_->Read(stream, flags, map));
    }

    // Write uses the same test, so a record written without an album id or an own text has no
    // overlay block to read.
    if (HasOverlay()) {
      for (uint32_t& a : v.textAlignment) a = s.ReadU32();
      for (uint32_t& c : v.textColour) c = s.ReadU32();
      for (uint32_t& id : v.backgroundChildId) id = s.ReadU32();
      ReadPair(s, v.overlayPadding);
      for (FloatPair& p : v.textPadding) ReadPair(s, p);
      v.overlayIntroMode = s.ReadU32();
      v.overlayIntroDelay = ValueRange::ReadFrom(s);
      v.overlayIntroDuration = ValueRange::ReadFrom(s);
      v.overlayOutroMode = s.ReadU32();
      v.overlayOutroDelay = ValueRange::ReadFrom(s);
      v.overlayOutroDuration = ValueRange::ReadFrom(s);
      v.overlayCyclePause = ValueRange::ReadFrom(s);
      v.overlayCycleCount = s.ReadU32();
      for (CdxDataFont& f : fonts) ThrowIfFailed(f.Read(stream, flags, map));
    }
    // Runs after mesh.Read, so the flags just read override any tessellation level the mesh
    // stored.
    ApplyTessellationLevel();

    // Records before version 5 keep empty conditions and the zero origin offset from the defaults.
    if (Version() >= 5) {
      ReadString(stream, appearCondition);
      ReadString(stream, appearVariable);
      ReadString(stream, disappearCondition);
      ReadString(stream, disappearVariable);
      ReadRanges(s, v.originOffset);
    }
  });
}

// Unlike Read, nothing is cleared here. Every field is written whatever version the record was
// loaded from.
HRESULT CdxDataObject::Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    ThrowIfFailed(WriteHeader(stream, *this, kVersion, flags, map));
    ByteStream& s = *stream;
    const ObjectValues& v = values;

    WriteRanges(s, v.position);
    s.WriteU8(v.scaleBy);
    WriteRanges(s, v.scale);
    WriteRanges(s, v.rotation);
    WriteRanges(s, v.orientation);
    s.WriteU16(v.baseQuantity);
    s.WriteU16(v.quantityStep);
    // Always two bytes, the width that Read expects from version 3 on.
    s.WriteU16(v.subsetsDrawn);
    s.WriteU32(v.childId);
    s.WriteU32(v.objectFlags);
    s.WriteU32(v.extraFlags);
    WriteEffects(s, v.introEffects);
    v.introDelay.WriteTo(s);
    v.introDuration.WriteTo(s);
    v.introSpeed.WriteTo(s);
    s.WriteU8(v.introWithOrientation);
    s.WriteU8(v.introWithMainEffect);
    WriteEffects(s, v.mainEffects);
    v.mainSpeed.WriteTo(s);
    v.mainRange.WriteTo(s);
    s.WriteU8(v.mainWithOrientation);
    WriteEffects(s, v.outroEffects);
    v.outroDelay.WriteTo(s);
    v.outroDuration.WriteTo(s);
    v.outroSpeed.WriteTo(s);
    s.WriteU8(v.outroWithOrientation);
    s.WriteU8(v.outroWithMainEffect);
    v.cycleDelay.WriteTo(s);
    s.WriteU32(v.cycleCount);
    WriteRanges(s, v.motionOrientation);
    s.WriteU8(v.overlayAlbumId);
    WriteString(stream, name);

    ThrowIfFailed(mesh.Write(stream, flags, map));
    ThrowIfFailed(ownMaterial.Write(stream, flags, map));
    // At most 10000 entries are stored, taken in ascending key order. With 10005 subset materials,
    // the five highest keys are not written.
    const uint16_t materialCount = subsetMaterials.size() > kMaxStoredSubsetMaterials
                                       ? kMaxStoredSubsetMaterials
                                       : static_cast<uint16_t>(subsetMaterials.size());
    s.WriteU16(materialCount);
    uint16_t written = 0;
    // The loop stops on the written count rather than at end(), which makes the cap take effect.
    for (auto it = subsetMaterials.begin(); written < materialCount; ++it, ++written) {
      s.WriteU16(it->first);
      ThrowIfFailed(it->second->Write(stream, flags, map));
    }
    // Writes 1 or 0, which matches Read's test of bit 0.
    s.WriteU16(ownText_ ? 1 : 0);
    if (ownText_) ThrowIfFailed(ownText_->Write(stream, flags, map));

    if (HasOverlay()) {
      for (uint32_t a : v.textAlignment) s.WriteU32(a);
      for (uint32_t c : v.textColour) s.WriteU32(c);
      for (uint32_t id : v.backgroundChildId) s.WriteU32(id);
      WritePair(s, v.overlayPadding);
      for (const FloatPair& p : v.textPadding) WritePair(s, p);
      s.WriteU32(v.overlayIntroMode);
      v.overlayIntroDelay.WriteTo(s);
      v.overlayIntroDuration.WriteTo(s);
      s.WriteU32(v.overlayOutroMode);
      v.overlayOutroDelay.WriteTo(s);
      v.overlayOutroDuration.WriteTo(s);
      v.overlayCyclePause.WriteTo(s);
      s.WriteU32(v.overlayCycleCount);
      for (CdxDataFont& f : fonts) ThrowIfFailed(f.Write(stream, flags, map));
    }

    // Written unconditionally; Read takes these fields only from version 5 on.
    WriteString(stream, appearCondition);
    WriteString(stream, appearVariable);
    WriteString(stream, disappearCondition);
    WriteString(stream, disappearVariable);
    WriteRanges(s, v.originOffset);
  });
}

std::unique_ptr<CdxDataObject> CdxDataObject::CreateFromMeshFile(const std::u16string& path, uint32_t importFlags) {
  auto object = std::make_unique<CdxDataObject>();
  object->mesh.SetMeshFile(path, importFlags);  // an unreadable file leaves a mesh without subsets
  // Without bit 0 the object keeps only its own material and gets no subset materials.
  if ((importFlags & 1) == 0) return object;
  const MeshSubsetInfo& info = object->mesh.subsetInfo;
  const uint16_t count = object->mesh.GetSubsetCount();
  for (uint16_t i = 0; i < count; ++i) {
    // Subsets beyond the import vectors, or not flagged as having an imported material, get no
    // material of their own.
    if (i >= info.importedMaterial.size() || !info.importedMaterial[i]) continue;
    CdxDataMaterial& m = object->MaterialForEdit(i);
    const uint8_t solid = 0;
    // A missing colour falls back to 0xFFFFFFFF and a missing specular power to 0.
    const uint32_t colour = i < info.colours.size() ? info.colours[i] : 0xFFFFFFFFu;
    // Fill type 0 with one colour; the null arguments leave the second colour and the angle as
    // they are.
    m.SetFill(&solid, &colour, nullptr, nullptr);
    const bool lit = true;
    const float power = i < info.specularPowers.size() ? info.specularPowers[i] : 0.0f;
    m.SetLighting(&lit, &power);
    if (i < info.specularColours.size()) m.EditFields().specularColour = info.specularColours[i];
    if (i < info.pictureFiles.size() && !info.pictureFiles[i].empty()) {
      m.Picture().SetSource(KindBit(SourceKind::File), &info.pictureFiles[i]);
      MaterialFields& f = m.EditFields();
      f.tilingX = 1;  // Wrap
      f.tilingY = 1;
    }
  }
  return object;
}

// A null path gives E_POINTER and an open failure gives E_FAIL. A null map also gives E_POINTER,
// but only after Read has already replaced this object's contents.
HRESULT CdxDataObject::LoadFromFile(const char* utf8Path, EmbeddedDataMap* map, bool keepMaterials) {
  if (!utf8Path) return E_POINTER;
  FileStream file;
  if (FAILED(file.Open(utf8Path, "rb"))) return E_FAIL;
  HRESULT hr = Read(&file, 0, map);
  if (SUCCEEDED(hr)) hr = map ? ReadEmbeddedDataSection(&file, *map) : E_POINTER;
  if (FAILED(hr)) return hr;
  if (!keepMaterials) {
    subsetMaterials.clear();
    // The lighting mode is saved before the clear and then put back, so it alone survives.
    const uint8_t lighting = ownMaterial.Fields().lighting;
    ownMaterial.Clear(true);
    ownMaterial.EditFields().lighting = lighting;
  }
  return S_OK;
}

CdxDataMaterial* CdxDataObject::FindMaterial(uint16_t key) {
  // The own material is never stored in subsetMaterials, so its key is answered directly.
  if (key == kOwnMaterialKey) return &ownMaterial;
  const auto it = subsetMaterials.find(key);
  return it == subsetMaterials.end() ? nullptr : it->second.get();
}

// The new material takes the object's map and is marked modified, as is the object itself. The
// returned reference stays valid while the entry remains, because std::map nodes do not move.
CdxDataMaterial& CdxDataObject::MaterialForEdit(uint16_t key) {
  if (CdxDataMaterial* m = FindMaterial(key)) return *m;
  auto material = std::make_unique<CdxDataMaterial>();
  material->SetMap(Map());
  material->SetModified();
  CdxDataMaterial& result = *material;
  subsetMaterials[key] = std::move(material);
  SetModified();
  return result;
}

uint32_t CdxDataObject::CountAlbumPictures(uint8_t albumId) const {
  // The own material is counted too, so the result is at most subsetMaterials.size() + 1.
  uint32_t count = ShowsAlbum(ownMaterial, albumId) ? 1 : 0;
  for (const auto& [key, material] : subsetMaterials) count += ShowsAlbum(*material, albumId) ? 1 : 0;
  return count;
}

// Only materials that show the album are changed, so the object is marked modified only when at
// least one matched.
void CdxDataObject::ClearAlbumPictures(uint8_t albumId) {
  auto clear = [&](CdxDataMaterial& m) {
    if (!ShowsAlbum(m, albumId)) return;
    m.Picture().ClearSource();
    m.Picture().SetModified();
    m.SetModified();
    SetModified();
  };
  clear(ownMaterial);
  for (auto& [key, material] : subsetMaterials) clear(*material);
}

// Afterwards HasOverlay is false, so Write leaves out the whole overlay block, including the
// fonts.
void CdxDataObject::DetachOverlayAlbum() {
  SetModified();
  values.overlayAlbumId = kNoOverlayAlbum;
  ownText_.reset();
}

// The object is marked modified even when the same text is passed in again. Returning early on
// that pointer keeps the copy from reading a text that is being replaced. The copy uses the
// object's map when it has one, otherwise the text's own map.
void CdxDataObject::SetOwnText(const CdxDataText* text) {
  SetModified();
  if (!text) {
    ownText_.reset();
    return;
  }
  if (text == ownText_.get()) return;
  ownText_ = std::make_unique<CdxDataText>(*text, Map() ? Map() : text->Map());
}

}  // namespace scene_model
