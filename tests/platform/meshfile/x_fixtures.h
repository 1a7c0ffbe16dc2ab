// Small .x files shared by the reader's tests and the importer's tests, and
// writers for the binary and compressed forms.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>
#include <zlib.h>

namespace xfixtures {

inline const std::string kTextHeader = "xof 0303txt 0032\n";

// A quad (two triangles) and a triangle, three materials, each used; the
// second material has a texture.
inline const std::string kThreeMaterials = kTextHeader + R"(
template Mesh { <3D82AB44-62DA-11cf-AB39-0020AF71E433> DWORD nVertices; array Vector vertices[nVertices]; [...] }
// comment line
Mesh Body {
  5;
  0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;, 2.0;2.0;2.0;;
  3;
  4;0,1,2,3;,
  3;1,4,2;,
  3;0,3,4;;
  MeshMaterialList {
    3; 3; 0, 1, 2;;
    Material Red { 1.0;0.5;0.0;1.0;; 12.5; 0.25;0.5;1.0;; 0.0;0.0;0.0;; }
    Material Wood { 0.2;0.2;0.2;0.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;
      TextureFilename { "wood.jpg"; }
    }
    Material { 0.0;0.0;1.0;0.5;; 1.0; 1.0;1.0;1.0;; 0.0;0.0;0.0;; }
  }
  MeshNormals { 1; 0.0;0.0;-1.0;; 3; 4;0,0,0,0;, 3;0,0,0;, 3;0,0,0;; }
  MeshTextureCoords { 5; 0;0;, 1;0;, 1;1;, 0;1;, 0.5;0.5;; }
}
)";

// Three materials of which the middle one is used by no face.
inline const std::string kUnusedMiddle = kTextHeader + R"(
Mesh {
  4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;
  2; 3;0,1,2;, 3;0,2,3;;
  MeshMaterialList {
    3; 2; 0, 2;;
    Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; }
    Material { 0;1;0;1;; 0; 0;0;0;; 0;0;0;; }
    Material { 0;0;1;1;; 0; 0;0;0;; 0;0;0;; }
  }
}
)";

// No material list at all.
inline const std::string kNoMaterials = kTextHeader + R"(
Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }
)";

// Two frames, nested, each with a mesh of one triangle; the outer frame moves
// by (10, 0, 0), the inner one scales by 2 and then sits inside the outer.
// Materials are named at the top and referenced by name and by GUID; the last
// mesh has no material list.
inline const std::string kFramesAndReferences = kTextHeader + R"(
Material Shared { 0;1;0;1;; 5; 0;0;0;; 0;0;0;; }
Material Blue { <11112222-3333-4444-5555-666677778888> 0;0;1;1;; 5; 0;0;0;; 0;0;0;; }
Frame Outer {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }
  Mesh A {
    3; 0;0;0;, 1;0;0;, 0;1;0;;
    1; 3;0,1,2;;
    MeshMaterialList { 1; 1; 0;; { Shared } }
  }
  Frame Inner {
    FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1;; }
    Mesh B {
      3; 0;0;0;, 1;0;0;, 0;1;0;;
      1; 3;0,1,2;;
      MeshMaterialList { 2; 1; 1;; { Shared } { <11112222-3333-4444-5555-666677778888> } }
    }
  }
}
Mesh C { 3; 0;0;5;, 1;0;5;, 0;1;5;; 1; 3;0,1,2;; }
)";

// Writer of binary .x token streams.
class BinaryWriter {
 public:
  explicit BinaryWriter(std::string_view format = "bin ") { data_ = std::string("xof 0303") + std::string(format) + "0032"; }
  BinaryWriter& Token(uint16_t t) { return Raw(&t, 2); }
  BinaryWriter& Name(std::string_view n) {
    Token(1);
    U32(static_cast<uint32_t>(n.size()));
    data_.append(n);
    return *this;
  }
  BinaryWriter& String(std::string_view s) {
    Token(2);
    U32(static_cast<uint32_t>(s.size()));
    data_.append(s);
    return U32(20);
  }
  BinaryWriter& Open() { return Token(10); }
  BinaryWriter& Close() { return Token(11); }
  BinaryWriter& Ints(std::initializer_list<uint32_t> v) {
    Token(6);
    U32(static_cast<uint32_t>(v.size()));
    for (uint32_t x : v) U32(x);
    return *this;
  }
  BinaryWriter& Floats(std::initializer_list<float> v) {
    Token(7);
    U32(static_cast<uint32_t>(v.size()));
    for (float x : v) Raw(&x, 4);
    return *this;
  }
  BinaryWriter& U32(uint32_t v) { return Raw(&v, 4); }
  const std::string& Bytes() const { return data_; }

 private:
  BinaryWriter& Raw(const void* p, size_t n) {
    data_.append(static_cast<const char*>(p), n);
    return *this;
  }
  std::string data_;
};

// The binary form of a textured two-material mesh: a quad whose faces use
// materials 0 and 1, inside a frame that moves it by (0, 0, 3).
inline std::string BinaryTwoMaterials() {
  BinaryWriter b;
  // A template definition first: its GUID and member types are skipped.
  b.Token(31).Name("Header").Open().Token(5).U32(0x3D82AB43).U32(0x11CF62DA).U32(0x200039AB).U32(0x33E471AF)
      .Token(40).Name("major").Token(20).Close();
  b.Name("Frame").Name("Root").Open();
  b.Name("FrameTransformMatrix").Open().Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3, 1}).Close();
  b.Name("Mesh").Open();
  b.Ints({4}).Floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}).Ints({2, 3, 0, 1, 2, 3, 0, 2, 3});
  b.Name("MeshMaterialList").Open().Ints({2, 2, 0, 1});
  b.Name("Material").Open().Floats({1, 0, 0, 1, 8, 1, 1, 1, 0, 0, 0}).Close();
  b.Name("Material").Open().Floats({0, 1, 0, 1, 8, 1, 1, 1, 0, 0, 0});
  b.Name("TextureFilename").Open().String("tex/stone.png").Close();
  b.Close();  // Material
  b.Close();  // MeshMaterialList
  b.Name("MeshTextureCoords").Open().Ints({4}).Floats({0, 0, 1, 0, 1, 1, 0, 1}).Close();
  b.Close();  // Mesh
  b.Close();  // Frame
  return b.Bytes();
}

// The compressed form of a text or binary file: the same header with "tzip" or
// "bzip", the size word and deflate blocks of at most `blockSize` bytes, each
// primed with the previous block.
inline std::string Compress(const std::string& file, size_t blockSize = 4096) {
  const bool binary = file.substr(8, 4) == "bin ";
  std::string out = file.substr(0, 8) + (binary ? "bzip" : "tzip") + file.substr(12, 4);
  const uint32_t total = static_cast<uint32_t>(file.size());
  out.append(reinterpret_cast<const char*>(&total), 4);
  const std::string body = file.substr(16);
  std::string previous;
  for (size_t pos = 0; pos < body.size(); pos += blockSize) {
    const std::string block = body.substr(pos, blockSize);
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    if (!previous.empty()) {
      deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(previous.data()), static_cast<uInt>(previous.size()));
    }
    std::vector<unsigned char> packed(deflateBound(&zs, static_cast<uLong>(block.size())) + 16);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
    zs.avail_in = static_cast<uInt>(block.size());
    zs.next_out = packed.data();
    zs.avail_out = static_cast<uInt>(packed.size());
    deflate(&zs, Z_FINISH);
    const size_t packedSize = packed.size() - zs.avail_out;
    deflateEnd(&zs);
    const uint16_t sizes[2] = {static_cast<uint16_t>(block.size()), static_cast<uint16_t>(packedSize + 2)};
    out.append(reinterpret_cast<const char*>(sizes), 4);
    out.append("CK");
    out.append(reinterpret_cast<const char*>(packed.data()), packedSize);
    previous = block;
  }
  return out;
}

}  // namespace xfixtures
