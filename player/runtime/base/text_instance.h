// Runtime copies of three-line texts (objects' overlay texts, stories of story
// albums). Lines with clock, countdown or variable fields are rebuilt from the
// frame clock when shown; a field is re-formatted only when the wall-clock
// second changed.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/hresult.h"
#include "scene_model/text_record.h"

namespace player::runtime {

class CdxTextInstance {
 public:
  scene_model::CdxDataText text;
  std::array<scene_model::TextSegmentList, 3> segments;  // title, body, footer
  std::u16string titleDisplay, bodyDisplay, footerDisplay;
  float titleWidth = 0, titleHeight = 0, bodyWidth = 0, bodyHeight = 0, footerWidth = 0, footerHeight = 0;
  float blockWidth = 0;
  float blockHeight = 0;

  const char16_t* GetTitleText() { return BuildLineText(text.Title(), segments[0], titleDisplay); }
  const char16_t* GetBodyText() { return BuildLineText(text.Body(), segments[1], bodyDisplay); }
  const char16_t* GetFooterText() { return BuildLineText(text.Footer(), segments[2], footerDisplay); }

  // The stored line when the text has no fields; otherwise `display` rebuilt
  // from the segments with the frame clock's `now`.
  const char16_t* BuildLineText(const std::u16string& line, scene_model::TextSegmentList& list, std::u16string& display);

  // Block height = sum of the three heights; block width = the largest width.
  void UpdateBlockSize();
};

// Owns every text copy until the next build or device destruction.
std::vector<std::unique_ptr<CdxTextInstance>>& TextInstances();

// Appends a copy of `text` (segments built) to the list. E_POINTER without a text.
HRESULT CreateTextInstance(CdxTextInstance** out, const scene_model::CdxDataText* text);
void ReleaseAllTextInstances();

}  // namespace player::runtime
