#include <gtest/gtest.h>

#include "scene_model/record_list.h"
#include "scene_model/font_record.h"
#include "scene_model/record_stream.h"

using namespace scene_model;

// A list longer than its 16-bit stored count fails the write instead of
// silently losing the records past 65535.
TEST(RecordListCap, WritingMoreThanTheCountHoldsFails) {
  std::vector<std::unique_ptr<CdxDataFont>> fonts;
  for (int i = 0; i < 0xFFFF; ++i) fonts.push_back(std::make_unique<CdxDataFont>());
  MemoryStream full;
  EXPECT_EQ(HrGuard([&] { WriteRecordList(&full, 0, nullptr, fonts); }), S_OK);
  fonts.push_back(std::make_unique<CdxDataFont>());
  MemoryStream over;
  EXPECT_EQ(HrGuard([&] { WriteRecordList(&over, 0, nullptr, fonts); }), TYPE_E_SIZETOOBIG);
}
