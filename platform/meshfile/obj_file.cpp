/*
 * Reads Wavefront .obj text into material subsets and, when asked, into position, normal, texture
 * and corner lists, taking material values from the .mtl libraries it names. UnitReader turns
 * bytes of any supported encoding into UTF-16 units. LineReader cuts those units into keyword and
 * argument pieces. ObjReader acts on each piece and closes a subset whenever the group or material
 * changes. ExpandObjCorners later turns corner indices into vertices and is where index ranges are
 * checked.
 */
#include "platform/meshfile/obj_file.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <map>
#include <set>

#include "platform/core/blanks.h"
#include "platform/core/text.h"
#include "platform/meshfile/file_bytes.h"

namespace platform::meshfile {

void ObjImportLists::Clear() {
  positions.clear();
  normals.clear();
  texCoords.clear();
  corners.clear();
  groupFaceCounts.clear();
}

namespace {

// One line is handled in pieces of at most this many units; each piece counts
// as a line of its own, so a huge line costs no more memory than a short one.
constexpr size_t kMaxPiece = 4094;
// Corner tokens read from one face line.
constexpr size_t kMaxCorners = 4095;
// Bytes of all material libraries of one file together.
constexpr uint64_t kMaxLibraryBytes = uint64_t(64) << 20;

// Hands out the text as UTF-16 units, whatever its encoding: a 16-bit text
// after a byte-order mark, UTF-8 (with or without its mark), or else CP1252.
class UnitReader {
 public:
  explicit UnitReader(std::string_view bytes) : s_(bytes) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s_[i]); };
    // If both of the first two bytes are 0xFE or above, they are taken as a 16-bit byte-order
    // mark: exactly FE FF means big-endian, and any other such pair means little-endian.
    if (s_.size() >= 2 && byte(0) >= 0xFE && byte(1) >= 0xFE) {
      mode_ = byte(0) == 0xFE && byte(1) == 0xFF ? Mode::Utf16Be : Mode::Utf16Le;
      pos_ = 2;
      return;
    }
    if (s_.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) pos_ = 3;
    // The text after a UTF-8 mark must be valid UTF-8 throughout to be read as such; a single bad
    // byte sends the whole text to CP1252.
    if (platform::IsValidUtf8(s_.substr(pos_))) {
      mode_ = Mode::Utf8;
    } else {
      mode_ = Mode::Cp1252;
      // Each byte's CP1252 unit is looked up once here, so Next needs only a table read; a byte
      // the conversion gives nothing for becomes U+FFFD.
      for (int b = 0; b < 256; ++b) {
        const std::u16string u = platform::Cp1252ToUtf16(std::string(1, static_cast<char>(b)));
        cp1252_[b] = u.empty() ? u'\uFFFD' : u[0];
      }
    }
  }

  bool Next(char16_t& unit) {
    // The low surrogate of a character above U+FFFF is handed out on the call after its high one.
    if (pending_) {
      unit = pending_;
      pending_ = 0;
      return true;
    }
    if (pos_ >= s_.size()) return false;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s_[i]); };
    switch (mode_) {
      case Mode::Cp1252:
        unit = cp1252_[byte(pos_++)];
        return true;
      case Mode::Utf16Le:
      case Mode::Utf16Be:
        if (s_.size() - pos_ < 2) {
          pos_ = s_.size();  // an odd last byte is no unit
          return false;
        }
        unit = mode_ == Mode::Utf16Le ? char16_t(byte(pos_) | byte(pos_ + 1) << 8)
                                      : char16_t(byte(pos_) << 8 | byte(pos_ + 1));
        pos_ += 2;
        return true;
      case Mode::Utf8: {
        // The whole text was checked, so every sequence is complete.
        const unsigned char b = byte(pos_);
        char32_t c;
        size_t len;
        if (b < 0x80) c = b, len = 1;
        else if (b < 0xE0) c = b & 0x1F, len = 2;
        else if (b < 0xF0) c = b & 0x0F, len = 3;
        else c = b & 0x07, len = 4;
        // For example, C3 A9 starts with c = 0x03 and length 2, and gives 0x03 << 6 | 0x29 = 0xE9.
        for (size_t i = 1; i < len; ++i) c = c << 6 | (byte(pos_ + i) & 0x3F);
        pos_ += len;
        // U+1F600 becomes 0xF600 after the subtraction, so D83D is returned now and DE00 on the
        // next call.
        if (c >= 0x10000) {
          c -= 0x10000;
          unit = char16_t(0xD800 + (c >> 10));
          pending_ = char16_t(0xDC00 + (c & 0x3FF));
        } else {
          unit = char16_t(c);
        }
        return true;
      }
    }
    return false;
  }

 private:
  enum class Mode { Utf8, Cp1252, Utf16Le, Utf16Be };
  std::string_view s_;
  size_t pos_ = 0;
  Mode mode_ = Mode::Utf8;
  char16_t pending_ = 0;
  char16_t cp1252_[256] = {};
};

// A piece of a line, split into keyword and arguments.
struct Line {
  std::u16string_view keyword;
  std::u16string_view args;
};

class LineReader {
 public:
  explicit LineReader(std::string_view bytes) : units_(bytes) { buffer_.reserve(kMaxPiece + 1); }

  bool Next(Line& line) {
    for (;;) {
      buffer_.clear();
      char16_t c;
      bool any = false;
      while (buffer_.size() < kMaxPiece && units_.Next(c)) {
        any = true;
        // Tabs and line ends become blanks, so the parsing below splits on one character only.
        buffer_.push_back(c == u'\t' || c == u'\r' || c == u'\n' ? u' ' : c);
        if (c == u'\n') break;
      }
      if (!any) return false;
      // The added blank means the keyword search always finds a blank, so a keyword with no
      // arguments still gets an empty args view.
      buffer_.push_back(u' ');
      const std::u16string_view text(buffer_);
      const size_t start = text.find_first_not_of(u' ');
      // A piece of blanks only is skipped.
      if (start == std::u16string_view::npos) continue;
      const size_t blank = text.find(u' ', start);
      line.keyword = text.substr(start, blank - start);
      line.args = text.substr(blank + 1);
      // Only a piece whose keyword starts with "#" is dropped; later pieces of a long comment line
      // are read as lines of their own.
      if (line.keyword[0] == u'#') continue;
      return true;
    }
  }

 private:
  UnitReader units_;
  std::u16string buffer_;
};

// "%f %f %f": as many numbers as read, the rest 0.
template <size_t N>
std::array<float, N> ReadFloats(std::u16string_view s, size_t* read = nullptr) {
  std::array<float, N> v{};
  size_t n = 0;
  for (; n < N; ++n) {
    size_t used = 0;
    const double d = platform::ParseDouble(s, &used);
    if (used == 0) break;
    // For example, 1e40 is beyond the float range and is stored as +inf, which vertex lines then
    // refuse.
    v[n] = d > FLT_MAX ? HUGE_VALF : d < -FLT_MAX ? -HUGE_VALF : static_cast<float>(d);  // no undefined cast
    s.remove_prefix(used);
  }
  if (read) *read = n;
  return v;
}

// "%d": false when the text does not start with a number.
bool ReadInt(std::u16string_view& s, int64_t& value) {
  size_t used = 0;
  const long v = platform::ParseLong(s, &used, 10);
  if (used == 0) return false;
  value = v;
  s.remove_prefix(used);
  return true;
}

// Colour channel in 0..255: the value is limited to 0..1 first, so a negative
// or huge value cannot wrap when it becomes a byte.
uint32_t ToByte(float v) {
  if (!(v > 0)) return 0;  // also NaN
  if (v >= 1) return 255;
  // For example, 0.5 gives 127, since the product is truncated.
  return static_cast<uint32_t>(v * 255.0f);
}

// Packs as 0xRRGGBB in the low 24 bits; the caller adds alpha.
uint32_t PackRgb(const std::array<float, 3>& c) { return ToByte(c[0]) << 16 | ToByte(c[1]) << 8 | ToByte(c[2]); }

struct MaterialLibrary {
  std::map<std::u16string, uint32_t> diffuse;
  std::map<std::u16string, uint32_t> specular;
  std::map<std::u16string, float> power;
  std::map<std::u16string, float> opacity;
  std::map<std::u16string, std::u16string> picture;
};

void ReadLibrary(std::string_view bytes, MaterialLibrary& lib) {
  LineReader lines(bytes);
  Line line;
  std::u16string current;
  while (lines.Next(line)) {
    const std::u16string_view k = line.keyword;
    if (k == u"newmtl") {
      // Values on lines before any newmtl are stored under the empty name.
      current = platform::Trim(line.args);
    } else if (k == u"Kd" || k == u"Ks") {
      (k == u"Kd" ? lib.diffuse : lib.specular)[current] = PackRgb(ReadFloats<3>(line.args));
    } else if (k == u"Ns") {
      size_t read = 0;
      const auto v = ReadFloats<1>(line.args, &read);
      if (read) lib.power[current] = v[0];
    } else if (k == u"d") {
      std::u16string_view args = line.args;
      const std::u16string lower = platform::AsciiLower(args);
      const size_t halo = lower.find(u"-halo");
      // Skips past a "-halo" option found anywhere in the arguments, matched without regard to
      // case, so the number read is the one after it.
      if (halo != std::u16string::npos) args.remove_prefix(std::min(args.size(), halo + 5));
      size_t read = 0;
      const auto v = ReadFloats<1>(args, &read);
      if (read) lib.opacity[current] = v[0];
    } else if (k == u"map_Kd") {
      const std::u16string_view name = platform::Trim(line.args);
      if (!name.empty()) lib.picture[current] = std::u16string(name);
    }
  }
}

class ObjReader {
 public:
  ObjReader(const ObjReadRequest& request, std::vector<ObjSubset>& subsets)
      : request_(request), lists_(request.lists), subsets_(subsets) {
    ResetMaterial();
  }

  void Run() {
    LineReader lines(request_.bytes);
    Line line;
    while (lines.Next(line)) Handle(line);
    // The last subset is closed at the end of the text; without this, faces after the last g or
    // usemtl would be lost.
    CloseSubset();
  }

 private:
  void ResetMaterial() {
    material_ = ObjSubset{};
    alpha_ = 0xFF;
  }

  bool CloseSubset() {
    // A group or material with no faces gives no subset, and no group face count is recorded for
    // it.
    if (faces_ == 0) return false;
    if (lists_) lists_->groupFaceCounts.push_back(faces_);
    ObjSubset s = material_;
    s.name = group_;
    // For example, group "body" after the first usemtl red gives "body.1.red"; with no material,
    // the name is the group alone.
    if (!materialName_.empty()) {
      s.name += u'.';
      s.name += platform::ToU16(switches_);
      s.name += u'.';
      s.name += materialName_;
    }
    // Alpha comes from the material's opacity, replacing the colour's own alpha; specular is
    // always fully opaque.
    s.colour = alpha_ << 24 | (material_.colour & 0xFFFFFF);
    s.specular = 0xFF000000 | (material_.specular & 0xFFFFFF);
    subsets_.push_back(std::move(s));
    faces_ = 0;
    return true;
  }

  void Handle(const Line& line) {
    const std::u16string_view k = line.keyword;
    if (k == u"f") {
      Face(line.args);
    } else if (k == u"v" || k == u"vn") {
      if (!lists_) return;
      auto v = ReadFloats<3>(line.args);
      RefuseNonFinite(v);
      v[2] = -v[2];
      (k == u"v" ? lists_->positions : lists_->normals).push_back(v);
    } else if (k == u"vt") {
      if (!lists_) return;
      auto v = ReadFloats<2>(line.args);
      RefuseNonFinite(v);
      lists_->texCoords.push_back({v[0], 1.0f - v[1]});
    } else if (k == u"g") {
      // The switch counter restarts only when a group closes a subset with faces.
      if (CloseSubset()) switches_ = 0;
      group_ = platform::Trim(line.args);
      materialName_.clear();
    } else if (k == u"mtllib") {
      if (!request_.importMaterials) return;
      // A library named again is not read again, and all libraries together
      // stay within a budget: a small file could otherwise name a large one
      // on every line.
      const std::string path = ObjSiblingPath(request_.path, platform::Trim(line.args));
      // A path is recorded before it is read, so a library that failed to read is not tried again
      // either.
      if (!libraryPaths_.insert(path).second) return;
      std::string bytes;
      // The limit passed is what remains of the budget, so once the budget is spent any non-empty
      // library fails to read and is skipped.
      if (SUCCEEDED(ReadFileBytes(path, bytes, kMaxLibraryBytes - libraryBytes_))) {
        libraryBytes_ += bytes.size();
        ReadLibrary(bytes, library_);
      }
    } else if (k == u"usemtl") {
      if (!request_.importMaterials) return;
      UseMaterial(std::u16string(platform::Trim(line.args)));
    }
  }

  // A NaN or infinite coordinate ("nan", "inf", or beyond the float range)
  // would spoil the bounds of the whole mesh: the file is bad data.
  template <size_t N>
  static void RefuseNonFinite(const std::array<float, N>& v) {
    for (float c : v)
      if (!std::isfinite(c)) ThrowHr(HR_SHORT_DATA);
  }

  void UseMaterial(std::u16string name) {
    // Faces read so far close under the previous material before the new one takes effect.
    CloseSubset();
    materialName_ = std::move(name);
    // Each usemtl starts from defaults, so values the new material does not define are not carried
    // over from the previous one.
    ResetMaterial();
    const std::u16string& key = materialName_;
    if (auto it = library_.diffuse.find(key); it != library_.diffuse.end()) {
      material_.colour = 0xFF000000 | it->second;
      material_.imported = true;
    }
    if (auto it = library_.opacity.find(key); it != library_.opacity.end()) {
      const float scaled = it->second * 255.0f;
      // For example, d 0.5 gives 127.5 and then 127; values at or below 0, and NaN, give 0.
      alpha_ = !(scaled > 0) ? 0 : scaled >= 255 ? 255 : static_cast<uint32_t>(scaled);
    }
    if (auto it = library_.specular.find(key); it != library_.specular.end()) {
      material_.specular = 0xFF000000 | it->second;
      material_.imported = true;
    }
    if (auto it = library_.power.find(key); it != library_.power.end()) {
      material_.power = it->second;
      material_.imported = true;
    }
    if (auto it = library_.picture.find(key); it != library_.picture.end()) {
      material_.picture = it->second;
      material_.imported = true;
    }
    // The counter grows even for a name the libraries do not define, so repeated switches still
    // give distinct subset names.
    ++switches_;
  }

  // 1-based index as written, resolved against the list as read so far.
  static int32_t Resolve(int64_t index, size_t listSize) {
    // Positive indices are not checked against the list here; they are only clamped to fit in 32
    // bits.
    if (index >= 0) return static_cast<int32_t>(std::min<int64_t>(index, INT32_MAX));
    // Negative indices count back from the end of the list read so far: -1 with 5 positions gives
    // 5, while -7 reaches before the start and gives -1.
    const int64_t resolved = index + 1 + static_cast<int64_t>(listSize);
    return resolved > 0 ? static_cast<int32_t>(std::min<int64_t>(resolved, INT32_MAX)) : -1;
  }

  ObjCorner ParseCorner(std::u16string_view token) const {
    ObjCorner c;
    int64_t p = 0, t = 0, n = 0;
    // A token that does not start with a number gives all zeros, and ExpandObjCorners later
    // rejects its position.
    if (!ReadInt(token, p)) return c;
    const size_t slash = token.find(u'/');
    if (slash != std::u16string_view::npos) {
      std::u16string_view rest = token.substr(slash + 1);
      int64_t a = 0, b = 0;
      std::u16string_view afterA = rest;
      // Handles "p/t" and "p/t/n"; the else branch covers "p//n", where the texture index is
      // absent.
      if (ReadInt(afterA, a)) {
        t = a;
        if (!afterA.empty() && afterA[0] == u'/') {
          afterA.remove_prefix(1);
          if (ReadInt(afterA, b)) n = b;
        }
      } else if (!rest.empty() && rest[0] == u'/') {
        rest.remove_prefix(1);
        if (ReadInt(rest, b)) n = b;
      }
    }
    c.position = Resolve(p, lists_->positions.size());
    c.texCoord = Resolve(t, lists_->texCoords.size());
    c.normal = Resolve(n, lists_->normals.size());
    return c;
  }

  void Face(std::u16string_view args) {
    // Corner tokens are separated by blanks.
    std::vector<std::u16string_view>& tokens = tokens_;
    tokens.clear();
    size_t pos = 0;
    while (tokens.size() < kMaxCorners) {
      const size_t start = args.find_first_not_of(u' ', pos);
      if (start == std::u16string_view::npos) break;
      size_t end = args.find(u' ', start);
      if (end == std::u16string_view::npos) end = args.size();
      tokens.push_back(args.substr(start, end - start));
      pos = end;
    }
    // Fewer than three corners make no face, for the counting studio as for
    // the player, so both see the same subsets.
    if (tokens.size() < 3) return;
    if (!lists_) {
      // Without lists, only whether a subset has any face matters, so one count per face line is
      // enough; with lists, faces_ counts triangles for groupFaceCounts.
      ++faces_;
      return;
    }
    const ObjCorner first = ParseCorner(tokens[0]);
    ObjCorner previous = ParseCorner(tokens[1]);
    // The polygon is split as a fan around its first corner: n corners give n - 2 triangles, so
    // four corners give two.
    for (size_t i = 2; i < tokens.size(); ++i) {
      const ObjCorner current = ParseCorner(tokens[i]);
      // Each triangle is stored as first, current, previous, the reverse of its order in the file,
      // which goes with the negated z.
      lists_->corners.insert(lists_->corners.end(), {first, current, previous});
      ++faces_;
      previous = current;
    }
  }

  const ObjReadRequest& request_;
  ObjImportLists* lists_;
  std::vector<ObjSubset>& subsets_;
  MaterialLibrary library_;
  std::set<std::string> libraryPaths_;
  uint64_t libraryBytes_ = 0;
  std::u16string group_;
  std::u16string materialName_;
  int switches_ = 0;
  int32_t faces_ = 0;
  ObjSubset material_;
  uint32_t alpha_ = 0xFF;
  std::vector<std::u16string_view> tokens_;
};

}  // namespace

HRESULT ReadObj(const ObjReadRequest& request, std::vector<ObjSubset>& subsets) {
  return HrGuard(
      [&] {
        ObjReader reader(request, subsets);
        reader.Run();
      },
      E_UNEXPECTED);
}

std::string ObjSiblingPath(const std::string& objPath, std::u16string_view name) {
  const size_t cut = objPath.find_last_of("/\\");
  // For example, "C:\m\a.obj" with "lib\x.mtl" gives "C:/m/lib/x.mtl"; an .obj path with no
  // separator gives the name alone.
  std::string path = cut == std::string::npos ? std::string() : objPath.substr(0, cut + 1);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::string tail = platform::Utf16ToUtf8(name);
  for (char& c : tail) {
    if (c == '\\') c = '/';
  }
  return path + tail;
}

HRESULT ExpandObjCorners(const ObjImportLists& lists, std::vector<ObjVertex>& vertices) {
  vertices.clear();
  return HrGuard(
      [&]() -> HRESULT {
        vertices.reserve(lists.corners.size());
        for (const ObjCorner& c : lists.corners) {
          if (c.position < 1 || size_t(c.position) > lists.positions.size()) return E_UNEXPECTED;
          if (c.normal < 0 || size_t(c.normal) > lists.normals.size()) return E_UNEXPECTED;
          if (c.texCoord < 0 || size_t(c.texCoord) > lists.texCoords.size()) return E_UNEXPECTED;
          ObjVertex v;
          v.position = lists.positions[c.position - 1];
          if (c.normal) v.normal = lists.normals[c.normal - 1];
          if (c.texCoord) v.texCoord = lists.texCoords[c.texCoord - 1];
          vertices.push_back(v);
        }
        return S_OK;
      },
      E_UNEXPECTED);
}

}  // namespace platform::meshfile
