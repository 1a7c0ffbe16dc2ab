// Record copies: shared embedded bytes, independence from the source, and
// copies that move into another document.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene_model/data_file.h"
#include "scene_model/record_copies.h"
#include "scene_model/record_copy.h"

using namespace scene_model;

namespace {

// The one entry name every fixture uses; Embed points records at it.
const std::u16string kEntry = u"sky.png";

// Builds an entry whose bytes live in a shared buffer, so the tests can check sharing by buffer
// address and use_count.
EmbeddedDataEntry EntryOf(size_t size, uint8_t fill) {
  EmbeddedDataEntry entry;
  entry.data = std::make_shared<std::vector<uint8_t>>(size, fill);
  entry.size = static_cast<uint32_t>(size);
  entry.status = S_OK;
  return entry;
}

// A record counts as embedding the entry only when both the source and the map are set. The copy
// tests check both: GetSourceKind for the source, Map for the binding.
void Embed(CdxDataBase& record, EmbeddedDataMap* map, const std::u16string& name = kEntry) {
  record.AssignSource(SourceKind::Embedded, Guid{}, 0, name);
  record.SetMap(map);
}

// The stored bytes of a document, as a save writes them.
std::vector<uint8_t> Saved(CdxDataFile& doc) {
  // Use counts are reset before writing, as a save does. The document's own map is passed to
  // Write.
  MemoryStream out;
  doc.ResetEmbeddedUseCounts();
  EXPECT_EQ(doc.Write(&out, 0, &doc.Embedded()), S_OK);
  return out.Bytes();
}

// A document with one of everything a copy must take over.
void Fill(CdxDataFile& doc, size_t embeddedSize) {
  // Two records name kEntry here: the cube's material-4 picture and reflection face 0. The
  // whole-document copy test counts on exactly these two.
  doc.title = u"Title";
  doc.author = u"Author";
  doc.Embedded().Put(kEntry, EntryOf(embeddedSize, 0x5A));

  // The new album comes back through the out pointer.
  CdxDataTextureAlbum* pictures = nullptr;
  doc.AddTextureAlbum(&pictures, nullptr);
  const std::u16string albumName = u"Holiday";
  pictures->SetName(&albumName);
  pictures->AddPictureFile(u"/p/a.jpg");
  CdxDataTextAlbum* stories = nullptr;
  doc.AddTextAlbum(&stories, nullptr);
  CdxDataText story;
  const std::u16string title = u"News", body = u"Body";
  story.SetLines(&title, &body, nullptr);
  stories->AddText(story);

  auto scene = std::make_unique<CdxDataScene>();
  scene->AddLight(std::make_unique<CdxDataObject>());
  auto cube = std::make_unique<CdxDataObject>(uint32_t{0x10000000});
  cube->name = u"Cube";
  // Subset 2 takes its picture from album 0, the picture album added above.
  cube->SetMaterialPictureAlbum(2, 0);
  cube->SetMaterialColor(4, 0x80FF0000u);
  Embed(cube->GetOrCreateMaterial(4)->Picture(), &doc.Embedded());
  cube->SetOverlayText(&story);
  scene->AddObject(std::move(cube), true);
  Embed(scene->Reflections().Face(0), &doc.Embedded());
  doc.AddFirstScene(std::move(scene));
}

// Every kind of change the studio makes, applied to one document.
void EditEverything(CdxDataFile& doc) {
  // Each part Fill made is changed: document, both albums, scene, reflections, the cube's name,
  // materials and overlay text, mesh, fonts, the light, plus a new object. Anything still shared
  // between copy and source then shows up in the other document's saved bytes.
  doc.title = u"Edited";
  doc.TextureAlbumMap().at(0)->AddPictureUrl(u"http://example.com/x.png");
  const std::u16string line = u"Edited line";
  doc.TextAlbumMap().at(0)->TextList()[0]->SetLines(&line, nullptr, nullptr);
  CdxDataScene& scene = *doc.SceneList()[0];
  scene.backgroundColour = 0xFF00FF00u;
  scene.Reflections().SetMode(CdxDataTextureCube::kModeRainbowSphere);
  CdxDataObject& cube = *scene.ObjectList()[0];
  cube.SetName(&line);
  cube.SetMaterialColor(4, 0xFF0000FFu);
  cube.SetMaterialColor(kOwnMaterialKey, 0xFF00FFFFu);
  // Removing subset material 2 drops the album-picture material Fill added.
  cube.RemoveMaterial(2);
  cube.OwnText()->SetLines(&line, nullptr, nullptr);
  cube.mesh.shapeScale[0] = 3.0f;
  cube.fonts[1].Set(&line, 700, true, 2.0f);
  scene.AddObject(std::make_unique<CdxDataObject>(uint32_t{3}), true);
  scene.LightList()[0]->SetFlags(0x21);
}

// A 64 MiB entry (64 << 20 = 67108864 bytes) makes a byte copy of the buffer costly. The checks
// prove none is made: the copy holds the same buffer address.
TEST(RecordCopiesTest, DocumentCopySharesLargeEmbeddedDataWithoutCopyingIt) {
  constexpr size_t kSize = size_t{64} << 20;
  auto source = std::make_unique<CdxDataFile>();
  Fill(*source, kSize);
  const uint8_t* bytes = source->Embedded().Find(kEntry)->Bytes();

  CdxDataFile copy;
  EXPECT_EQ(&CopyRecord(copy, *source), &copy);
  const EmbeddedDataEntry* shared = copy.Embedded().Find(kEntry);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->Bytes(), bytes);      // the same buffer...
  // Two references, one per map, show that no record holds its own reference to the buffer.
  EXPECT_EQ(shared->data.use_count(), 2);  // ...held by the two maps only
  EXPECT_EQ(shared->size, kSize);

  // The copy's entry keeps the buffer alive alone; the first and last bytes still hold the fill.
  source.reset();  // freeing the source leaves the copy's data intact
  shared = copy.Embedded().Find(kEntry);
  ASSERT_TRUE(shared->HoldsData());
  EXPECT_EQ(shared->data.use_count(), 1);
  EXPECT_EQ(shared->Bytes()[0], 0x5A);
  EXPECT_EQ(shared->Bytes()[kSize - 1], 0x5A);

  // An undo snapshot of the copy, restored over it again: still one buffer.
  CdxDataFile snapshot;
  // Copying into a snapshot and back over the copy keeps the original buffer. Both documents save
  // to the same bytes.
  CopyRecord(snapshot, copy);
  CopyRecord(copy, snapshot);
  EXPECT_EQ(copy.Embedded().Find(kEntry)->Bytes(), bytes);
  EXPECT_EQ(Saved(copy), Saved(snapshot));
}

TEST(RecordCopiesTest, CopyAndSourceAreIndependent) {
  // Both directions are run: editing either side must leave the other's saved bytes equal to the
  // original.
  for (bool editCopy : {true, false}) {
    SCOPED_TRACE(editCopy ? "editing the copy" : "editing the source");
    CdxDataFile source;
    Fill(source, 16);
    const std::vector<uint8_t> original = Saved(source);
    CdxDataFile copy;
    CopyRecord(copy, source);
    ASSERT_EQ(Saved(copy), original);

    CdxDataFile& edited = editCopy ? copy : source;
    CdxDataFile& other = editCopy ? source : copy;
    EditEverything(edited);
    EXPECT_NE(Saved(edited), original);
    EXPECT_EQ(Saved(other), original);
  }
}

// A scene copy owns new objects, materials and overlay texts. Recolouring the copy's material 4
// leaves the source at 0x80FF0000.
TEST(RecordCopiesTest, CopiedSceneHoldsNewObjects) {
  CdxDataFile source;
  Fill(source, 16);
  CdxDataScene& scene = *source.SceneList()[0];
  CdxDataScene copy;
  // The source's map is passed, so the copy stays in the same document.
  copy.CopyFrom(scene, &source.Embedded());
  ASSERT_EQ(copy.ObjectList().size(), scene.ObjectList().size());
  ASSERT_EQ(copy.LightList().size(), 1u);
  EXPECT_NE(copy.ObjectList()[0].get(), scene.ObjectList()[0].get());
  EXPECT_NE(copy.ObjectList()[0]->FindMaterial(4), scene.ObjectList()[0]->FindMaterial(4));
  EXPECT_NE(copy.ObjectList()[0]->OwnText(), scene.ObjectList()[0]->OwnText());
  EXPECT_EQ(copy.LightList()[0]->values.listFlag, scene.LightList()[0]->values.listFlag);
  copy.ObjectList()[0]->SetMaterialColor(4, 0xFF000000u);
  uint32_t colour = 0;
  scene.ObjectList()[0]->GetMaterialFill(4, &colour, nullptr, nullptr, nullptr);
  EXPECT_EQ(colour, 0x80FF0000u);
}

// An object copy takes over the source's set of parts. The target's overlay text and its subset
// material 5, which the source lacks, are gone afterwards.
TEST(RecordCopiesTest, ObjectCopyRemovesTheTargetsOverlayText) {
  CdxDataObject source(uint32_t{0x10000000});
  CdxDataObject target;
  CdxDataText text;
  const std::u16string title = u"Old";
  text.SetLines(&title, nullptr, nullptr);
  target.SetOverlayText(&text);
  target.SetMaterialColor(5, 0xFF00FF00u);
  CopyRecord(target, source, nullptr);
  EXPECT_FALSE(target.HasOwnText());
  EXPECT_EQ(target.FindMaterial(5), nullptr);
}

// One record kind whose copy refers to an embedded entry: copies `source`
// (bound to `from`) into `to` and gives the copied record that names the entry.
struct EmbeddingRecord {
  const char* name;
  // The function gets the source's map and the target map, and returns the copied record that
  // names the entry.
  std::function<const CdxDataBase&(EmbeddedDataMap* from, EmbeddedDataMap* to)> copy;
};

// Keeps the sources and copies alive for the duration of a case.
template <typename T>
T& Keep() {
  // One static list per type, never cleared, so the returned references stay valid after the
  // lambda returns and across rows. Each call adds a new default record.
  static std::vector<std::unique_ptr<T>> kept;
  kept.push_back(std::make_unique<T>());
  return *kept.back();
}

// One row per record kind that can hold an embedded source, from a lone picture up to a mesh
// inside a scene's object. The rows are built once and reused by the three tests below.
const std::vector<EmbeddingRecord>& EmbeddingRecords() {
  static const std::vector<EmbeddingRecord> rows = {
      {"picture",
       [](EmbeddedDataMap* from, EmbeddedDataMap* to) -> const CdxDataBase& {
         CdxDataTexture& s = Keep<CdxDataTexture>();
         Embed(s, from);
         return CopyRecord(Keep<CdxDataTexture>(), s, to);
       }},
      {"material picture",
       [](EmbeddedDataMap* from, EmbeddedDataMap* to) -> const CdxDataBase& {
         CdxDataMaterial& s = Keep<CdxDataMaterial>();
         Embed(s.Picture(), from);
         CdxDataMaterial& c = Keep<CdxDataMaterial>();
         CopyMaterial(c, s, to);
         return c.Picture();
       }},
      {"text",
       [](EmbeddedDataMap* from, EmbeddedDataMap* to) -> const CdxDataBase& {
         CdxDataText& s = Keep<CdxDataText>();
         Embed(s, from);
         CdxDataText& c = Keep<CdxDataText>();
         c.CopyFrom(s, to);
         return c;
       }},
      {"mesh",
       [](EmbeddedDataMap* from, EmbeddedDataMap* to) -> const CdxDataBase& {
         CdxDataMesh& s = Keep<CdxDataMesh>();
         Embed(s, from);
         CdxDataMesh& c = Keep<CdxDataMesh>();
         c.CopyFrom(s, to);
         return c;
       }},
      {"reflection face",
       [](EmbeddedDataMap* from, EmbeddedDataMap* to) -> const CdxDataBase& {
         CdxDataTextureCube& s = Keep<CdxDataTextureCube>();
         // Only face 5 is embedded, and the same face of the copy is returned.
         Embed(s.Face(5), from);
         CdxDataTextureCube& c = Keep<CdxDataTextureCube>();
         CopyTextureCube(c, s, to);
         return c.Face(5);
       }},
      {"picture album item",
       [](EmbeddedDataMap* from, EmbeddedDataMap* to) -> const CdxDataBase& {
         CdxDataTextureAlbum& s = Keep<CdxDataTextureAlbum>();
         s.AddPictureFile(u"/p/a.png");
         Embed(*s.PictureList()[0], from);
         CdxDataTextureAlbum& c = Keep<CdxDataTextureAlbum>();
         c.CopyFrom(s, to);
         return *c.PictureList()[0];
       }},
      {"story album text",
       [](EmbeddedDataMap* from, EmbeddedDataMap* to) -> const CdxDataBase& {
         CdxDataTextAlbum& s = Keep<CdxDataTextAlbum>();
         s.AddText(CdxDataText());
         Embed(*s.TextList()[0], from);
         CdxDataTextAlbum& c = Keep<CdxDataTextAlbum>();
         c.CopyFrom(s, to);
         return *c.TextList()[0];
       }},
      {"object subset material",
       [](EmbeddedDataMap* from, EmbeddedDataMap* to) -> const CdxDataBase& {
         CdxDataObject& s = Keep<CdxDataObject>();
         Embed(s.GetOrCreateMaterial(3)->Picture(), from);
         return CopyRecord(Keep<CdxDataObject>(), s, to).FindMaterial(3)->Picture();
       }},
      {"object overlay text",
       [](EmbeddedDataMap* from, EmbeddedDataMap* to) -> const CdxDataBase& {
         CdxDataObject& s = Keep<CdxDataObject>();
         CdxDataText text;
         const std::u16string line = u"x";
         text.SetLines(&line, nullptr, nullptr);
         s.SetOverlayText(&text);
         // The object's own text, made by SetOverlayText from `text`, is the record embedded here,
         // not the local `text`.
         Embed(*s.OwnText(), from);
         return *CopyRecord(Keep<CdxDataObject>(), s, to).OwnText();
       }},
      {"scene object mesh",
       [](EmbeddedDataMap* from, EmbeddedDataMap* to) -> const CdxDataBase& {
         CdxDataScene& s = Keep<CdxDataScene>();
         s.AddObject(std::make_unique<CdxDataObject>(), false);
         Embed(s.ObjectList()[0]->mesh, from);
         CdxDataScene& c = Keep<CdxDataScene>();
         c.CopyFrom(s, to);
         return c.ObjectList()[0]->mesh;
       }},
  };
  return rows;
}

// Each copy must be bound to the target map and still name the entry. The entry arrives in the
// target map with the same buffer and one use, and outlives the source map.
TEST(RecordCopiesTest, CopiesIntoAnotherDocumentUseItsMap) {
  for (const EmbeddingRecord& row : EmbeddingRecords()) {
    SCOPED_TRACE(row.name);
    auto from = std::make_unique<EmbeddedDataMap>();
    from->Put(kEntry, EntryOf(32, 7));
    const uint8_t* bytes = from->Find(kEntry)->Bytes();
    EmbeddedDataMap to;

    const CdxDataBase& copy = row.copy(from.get(), &to);
    EXPECT_EQ(copy.Map(), &to);
    EXPECT_EQ(copy.GetSourceKind(), SourceKind::Embedded);
    const EmbeddedDataEntry* carried = to.Find(kEntry);
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->Bytes(), bytes);
    EXPECT_EQ(carried->useCount, 1u);
    from.reset();
    EXPECT_EQ(to.Find(kEntry)->Bytes()[31], 7);
  }
}

// With one map as both source and target, the entry ends with one use after the copy.
TEST(RecordCopiesTest, EmbeddedUsesWithinOneDocument) {
  for (const EmbeddingRecord& row : EmbeddingRecords()) {
    SCOPED_TRACE(row.name);
    EmbeddedDataMap map;
    map.Put(kEntry, EntryOf(4, 1));
    const CdxDataBase& copy = row.copy(&map, &map);
    EXPECT_EQ(map.Find(kEntry)->useCount, 1u);  // the copy is one more user
    EXPECT_EQ(copy.GetSourceKind(), SourceKind::Embedded);

    // With no entry under the name, the copy drops the embedded source instead of naming a missing
    // entry.
    EmbeddedDataMap empty;
    const CdxDataBase& orphan = row.copy(&empty, &empty);
    EXPECT_EQ(orphan.GetSourceKind(), SourceKind::None);  // never names a missing entry
  }
}

// A copy bound to no map (the player's copy of a scene) stays with its
// source's document: it still names the entry, which gains the use.
TEST(RecordCopiesTest, CopiesWithoutATargetMapKeepTheSourcesMap) {
  // A null target map leaves the copy bound to the source's map, which records the one use.
  for (const EmbeddingRecord& row : EmbeddingRecords()) {
    SCOPED_TRACE(row.name);
    EmbeddedDataMap map;
    map.Put(kEntry, EntryOf(4, 1));
    const CdxDataBase& copy = row.copy(&map, nullptr);
    EXPECT_EQ(copy.Map(), &map);
    EXPECT_EQ(copy.GetSourceKind(), SourceKind::Embedded);
    EXPECT_EQ(map.Find(kEntry)->useCount, 1u);

    EmbeddedDataMap empty;
    EXPECT_EQ(row.copy(&empty, nullptr).GetSourceKind(), SourceKind::None);
  }
}

// A whole-document copy carries over each entry's status and spare word as stored, even for an
// entry with no data. It then rebinds the copied records to the copy's own map.
TEST(RecordCopiesTest, WholeDocumentCopyKeepsEntryStateAndRebindsRecords) {
  CdxDataFile source;
  Fill(source, 16);
  EmbeddedDataEntry failed;
  failed.status = HRESULT(0x80041001);
  failed.spare = 1;
  source.Embedded().Put(u"failed.bmp", failed);
  // Starting from a count of 5, the two records Fill embedded bring the copied count to 7.
  source.Embedded().Find(kEntry)->useCount = 5;

  CdxDataFile copy;
  CopyRecord(copy, source);
  const EmbeddedDataEntry* copied = copy.Embedded().Find(u"failed.bmp");
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->status, HRESULT(0x80041001));
  EXPECT_EQ(copied->spare, 1u);
  // The two records naming the entry each add a use to the copied count.
  EXPECT_EQ(copy.Embedded().Find(kEntry)->useCount, 7u);
  CdxDataObject& cube = *copy.SceneList()[0]->ObjectList()[0];
  EXPECT_EQ(cube.FindMaterial(4)->Picture().Map(), &copy.Embedded());
  EXPECT_EQ(copy.SceneList()[0]->Reflections().Face(0).Map(), &copy.Embedded());
  EXPECT_EQ(copy.TextureAlbumMap().at(0)->Name(), u"Holiday");
}

// Set puts its bounds in order (5, 2 becomes 2, 5), sets `set` to 1 and clears `second`.
TEST(ValueRangeTest, SetOrdersAndDiffersIgnoresTheSpareWord) {
  ValueRange r;
  r.set = 0;
  r.second = 1;
  r.reserved = 9;
  r.Set(5, 2);
  EXPECT_EQ(r.minimum, 2.0f);
  EXPECT_EQ(r.maximum, 5.0f);
  EXPECT_EQ(r.set, 1);
  EXPECT_EQ(r.second, 0);

  struct Case {
    const char* name;
    void (*change)(ValueRange&);
    bool differs;
  };
  // The bound cases move a value by about one float step, so Differs compares exactly, with no
  // tolerance. A change to `reserved` alone is not a difference.
  const Case cases[] = {
      {"spare word only", [](ValueRange& v) { v.reserved = 7; }, false},
      {"set flag", [](ValueRange& v) { v.set = 0; }, true},
      {"second flag", [](ValueRange& v) { v.second = 1; }, true},
      {"minimum", [](ValueRange& v) { v.minimum = 2.0000002f; }, true},
      {"maximum", [](ValueRange& v) { v.maximum = 4.9999995f; }, true},
  };
  // Each case changes a fresh range of 2 to 5 and compares it with another fresh one.
  for (const Case& c : cases) {
    ValueRange other = ValueRange::Of(2, 5);
    c.change(other);
    EXPECT_EQ(ValueRange::Of(2, 5).Differs(other), c.differs) << c.name;
  }
}

}  // namespace
