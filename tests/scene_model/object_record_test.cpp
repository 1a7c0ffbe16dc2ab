// Object, scene, mesh and album records: old versions built byte by byte, the
// records' edge cases, the lists at their caps.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <new>

#include "byte_writer.h"
#include "platform/core/text.h"
#include "scene_model/album_records.h"
#include "scene_model/mesh_file_importer.h"
#include "scene_model/scene_record.h"

using namespace scene_model;

namespace {

std::vector<uint8_t> RecordBytes(CdxDataBase& record) {
  MemoryStream out;
  EXPECT_EQ(record.Write(&out, 0, nullptr), S_OK);
  return out.Bytes();
}

template <typename Record>
HRESULT ReadBytes(Record& record, const std::vector<uint8_t>& bytes) {
  MemoryStream in(bytes);
  return record.Read(&in, 0, nullptr);
}

std::vector<uint8_t> MaterialWithColour(uint32_t colour) {
  CdxDataMaterial m;
  m.SetFill(nullptr, &colour, nullptr, nullptr);
  return RecordBytes(m);
}

// A built-in-shape mesh record of version 2 (no subset names).
void OldMesh(Bytes& b, uint32_t code) {
  b.U32(format::kTagMesh).U32(2).U16(8);
  for (int i = 0; i < 16; ++i) b.U8(0);
  b.U32(code).F32(1).F32(1).F32(1).F32(1).Str(u"");
}

struct OldObject {
  uint32_t version;
  uint16_t subsetsDrawn;
  uint32_t flags;
  uint32_t extraFlags;
};

// An object record of an old version: group A, then mesh, material, two
// subset materials under the same key 3 (red first), no own text, no overlay.
std::vector<uint8_t> OldObjectBytes(const OldObject& o) {
  const bool narrow = o.version < 3;
  Bytes b;
  b.Header(format::kTagObject, o.version);
  b.Range(0.25f, 0.75f).Range(0.5f, 0.5f).Range(0, 0);
  b.U8(2);
  for (int i = 0; i < 9; ++i) b.Range(1, 1);
  b.U16(3).U16(1);
  narrow ? b.U8(uint8_t(o.subsetsDrawn)) : b.U16(o.subsetsDrawn);
  b.U32(7).U32(o.flags);
  if (o.version >= 4) b.U32(o.extraFlags);
  b.U64(1).U64(2).U64(3).Range(0, 0).Range(0, 0).Range(1, 1).U8(1).U8(0);
  b.U64(4).U64(5).U64(6).Range(1, 1).Range(1, 1).U8(0);
  b.U64(7).U64(8).U64(9).Range(-1, -1).Range(0, 0).Range(1, 1).U8(0).U8(1);
  b.Range(0, 0).U32(2).Range(0, 0).Range(0, 0).Range(0, 0).U8(0xFF);
  b.Str(u"Old");
  OldMesh(b, 0x10000000);
  b.Append(MaterialWithColour(0xFF00FF00u));
  narrow ? b.U8(2).U8(3) : b.U16(2).U16(3);
  b.Append(MaterialWithColour(0xFFFF0000u));
  narrow ? b.U8(3) : b.U16(3);
  b.Append(MaterialWithColour(0xFF0000FFu));
  b.U16(0);
  return b.Data();
}

TEST(ObjectRecordTest, OldVersionsRead) {
  const struct {
    OldObject fixture;
    uint16_t subsetsDrawn;
    uint32_t flags;
    int32_t tessellation;
  } cases[] = {
      {{1, 0xFF, 0x08, 0}, 0x00FF, 0x08, 0},                // one-byte count widened, not 0xFFFF
      {{2, 0xFF, 0x10, 0}, 0x00FF, 0x18, 0},                // no layer bit: main layer added
      {{3, 0x00FF, 0x28, 0}, 0x00FF, 0x28, 0},              // two-byte counts, no extra flags yet
      {{4, 0xFFFF, 0x300000, 0}, 0xFFFF, 0x300008, 10},     // maximum quality
      {{4, 0xFFFF, 0x300001, 1}, 0xFFFF, 0x300001, 100},    // highest tessellation wins
      {{4, 12, 0x100008, 0}, 12, 0x100008, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture.version);
    CdxDataObject object;
    ASSERT_EQ(ReadBytes(object, OldObjectBytes(c.fixture)), S_OK);
    EXPECT_EQ(object.values.subsetsDrawn, c.subsetsDrawn);
    EXPECT_EQ(object.values.objectFlags, c.flags);
    EXPECT_EQ(object.mesh.tessellationLevel, c.tessellation);
    EXPECT_EQ(object.values.position[0].minimum, 0.25f);
    EXPECT_EQ(object.values.baseQuantity, 3);
    EXPECT_EQ(object.values.childId, 7u);
    EXPECT_EQ(object.values.outroEffects[2], 9u);
    EXPECT_EQ(object.values.cycleCount, 2u);
    EXPECT_EQ(object.name, u"Old");
    EXPECT_EQ(object.mesh.GetSubsetCount(), 6);  // from the built-in table
    ASSERT_EQ(object.subsetMaterials.size(), 1u);
    EXPECT_EQ(object.subsetMaterials.at(3)->Fields().colour, 0xFFFF0000u);  // the first of key 3
    // Conditions and origin offsets arrived with version 5.
    EXPECT_TRUE(object.appearCondition.empty());
    EXPECT_EQ(object.values.originOffset[2].maximum, 0.0f);
    EXPECT_EQ(object.values.textAlignment[2], 2u);  // no overlay stored: defaults

    // Written again it is a version-5 record that reads back equal.
    const std::vector<uint8_t> again = RecordBytes(object);
    CdxDataObject back;
    ASSERT_EQ(ReadBytes(back, again), S_OK);
    EXPECT_EQ(back.Version(), 5u);
    EXPECT_EQ(RecordBytes(back), again);
  }
}

TEST(ObjectRecordTest, EveryTruncationOfAnOldRecordFails) {
  const std::vector<uint8_t> bytes = OldObjectBytes({2, 0xFF, 0x10, 0});
  for (size_t length = 0; length < bytes.size(); ++length) {
    CdxDataObject object;
    ASSERT_EQ(ReadBytes(object, {bytes.begin(), bytes.begin() + long(length)}), HR_SHORT_DATA) << length;
  }
  std::vector<uint8_t> newer = bytes;
  newer[4] = 6;
  CdxDataObject object;
  EXPECT_EQ(ReadBytes(object, newer), HR_NEWER_VERSION);
}

TEST(ObjectRecordTest, OverlayGroupOnlyWithAnOverlay) {
  CdxDataObject plain;
  const size_t plainSize = RecordBytes(plain).size();
  CdxDataObject withAlbum;
  withAlbum.values.overlayAlbumId = 4;
  withAlbum.values.textColour[1] = 0xFF123456u;
  withAlbum.fonts[2].Set(nullptr, 700, true, 3.0f);
  const std::vector<uint8_t> bytes = RecordBytes(withAlbum);
  EXPECT_GT(bytes.size(), plainSize + 100);
  CdxDataObject back;
  ASSERT_EQ(ReadBytes(back, bytes), S_OK);
  EXPECT_EQ(back.values.textColour[1], 0xFF123456u);
  EXPECT_EQ(back.fonts[2].Weight(), 700u);

  // Without an album or own text the overlay values are not stored.
  CdxDataObject hidden;
  hidden.values.textColour[1] = 0xFF123456u;
  ASSERT_EQ(ReadBytes(back, RecordBytes(hidden)), S_OK);
  EXPECT_EQ(back.values.textColour[1], 0xFF808080u);
}

TEST(ObjectRecordTest, SubsetMaterialsAtTheirCap) {
  CdxDataObject object;
  for (uint16_t key = 0; key <= kMaxStoredSubsetMaterials; ++key) object.MaterialForEdit(key);
  ASSERT_EQ(object.subsetMaterials.size(), 10001u);
  CdxDataObject back;
  ASSERT_EQ(ReadBytes(back, RecordBytes(object)), S_OK);
  EXPECT_EQ(back.subsetMaterials.size(), 10000u);
  EXPECT_EQ(back.subsetMaterials.count(10000), 0u);
}

TEST(ObjectRecordTest, CopyReplacesOverlayTextAndMaterials) {
  CdxDataObject source(uint32_t{0x10000000});
  source.MaterialForEdit(1);
  CdxDataObject target;
  const CdxDataText text;
  target.SetOwnText(&text);
  target.MaterialForEdit(5);
  target = source;
  EXPECT_FALSE(target.HasOwnText());
  EXPECT_EQ(target.subsetMaterials.size(), 1u);
  EXPECT_NE(target.FindMaterial(1), source.FindMaterial(1));
  EXPECT_EQ(RecordBytes(target), RecordBytes(source));
}

// An object made in zeroed memory.
class ZeroedObject {
 public:
  ZeroedObject() {
    std::memset(storage_, 0, sizeof storage_);
    object_ = new (storage_) CdxDataObject();
  }
  ~ZeroedObject() { object_->~CdxDataObject(); }
  ZeroedObject(const ZeroedObject&) = delete;
  ZeroedObject& operator=(const ZeroedObject&) = delete;
  CdxDataObject& get() { return *object_; }

 private:
  alignas(CdxDataObject) unsigned char storage_[sizeof(CdxDataObject)];
  CdxDataObject* object_;
};

// SameAs decides whether an undo snapshot may share an object with the one
// before: two objects whose saved bytes differ must never compare the same.
// The cases are made from the stored form itself, not from a list of fields:
// each byte of a saved object with every part (mesh, own and subset materials
// with pictures, overlay text and fonts, condition texts and variables) is
// changed in turn, read back, and gives an object that differs from the saved
// one in the field that byte belongs to, whatever fields the record has.
TEST(ObjectRecordTest, SameAsTellsApartEveryStoredDifference) {
  const std::u16string words = u"Word", line = u"Line", url = u"http://example.invalid/p.png";
  CdxDataObject rich(&words);
  rich.name = u"Name";
  rich.appearCondition = u"Appear";
  rich.appearVariable = u"AppearVar";
  rich.disappearCondition = u"Gone";
  rich.disappearVariable = u"GoneVar";
  CdxDataText text;
  text.SetLines(&line, &line, &line);
  ASSERT_EQ(rich.SetOverlayText(&text), S_OK);
  ASSERT_EQ(rich.SetMaterialColor(kOwnMaterialKey, 0x80FF0000u), S_OK);
  ASSERT_EQ(rich.SetMaterialPicture(kOwnMaterialKey, &url, static_cast<uint16_t>(SourceKind::Url)), S_OK);
  ASSERT_EQ(rich.SetMaterialColor(2, 0xFF00FF00u), S_OK);
  ASSERT_EQ(rich.SetMaterialPicture(2, &url, static_cast<uint16_t>(SourceKind::Url)), S_OK);
  for (CdxDataFont& font : rich.fonts) font.Set(&line, 700, true, 2.0f);

  const std::vector<uint8_t> saved = RecordBytes(rich);
  // SameAs compares the plain values byte for byte, padding too (a needless
  // copy at worst): objects made in zeroed memory leave no stray padding.
  const auto readInto = [](ZeroedObject& object, const std::vector<uint8_t>& bytes) {
    return ReadBytes(object.get(), bytes);
  };
  ZeroedObject original, again;
  ASSERT_EQ(readInto(original, saved), S_OK);
  ASSERT_EQ(RecordBytes(original.get()), saved);
  ASSERT_EQ(readInto(again, saved), S_OK);
  ASSERT_TRUE(original.get().SameAs(again.get()));  // else every case below would pass for nothing
  size_t changed = 0;
  for (size_t i = 0; i < saved.size(); ++i) {
    for (const uint8_t flip : {uint8_t{0x01}, uint8_t{0x40}}) {
      std::vector<uint8_t> bytes = saved;
      bytes[i] ^= flip;
      ZeroedObject other;
      if (FAILED(readInto(other, bytes)) || RecordBytes(other.get()) == saved) continue;  // damaged, or no change kept
      ++changed;
      EXPECT_FALSE(original.get().SameAs(other.get())) << "byte " << i << " of " << saved.size() << " ^ " << int(flip);
      EXPECT_FALSE(other.get().SameAs(original.get())) << "byte " << i << " of " << saved.size() << " ^ " << int(flip);
    }
  }
  // Most bytes are values: nearly every change must have been read and kept.
  EXPECT_GT(changed, saved.size());
}

TEST(ObjectRecordTest, ConstructorsSetTheMesh) {
  const std::u16string words = u"Hi " + std::u16string(kFieldMarkerPrefix) + u"?$Name=Ann>";
  CdxDataObject text(&words);
  EXPECT_TRUE(text.mesh.IsText3D());
  EXPECT_EQ(text.mesh.displayText, u"Hi Ann");
  EXPECT_EQ(text.mesh.hasTemplateVariables, 1);
  CdxDataObject cube(uint32_t{0x10000000});
  EXPECT_EQ(cube.mesh.SourceNumber(), 0x10000000u);
  EXPECT_EQ(cube.mesh.GetSubsetCount(), 6);
}

TEST(ObjectRecordTest, CreateFromMeshFile) {
  // Without a reader the object still comes, with its file source.
  RegisterMeshFileImporter(kMeshFileWavefront, nullptr);
  auto bare = CdxDataObject::CreateFromMeshFile(u"/m/teapot.obj", 1);
  EXPECT_EQ(bare->mesh.GetSourceKind(), SourceKind::File);
  EXPECT_TRUE(bare->subsetMaterials.empty());

  RegisterMeshFileImporter(kMeshFileWavefront, [](const std::u16string&, uint32_t, MeshSubsetInfo& out) {
    out.names = {u"lid", u"body"};
    out.importedMaterial = {0, 1};
    out.colours = {0, 0xFF102030u};
    out.specularColours = {0, 0xFFAABBCCu};
    out.specularPowers = {0, 30.0f};
    out.pictureFiles = {u"", u"wood.jpg"};
    return S_OK;
  });
  auto object = CdxDataObject::CreateFromMeshFile(u"/m/teapot.obj", 1);
  RegisterMeshFileImporter(kMeshFileWavefront, nullptr);
  EXPECT_EQ(object->mesh.GetSubsetCount(), 2);
  ASSERT_EQ(object->subsetMaterials.size(), 1u);
  const CdxDataMaterial& m = *object->subsetMaterials.at(1);
  EXPECT_EQ(m.Fields().colour, 0xFF102030u);
  EXPECT_EQ(m.Fields().lighting, 2);
  EXPECT_EQ(m.Fields().specularPower, 30.0f);
  EXPECT_EQ(m.Fields().specularColour, 0xFFAABBCCu);
  EXPECT_EQ(m.Picture().SourceText(), u"wood.jpg");
  EXPECT_EQ(m.Fields().tilingX, 1);
  EXPECT_EQ(m.Fields().tilingY, 1);
}

// Scenes ----------------------------------------------------------------------

std::unique_ptr<CdxDataObject> WithId(uint32_t id) {
  auto o = std::make_unique<CdxDataObject>();
  o->values.childId = id;
  return o;
}

TEST(SceneRecordTest, ObjectIds) {
  const struct {
    std::vector<uint32_t> ids;
    uint32_t next;
  } cases[] = {{{}, 1}, {{1, 2, 3}, 4}, {{1, 5, 9}, 3}, {{0, 0}, 2}, {{3, 4}, 2}};
  for (const auto& c : cases) {
    CdxDataScene scene;
    for (uint32_t id : c.ids) scene.AddObject(WithId(id), false);
    auto added = std::make_unique<CdxDataObject>();
    CdxDataObject* raw = added.get();
    ASSERT_EQ(scene.AddObject(std::move(added), true), S_OK);
    EXPECT_EQ(raw->values.childId, c.next);
  }
  CdxDataScene scene;
  EXPECT_EQ(scene.AddObject(nullptr, true), E_POINTER);
  EXPECT_EQ(scene.AddLight(nullptr), E_POINTER);
  scene.AddObject(WithId(0), false);
  EXPECT_EQ(scene.FindObjectById(0), nullptr);
  EXPECT_TRUE(scene.GetObjectNameById(0).empty());
}

TEST(SceneRecordTest, TakingAnIdAwayClearsLinks) {
  CdxDataScene scene;
  scene.AddObject(WithId(1), false);
  scene.AddObject(WithId(2), false);
  scene.AddObject(WithId(3), false);
  CdxDataObject* target = scene.ObjectList()[0].get();
  scene.ObjectList()[1]->values.backgroundChildId = {1, 0, 1};
  scene.ObjectList()[2]->values.backgroundChildId = {0, 1, 3};
  auto light = std::make_unique<CdxDataObject>();
  light->values.backgroundChildId = {1, 1, 1};
  CdxDataObject* lightRaw = light.get();
  scene.AddLight(std::move(light));

  // Removing a light touches no id.
  std::unique_ptr<CdxDataObject> removedLight;
  ASSERT_EQ(scene.RemoveObject(lightRaw, &removedLight), S_OK);
  EXPECT_EQ(removedLight.get(), lightRaw);
  EXPECT_EQ(scene.ObjectList()[1]->values.backgroundChildId[0], 1u);

  EXPECT_EQ(scene.UpdateObjectId(target, true), S_FALSE);
  EXPECT_EQ(scene.UpdateObjectId(target, false), S_OK);
  EXPECT_EQ(target->values.childId, 0u);
  EXPECT_EQ(scene.ObjectList()[1]->values.backgroundChildId, (std::array<uint32_t, 3>{0, 0, 0}));
  EXPECT_EQ(scene.ObjectList()[2]->values.backgroundChildId, (std::array<uint32_t, 3>{0, 0, 3}));
  EXPECT_TRUE(scene.ObjectList()[2]->IsModified());
  EXPECT_EQ(scene.UpdateObjectId(target, false), S_FALSE);
  EXPECT_EQ(scene.UpdateObjectId(target, true), S_OK);
  EXPECT_EQ(target->values.childId, 1u);

  // Removing a scene object takes its id away first.
  std::unique_ptr<CdxDataObject> removed;
  CdxDataObject* third = scene.ObjectList()[2].get();
  ASSERT_EQ(scene.RemoveObject(third, &removed), S_OK);
  EXPECT_EQ(removed->values.childId, 0u);
  EXPECT_EQ(scene.ObjectList().size(), 2u);
  removed->values.listFlag = 7;
  EXPECT_EQ(scene.RemoveObject(removed.get()), E_FAIL);
  EXPECT_EQ(scene.RemoveObject(nullptr), E_POINTER);
}

std::vector<uint8_t> OldScene(uint32_t version) {
  Bytes b;
  b.Header(format::kTagScene, version).U32(0xFF445566u).U32(0xFF010203u).U32(5).U16(0).U16(0);
  if (version > 2) {
    b.Header(format::kTagTexture, 2).U32(0).U32(0x1000002).U32(99);
    for (int i = 0; i < 8; ++i) b.F32(0.5f);
  }
  return b.Data();
}

TEST(SceneRecordTest, OldVersionsAndLayout) {
  for (uint32_t version : {1u, 2u, 3u}) {
    SCOPED_TRACE(version);
    CdxDataScene scene;
    ASSERT_EQ(ReadBytes(scene, OldScene(version)), S_OK);
    EXPECT_EQ(scene.ambientColour, 0xFF445566u);  // ambient comes first
    EXPECT_EQ(scene.backgroundColour, 0xFF010203u);
    EXPECT_EQ(scene.drawingOrderFlags, 5u);
    EXPECT_EQ(scene.Reflections().ReflectionDistance(), version > 2 ? 99u : 150u);
    EXPECT_EQ(scene.startRedrawInterval, 0u);
  }
  CdxDataScene scene;
  scene.laterAfterTime = 30;
  CdxDataScene back;
  ASSERT_EQ(ReadBytes(back, RecordBytes(scene)), S_OK);
  EXPECT_EQ(back.laterAfterTime, 30u);
  const std::vector<uint8_t> bytes = RecordBytes(scene);
  EXPECT_EQ(bytes[10], 0x11);  // ambient 0xFF111111 right after the header
  EXPECT_EQ(bytes[13], 0xFF);
  EXPECT_EQ(bytes[14], 0x00);  // then background 0xFF000000
}

// Meshes ----------------------------------------------------------------------

TEST(MeshRecordTest, ShapesAndVariables) {
  CdxDataMesh mesh;
  EXPECT_EQ(mesh.GetSourceKind(), SourceKind::GuidNumber);
  EXPECT_EQ(mesh.SourceNumber(), 0u);
  EXPECT_EQ(mesh.GetSubsetCount(), 2);

  mesh.SetShape(Guid{}, 0x102);
  float v = 0;
  mesh.GetVariable(&v);
  EXPECT_EQ(v, 0.5f);
  mesh.SetVariable(1.5f);
  EXPECT_EQ(mesh.shapeVariable, 0.99999f);
  mesh.SetVariable(-3.0f);
  EXPECT_EQ(mesh.shapeVariable, 0.00001f);
  mesh.SetShape(Guid{}, 0xF1000041);
  EXPECT_EQ(mesh.text3D, u"A");
  EXPECT_EQ(mesh.shapeVariable, 0.00001f);  // glyphs have no variable: the value stays
  EXPECT_EQ(mesh.GetSubsetCount(), 3);

  mesh.SetShape(Guid{}, 0x10000000);
  mesh.SetVariable(1.5f);
  EXPECT_EQ(mesh.shapeVariable, 1.5f);
  uint8_t has = 1;
  mesh.HasVariable(&has);
  EXPECT_EQ(has, 0);
  mesh.SetShape(Guid{}, 0x11000005);
  EXPECT_EQ(mesh.shapeVariable, 0.5f);
  mesh.SetVariable(1.5f);
  EXPECT_EQ(mesh.shapeVariable, 1.5f);  // the torus goes up to 1.99999

  ValueRange range;
  EXPECT_FALSE(GetBuiltInShapeVariable(0x10000000, nullptr, &range, 8, Guid{}));
  EXPECT_EQ(range.minimum, FLT_MIN);
  EXPECT_EQ(range.maximum, FLT_MAX);
  Guid other;
  other.Data1 = 1;
  EXPECT_EQ(GetBuiltInShapeSubsetCount(0x10000000, 8, other), kUnknownSubsetCount);
  EXPECT_EQ(GetBuiltInShapeSubsetCount(0x10000500, 8, Guid{}), kUnknownSubsetCount);
  MeshSubsetInfo info;
  GetSubsetNames(8, Guid{}, 0x11000004, info);
  EXPECT_EQ(info.names.size(), 7u);
  EXPECT_EQ(info.names[6], u"Basket Top");
}

TEST(MeshRecordTest, MeshFileKinds) {
  const struct {
    const char16_t* path;
    uint16_t kind;
  } cases[] = {{u"a/b.x", 258},  {u"C:\\m\\TEAPOT.OBJ", 259}, {u"m.pmdlx", 257},
               {u"m.obj.zip", 0}, {u"noextension", 0},        {u"", 0}};
  for (const auto& c : cases) EXPECT_EQ(GetMeshFileKind(c.path), c.kind) << platform::Utf16ToUtf8(c.path);
}

TEST(MeshRecordTest, SubsetNamesAndFont) {
  CdxDataMesh mesh;
  for (int i = 0; i < 12000; ++i) mesh.subsetInfo.names.push_back(u"n");
  EXPECT_EQ(mesh.GetSubsetCount(), 10000);
  CdxDataMesh back;
  ASSERT_EQ(ReadBytes(back, RecordBytes(mesh)), S_OK);
  EXPECT_EQ(back.subsetInfo.names.size(), 10000u);

  Bytes old;
  OldMesh(old, 0x10001003);
  ASSERT_EQ(ReadBytes(back, old.Data()), S_OK);
  EXPECT_TRUE(back.subsetInfo.names.empty());
  EXPECT_EQ(back.GetSubsetCount(), 3);

  // A 3D text mesh stores its font; once its source is a file it no longer does.
  CdxDataMesh text;
  text.SetShape(Guid{}, kShapeText3D);
  text.font.Set(nullptr, 700, false, 5.0f);
  const size_t withFont = RecordBytes(text).size();
  text.SetSourceFile(u"/m/a.x");
  EXPECT_LT(RecordBytes(text).size() + 10, withFont);
  EXPECT_EQ(text.font.Weight(), 700u);
  EXPECT_EQ(text.SetMeshFile(u"/m/a.zip", 0), E_FAIL);
}

// Albums ----------------------------------------------------------------------

TEST(AlbumRecordTest, StoredFormsAndDamage) {
  CdxDataTextureAlbum empty(7);
  Bytes expected;
  expected.Header(format::kTagTextureAlbum, 2).U8(7).Str(u"").U16(0);
  EXPECT_EQ(RecordBytes(empty), expected.Data());

  CdxDataTextureAlbum album(1);
  album.AddPictureFile(u"a.jpg");
  album.AddPictureUrl(u"   ");
  album.AddPictureFolder(u"/p");
  ASSERT_EQ(album.PictureList().size(), 3u);
  EXPECT_EQ(album.PictureList()[1]->GetSourceKind(), SourceKind::None);
  std::vector<uint8_t> bytes = RecordBytes(album);
  // Damage the second picture's tag: the first picture stays, the error comes back.
  const size_t second = RecordBytes(empty).size() + RecordBytes(*album.PictureList()[0]).size();
  bytes[second] = 'X';
  CdxDataTextureAlbum back;
  EXPECT_EQ(ReadBytes(back, bytes), TYPE_E_TYPEMISMATCH);
  EXPECT_EQ(back.PictureList().size(), 1u);

  CdxDataTextAlbum stories(2);
  stories.SetSecondText(u"kept");
  CdxDataText text;
  const std::u16string body = u"b";
  text.SetLines(nullptr, &body, nullptr);
  stories.AddText(text);
  CdxDataTextAlbum storiesBack;
  ASSERT_EQ(ReadBytes(storiesBack, RecordBytes(stories)), S_OK);
  EXPECT_EQ(storiesBack.SecondText(), u"kept");
  EXPECT_EQ(storiesBack.Id(), 2);
  ASSERT_EQ(storiesBack.TextList().size(), 1u);
  EXPECT_EQ(storiesBack.TextList()[0]->Body(), u"b");
}

}  // namespace
