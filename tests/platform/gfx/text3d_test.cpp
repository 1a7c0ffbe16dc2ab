#include "platform/gfx/text/text3d.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>
#include <tuple>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/core/leak_check_pause.h"
#include "platform/core/text.h"
#include "platform/gfx/math/d3dx_math.h"
#include "platform/gfx/meshes/mesh_ops.h"
#include "platform/gfx/text/font_faces.h"

namespace {

using platform::gfx::ComPtr;

constexpr float kFine = 0.5f / 846;  // the finest deviation the renderer asks for

struct Vertex {
  D3DXVECTOR3 p, n;
};

platform::LogFont Font(std::u16string_view face, int weight = 400, bool italic = false) {
  platform::LogFont f;
  f.lfHeight = -13;
  f.lfWeight = weight;
  f.lfItalic = italic;
  f.SetFaceName(face);
  return f;
}

ComPtr<ID3DXMesh> Text(const char16_t* text, std::u16string_view face = u"Arial", float deviation = kFine) {
  ComPtr<ID3DXMesh> m;
  EXPECT_EQ(D3DXCreateTextW(nullptr, Font(face), text, deviation, 0.5f, m.ReleaseAndGetAddressOf()), S_OK) << platform::Utf16ToUtf8(face);
  return m;
}

std::vector<Vertex> Vertices(const ID3DXMesh& m) {
  EXPECT_EQ(m.GetNumBytesPerVertex(), sizeof(Vertex));
  std::vector<Vertex> v(m.GetNumVertices());
  std::memcpy(v.data(), m.VertexData().data(), v.size() * sizeof(Vertex));
  return v;
}

struct Box {
  D3DXVECTOR3 lo, hi;
};
Box Bounds(const ID3DXMesh& m) {
  Box b;
  D3DXComputeBoundingBox(reinterpret_cast<const D3DXVECTOR3*>(m.VertexData().data()), m.GetNumVertices(),
                         m.GetNumBytesPerVertex(), &b.lo, &b.hi);
  return b;
}

TEST(Text3d, LetterAHasExactNormalsAndPlausibleExtent) {
  ComPtr<ID3DXMesh> a = Text(u"A");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetFVF(), DWORD{D3DFVF_XYZ | D3DFVF_NORMAL});
  const std::vector<Vertex> v = Vertices(*a);
  int front = 0, back = 0, side = 0, nonZero = 0;
  for (DWORD f = 0; f < a->GetNumFaces(); ++f) {
    const Vertex& v0 = v[a->Index(f * 3)];
    const Vertex& v1 = v[a->Index(f * 3 + 1)];
    const Vertex& v2 = v[a->Index(f * 3 + 2)];
    if (v0.n == D3DXVECTOR3(0, 0, -1)) {
      ++front;
      EXPECT_TRUE(v1.n == v0.n && v2.n == v0.n && v0.p.z == -0.5f && v1.p.z == -0.5f && v2.p.z == -0.5f);
    } else if (v0.n == D3DXVECTOR3(0, 0, 1)) {
      ++back;
      EXPECT_TRUE(v1.n == v0.n && v2.n == v0.n && v0.p.z == 0 && v1.p.z == 0 && v2.p.z == 0);
    } else {
      ++side;
      EXPECT_TRUE(v0.n.z == 0 && v1.n.z == 0 && v2.n.z == 0) << "face " << f;
      EXPECT_NEAR(D3DXVec3Length(&v0.n), 1, 1e-5f);
    }
    // Clockwise seen from the side the normals point to (zero-area joins excepted).
    D3DXVECTOR3 e1 = v1.p - v0.p, e2 = v2.p - v0.p, n;
    D3DXVec3Cross(&n, &e1, &e2);
    EXPECT_GE(D3DXVec3Dot(&n, &v0.n), 0) << "face " << f;
    nonZero += D3DXVec3Dot(&n, &v0.n) > 0;
  }
  EXPECT_GT(front, 0);
  EXPECT_EQ(front, back);
  EXPECT_GT(side, 0);
  EXPECT_GT(nonZero, front);

  // Liberation Sans, metric twin of the face asked for: "A" spans about 0.67 em and stands on the baseline.
  const Box b = Bounds(*a);
  EXPECT_NEAR(b.lo.x, 0, 0.01f);
  EXPECT_NEAR(b.hi.x, 0.667f, 0.01f);
  EXPECT_NEAR(b.lo.y, 0, 0.001f);
  EXPECT_NEAR(b.hi.y, 0.688f, 0.01f);
  EXPECT_EQ(b.lo.z, -0.5f);
  EXPECT_EQ(b.hi.z, 0);
}

// A closed solid: every edge between two positions is walked once each way.
// Composed letters whose accent overlaps the base and synthesised bold (whose
// widened contours overlap) must close as well as plain letters.
TEST(Text3d, SolidIsClosed) {
  struct Case {
    const char16_t* text;
    std::u16string_view face;
    int weight;
  } cases[] = {
      {u"A", u"Arial", 400},       {u"B", u"Arial", 400},       {u"g%", u"Times New Roman", 400},
      {u"\u00C5\u00C7\u0104", u"Arial", 700}, {u"$2", u"Symbola", 700},
  };
  for (const Case& c : cases) {
    ComPtr<ID3DXMesh> m;
    ASSERT_EQ(D3DXCreateTextW(nullptr, Font(c.face, c.weight), c.text, kFine, 0.5f, m.ReleaseAndGetAddressOf()), S_OK);
    const std::vector<Vertex> v = Vertices(*m);
    using Key = std::tuple<float, float, float, float, float, float>;
    std::map<Key, int> edges;
    for (DWORD f = 0; f < m->GetNumFaces(); ++f)
      for (int k = 0; k < 3; ++k) {
        const D3DXVECTOR3 a = v[m->Index(f * 3 + k)].p, b = v[m->Index(f * 3 + (k + 1) % 3)].p;
        ++edges[{a.x, a.y, a.z, b.x, b.y, b.z}];
        --edges[{b.x, b.y, b.z, a.x, a.y, a.z}];
      }
    int open = 0;
    for (const auto& [edge, balance] : edges) open += balance != 0;
    EXPECT_EQ(open, 0) << "open edges in " << platform::Utf16ToUtf8(c.text);
  }
}

TEST(Text3d, AdvancesWithoutKerning) {
  const float a = Bounds(*Text(u"A")).hi.x, v = Bounds(*Text(u"V")).hi.x, av = Bounds(*Text(u"AV")).hi.x;
  EXPECT_NEAR(av - v, 1366.0f / 2048, 1e-4f);  // the advance of "A", "AV" kerned would be narrower
  EXPECT_GT(a, 0);
}

TEST(Text3d, FinerDeviationGivesMoreVertices) {
  const DWORD coarse = Text(u"O", u"Arial", 0.5f / 21)->GetNumVertices();
  const DWORD fine = Text(u"O", u"Arial", kFine)->GetNumVertices();
  EXPECT_GT(fine, 2 * coarse);
  EXPECT_LT(fine, 20000u);
}

TEST(Text3d, BadTextIsADefinedFailure) {
  struct Case {
    const char16_t* text;
    std::u16string_view face;
    HRESULT hr;
  } cases[] = {
      {u"", u"Arial", E_INVALIDARG},
      {nullptr, u"Arial", E_INVALIDARG},
      {u"   \t", u"Arial", D3DXERR_INVALIDDATA},            // nothing visible
      {u"\uF0FF", u"Wingdings", D3DXERR_INVALIDDATA},       // no counterpart in the symbol table
      {u"\uF001", u"Symbol", D3DXERR_INVALIDDATA},
  };
  for (const Case& c : cases) {
    ID3DXMesh* m = reinterpret_cast<ID3DXMesh*>(8);
    EXPECT_EQ(D3DXCreateTextW(nullptr, Font(c.face), c.text, kFine, 0.5f, &m), c.hr);
    EXPECT_EQ(m, nullptr);
  }
}

TEST(Text3d, SymbolFacesDrawThroughTheTable) {
  platform::gfx::SymbolGlyph g;
  ASSERT_EQ(platform::gfx::MapSymbolCharacter(u"Wingdings", 0xF041, &g), S_OK);
  EXPECT_EQ(g.codePoint, U'\u270C');
  ASSERT_EQ(platform::gfx::MapSymbolCharacter(u"symbol", 0x61, &g), S_OK);  // the byte alone, any case of the name
  EXPECT_EQ(g.codePoint, U'\u03B1');
  EXPECT_EQ(platform::gfx::MapSymbolCharacter(u"Arial", 0xF041, &g), D3DXERR_INVALIDDATA);
  // Every mapped character exists in the font the table names.
  for (std::u16string_view face : {u"Webdings", u"Wingdings", u"Wingdings 2", u"Wingdings 3", u"Symbol"})
    for (char32_t c = 0x20; c <= 0xFF; ++c)
      if (SUCCEEDED(platform::gfx::MapSymbolCharacter(face, c, &g))) {
        platform::gfx::FontFile file;
        ASSERT_EQ(platform::gfx::FindFontFile(g.family, 400, false, &file), S_OK);
        FT_Face ft = platform::gfx::OpenFontFace(file);
        ASSERT_TRUE(ft);
        EXPECT_NE(FT_Get_Char_Index(ft, g.codePoint), 0u)
            << "U+" << std::hex << static_cast<uint32_t>(g.codePoint) << " not in " << file.path;
      }
  ComPtr<ID3DXMesh> hand = Text(u"\uF041", u"Wingdings");
  ASSERT_TRUE(hand);
  EXPECT_GT(hand->GetNumFaces(), 10u);
}

TEST(FontFaces, WindowsNamesAndSyntheticStyles) {
  platform::gfx::FontFile f;
  ASSERT_EQ(platform::gfx::FindFontFile(u"Arial", 400, false, &f), S_OK);
  EXPECT_NE(f.path.find("LiberationSans-Regular"), std::string::npos) << f.path;
  ASSERT_EQ(platform::gfx::FindFontFile(u"Arial", 700, true, &f), S_OK);
  EXPECT_NE(f.path.find("LiberationSans-BoldItalic"), std::string::npos) << f.path;
  EXPECT_FALSE(f.syntheticBold || f.syntheticItalic);
  ASSERT_EQ(platform::gfx::FindFontFile(u"Symbola", 700, true, &f), S_OK);  // one style only: both made up
  EXPECT_TRUE(f.syntheticBold && f.syntheticItalic);

  // A synthesised bold glyph is wider; an italic one leans right at the top.
  ComPtr<ID3DXMesh> plain, bold, slanted;
  ASSERT_EQ(D3DXCreateTextW(nullptr, Font(u"Symbola"), u"I", kFine, 0.5f, plain.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(D3DXCreateTextW(nullptr, Font(u"Symbola", 700), u"I", kFine, 0.5f, bold.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(D3DXCreateTextW(nullptr, Font(u"Symbola", 400, true), u"I", kFine, 0.5f, slanted.ReleaseAndGetAddressOf()),
            S_OK);
  const Box p = Bounds(*plain), b = Bounds(*bold), s = Bounds(*slanted);
  EXPECT_GT(b.hi.x - b.lo.x, p.hi.x - p.lo.x + 0.02f);
  EXPECT_GT(s.hi.x, p.hi.x + 0.05f);

  // An unknown name still finds a face rather than failing.
  ASSERT_EQ(platform::gfx::FindFontFile(u"No Such Face 12345", 400, false, &f), S_OK);
  EXPECT_FALSE(f.path.empty());
}

#if defined(__SANITIZE_ADDRESS__)
// A leak check taken while another thread looks a face up (the player's quick
// way out takes one with its loader still running) finds nothing lost: the
// lookup's patterns are alive, only held in a way the check cannot follow.
TEST(FontFaces, ALeakCheckDuringALookupOnAnotherThreadFindsNothing) {
  std::atomic<bool> stop{false};
  std::atomic<int> lookups{0};
  std::thread looker([&] {
    while (!stop.load()) {
      platform::gfx::FontFile f;
      EXPECT_EQ(platform::gfx::FindFontFile(u"Times New Roman", 700, true, &f), S_OK);
      ++lookups;
    }
  });
  while (lookups.load() == 0) std::this_thread::yield();
  // The check stops every thread while it runs: the looker is given time
  // between checks, each time a little more, so that the checks fall at many
  // points of its lookups.
  constexpr int kChecks = 80;
  int reported = 0;
  for (int check = 0; check < kChecks; ++check) {
    std::this_thread::sleep_for(std::chrono::microseconds(100 + 53 * check));
    reported += __lsan_do_recoverable_leak_check() != 0;
  }
  stop = true;
  looker.join();
  EXPECT_EQ(reported, 0) << "of " << kChecks << " checks taken during " << lookups.load() << " lookups";
}

// What a lookup gets from fontconfig is freed by the lookup, whichever way it
// goes: the query pattern is seen by the check itself, the match (made with
// the check paused) is watched until it is freed.
TEST(FontFaces, ALookupFreesWhatItGetsFromFontconfig) {
  struct Lookup {
    std::u16string_view face;
    int weight;
    bool italic;
  };
  constexpr Lookup kLookups[] = {{u"Arial", 400, false}, {u"Times New Roman", 700, true}, {u"", 0, false},
                                 {u"No Such Face 12345", 400, false}};
  for (const Lookup& lookup : kLookups) {
    platform::gfx::FontFile f;
    ASSERT_EQ(platform::gfx::FindFontFile(lookup.face, lookup.weight, lookup.italic, &f), S_OK);
    EXPECT_EQ(platform::WatchedBlocksNotFreed(), 0u) << "a match of " << platform::Utf16ToUtf8(lookup.face);
  }
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
}
#endif

}  // namespace
