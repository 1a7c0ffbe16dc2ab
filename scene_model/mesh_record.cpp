/*
 * Holds what an object's geometry is, stores it in the document stream, and derives facts about
 * built-in shapes from the mesh_shapes tables. A built-in shape is a GUID/number source with a nil
 * GUID, and its code selects both the subset names and the tunable variable. Mesh files bring
 * their subset names through ImportMeshFile. Read and Write share one layout: header, three scale
 * floats, the variable, the 3D text, the font only for 3D text, then the subset names.
 */
#include "scene_model/mesh_record.h"

#include <algorithm>

#include "scene_model/mesh_file_importer.h"
#include "scene_model/record_copy.h"
#include "scene_model/text_record.h"

namespace scene_model {

namespace {

bool IsBuiltIn(uint16_t kind, const Guid& guid) {
  // `kind` is compared with the bit form of the source kind, not the enum value itself.
  return kind == KindBit(SourceKind::GuidNumber) && guid.IsNil();
}

}  // namespace

uint16_t GetBuiltInShapeSubsetCount(uint32_t code, uint16_t kind, const Guid& guid) {
  // 255 means unknown: the source is not built in, or the code matches no subset row (for example,
  // a code in a table gap).
  if (!IsBuiltIn(kind, guid)) return kUnknownSubsetCount;
  const auto& names = BuiltInShapeSubsetNames(code);
  return names.empty() ? kUnknownSubsetCount : static_cast<uint16_t>(names.size());
}

bool GetBuiltInShapeVariable(uint32_t code, float* defaultValue, ValueRange* range, uint16_t kind,
                             const Guid& guid) {
  ShapeVariable variable;
  const bool has = IsBuiltIn(kind, guid) && BuiltInShapeVariable(code, variable);
  // The range is filled even when `has` is false; in that case it is the ShapeVariable defaults,
  // FLT_MIN to FLT_MAX.
  if (range) range->Set(variable.minimum, variable.maximum);
  if (has && defaultValue) *defaultValue = variable.defaultValue;
  return has;
}

void GetSubsetNames(uint16_t kind, const Guid& guid, uint32_t code, MeshSubsetInfo& out) {
  out.Clear();
  if (!IsBuiltIn(kind, guid)) return;
  for (std::u16string_view name : BuiltInShapeSubsetNames(code)) out.names.emplace_back(name);
}

CdxDataMesh::CdxDataMesh() : CdxDataBase(format::kTagMesh, kAcceptedKinds) { Reset(); }

void CdxDataMesh::Reset() {
  ResetBase();
  // Code 0 with a nil GUID is the first flat shape, so a reset record reports the two subsets
  // Front and Back.
  AssignSource(SourceKind::GuidNumber, Guid{}, 0, {});
  SetModified(false);
  shapeScale = {1.0f, 1.0f, 1.0f};
  shapeVariable = 1.0f;
  hasTemplateVariables = 0;
  tessellationLevel = 0;
  text3D.clear();
  displayText.clear();
  font.Clear(true);
  subsetInfo.Clear();
  importFlags = 0;
}

void CdxDataMesh::Clear(bool reset) {
  if (reset) Reset();
}

bool CdxDataMesh::SameAs(const CdxDataMesh& other) const {
  const MeshSubsetInfo &a = subsetInfo, &b = other.subsetInfo;
  // The size check must come first, because three-iterator std::equal reads as many elements of b
  // as a has.
  const bool sameSubsets = a.names == b.names && a.importedMaterial == b.importedMaterial && a.colours == b.colours &&
                           a.specularColours == b.specularColours && a.pictureFiles == b.pictureFiles &&
                           a.specularPowers.size() == b.specularPowers.size() &&
                           std::equal(a.specularPowers.begin(), a.specularPowers.end(), b.specularPowers.begin(),
                                      [](float x, float y) { return SameBytes(x, y); });
  return SameBaseAs(other) && sameSubsets && SameBytes(shapeScale, other.shapeScale) &&
         SameBytes(shapeVariable, other.shapeVariable) && hasTemplateVariables == other.hasTemplateVariables &&
         tessellationLevel == other.tessellationLevel && text3D == other.text3D && displayText == other.displayText &&
         font.SameAs(other.font) && importFlags == other.importFlags;
}

void CdxDataMesh::CopyFrom(const CdxDataMesh& other, EmbeddedDataMap* targetMap) {
  if (this == &other) return;
  *this = other;
  // The member-wise copy also copied the other record's map links, so the embedded source and the
  // font are rebound to `targetMap` afterwards.
  RebindEmbeddedSource(*this, other.Map(), targetMap);
  font.SetMap(targetMap);
}

// Only the exact text code matches; glyph codes (kShapeFirstGlyph and above) are not 3D text and
// carry no font.
bool CdxDataMesh::IsText3D() const { return SourceGuid().IsNil() && SourceNumber() == kShapeText3D; }

HRESULT CdxDataMesh::Read(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    // Clearing first means that a read which fails partway leaves the defaults in the fields not
    // yet read.
    Clear(true);
    ThrowIfFailed(ReadHeader(stream, *this, kVersion, map));
    for (float& s : shapeScale) s = stream->ReadF32();
    shapeVariable = stream->ReadF32();
    ReadString(stream, text3D);
    // The display text is derived and never stored, so it is rebuilt from the text that was just
    // read.
    RefreshDisplayText();
    if (IsText3D()) ThrowIfFailed(font.Read(stream, flags, map));
    // Records older than version 3 have no subset section, so their subsets stay empty and come
    // from the shape tables.
    if (Version() >= 3) {
      const uint16_t count = stream->ReadU16();
      // importFlags is present only when at least one name follows; a zero count leaves it at 0
      // from the reset.
      if (count != 0) {
        importFlags = stream->ReadU32();
        for (uint16_t i = 0; i < count; ++i) {
          std::u16string name;
          ReadString(stream, name);
          subsetInfo.names.push_back(std::move(name));
        }
      }
    }
  });
}

HRESULT CdxDataMesh::Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) {
  return RecordGuard([&] {
    ThrowIfFailed(WriteHeader(stream, *this, kVersion, flags, map));
    for (float s : shapeScale) stream->WriteF32(s);
    stream->WriteF32(shapeVariable);
    WriteString(stream, text3D);
    if (IsText3D()) ThrowIfFailed(font.Write(stream, flags, map));
    const size_t names = subsetInfo.names.size();
    // At most 10000 names are written; GetSubsetCount uses the same cap, so the count stays the
    // same after a save and reload.
    const uint16_t count = names > kMaxStoredSubsetNames ? kMaxStoredSubsetNames : static_cast<uint16_t>(names);
    stream->WriteU16(count);
    if (count != 0) {
      stream->WriteU32(importFlags);
      for (uint16_t i = 0; i < count; ++i) WriteString(stream, subsetInfo.names[i]);
    }
  });
}

HRESULT CdxDataMesh::SetShape(const Guid& guid, uint32_t code) {
  SetModified();
  if (guid.IsNil()) {
    if (code >= kShapeFirstGlyph) {
      // A glyph code keeps only its low byte as the single character; for example, code 0xF1000041
      // gives the text u"A".
      text3D.assign(1, static_cast<char16_t>(code & 0xFF));
      RefreshDisplayText();
    }
    float defaultValue = 0.0f;
    // Only a shape with a row in the variable table takes its default; otherwise the old variable
    // stays.
    if (GetBuiltInShapeVariable(code, &defaultValue, nullptr, KindBit(SourceKind::GuidNumber), guid))
      shapeVariable = defaultValue;
  }
  AssignSource(SourceKind::GuidNumber, guid, code, {});
  return S_OK;
}

HRESULT CdxDataMesh::SetText(const std::u16string* text) {
  SetModified();
  text3D = text ? *text : std::u16string();
  RefreshDisplayText();
  return S_OK;
}

void CdxDataMesh::RefreshDisplayText() {
  CdxDataText carrier;
  carrier.SetLines(&text3D, nullptr, nullptr);
  TextSegmentList list;
  // The text is wrapped in a temporary text record as its title line so the shared flattening code
  // can fill displayText; its result becomes the 0/1 template flag.
  hasTemplateVariables = FlattenTextLine(list, carrier.Title(), carrier, displayText) ? 1 : 0;
}

HRESULT CdxDataMesh::SetVariable(float value) {
  SetModified();
  ValueRange range;
  GetBuiltInShapeVariable(SourceNumber(), nullptr, &range, static_cast<uint16_t>(GetSourceKind()), SourceGuid());
  // The value is clamped to the shape's range; the torus range, for example, turns 3.0 into
  // 1.99999. A shape without a variable clamps to FLT_MIN..FLT_MAX, so 0 or a negative value
  // becomes FLT_MIN.
  shapeVariable = value < range.minimum ? range.minimum : (value > range.maximum ? range.maximum : value);
  return S_OK;
}

HRESULT CdxDataMesh::GetVariable(float* out) const {
  if (!out) return E_POINTER;
  ValueRange range;
  GetBuiltInShapeVariable(SourceNumber(), nullptr, &range, static_cast<uint16_t>(GetSourceKind()), SourceGuid());
  *out = shapeVariable < range.minimum ? range.minimum : (shapeVariable > range.maximum ? range.maximum : shapeVariable);
  return S_OK;
}

HRESULT CdxDataMesh::HasVariable(uint8_t* out) const {
  if (!out) return E_POINTER;
  *out = GetBuiltInShapeVariable(SourceNumber(), nullptr, nullptr, static_cast<uint16_t>(GetSourceKind()),
                                 SourceGuid())
             ? 1
             : 0;
  return S_OK;
}

bool CdxDataMesh::HasCustomScale() const {
  return shapeScale[0] != 1.0f || shapeScale[1] != 1.0f || shapeScale[2] != 1.0f;
}

uint16_t CdxDataMesh::GetSubsetCount() const {
  const size_t names = subsetInfo.names.size();
  // Stored names take precedence over the built-in count.
  if (names != 0) return names > kMaxStoredSubsetNames ? kMaxStoredSubsetNames : static_cast<uint16_t>(names);
  return GetBuiltInShapeSubsetCount(SourceNumber(), static_cast<uint16_t>(GetSourceKind()), SourceGuid());
}

HRESULT CdxDataMesh::SetMeshFile(const std::u16string& path, uint32_t flags) {
  // The flags and the path are stored before the kind check, so an unsupported path such as
  // ".PMDLX" still becomes the source and returns E_FAIL. subsetInfo is left unchanged in that
  // case.
  importFlags = flags;
  SetSourceFile(path);
  const uint16_t kind = GetMeshFileKind(SourceText());
  if (kind != kMeshFileDirectX && kind != kMeshFileWavefront) return E_FAIL;
  // The kind is taken from the stored source text, not from the argument, so it is judged on the
  // path exactly as the record keeps it.
  return ImportMeshFile(kind, SourceText(), flags, subsetInfo);
}

}  // namespace scene_model
