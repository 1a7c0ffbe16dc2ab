// What an object's geometry is: a built-in shape, a line of 3D text, one symbol
// glyph, or a mesh file (by path, or embedded in a package), with the names of
// its material subsets and the tuning values of a built-in shape.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "scene_model/cdx_data_base.h"
#include "scene_model/font_record.h"
#include "scene_model/format_constants.h"
#include "scene_model/mesh_shapes.h"
#include "scene_model/mesh_subset_info.h"
#include "scene_model/value_range.h"

namespace scene_model {

inline constexpr uint16_t kMaxStoredSubsetNames = 10000;

class CdxDataMesh : public CdxDataBase {
 public:
  static constexpr uint32_t kVersion = format::kVersionMesh;
  static constexpr uint16_t kAcceptedKinds = 0x0B;  // embedded, file, GUID and number

  CdxDataMesh();
  CdxDataMesh(const CdxDataMesh&) = default;
  CdxDataMesh& operator=(const CdxDataMesh&) = default;
  ~CdxDataMesh() override = default;

  HRESULT Read(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override;
  HRESULT Write(ByteStream* stream, uint32_t flags, EmbeddedDataMap* map) override;
  void Reset() override;
  void Clear(bool reset) override;
  bool SameAs(const CdxDataMesh& other) const;

  void CopyFrom(const CdxDataMesh& other, EmbeddedDataMap* targetMap);

  HRESULT SetShape(const Guid& guid, uint32_t code);
  HRESULT SetText(const std::u16string* text);
  void RefreshDisplayText();
  HRESULT SetVariable(float value);
  HRESULT GetVariable(float* out) const;
  HRESULT HasVariable(uint8_t* out) const;
  bool HasCustomScale() const;
  uint16_t GetSubsetCount() const;
  // Takes the file as the mesh's source and reads its subsets through
  // ImportMeshFile (a registered reader, else the built-in .x or .obj reader);
  // the reader's result, E_FAIL for a path of no mesh file kind.
  HRESULT SetMeshFile(const std::u16string& path, uint32_t importFlags);

  // True when the stored record carries the 3D text font.
  bool IsText3D() const;

  std::array<float, 3> shapeScale{1.0f, 1.0f, 1.0f};
  float shapeVariable = 1.0f;
  uint8_t hasTemplateVariables = 0;
  int32_t tessellationLevel = 0;  // derived from the owning object's quality flags
  std::u16string text3D;
  std::u16string displayText;
  CdxDataFont font;
  MeshSubsetInfo subsetInfo;
  uint32_t importFlags = 0;
};

uint16_t GetBuiltInShapeSubsetCount(uint32_t code, uint16_t kind, const Guid& guid);
// True, with the default, for a built-in shape that has a variable; the range is
// written in every case.
bool GetBuiltInShapeVariable(uint32_t code, float* defaultValue, ValueRange* range, uint16_t kind, const Guid& guid);
void GetSubsetNames(uint16_t kind, const Guid& guid, uint32_t code, MeshSubsetInfo& out);

}  // namespace scene_model
