/*
 * Tests the OBJ reader. ReadObj turns the bytes of a file into subsets: one per group, or one per
 * group and material switch when materials are imported. When lists are asked for, it also fills
 * positions, normals, texture coordinates, triangle corners and face counts. ExpandObjCorners then
 * turns corners into vertices, refusing any index outside its list. ObjSiblingPath and
 * ReadFileBytes resolve library paths and enforce size caps. Each test gets its own temporary
 * directory, and Read always names "model.obj" inside it, so mtllib names resolve against files
 * that Write put there.
 */
#include "platform/meshfile/obj_file.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/meshfile/file_bytes.h"

namespace {

using platform::meshfile::ObjCorner;
using platform::meshfile::ObjImportLists;
using platform::meshfile::ObjReadRequest;
using platform::meshfile::ObjSubset;
using platform::meshfile::ReadObj;
using namespace std::string_literals;

class ObjFile : public ::testing::Test {
 protected:
  // The directory is named after the test, so tests never see each other's files. It is removed
  // after each test.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("meshfile_obj_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Binary mode writes CR, NUL and other bytes unchanged, which the encoding tests depend on.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // The bytes are passed in memory, and the path serves only to find libraries. A null list
  // pointer runs the counting reader, which produces subsets but reads no geometry.
  std::vector<ObjSubset> Read(const std::string& text, bool materials, ObjImportLists* lists = nullptr,
                              HRESULT expected = S_OK) {
    ObjReadRequest request;
    request.bytes = text;
    request.path = (dir_ / "model.obj").string();
    request.importMaterials = materials;
    request.lists = lists;
    std::vector<ObjSubset> subsets;
    EXPECT_EQ(ReadObj(request, subsets), expected);
    return subsets;
  }

  std::filesystem::path dir_;
};

// Groups and material switches, no normals, no texture coordinates.
const std::string kGroups =
    "mtllib colours.mtl\n"
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
    "g cube\nusemtl red\nf 1 2 3\nf 1 3 4\n"
    "usemtl blue\nf 1 2 3 4\n"
    "g ball\nusemtl green\nf 4 3 2\n";

// Three materials. Blue has blanks around a backslash texture path, and green has a diffuse colour
// outside 0..1 and a "d -halo" line.
const std::string kLibrary =
    "newmtl red\nKd 1 0 0\n"
    "newmtl blue\nKd 0 0 1\nKs 0.5 0.5 0.5\nNs 20\nd 0.5\nmap_Kd  tex\\blue.png  \n"
    "newmtl green\nKd -0.5 2 0.5\nd -HALO 0.25\n";

TEST_F(ObjFile, GroupsAndMaterialSwitchesMakeSubsets) {
  Write("colours.mtl", kLibrary);
  ObjImportLists lists;
  const std::vector<ObjSubset> s = Read(kGroups, true, &lists);
  ASSERT_EQ(s.size(), 3u);
  // A subset with a material is named group.ordinal.material, and the ordinal counts the material
  // switches within the group.
  EXPECT_EQ(s[0].name, u"cube.1.red");
  EXPECT_EQ(s[1].name, u"cube.2.blue");
  EXPECT_EQ(s[2].name, u"ball.1.green");

  // Red gives only Kd. The specular colour stays white and the power stays 100.
  EXPECT_EQ(s[0].colour, 0xFFFF0000u);
  EXPECT_EQ(s[0].specular, 0xFFFFFFFFu);
  EXPECT_EQ(s[0].power, 100.0f);
  EXPECT_TRUE(s[0].imported);
  EXPECT_TRUE(s[0].picture.empty());

  // Worked through: d 0.5 gives 0.5 × 255 = 127.5, which becomes 0x7F, and Ks 0.5 likewise gives
  // 0x7F. For green, -0.5 → 0, 2 → 1 → 0xFF, 0.5 → 0x7F, and alpha 0.25 × 255 = 63.75 → 0x3F.
  EXPECT_EQ(s[1].colour, 0x7F0000FFu);  // d 0.5
  EXPECT_EQ(s[1].specular, 0xFF7F7F7Fu);
  EXPECT_EQ(s[1].power, 20.0f);
  // The blanks around the texture name are dropped, but the backslash is kept.
  EXPECT_EQ(s[1].picture, u"tex\\blue.png");
  // Kd -0.5 2 0.5: each channel limited to 0..1 before it becomes a byte.
  EXPECT_EQ(s[2].colour, 0x3F00FF7Fu);  // d -halo 0.25 gives alpha 63

  // Triangles per subset: two for red, two from the fanned quad for blue, one for green. That
  // makes 5 triangles, or 15 corners.
  EXPECT_EQ(lists.groupFaceCounts, (std::vector<int32_t>{2, 2, 1}));
  EXPECT_EQ(lists.positions.size(), 4u);
  EXPECT_TRUE(lists.normals.empty());
  EXPECT_TRUE(lists.texCoords.empty());
  EXPECT_EQ(lists.corners.size(), 15u);
}

TEST_F(ObjFile, WithoutMaterialImportOneSubsetPerGroup) {
  Write("colours.mtl", kLibrary);
  // The usemtl lines no longer split the groups, so the cube's red and blue faces share one
  // subset.
  const std::vector<ObjSubset> s = Read(kGroups, false);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].name, u"cube");
  EXPECT_EQ(s[1].name, u"ball");
  for (const ObjSubset& x : s) {
    EXPECT_EQ(x.colour, 0xFFFFFFFFu);
    EXPECT_FALSE(x.imported);
  }
  // Faces without any group: one unnamed default subset.
  const std::vector<ObjSubset> plain = Read("v 0 0 0\nf 1 1 1\n", true);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].name, u"");
  EXPECT_EQ(plain[0].power, 100.0f);
}

TEST_F(ObjFile, MissingLibraryKeepsDefaults) {
  // A library that cannot be opened leaves the names as they are, with the default colour and
  // imported set to false.
  const std::vector<ObjSubset> s = Read(kGroups, true);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[1].name, u"cube.2.blue");
  EXPECT_EQ(s[1].colour, 0xFFFFFFFFu);
  EXPECT_FALSE(s[1].imported);
}

TEST_F(ObjFile, FaceCornersFanOutAndResolveNegativeIndices) {
  ObjImportLists lists;
  std::string text;
  for (int i = 0; i < 10; ++i) text += "v " + std::to_string(i) + " 0 1\n";
  // A polygon is fanned from its first corner, and each triangle is reversed. Corners 1 4 7 10
  // give (1,7,4) and (1,10,7). With 10 positions, -1 -2 -3 resolve to 10 9 8 and become (10,8,9).
  text += "f 1/2/3 4/5/6 7/8/9 10/11/12\n"
          "f -1 -2 -3\n"
          "f 1//7 2/8 3/9/\n";
  Read(text, false, &lists);
  auto p = [&](size_t i) { return lists.corners[i].position; };
  ASSERT_EQ(lists.corners.size(), 12u);
  EXPECT_EQ((std::vector<int32_t>{p(0), p(1), p(2), p(3), p(4), p(5)}), (std::vector<int32_t>{1, 7, 4, 1, 10, 7}));
  // In "1/2/3" the order is position/texture/normal, so the texture coordinate is 2 and the normal
  // is 3.
  EXPECT_EQ(lists.corners[0].normal, 3);
  EXPECT_EQ(lists.corners[0].texCoord, 2);
  EXPECT_EQ((std::vector<int32_t>{p(6), p(7), p(8)}), (std::vector<int32_t>{10, 8, 9}));
  const ObjCorner& a = lists.corners[9];   // 1//7
  const ObjCorner& b = lists.corners[11];  // 2/8
  const ObjCorner& c = lists.corners[10];  // 3/9/
  // A missing texture coordinate or normal is stored as 0, which is not a valid index.
  EXPECT_EQ((std::vector<int32_t>{a.position, a.texCoord, a.normal}), (std::vector<int32_t>{1, 0, 7}));
  EXPECT_EQ((std::vector<int32_t>{b.position, b.texCoord, b.normal}), (std::vector<int32_t>{2, 8, 0}));
  EXPECT_EQ((std::vector<int32_t>{c.position, c.texCoord, c.normal}), (std::vector<int32_t>{3, 9, 0}));
  EXPECT_EQ(lists.groupFaceCounts, (std::vector<int32_t>{4}));
  // z changes sign for the left-handed system.
  EXPECT_EQ(lists.positions[3][2], -1.0f);
}

TEST_F(ObjFile, LinesWithFewerThanThreeCornersAreNoFaces) {
  // The group "lines" holds only a point and a line: neither the counting
  // reader nor the geometry reader may give it a subset.
  const std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\ng lines\nf 1\nf 1 2\ng tri\nf 1 2 3\n";
  // The same text is read twice, once to count subsets and once to build the lists, because the
  // two paths must agree.
  ObjImportLists lists;
  const std::vector<ObjSubset> counted = Read(text, false);
  const std::vector<ObjSubset> built = Read(text, false, &lists);
  ASSERT_EQ(counted.size(), 1u);
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(counted[0].name, u"tri");
  EXPECT_EQ(lists.groupFaceCounts, (std::vector<int32_t>{1}));
}

TEST_F(ObjFile, NonFiniteCoordinatesAreBadData) {
  const std::string face = "g g\nf 1 2 3\n";
  const char* bad[] = {
      "v nan 0 0\nv 1 0 0\nv 0 1 0\n",   "v 0 0 0\nv 1 inf 0\nv 0 1 0\n",
      "v 0 0 0\nv 1 0 0\nv 0 1 -Infinity\n", "v 1e39 0 0\nv 1 0 0\nv 0 1 0\n",  // beyond a float
      "v 0 0 1e999\nv 1 0 0\nv 0 1 0\n",   "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn NaN 0 1\n",
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 inf\n",
  };
  for (const char* lines : bad) {
    ObjImportLists lists;
    // Any non-finite or overflowing v, vn or vt value fails the geometry read with HR_SHORT_DATA.
    Read(lines + face, false, &lists, HR_SHORT_DATA);
    // Counting subsets reads no coordinates, so the studio still lists the group.
    EXPECT_EQ(Read(lines + face, false).size(), 1u) << lines;
  }
  // The extremes of the float range and values too small for it are numbers.
  ObjImportLists lists;
  // 1e-60 is below the float range and becomes 0; 3.4e38 is still a float.
  Read("v 3.4e38 -3.4e38 1e-60\nv 1 0 0\nv 0 1 0\n" + face, false, &lists);
  ASSERT_EQ(lists.positions.size(), 3u);
  EXPECT_EQ(lists.positions[0][0], 3.4e38f);
  EXPECT_EQ(lists.positions[0][2], 0.0f);
}

TEST_F(ObjFile, TextEncodings) {
  const struct {
    const char* what;
    std::string bytes;
    std::u16string name;
  } cases[] = {
      {"UTF-8", "g caf\xC3\xA9\nv 1.5 0 0\nf 1 1 1\n", u"caf\u00E9"},
      {"UTF-8 with mark", "\xEF\xBB\xBFg caf\xC3\xA9\nv 1.5 0 0\nf 1 1 1\n", u"caf\u00E9"},
      {"CP1252", "g caf\xE9 \x80\nv 1.5 0 0\nf 1 1 1\n", u"caf\u00E9 \u20AC"},
      {"UTF-16LE", "\xFF\xFEg\0 \0\xE9\0\n\0v\0 \0001\0.\0005\0\n\0f\0 \0001\0 \0001\0 \0001\0"s, u"\u00E9"},
      {"UTF-16BE", "\xFE\xFF\0g\0 \0\xE9\0\n\0v\0 \0001\0.\0005\0\n\0f\0 \0001\0 \0001\0 \0001"s, u"\u00E9"},
      {"tabs and CR", "g\tname\r\nv 1.5\t0 0\r\nf 1 1 1\r\n", u"name"},
  };
  for (const auto& c : cases) {
    ObjImportLists lists;
    const std::vector<ObjSubset> s = Read(c.bytes, false, &lists);
    ASSERT_EQ(s.size(), 1u) << c.what;
    EXPECT_EQ(s[0].name, c.name) << c.what;
    ASSERT_EQ(lists.positions.size(), 1u) << c.what;
    EXPECT_EQ(lists.positions[0][0], 1.5f) << c.what;
  }
}

TEST_F(ObjFile, DecimalCommaLocaleChangesNoNumber) {
  // The current locale is saved and restored before any assertion, so a failing check never leaves
  // the comma locale in place for later tests.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
    // Build the locale beside the test when the system has none installed.
    const std::string cmd = "localedef -i de_DE -f UTF-8 '" + (dir_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == 0) {
      setenv("LOCPATH", dir_.c_str(), 1);
      std::setlocale(LC_ALL, "de_DE.UTF-8");
    }
  }
  const bool comma = std::string(std::localeconv()->decimal_point) == ",";
  ObjImportLists lists;
  if (comma) Read("v 1.5 -2.25 0.125\nvt 0.5 0.25\n", false, &lists);
  std::setlocale(LC_ALL, saved.c_str());
  unsetenv("LOCPATH");
  if (!comma) GTEST_SKIP() << "no decimal-comma locale available";
  ASSERT_EQ(lists.positions.size(), 1u);
  // The numbers still parse with a point. z is negated, and the texture v becomes 1 - 0.25 = 0.75.
  EXPECT_EQ(lists.positions[0], (std::array<float, 3>{1.5f, -2.25f, -0.125f}));
  EXPECT_EQ(lists.texCoords[0], (std::array<float, 2>{0.5f, 0.75f}));
}

TEST_F(ObjFile, KeywordsAreExactAndLongLinesComeInPieces) {
  // "G" and "F" are no keywords, comments are skipped, and a line longer
  // than a piece ends the group name at the piece's end.
  const std::string longName(5000, 'a');
  // "G upper" opens no group and "F 1 1 1" is no face, so the only subset is the long-named group
  // with its one face.
  const std::string text = "# f 1 1 1\nG upper\nv 0 0 0\nF 1 1 1\ng " + longName + "\nf 1 1 1\n";
  const std::vector<ObjSubset> s = Read(text, false);
  ASSERT_EQ(s.size(), 1u);
  // The 5000-character name is cut to the 4092 characters that the first piece of the line holds.
  EXPECT_EQ(s[0].name, std::u16string(4092, u'a'));
}

TEST_F(ObjFile, BinaryGarbageIsReadAsText) {
  // Bytes that are no text are lines like any others: the lines after them
  // still count, in 8-bit text and after a 16-bit byte-order mark.
  std::string garbage;
  // A fixed pattern of bytes, so every run reads the same garbage.
  for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 7919) % 251));
  const std::string tail = "\nv 1 2 3\nv 4 5 6\nv 7 8 9\ng last\nf -3 -2 -1\n";
  std::string wideTail;
  // Each ASCII byte followed by a zero byte is its UTF-16LE form, to match the mark in front.
  for (char c : tail) wideTail += {c, '\0'};
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"8-bit", garbage + tail},
      {"a face line of garbage", "f " + garbage + tail},
      {"16-bit", "\xFF\xFE" + garbage + wideTail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ObjImportLists lists;
    const std::vector<ObjSubset> subsets = Read(c.bytes, true, &lists);
    ASSERT_GE(lists.positions.size(), 3u);
    const int32_t count = static_cast<int32_t>(lists.positions.size());
    EXPECT_EQ(lists.positions[size_t(count) - 3], (std::array<float, 3>{1, 2, -3}));
    EXPECT_EQ(lists.positions[size_t(count) - 1], (std::array<float, 3>{7, 8, -9}));
    ASSERT_FALSE(subsets.empty());
    EXPECT_TRUE(subsets.back().name.starts_with(u"last"));
    ASSERT_GE(lists.corners.size(), 3u);
    std::vector<int32_t> last;
    // The garbage may itself have produced positions. That is why the last face's -3 -2 -1 are
    // checked against the total count and not against fixed numbers; they are sorted because
    // fanning reverses the order.
    for (size_t i = lists.corners.size() - 3; i < lists.corners.size(); ++i) last.push_back(lists.corners[i].position);
    std::sort(last.begin(), last.end());
    EXPECT_EQ(last, (std::vector<int32_t>{count - 2, count - 1, count}));
    // Whatever the garbage made of faces is either usable or refused, never read outside the lists.
    std::vector<platform::meshfile::ObjVertex> vertices;
    const HRESULT hr = platform::meshfile::ExpandObjCorners(lists, vertices);
    EXPECT_TRUE(hr == S_OK || hr == E_UNEXPECTED);
  }
}

TEST_F(ObjFile, CornersExpandOnlyWithinTheirLists) {
  // Three positions, one normal and one texture coordinate. That makes normal or texture index 2
  // and -2 out of range.
  const std::string head = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvt 0.25 0.75\n";
  const struct {
    const char* face;
    HRESULT hr;
  } cases[] = {
      {"f 1/1/1 2 3/1", S_OK},
      {"f -3/-1/-1 -2 -1", S_OK},
      {"f x 2 3", E_UNEXPECTED},        // no number: position 0
      {"f 0 2 3", E_UNEXPECTED},
      {"f 4 2 3", E_UNEXPECTED},
      {"f -4 2 3", E_UNEXPECTED},       // before the first position
      {"f 1//2 2 3", E_UNEXPECTED},     // only one normal
      {"f 1/-2 2 3", E_UNEXPECTED},     // only one texture coordinate
      {"f 99999999999 2 3", E_UNEXPECTED},
      {"f -99999999999 2 3", E_UNEXPECTED},
  };
  for (const auto& c : cases) {
    ObjImportLists lists;
    Read(head + c.face + "\n", false, &lists);
    std::vector<platform::meshfile::ObjVertex> vertices;
    EXPECT_EQ(platform::meshfile::ExpandObjCorners(lists, vertices), c.hr) << c.face;
    if (c.hr == S_OK) {
      ASSERT_EQ(vertices.size(), 3u);
      // The normal (0,0,1) is stored with its z negated, and the texture v 0.75 becomes 0.25.
      EXPECT_EQ(vertices[0].normal[2], -1.0f) << c.face;
      EXPECT_EQ(vertices[0].texCoord[1], 0.25f) << c.face;
      // After the reversal, vertices[1] is the face's third corner, which has no normal.
      EXPECT_EQ(vertices[1].normal[2], 0.0f) << c.face;  // no normal: zeros
    }
  }
}

TEST_F(ObjFile, LibraryPathsAcceptBothSeparators) {
  // The library name is joined to the folder of the OBJ file, with backslashes turned into '/'. An
  // OBJ with no folder gives the name alone.
  EXPECT_EQ(platform::meshfile::ObjSiblingPath("C:\\m\\a.obj", u"lib.mtl"), "C:/m/lib.mtl");
  EXPECT_EQ(platform::meshfile::ObjSiblingPath("dir/a.obj", u"sub\\x.mtl"), "dir/sub/x.mtl");
  EXPECT_EQ(platform::meshfile::ObjSiblingPath("a.obj", u"x.mtl"), "x.mtl");
}

TEST_F(ObjFile, ALibraryNamedOnManyLinesIsOpenedOnce) {
  Write("colours.mtl", kLibrary);
  std::string text;
  // 200 lines that alternate between two spellings of the same file.
  for (int i = 0; i < 200; ++i) text += i % 2 ? "mtllib colours.mtl\n" : "mtllib ./colours.mtl\n";
  text += kGroups;
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // Closes are watched too: identical events in a row would be merged into one.
  ASSERT_GE(::inotify_add_watch(watch, (dir_ / "colours.mtl").c_str(), IN_OPEN | IN_CLOSE), 0);
  const std::vector<ObjSubset> s = Read(text, true);
  int opens = 0;
  alignas(inotify_event) char buffer[4096];
  // The descriptor is non-blocking, so the loop ends once the queue is empty. Events vary in
  // length: each one is a header followed by len bytes of name.
  for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      opens += (event->mask & IN_OPEN) != 0;
      at += ssize_t(sizeof(inotify_event) + event->len);
    }
  }
  ::close(watch);
  // A single open would be counted per spelling, so more than 2 means the library was reopened for
  // repeated names.
  EXPECT_LE(opens, 2);  // "colours.mtl" and "./colours.mtl" name it differently
  ASSERT_EQ(s.size(), 3u);
  EXPECT_TRUE(s[0].imported);
}

TEST_F(ObjFile, LibrariesAndMeshFilesHaveASizeCap) {
  // A library beyond the budget of all libraries is passed over unread.
  const std::string big = Write("big.mtl", "newmtl huge\nKd 0 1 0\n");
  // The big library is 64 MiB plus one byte; it is skipped, so "huge" stays unimported while the
  // later library still supplies "red".
  std::filesystem::resize_file(big, (uintmax_t(64) << 20) + 1);
  Write("colours.mtl", kLibrary);
  const std::vector<ObjSubset> s =
      Read("mtllib big.mtl\nmtllib colours.mtl\nv 0 0 0\ng a\nusemtl huge\nf 1 1 1\nusemtl red\nf 1 1 1\n", true);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_FALSE(s[0].imported);
  EXPECT_TRUE(s[1].imported);

  // Mesh files larger than the cap are refused before anything is read.
  const std::string huge = Write("huge.obj", "v 0 0 0\n");
  std::filesystem::resize_file(huge, platform::meshfile::kMaxMeshFileBytes + 1);
  std::string bytes;
  // The file is refused with E_OUTOFMEMORY, and the output stays empty.
  EXPECT_EQ(platform::meshfile::ReadFileBytes(huge, bytes), E_OUTOFMEMORY);
  EXPECT_TRUE(bytes.empty());
  // The limit is inclusive: 10 bytes pass a limit of 10 and fail a limit of 9.
  EXPECT_EQ(platform::meshfile::ReadFileBytes(Write("ten.obj", "0123456789"), bytes, 9), E_OUTOFMEMORY);
  EXPECT_EQ(platform::meshfile::ReadFileBytes(Write("ten.obj", "0123456789"), bytes, 10), S_OK);
}

TEST_F(ObjFile, OneLineOf100MegabytesIsReadInPieces) {
  std::string text = "v";
  text.reserve(100u << 20);
  while (text.size() < (100u << 20)) text += " 1.25 2 3";
  const std::string path = Write("long.obj", text);
  // The text is freed before the file is read back, so the two 100 MiB copies are never held at
  // the same time.
  text.clear();
  text.shrink_to_fit();
  std::string bytes;
  ASSERT_EQ(platform::meshfile::ReadFileBytes(path, bytes), S_OK);
  ObjImportLists lists;
  const std::vector<ObjSubset> s = Read(bytes, true, &lists);
  // Only the first three numbers of the line make a position. There are no faces, so there are no
  // subsets.
  EXPECT_TRUE(s.empty());
  ASSERT_EQ(lists.positions.size(), 1u);
  EXPECT_EQ(lists.positions[0][0], 1.25f);
}

}  // namespace
