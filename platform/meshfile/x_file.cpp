/*
 * Turns the body of a .x mesh file into one merged XMeshData in two passes. Parser pulls tokens
 * one at a time from an XTokenizer (text or binary), builds a tree of Frame objects holding raw
 * MeshPart lists, and records every Material it meets by name and by GUID. Merger then walks that
 * tree twice. Scan decides which vertex channels the output carries. Merge applies the accumulated
 * frame matrices, resolves material references against the parser's tables, splits corners into
 * unique vertices and fans polygons into triangles. ReadXFile checks the 16-byte header, inflates
 * compressed bodies and empties the output when any step fails.
 */
#include "platform/meshfile/x_file.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <unordered_map>

#include "platform/meshfile/file_bytes.h"
#include "platform/meshfile/mszip.h"
#include "platform/meshfile/x_tokens.h"

namespace platform::meshfile {

namespace {

// Frames nest at most this deep; deeper files are refused rather than
// risking the stack.
constexpr int kMaxDepth = 64;

using Matrix = std::array<double, 16>;  // row-vector convention: p' = p × M

// Row-major 4×4, indexed r*4+c; the root frame starts from it and every Frame defaults to it.
constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Plain row-major product r = a × b. Under the row-vector convention a point goes through a first,
// then b, so Multiply(local, parent) gives a child frame's world matrix.
Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) r[i * 4 + j] += a[i * 4 + k] * b[k * 4 + j];
  return r;
}

// Never returns, so no code after a failed check ever runs.
[[noreturn]] void BadData() { ThrowHr(HR_SHORT_DATA); }

// One entry of a mesh's material list: given inline or by reference.
struct MaterialSlot {
  // Filled only when isReference is false; a reference slot keeps the default XMaterial and is
  // looked up later, by name first, then by GUID.
  XMaterial material;
  bool isReference = false;
  std::string name;  // referenced name
  std::string guid;  // referenced GUID
};

// Raw mesh data as the file lists it, before merging. Positions and normals hold three floats per
// entry, texture coordinates two. faceSizes holds the corner count of each face and faceIndices
// all corners back to back, so face f starts at the sum of the earlier sizes. Normal faces use the
// same layout.
struct MeshPart {
  std::vector<float> positions;
  std::vector<uint32_t> faceSizes, faceIndices;
  bool hasNormals = false;
  std::vector<float> normals;
  std::vector<uint32_t> normalFaceSizes, normalFaceIndices;
  bool hasTexCoords = false;
  std::vector<float> texCoords;
  bool hasMaterialList = false;
  // Declared size of the material list; it can differ from materials.size(), which counts the
  // Material objects and references actually present.
  uint32_t materialCount = 0;
  // One material index per face as read; the list may be shorter than the face count.
  std::vector<uint32_t> faceMaterials;
  std::vector<MaterialSlot> materials;
};

// Node of the frame tree; the root collects top-level Mesh and Frame objects. Each item has
// exactly one of its two pointers set.
struct Frame {
  Matrix matrix = kIdentity;
  // Meshes and child frames in file order.
  struct Item {
    std::unique_ptr<MeshPart> mesh;
    std::unique_ptr<Frame> frame;
  };
  std::vector<Item> items;
};

class Parser {
 public:
  // Primes the one-token lookahead: every method expects tok_ to hold the next unconsumed token
  // and leaves it that way.
  explicit Parser(XTokenizer& tokens) : tokens_(tokens) { Advance(); }

  // Separators are skipped, each name starts an object whose Frame and Mesh results land in root,
  // and any other token is bad data. Reaching End here is the only normal finish.
  void ParseFile(Frame& root) {
    while (tok_.type != XTok::End) {
      if (tok_.type == XTok::Separator) {
        Advance();
      } else if (tok_.type == XTok::Name) {
        ParseObject(&root, 0);
      } else {
        BadData();
      }
    }
  }

  // Filled while parsing and read by Merger::Resolve only after the whole file is read, so a
  // reference may name a material defined later. A second material with the same name or GUID
  // replaces the first.
  std::map<std::string, XMaterial> namedMaterials;
  std::map<std::string, XMaterial> guidMaterials;

 private:
  // Bad tokens throw here, so no other method needs to test for XTok::Bad.
  void Advance() {
    tokens_.Next(tok_);
    if (tok_.type == XTok::Bad) BadData();
  }

  void SkipSeparators() {
    while (tok_.type == XTok::Separator) Advance();
  }

  // Only Integer tokens qualify; the text tokenizer types negative integers as Float, so a count
  // or index can never be negative.
  uint32_t ReadInt() {
    SkipSeparators();
    if (tok_.type != XTok::Integer) BadData();
    const uint32_t v = tok_.integer;
    Advance();
    return v;
  }

  float ReadFloat() {
    SkipSeparators();
    if (tok_.type != XTok::Integer && tok_.type != XTok::Float) BadData();
    // Integers are accepted too, because both tokenizers fill tok_.number for them; doubles are
    // narrowed here.
    const float v = static_cast<float>(tok_.number);
    Advance();
    return v;
  }

  std::string ReadString() {
    SkipSeparators();
    if (tok_.type != XTok::String) BadData();
    // Moved out before Advance, which clears tok_.text for the next token.
    std::string v = std::move(tok_.text);
    Advance();
    return v;
  }

  // A count read from the file, refused when the rest of the data could not
  // possibly hold that many items of `valuesPerItem` values each, so a bad
  // count cannot make us reserve memory the file does not justify.
  uint32_t ReadCount(size_t valuesPerItem) {
    const uint32_t n = ReadInt();
    // n == 0 always passes, which keeps n - 1 from wrapping. Otherwise, with 100 units of input
    // left and three values per item, 100 / 3 = 33, so n = 34 passes and n = 35 is refused.
    // Remaining counts characters for text and bytes for binary.
    if (n != 0 && tokens_.Remaining() / valuesPerItem < n - 1) BadData();
    return n;
  }

  // Vertex data. A value that is not a finite float (NaN, infinite, or beyond
  // the float range) would spoil the bounds of the whole mesh: bad data.
  void ReadFloats(std::vector<float>& out, size_t count) {
    out.reserve(out.size() + count);
    for (size_t i = 0; i < count; ++i) {
      SkipSeparators();
      // Checked on the token still in place before ReadFloat consumes it. Written as a negated <=
      // so that NaN, for which every comparison is false, fails too.
      if (!(std::abs(tok_.number) <= FLT_MAX)) BadData();
      out.push_back(ReadFloat());
    }
  }

  void ReadFaces(std::vector<uint32_t>& sizes, std::vector<uint32_t>& indices) {
    // Each face is a corner count followed by that many indices; the indices are range-checked
    // only later in Merger, against the lists they point into.
    const uint32_t faces = ReadCount(1);
    sizes.reserve(faces);
    for (uint32_t f = 0; f < faces; ++f) {
      const uint32_t n = ReadCount(1);
      sizes.push_back(n);
      for (uint32_t i = 0; i < n; ++i) indices.push_back(ReadInt());
    }
  }

  // Skips to just after the brace that closes the current object.
  void SkipRest() {
    // Starts at 1 because the opening brace was already consumed; nested braces raise the count,
    // and End before the matching close is bad data.
    int depth = 1;
    while (depth > 0) {
      if (tok_.type == XTok::End) BadData();
      if (tok_.type == XTok::OBrace) ++depth;
      if (tok_.type == XTok::CBrace) --depth;
      Advance();
    }
  }

  // Children of an object until its closing brace; `onChild` handles named
  // child objects, references (a bare "{ name }") go to `onReference`.
  template <typename Child, typename Ref>
  void ParseChildren(Child&& onChild, Ref&& onReference) {
    // Separators between children are skipped. The closing brace is consumed before returning, so
    // the caller's lookahead sits just after the object.
    for (;;) {
      SkipSeparators();
      if (tok_.type == XTok::CBrace) {
        Advance();
        return;
      }
      if (tok_.type == XTok::End) BadData();
      if (tok_.type == XTok::OBrace) {
        // ParseReference starts on the brace itself.
        onReference(ParseReference());
      } else if (tok_.type == XTok::Name) {
        std::string type = std::move(tok_.text);
        Advance();
        onChild(type);
      } else {
        // Stray values of templates we do not know.
        Advance();
      }
    }
  }

  // Accepts "{ name }", "{ <guid> }" or both in that order; an empty "{ }" or any other token
  // before the closing brace is bad data.
  MaterialSlot ParseReference() {
    Advance();  // {
    MaterialSlot ref;
    ref.isReference = true;
    if (tok_.type == XTok::Name) {
      ref.name = std::move(tok_.text);
      Advance();
    }
    if (tok_.type == XTok::Guid) {
      ref.guid = std::move(tok_.text);
      Advance();
    }
    if (tok_.type != XTok::CBrace || (ref.name.empty() && ref.guid.empty())) BadData();
    Advance();
    return ref;
  }

  // Reads the optional name and GUID and the opening brace of an object whose
  // type was just read.
  std::string ParseHeader(std::string* guid = nullptr) {
    std::string name;
    if (tok_.type == XTok::Name) {
      name = std::move(tok_.text);
      Advance();
    }
    // A GUID before the brace is consumed and dropped; only one right after the brace is returned
    // through guid.
    if (tok_.type == XTok::Guid) Advance();  // tolerated before the brace as well
    if (tok_.type != XTok::OBrace) BadData();
    Advance();
    if (tok_.type == XTok::Guid) {
      if (guid) *guid = tok_.text;
      Advance();
    }
    return name;
  }

  // Called with tok_ on the type name; the name is moved out before Advance replaces it.
  void ParseObject(Frame* parent, int depth) {
    std::string type = std::move(tok_.text);
    Advance();
    ParseTyped(type, parent, depth);
  }

  void ParseTyped(const std::string& type, Frame* parent, int depth) {
    // depth grows by one per nested frame, mesh, material list and material, so nesting past
    // kMaxDepth is refused before recursing further.
    if (depth > kMaxDepth) BadData();
    // Template definitions carry no data: their optional name and whole body are skipped.
    if (type == "template") {
      if (tok_.type == XTok::Name) Advance();
      if (tok_.type != XTok::OBrace) BadData();
      Advance();
      SkipRest();
    } else if (type == "Frame" && parent) {
      ParseHeader();
      auto frame = std::make_unique<Frame>();
      ParseFrameBody(*frame, depth + 1);
      parent->items.push_back({nullptr, std::move(frame)});
    } else if (type == "Mesh" && parent) {
      ParseHeader();
      auto mesh = std::make_unique<MeshPart>();
      ParseMesh(*mesh, depth + 1);
      parent->items.push_back({std::move(mesh), nullptr});
    } else if (type == "Material") {
      std::string guid;
      const std::string name = ParseHeader(&guid);
      const XMaterial m = ParseMaterial(depth + 1);
      Remember(name, guid, m);
    } else {
      ParseHeader();
      SkipRest();
    }
  }

  void Remember(const std::string& name, const std::string& guid, const XMaterial& m) {
    // Empty names and GUIDs are not stored, so an anonymous material can only be used inline.
    if (!name.empty()) namedMaterials[name] = m;
    if (!guid.empty()) guidMaterials[guid] = m;
  }

  void ParseFrameBody(Frame& frame, int depth) {
    ParseChildren(
        [&](const std::string& type) {
          if (type == "FrameTransformMatrix") {
            ParseHeader();
            // Sixteen values, row by row; SkipRest then discards anything left up to the brace.
            for (double& v : frame.matrix) v = ReadFloat();
            SkipRest();
          } else {
            ParseTyped(type, &frame, depth);
          }
        },
        [](const MaterialSlot&) {});
  }

  void ParseMesh(MeshPart& mesh, int depth) {
    // The header's brace is already consumed: the body opens with the vertex count and 3·count
    // floats, then the face list, then optional child objects.
    const uint32_t vertices = ReadCount(3);
    ReadFloats(mesh.positions, size_t{vertices} * 3);
    ReadFaces(mesh.faceSizes, mesh.faceIndices);
    ParseChildren(
        [&](const std::string& type) {
          if (type == "MeshNormals") {
            ParseHeader();
            mesh.hasNormals = true;
            const uint32_t n = ReadCount(3);
            ReadFloats(mesh.normals, size_t{n} * 3);
            ReadFaces(mesh.normalFaceSizes, mesh.normalFaceIndices);
            SkipRest();
          } else if (type == "MeshTextureCoords") {
            ParseHeader();
            mesh.hasTexCoords = true;
            const uint32_t n = ReadCount(2);
            ReadFloats(mesh.texCoords, size_t{n} * 2);
            SkipRest();
          } else if (type == "DeclData") {
            ParseHeader();
            ParseDeclData(mesh);
            SkipRest();
          } else if (type == "MeshMaterialList") {
            ParseHeader();
            ParseMaterialList(mesh, depth + 1);
          } else {
            // Any other child, including a nested Frame or Mesh, is skipped after its header, with
            // the depth still counted.
            ParseTyped(type, nullptr, depth + 1);
          }
        },
        [](const MaterialSlot&) {});
  }

  // Vertex data in the form of a vertex declaration: the float normals and
  // first texture coordinates are taken, other elements skipped.
  void ParseDeclData(MeshPart& mesh) {
    // Size in u32 words of each declaration type, by type number.
    static constexpr uint32_t kTypeWords[] = {1, 2, 3, 4, 1, 1, 1, 2, 1, 1, 2, 1, 2, 1, 1, 1, 2};
    constexpr uint32_t kFloat2 = 1, kFloat3 = 2, kUsageNormal = 3, kUsageTexCoord = 5;
    struct Element {
      uint32_t type, usage, usageIndex, offset;
    };
    const uint32_t count = ReadCount(4);
    std::vector<Element> elements;
    uint32_t stride = 0;
    for (uint32_t i = 0; i < count; ++i) {
      Element e{};
      e.type = ReadInt();
      ReadInt();  // method
      e.usage = ReadInt();
      e.usageIndex = ReadInt();
      // Type numbers past the table are refused before indexing it.
      if (e.type >= std::size(kTypeWords)) BadData();
      e.offset = stride;
      // Offsets are running sums of word sizes: a kFloat3 element then a kFloat2 element get
      // offsets 0 and 3 and a stride of 5 words.
      stride += kTypeWords[e.type];
      elements.push_back(e);
    }
    const uint32_t words = ReadCount(1);
    std::vector<uint32_t> data;
    data.reserve(words);
    for (uint32_t i = 0; i < words; ++i) data.push_back(ReadInt());
    const size_t vertices = mesh.positions.size() / 3;
    // An empty declaration (stride 0) is refused, and the data must hold a full stride for every
    // position read earlier, so every floatAt index stays inside data.
    if (stride == 0 || data.size() / stride < vertices) BadData();
    auto floatAt = [&](size_t at) {
      float f;
      // Each word holds the bit pattern of a float; memcpy reinterprets it without aliasing the
      // vector's storage.
      std::memcpy(&f, &data[at], 4);
      return f;
    };
    for (const Element& e : elements) {
      if (e.type == kFloat3 && e.usage == kUsageNormal && e.usageIndex == 0) {
        mesh.hasNormals = true;
        mesh.normals.clear();
        // With stride 5 and the normal at offset 0, vertex 2's normal is read from words 10, 11
        // and 12.
        for (size_t v = 0; v < vertices; ++v) {
          for (uint32_t k = 0; k < 3; ++k) mesh.normals.push_back(floatAt(v * stride + e.offset + k));
        }
        // One normal per vertex: the normal faces are the faces.
        mesh.normalFaceSizes = mesh.faceSizes;
        mesh.normalFaceIndices = mesh.faceIndices;
      } else if (e.type == kFloat2 && e.usage == kUsageTexCoord && e.usageIndex == 0) {
        mesh.hasTexCoords = true;
        mesh.texCoords.clear();
        for (size_t v = 0; v < vertices; ++v) {
          for (uint32_t k = 0; k < 2; ++k) mesh.texCoords.push_back(floatAt(v * stride + e.offset + k));
        }
      }
    }
  }

  void ParseMaterialList(MeshPart& mesh, int depth) {
    mesh.hasMaterialList = true;
    // Declared material count, then the per-face list; both counts are bounded by ReadCount like
    // any other.
    mesh.materialCount = ReadCount(1);
    const uint32_t n = ReadCount(1);
    mesh.faceMaterials.reserve(n);
    // Indices are checked against materialCount only in AddMaterials.
    for (uint32_t i = 0; i < n; ++i) mesh.faceMaterials.push_back(ReadInt());
    ParseChildren(
        [&](const std::string& type) {
          if (type == "Material") {
            std::string guid;
            const std::string name = ParseHeader(&guid);
            MaterialSlot slot;
            slot.material = ParseMaterial(depth + 1);
            Remember(name, guid, slot.material);
            mesh.materials.push_back(std::move(slot));
          } else {
            ParseTyped(type, nullptr, depth + 1);
          }
        },
        [&](MaterialSlot ref) { mesh.materials.push_back(std::move(ref)); });
  }

  // Four diffuse values, the specular power, three specular and three emissive values, then
  // optional children.
  XMaterial ParseMaterial(int depth) {
    if (depth > kMaxDepth) BadData();
    XMaterial m;
    m.diffuse = {ReadFloat(), ReadFloat(), ReadFloat(), ReadFloat()};
    m.power = ReadFloat();
    // Specular and emissive alpha are set to 1; ambient keeps its default because the body carries
    // none.
    m.specular = {ReadFloat(), ReadFloat(), ReadFloat(), 1};
    m.emissive = {ReadFloat(), ReadFloat(), ReadFloat(), 1};
    ParseChildren(
        [&](const std::string& type) {
          std::string lower = type;
          // The child type is compared case-insensitively, so any casing of TextureFilename
          // matches.
          for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          if (lower == "texturefilename") {
            ParseHeader();
            m.hasTexture = true;
            // Only the string is kept; SkipRest drops the rest of the object.
            m.textureFile = ReadString();
            SkipRest();
          } else {
            ParseTyped(type, nullptr, depth + 1);
          }
        },
        [](const MaterialSlot&) {});
    return m;
  }

  XTokenizer& tokens_;
  XToken tok_;
};

// Joins the meshes of the frame tree into `out`.
class Merger {
 public:
  // Holds references to both; the parser must outlive the merger because Resolve reads its
  // material tables.
  Merger(const Parser& parser, XMeshData& out) : parser_(parser), out_(out) {}

  // Must run before Merge: if any mesh has normals, texture coordinates or a material list, every
  // merged vertex or mesh gets that channel, so the output arrays stay aligned per vertex.
  void Scan(const Frame& frame) {
    for (const Frame::Item& item : frame.items) {
      if (item.mesh) {
        anyNormals_ |= item.mesh->hasNormals;
        anyTexCoords_ |= item.mesh->hasTexCoords;
        anyMaterials_ |= item.mesh->hasMaterialList;
      } else {
        Scan(*item.frame);
      }
    }
  }

  void Merge(const Frame& frame, const Matrix& parent) {
    // A frame's world matrix is its own matrix followed by its parent's; meshes directly in the
    // root get the identity.
    const Matrix world = Multiply(frame.matrix, parent);
    for (const Frame::Item& item : frame.items) {
      if (item.mesh) {
        Add(*item.mesh, world);
      } else {
        Merge(*item.frame, world);
      }
    }
  }

 private:
  // Inline slots return their own material; references try the name first, then the GUID, and one
  // matching neither is bad data. The returned reference points into the slot or into parser_'s
  // maps.
  const XMaterial& Resolve(const MaterialSlot& slot) const {
    if (!slot.isReference) return slot.material;
    if (!slot.name.empty()) {
      auto it = parser_.namedMaterials.find(slot.name);
      if (it != parser_.namedMaterials.end()) return it->second;
    }
    if (!slot.guid.empty()) {
      auto it = parser_.guidMaterials.find(slot.guid);
      if (it != parser_.guidMaterials.end()) return it->second;
    }
    BadData();
  }

  // Attribute id of every face of `mesh`, after appending its materials.
  std::vector<uint32_t> AddMaterials(const MeshPart& mesh) {
    // Each mesh's materials are appended after those of earlier meshes, so its face ids are offset
    // by base. Example: a first mesh with 2 materials uses ids 0–1, and a second mesh's face using
    // its material 1 gets id 3.
    const uint32_t base = static_cast<uint32_t>(out_.materials.size());
    const size_t faces = mesh.faceSizes.size();
    std::vector<uint32_t> ids(faces, base);
    // With no material list anywhere in the file, no materials are added and every id is 0, so
    // XSubsetCount reports 0.
    if (!anyMaterials_) return ids;
    if (!mesh.hasMaterialList || mesh.materialCount == 0) {
      // A mesh without materials next to meshes with them gets one default
      // material of its own, so it does not borrow another mesh's.
      out_.materials.emplace_back();
      return ids;
    }
    for (uint32_t i = 0; i < mesh.materialCount; ++i) {
      // List entries missing from materials become default materials, so exactly materialCount
      // entries are appended.
      out_.materials.push_back(i < mesh.materials.size() ? Resolve(mesh.materials[i]) : XMaterial{});
    }
    // Faces beyond the list repeat its last entry.
    uint32_t last = 0;
    for (size_t f = 0; f < faces; ++f) {
      if (f < mesh.faceMaterials.size()) last = mesh.faceMaterials[f];
      // faceMaterials {2, 0} over four faces gives 2, 0, 0, 0, and an empty list gives 0 for every
      // face. Any index at or past materialCount is bad data.
      if (last >= mesh.materialCount) BadData();
      ids[f] = base + last;
    }
    return ids;
  }

  void Add(const MeshPart& mesh, const Matrix& world) {
    const size_t vertexCount = mesh.positions.size() / 3;
    const std::vector<uint32_t> ids = AddMaterials(mesh);
    // Equal face sizes let normalFaceIndices be read at the same offsets as faceIndices below.
    // Texture coordinates are indexed by position, so one pair per position is required.
    if (mesh.hasNormals && (mesh.normalFaceSizes != mesh.faceSizes)) BadData();
    if (mesh.hasTexCoords && mesh.texCoords.size() / 2 < vertexCount) BadData();
    const size_t normalCount = mesh.normals.size() / 3;

    // Normals go through the inverse transpose of the upper 3×3.
    const Matrix& m = world;
    double inv[9];
    {
      // A uniform scale by 2 gives det 8 and cofactors of 4 on the diagonal, so inv scales by 0.5;
      // only the direction matters, since normals are normalized afterwards.
      const double a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
      const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
      // A singular matrix yields an all-zero inverse, so its normals come out as zero vectors
      // rather than infinities.
      const double k = det != 0 ? 1 / det : 0;
      // (M⁻¹)ᵀ, row-major: row r holds the cofactors of row r of M.
      inv[0] = (e * i - f * h) * k, inv[1] = -(d * i - f * g) * k, inv[2] = (d * h - e * g) * k;
      inv[3] = -(b * i - c * h) * k, inv[4] = (a * i - c * g) * k, inv[5] = -(a * h - b * g) * k;
      inv[6] = (b * f - c * e) * k, inv[7] = -(a * f - c * d) * k, inv[8] = (a * e - b * d) * k;
    }

    // A corner is a position and (with normals) a normal; equal corners share a vertex.
    std::unordered_map<uint64_t, uint32_t> vertexOf;
    // Both indices are checked here. The key packs the position index high and the normal index
    // low: p = 2, n = 5 gives 0x0000000200000005. Without normals n is 0, so corners are shared by
    // position alone.
    auto vertexFor = [&](uint32_t p, uint32_t n) -> uint32_t {
      if (p >= vertexCount) BadData();
      if (mesh.hasNormals && n >= normalCount) BadData();
      const uint64_t key = uint64_t{p} << 32 | n;
      // The id reserved for a new corner is the current output vertex count; the count is checked
      // against the 32-bit id range before anything is pushed.
      auto [it, fresh] = vertexOf.try_emplace(key, static_cast<uint32_t>(out_.positions.size() / 3));
      if (!fresh) return it->second;
      if (out_.positions.size() / 3 >= 0xFFFFFFFFu) BadData();
      const size_t pi = size_t{p} * 3, ni = size_t{n} * 3, ti = size_t{p} * 2;
      const double x = mesh.positions[pi], y = mesh.positions[pi + 1], z = mesh.positions[pi + 2];
      for (int j = 0; j < 3; ++j) {
        // Row-vector transform: output component j is x·m[j] + y·m[4+j] + z·m[8+j] plus the
        // translation m[12+j].
        out_.positions.push_back(static_cast<float>(x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j]));
      }
      // A mesh without normals still emits a zero normal when other meshes have normals, keeping
      // exactly one normal per output vertex.
      if (anyNormals_) {
        double v[3] = {0, 0, 0};
        if (mesh.hasNormals) {
          const double nx = mesh.normals[ni], ny = mesh.normals[ni + 1], nz = mesh.normals[ni + 2];
          for (int j = 0; j < 3; ++j) v[j] = nx * inv[j] + ny * inv[3 + j] + nz * inv[6 + j];
          const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
          // Zero-length or overflowing normals are kept as computed instead of being divided.
          if (len > 0 && std::isfinite(len)) {
            for (double& c : v) c /= len;
          }
        }
        for (double c : v) out_.normals.push_back(static_cast<float>(c));
      }
      if (anyTexCoords_) {
        // Missing coordinates become (0, 0) to keep the same one-entry-per-vertex alignment.
        out_.texCoords.push_back(mesh.hasTexCoords ? mesh.texCoords[ti] : 0.f);
        out_.texCoords.push_back(mesh.hasTexCoords ? mesh.texCoords[ti + 1] : 0.f);
      }
      return it->second;
    };

    // Offset of face f's first corner in faceIndices and normalFaceIndices.
    size_t at = 0;
    for (size_t f = 0; f < mesh.faceSizes.size(); ++f) {
      const uint32_t n = mesh.faceSizes[f];
      auto corner = [&](uint32_t k) {
        return vertexFor(mesh.faceIndices[at + k], mesh.hasNormals ? mesh.normalFaceIndices[at + k] : 0);
      };
      // Fan triangulation: a face with corners 0..4 becomes (0,1,2), (0,2,3) and (0,3,4), each
      // triangle taking the face's attribute id.
      if (n >= 3) {
        const uint32_t first = corner(0);
        uint32_t previous = corner(1);
        for (uint32_t k = 2; k < n; ++k) {
          const uint32_t current = corner(k);
          out_.indices.insert(out_.indices.end(), {first, previous, current});
          out_.attributes.push_back(ids[f]);
          previous = current;
        }
      } else {
        for (uint32_t k = 0; k < n; ++k) corner(k);  // indices are still checked
      }
      at += n;
    }
  }

  const Parser& parser_;
  XMeshData& out_;
  bool anyNormals_ = false;
  bool anyTexCoords_ = false;
  bool anyMaterials_ = false;
};

HRESULT ParseBody(std::string_view body, bool binary, bool doubles, XMeshData& out) {
  // The tokenizer reads from body, which must stay alive until parsing ends; in ReadXFile the
  // inflated string lives through this call.
  std::unique_ptr<XTokenizer> tokens = binary ? MakeBinaryTokenizer(body, doubles) : MakeTextTokenizer(body);
  Parser parser(*tokens);
  Frame root;
  parser.ParseFile(root);
  Merger merger(parser, out);
  merger.Scan(root);
  merger.Merge(root, kIdentity);
  return S_OK;
}

}  // namespace

HRESULT ReadXFile(std::string_view bytes, XMeshData& out) {
  // Emptied first so even a header error returns an empty mesh.
  out = XMeshData{};
  const HRESULT hr = HrGuard([&]() -> HRESULT {
    // "xof " + version (4 digits) + format + float size ("0032" or "0064").
    if (bytes.size() < 16 || bytes.substr(0, 4) != "xof ") return HR_SHORT_DATA;
    // Layout: "xof " at 0, an unchecked version at 4, the format at 8 and the float size at 12.
    const std::string_view format = bytes.substr(8, 4);
    const std::string_view floatSize = bytes.substr(12, 4);
    if (floatSize != "0032" && floatSize != "0064") return TYPE_E_UNSUPFORMAT;
    // Only the binary tokenizer receives the float width; text numbers are parsed by their written
    // value.
    const bool doubles = floatSize == "0064";
    if (format == "txt ") return ParseBody(bytes.substr(16), false, doubles, out);
    if (format == "bin ") return ParseBody(bytes.substr(16), true, doubles, out);
    if (format == "tzip" || format == "bzip") {
      // Compressed bodies skip four more bytes after the header before the MSZIP blocks. The
      // inflated data is then tokenized as text for tzip and as binary for bzip.
      if (bytes.size() < 20) return HR_SHORT_DATA;
      std::string inflated;
      ThrowIfFailed(InflateMsZipBlocks(bytes.substr(20), inflated));
      return ParseBody(inflated, format == "bzip", doubles, out);
    }
    return TYPE_E_UNSUPFORMAT;
  });
  // A failure after output began leaves out empty rather than partly filled.
  if (FAILED(hr)) out = XMeshData{};
  return hr;
}

HRESULT LoadXFile(const std::string& path, XMeshData& out) {
  // Cleared before reading, so a file error also leaves out empty.
  out = XMeshData{};
  std::string bytes;
  const HRESULT hr = ReadFileBytes(path, bytes);
  if (FAILED(hr)) return hr;
  return ReadXFile(bytes, out);
}

uint32_t XSubsetCount(const XMeshData& mesh) {
  if (mesh.materials.empty() || mesh.attributes.empty()) return 0;
  // Attribute ids up to 4 with 3 materials give min(5, 3) = 3. The sum is done in 64 bits so that
  // highest = 0xFFFFFFFF cannot wrap to 0.
  const uint32_t highest = *std::max_element(mesh.attributes.begin(), mesh.attributes.end());
  return std::min<uint64_t>(uint64_t{highest} + 1, mesh.materials.size());
}

}  // namespace platform::meshfile
