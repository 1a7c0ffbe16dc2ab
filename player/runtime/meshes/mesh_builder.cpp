/*
 * Turns a mesh record into a shared BuiltMesh. BuildMesh first completes glyph records, then looks
 * in BuiltMeshes() for an entry with the same shaping flags and an equal description, and builds
 * only when none matches: from a file, from embedded bytes, or from the built-in catalogue.
 * Built-in shapes go through BuildBuiltInShape, which derives segment and rounding counts from the
 * player's quality and the record's tessellation level. It packs these with the record's variable
 * into a ShapeCall and hands it to the first catalogue row whose range holds the record's number.
 * A new entry is tagged with its flags and a copy of the record, and gets the record's scale and
 * any normal inversion baked into its vertices.
 */
#include "player/runtime/meshes/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/angles.h"
#include "player/runtime/meshes/file_meshes.h"
#include "player/runtime/meshes/flat_shapes.h"
#include "player/runtime/meshes/mesh_assembly.h"
#include "player/runtime/base/player_state.h"
#include "player/runtime/meshes/solid_shapes.h"
#include "player/runtime/meshes/text_meshes.h"
#include "scene_model/mesh_shapes.h"
#include "scene_model/embedded_data_map.h"

namespace player::runtime {

using namespace scene_model;

namespace {

using platform::kPiF;
using platform::kTwoPiF;
// Upper bound of the glyph code range; BuildBuiltInShape rejects any number above it with E_FAIL
// before scanning the catalogue.
constexpr uint32_t kLastGlyph = 0xF10004FF;

// What a catalogue row's builder gets.
struct ShapeCall {
  // Where the builder stores the new mesh; composite builders read *out back after the first part
  // is built, to join more parts onto it.
  BuiltMesh** out;
  platform::gfx::Device* device;
  CdxDataMesh* record;
  uint32_t objectFlags;
  // The record's source number, from which range rows derive corner counts, sweep angles or side
  // counts.
  uint32_t code;
  // From ComputeMeshDetail, so at most 255; rows that take their count from code ignore it.
  uint16_t segments;
  uint16_t roundingSteps;
  // The record's shape variable as GetVariable writes it, starting from 0; rows with a shape
  // parameter receive it, some of them halved.
  float variable;
};

using ShapeBuilder = HRESULT (*)(const ShapeCall&);

// Narrows the corner count to 16 bits for BuildFlatFan; codes give at most 2 * 0xFF = 510 corners
// and segments at most 255, so nothing is cut off.
HRESULT Fan(const ShapeCall& c, uint32_t corners, float radius, float start, float sweep, bool fit = false,
            float odd = -1, bool oneSided = false) {
  return BuildFlatFan(c.out, c.device, static_cast<uint16_t>(corners), radius, start, sweep, fit, odd, oneSided);
}

// Parts of composite shapes are built on their own, moved, joined onto the
// main mesh and dropped again.
HRESULT JoinPart(const ShapeCall& c, BuiltMesh* main, HRESULT (*build)(BuiltMesh**, platform::gfx::Device*, uint32_t),
                 const D3DXVECTOR3& scale, const D3DXVECTOR3& move) {
  BuiltMesh* part = nullptr;
  // Parts are built at the main shape's segment count; builders that take no count ignore the
  // third argument.
  HRESULT hr = build(&part, c.device, c.segments);
  if (SUCCEEDED(hr)) hr = TransformMeshVertices(part, move.x, move.y, move.z, 0, scale.x, scale.y, scale.z, 0, 0);
  if (SUCCEEDED(hr)) hr = AppendMeshPart(part, main, c.device);
  // Runs on success and failure alike, so the temporary part never outlives the call whether or
  // not it was appended.
  DiscardBuiltMesh(&part);
  return hr;
}

HRESULT Balloon(const ShapeCall& c) {
  HRESULT hr = BuildSpheroid(c.out, c.device, c.segments, kBalloonEnvelope);
  // A failed envelope is returned with its own code; failures after this point are reported as
  // E_UNEXPECTED.
  if (FAILED(hr)) return hr;
  BuiltMesh* main = *c.out;
  hr = JoinPart(c, main, BuildCone, {0.07f, 0.04f, 0.07f}, {0, -0.49f, 0});
  if (SUCCEEDED(hr)) {
    // The balloon has one subset ("Surface"): the knot below takes the envelope's material.
    DWORD* attributes = nullptr;
    if (SUCCEEDED(hr = main->mesh->LockAttributeBuffer(0, &attributes))) {
      // Zeroing every face's attribute moves the knot's faces into the envelope's subset; the mesh
      // is then reordered by attribute and the subset count set to match.
      std::fill(attributes, attributes + main->mesh->GetNumFaces(), DWORD{0});
      main->mesh->UnlockAttributeBuffer();
      hr = OptimizeMeshByAttribute(main->mesh.Get());
      main->subsetCount = 1;
    }
  }
  // Any later failure drops the partly built mesh, so *out ends up null.
  if (FAILED(hr)) {
    DiscardBuiltMesh(c.out);
    return E_UNEXPECTED;
  }
  return S_OK;
}

HRESULT HotAirBalloon(const ShapeCall& c) {
  HRESULT hr = BuildSpheroid(c.out, c.device, c.segments, kHotAirBalloonEnvelope);
  if (FAILED(hr)) return hr;
  BuiltMesh* main = *c.out;
  // The envelope is shifted and squashed before the basket is joined, so only the envelope is
  // reshaped.
  hr = TransformMeshVertices(main, 0, 0.05f, 0, 0, 1, 0.95f, 1, 0, 0);
  // The basket's six faces follow the envelope as subsets 1 to 6.
  if (SUCCEEDED(hr))
    hr = JoinPart(c, main, [](BuiltMesh** out, platform::gfx::Device* device, uint32_t) { return BuildCube(out, device); },
                  {0.15f, 0.1f, 0.15f}, {0, -0.45f, 0});
  if (FAILED(hr)) {
    DiscardBuiltMesh(c.out);
    return E_UNEXPECTED;
  }
  return S_OK;
}

// A code range with both ends inclusive, and its builder; single-code rows give the same value
// twice.
struct CatalogueRow {
  uint32_t first, last;
  ShapeBuilder build;
};

HRESULT Text(const ShapeCall& c) { return BuildTextMesh(*c.record, c.out, c.device, c.objectFlags); }

// Completes the glyph record before it is laid out as text; a failed completion stops the build
// with its own result.
HRESULT Glyph(const ShapeCall& c) {
  const HRESULT hr = PrepareGlyphRecord(*c.record);
  return FAILED(hr) ? hr : Text(c);
}

// Tested in order; the first row whose range holds the code builds.
const CatalogueRow kCatalogue[] = {
    {0xF1000000, kLastGlyph, Glyph},
    {0x3, 0x32,
     [](const ShapeCall& c) {
       // Odd counts and the square put their first corner at angle 0; other even counts turn by
       // half a corner step, e.g. code 6 starts at pi/6.
       const float start = (c.code % 2 == 1 || c.code == 4) ? 0.0f : kPiF / float(c.code);
       // Radius 0.5 fits the unit square, and the corner count is the code itself, from 3 to 50.
       return Fan(c, c.code, 0.5f, start, kTwoPiF);
     }},
    {0x10000003, 0x100000FF, [](const ShapeCall& c) { return BuildPrism(c.out, c.device, c.code & 0xFF); }},
    {0x10000103, 0x100001FF, [](const ShapeCall& c) { return BuildTunnel(c.out, c.device, c.code & 0xFF); }},
    {0x10000203, 0x100002FF, [](const ShapeCall& c) { return BuildCone(c.out, c.device, c.code & 0xFF); }},
    {0x10000303, 0x100003FF, [](const ShapeCall& c) { return BuildBicone(c.out, c.device, c.code & 0xFF); }},
    {0x201, 0x367,
     [](const ShapeCall& c) { return Fan(c, c.segments, 0.5f, 0, platform::DegreesToRadians(float(c.code - 0x200))); }},
    {0x401, 0x567,
     [](const ShapeCall& c) { return Fan(c, c.segments, 0.5f, 0, platform::DegreesToRadians(float(c.code - 0x400)), true); }},
    {0x603, 0x6FF,
     [](const ShapeCall& c) { return Fan(c, 2 * (c.code - 0x600), 0.5f, 0, kTwoPiF, false, 0.5f * c.variable); }},
    {0x10000603, 0x100006FF,
     [](const ShapeCall& c) {
       // Corners are twice the code's offset, as in the 0x603 row where 0x605 gives 10; this row
       // differs from that one only in the last argument.
       return Fan(c, 2 * (c.code - 0x10000600), 0.5f, 0, kTwoPiF, false, 0.5f * c.variable, true);
     }},
    {0x703, 0x7FF,
     [](const ShapeCall& c) {
       // Corner count is code - 0x700, from 3 to 255; roundingSteps comes from ComputeMeshDetail
       // and is always even.
       return BuildRoundedPolygon(c.out, c.device, static_cast<uint16_t>(c.code - 0x700), 0.5f, c.variable,
                                  c.roundingSteps, 1, 0);
     }},
    {0x10000703, 0x100007FF,
     [](const ShapeCall& c) {
       // Same polygon as the 0x703 row, with the last argument set to 1.
       return BuildRoundedPolygon(c.out, c.device, static_cast<uint16_t>(c.code - 0x10000700), 0.5f, c.variable,
                                  c.roundingSteps, 1, 1);
     }},
    {0x10001001, 0x10001001, [](const ShapeCall& c) { return BuildSpheroid(c.out, c.device, c.segments, kSphere); }},
    {0x101, 0x101, [](const ShapeCall& c) { return Fan(c, c.segments, 0.5f, 0, kTwoPiF); }},
    {0x0, 0x0, [](const ShapeCall& c) { return Fan(c, 3, 0.1f, 0, kTwoPiF); }},
    {0x1, 0x1, [](const ShapeCall& c) { return Fan(c, 4, std::sqrt(0.5f), kPiF / 4, kTwoPiF); }},
    {0x104, 0x104,
     [](const ShapeCall& c) {
       // Radius sqrt(0.5) is the corner distance of a square of half-width 0.5, as in the code 1
       // row, whose pi/4 start puts the corners at (±0.5, ±0.5).
       return BuildRoundedPolygon(c.out, c.device, 4, std::sqrt(0.5f), c.variable, c.roundingSteps, 0, 0);
     }},
    {0x102, 0x102, [](const ShapeCall& c) { return BuildRing(c.out, c.device, c.segments, 0, c.variable); }},
    {0x103, 0x103, [](const ShapeCall& c) { return BuildRing(c.out, c.device, c.segments, 1, c.variable); }},
    {0x10000000, 0x10000000, [](const ShapeCall& c) { return BuildCube(c.out, c.device); }},
    {0x10001104, 0x10001104,
     [](const ShapeCall& c) {
       // The 0x104 rounded square with the last argument set to 1.
       return BuildRoundedPolygon(c.out, c.device, 4, std::sqrt(0.5f), c.variable, c.roundingSteps, 0, 1);
     }},
    {0x10001002, 0x10001002, [](const ShapeCall& c) { return BuildSpheroid(c.out, c.device, 6, kSphere); }},
    {0x10001003, 0x10001003, [](const ShapeCall& c) { return BuildCylinder(c.out, c.device, c.segments); }},
    {0x10001004, 0x10001004, [](const ShapeCall& c) { return BuildCone(c.out, c.device, c.segments); }},
    {0x10001005, 0x10001005, [](const ShapeCall& c) { return BuildBicone(c.out, c.device, c.segments); }},
    {0x10001006, 0x10001006,
     [](const ShapeCall& c) { return BuildSpheroid(c.out, c.device, c.segments, kHemisphere); }},
    {0x11000001, 0x11000001,
     [](const ShapeCall& c) { return BuildSpheroid(c.out, c.device, c.segments, kProlateSpheroid); }},
    {0x11000002, 0x11000002, [](const ShapeCall& c) { return BuildSpheroid(c.out, c.device, c.segments, kDroplet); }},
    {0x11000006, 0x11000006, [](const ShapeCall& c) { return BuildSpheroid(c.out, c.device, c.segments, kEgg); }},
    {0x11000003, 0x11000003, Balloon},
    {0x11000004, 0x11000004, HotAirBalloon},
    {0x11000005, 0x11000005,
     [](const ShapeCall& c) {
       // Any torus failure is reported as E_UNEXPECTED, like the composite shapes.
       return FAILED(BuildTorus(c.out, c.device, c.segments, c.variable)) ? E_UNEXPECTED : S_OK;
     }},
    {0xF0000000, 0xF0000000, Text},
};

// Compares bit patterns, so 0.0 and -0.0 differ and a NaN matches an identical NaN; the sharing
// test therefore asks for exact equality.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameFont(const CdxDataFont& a, const CdxDataFont& b) {
  return a.Style() == b.Style() && a.Weight() == b.Weight() && SameBits(a.Size(), b.Size()) &&
         a.FaceName() == b.FaceName();
}

HRESULT BuildBuiltInShape(BuiltMesh** out, platform::gfx::Device* device, CdxDataMesh& record, uint32_t objectFlags) {
  // Built-in shapes are keyed by number alone; a record naming a GUID is not handled here.
  if (!record.SourceGuid().IsNil()) return E_NOTIMPL;
  const uint32_t code = record.SourceNumber();
  if (code > kLastGlyph) return E_FAIL;
  // Detail depends on the player's current quality as well as on the record's tessellation level.
  const MeshDetail detail = ComputeMeshDetail(Player().QualityResolution, record.tessellationLevel);
  float variable = 0;
  record.GetVariable(&variable);
  const ShapeCall call{out, device, &record, objectFlags, code, detail.segments, detail.roundingSteps, variable};
  for (const CatalogueRow& row : kCatalogue)
    if (code >= row.first && code <= row.last) return row.build(call);
  // Codes in the gaps between rows, e.g. 2 or 0x33, find no builder.
  return E_NOTIMPL;
}

}  // namespace

MeshDetail ComputeMeshDetail(int quality, int32_t tessellationLevel) {
  const int q = std::clamp(quality, 0, 10);
  // Base segments grow quadratically with quality: q = 0 gives 6, q = 5 gives 36, q = 10 gives
  // 116.
  const int base = q * (q + 1) + 6;
  int segments = base;
  // A positive level doubles the base, and level 10 or more fixes it at 232 whatever the quality;
  // a negative level halves it.
  if (tessellationLevel > 0) segments = tessellationLevel >= 10 ? 2 * 116 : 2 * base;
  else if (tessellationLevel < 0) segments = base / 2;
  // Keeps the count in 6..255 so it fits the 16-bit fields; e.g. q = 0 with a negative level gives
  // 3, which is raised to 6.
  segments = std::clamp(segments, 6, 255);
  // Summed in 64 bits so an extreme tessellation level cannot overflow; e.g. q = 5 with level -2
  // gives 3 and so 6 rounding steps, never more than 22.
  const int64_t steps = std::clamp<int64_t>(int64_t{q} + tessellationLevel, 0, 11);
  return {static_cast<uint16_t>(segments), static_cast<uint16_t>(2 * steps)};
}

bool SameRecordSource(const CdxDataBase& a, const CdxDataBase& b) {
  return a.GetSourceKind() == b.GetSourceKind() && a.SourceGuid() == b.SourceGuid() &&
         a.SourceNumber() == b.SourceNumber() && a.SourceText() == b.SourceText();
}

bool SameMeshDescription(const CdxDataMesh& a, const CdxDataMesh& b) {
  if (!SameRecordSource(a, b)) return false;
  for (int i = 0; i < 3; ++i)
    if (!SameBits(a.shapeScale[i], b.shapeScale[i])) return false;
  if (!SameBits(a.shapeVariable, b.shapeVariable) || a.hasTemplateVariables != b.hasTemplateVariables ||
      a.tessellationLevel != b.tessellationLevel)
    return false;
  return a.text3D == b.text3D && SameFont(a.font, b.font);
}

HRESULT BuildMesh(BuiltMesh** out, platform::gfx::Device* device, CdxDataMesh& record, uint32_t objectFlags) {
  // *out is nulled straight after the pointer check, so every later early return leaves it null.
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!device) return E_POINTER;
  // Only the shaping bits take part in sharing; objects that differ only in other flags get the
  // same entry.
  const uint32_t key = objectFlags & kMeshShapingFlags;
  // A built glyph's description holds its completed record (face and
  // character); each instance brings a fresh copy of the document's record, so
  // it is completed the same way before it is compared.
  const uint32_t code = record.SourceNumber();
  if (record.GetSourceKind() == SourceKind::GuidNumber && record.SourceGuid() == Guid{} && code >= kShapeFirstGlyph &&
      code <= kLastGlyph) {
    PrepareGlyphRecord(record);
  }
  // A hit returns the existing entry without building anything; null slots in the list are
  // skipped.
  for (const auto& entry : BuiltMeshes()) {
    if (entry && entry->meshFlags == key && SameMeshDescription(entry->description, record)) {
      *out = entry.get();
      return S_OK;
    }
  }
  HRESULT hr = E_FAIL;
  switch (record.GetSourceKind()) {
    case SourceKind::Embedded: {
      // Without such an entry the name is read as a path.
      EmbeddedDataEntry* data = record.FindEmbeddedData();
      if (data && data->HoldsData()) {
        // Never reads past the held buffer, even when the entry's declared size is larger; the
        // count is narrowed to 32 bits.
        const auto size = static_cast<uint32_t>(std::min<size_t>(data->size, data->data->size()));
        hr = BuildMeshFromFile(device, record, out, &record.SourceText(), data->data->data(), size, &data->spare);
      } else {
        hr = BuildMeshFromFile(device, record, out, &record.SourceText(), nullptr, 0, nullptr);
      }
      break;
    }
    case SourceKind::File: hr = BuildMeshFromFile(device, record, out, &record.SourceText(), nullptr, 0, nullptr); break;
    case SourceKind::GuidNumber: hr = BuildBuiltInShape(out, device, record, objectFlags); break;
    default: hr = E_NOTIMPL; break;
  }
  // A success code with no mesh still counts as failure and becomes E_FAIL.
  if (FAILED(hr) || !*out) {
    *out = nullptr;
    return FAILED(hr) ? hr : E_FAIL;
  }
  BuiltMesh* entry = *out;
  // The entry gets its key and a copy of the possibly completed record before any transform, so
  // later lookups can match it.
  const HRESULT kept = HrGuard([&] {
    entry->meshFlags = key;
    entry->description = record;
    // Normals are turned inside out only when the inverse flag is set and the keep flag is not.
    const bool invert =
        (objectFlags & (kObjectFlagInverseNormals | kObjectFlagKeepNormals)) == kObjectFlagInverseNormals;
    const auto& s = record.shapeScale;
    // A unit scale without inversion skips the vertex pass entirely.
    if (s[0] != 1.0f || s[1] != 1.0f || s[2] != 1.0f || invert)
      return TransformMeshVertices(entry, 0, 0, 0, 0, s[0], s[1], s[2], 0, invert);
    return S_OK;
  });
  // A failed tagging or transform discards the new entry and reports E_UNEXPECTED instead of the
  // underlying code.
  if (FAILED(kept)) {
    DiscardBuiltMesh(out);
    return E_UNEXPECTED;
  }
  // Returns the build's own success code, which need not be S_OK.
  return hr;
}

}  // namespace player::runtime
