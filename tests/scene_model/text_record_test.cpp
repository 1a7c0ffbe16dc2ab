// The three-line text record: stored form, line setters, flattening, copies.
#include <gtest/gtest.h>

#include "byte_writer.h"
#include "scene_model/embedded_data_map.h"
#include "scene_model/text_record.h"

using namespace scene_model;

namespace {

// Long marker prefix, used to build field markers with + as in the field tests.
const std::u16string P(kFieldMarkerPrefix);

TEST(TextRecordTest, StoredFormAndRoundTrip) {
  CdxDataText text;
  const std::u16string title = u"T" + P + u"CLOCK=%H>", body = u"Body", footer;
  // SetLines builds the title's segments and the flags at once: here a literal "T" and a clock, so
  // two segments and kTextHasTimeField.
  ASSERT_EQ(text.SetLines(&title, &body, &footer), S_OK);
  EXPECT_EQ(text.FieldFlags(), kTextHasTimeField);
  EXPECT_EQ(text.TitleSegments().size(), 2u);

  MemoryStream out;
  ASSERT_EQ(text.Write(&out, 0, nullptr), S_OK);
  Bytes expected;
  // The stored form is a text-tag header with version 2, a 32-bit flag word, then title, body and
  // footer strings in that order.
  expected.Header(format::kTagText, 2).U32(kTextHasTimeField).Str(title).Str(body).Str(footer);
  EXPECT_EQ(out.Bytes(), expected.Data());

  // Read restores the lines and the flag word from the stream but builds no segments.
  MemoryStream in(out.Bytes());
  CdxDataText back;
  ASSERT_EQ(back.Read(&in, 0, nullptr), S_OK);
  EXPECT_EQ(back.Title(), title);
  EXPECT_EQ(back.Body(), body);
  EXPECT_EQ(back.FieldFlags(), kTextHasTimeField);
  EXPECT_FALSE(back.AllLinesEmpty());
  EXPECT_TRUE(back.TitleSegments().empty());  // segments are built on use, not on read
}

TEST(TextRecordTest, TruncatedReadKeepsLinesReadSoFar) {
  Bytes bytes;
  bytes.Header(format::kTagText, 2).U32(0).Str(u"Title").U16(4);  // body count without units
  MemoryStream in(bytes.Data());
  CdxDataText text;
  EXPECT_EQ(text.Read(&in, 0, nullptr), HR_SHORT_DATA);
  EXPECT_EQ(text.Title(), u"Title");
  EXPECT_FALSE(text.AllLinesEmpty());

  // A version-3 header is rejected with HR_NEWER_VERSION, and the lines read earlier are cleared.
  Bytes newer;
  newer.Header(format::kTagText, 3);
  MemoryStream newerIn(newer.Data());
  EXPECT_EQ(text.Read(&newerIn, 0, nullptr), HR_NEWER_VERSION);
  EXPECT_TRUE(text.AllLinesEmpty());
}

TEST(TextRecordTest, LineSetters) {
  CdxDataText text;
  // Both setters refuse a call where all three lines are null.
  EXPECT_EQ(text.StoreLines(nullptr, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(text.SetLines(nullptr, nullptr, nullptr), E_POINTER);

  const std::u16string encoded = u"&#65;&#66;", clock = P + u"CLOCK=%H>", empty;
  // With one line given, the null ones are accepted; StoreLines decodes numeric character
  // references ("&#65;&#66;" gives "AB") and marks the record modified.
  ASSERT_EQ(text.StoreLines(nullptr, &encoded, nullptr), S_OK);
  EXPECT_EQ(text.Body(), u"AB");
  EXPECT_TRUE(text.IsModified());

  // An empty body builds no segments, even for a title with a clock.
  CdxDataText noBody;
  ASSERT_EQ(noBody.SetLines(&clock, &empty, nullptr), S_OK);
  EXPECT_EQ(noBody.Title(), clock);
  EXPECT_TRUE(noBody.TitleSegments().empty());
  EXPECT_EQ(noBody.FieldFlags(), 0u);
}

TEST(TextRecordTest, FlattenTextLine) {
  CdxDataText text;
  TextSegmentList list;
  std::u16string out;
  // FlattenTextLine returns true only when the line held a variable, but fills out in every case
  // and records the line's flags in text.
  EXPECT_FALSE(FlattenTextLine(list, u"plain", text, out));
  EXPECT_EQ(out, u"plain");
  EXPECT_TRUE(FlattenTextLine(list, u"In " + P + u"?$City=Paris>", text, out));
  EXPECT_EQ(out, u"In Paris");
  EXPECT_EQ(text.FieldFlags(), kTextHasVariable);
  EXPECT_FALSE(FlattenTextLine(list, P + u"CLOCK=%H>", text, out));  // a field, but no variable
  EXPECT_EQ(out, u"%H");
}

TEST(TextRecordTest, CopyIntoAnotherDocumentUsesThatDocumentsMap) {
  EmbeddedDataMap first, second;
  EmbeddedDataEntry entry;
  entry.data = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3});
  entry.size = 3;
  entry.status = S_OK;
  first.Put(u"story.txt", entry);

  CdxDataText source;
  source.SetMap(&first);
  source.AssignSource(SourceKind::Embedded, Guid{}, 0, u"story.txt");

  // Copying with a second map registers the embedded entry in that map: the data pointer is
  // shared, not duplicated, and the new entry starts with one use.
  CdxDataText copy(source, &second);
  EXPECT_EQ(copy.Map(), &second);
  EXPECT_EQ(copy.GetSourceKind(), SourceKind::Embedded);
  ASSERT_NE(second.Find(u"story.txt"), nullptr);
  EXPECT_EQ(second.Find(u"story.txt")->data, first.Find(u"story.txt")->data);  // shared bytes
  EXPECT_EQ(second.Find(u"story.txt")->useCount, 1u);

  // Within one document a copy adds a use; a copy of a missing entry loses its source.
  CdxDataText same(source);
  EXPECT_EQ(first.Find(u"story.txt")->useCount, 1u);
  source.AssignSource(SourceKind::Embedded, Guid{}, 0, u"gone.txt");
  // The source now names an entry the map lacks, so the copy gets SourceKind::None.
  CdxDataText lost(source);
  EXPECT_EQ(lost.GetSourceKind(), SourceKind::None);
}

}  // namespace
