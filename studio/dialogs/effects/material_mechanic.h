// The material mechanic: looks at an object's own material and each subset
// material for settings that make it look wrong in the player, proposes a fix
// for each, and applies the fixes the user leaves ticked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/hresult.h"

namespace scene_model {
class CdxDataObject;
}  // namespace scene_model

namespace studio::dialogs {

enum class MaterialIssue : uint8_t {
  PictureMissing = 1,
  PictureUnreadable = 2,
  PictureRecolouredBlack = 3,
  PictureNotTiled = 4,
  TransparentGlass = 5,
  Transparent = 6,
  SpecularBlack = 7,
};

// One kind of issue: its texts and whether its row starts ticked.
struct MaterialIssueText {
  MaterialIssue issue;
  const char16_t* text;
  const char16_t* solution;
  bool ticked;
};

// The table row of a type 1 to 7, else null.
const MaterialIssueText* FindMaterialIssue(uint32_t type);

// The dialog's tip when nothing was found, five lines.
inline constexpr char16_t kNoIssuesText[] =
    u"\nNo Issues Found.\n\nTip:\nIf a material's picture appears backwards or upside-down, try scaling the image "
    u"using a negative value.";

struct MaterialIssueRow {
  std::u16string material;  // "Base", the subset's name, or "Subset %d"
  uint16_t key = 0xFFFF;    // subset key
  MaterialIssue issue = MaterialIssue::PictureMissing;
  bool ticked = false;
  // The list item's data: (key << 16) | type.
  uint32_t ItemData() const { return (static_cast<uint32_t>(key) << 16) | static_cast<uint32_t>(issue); }
};

class MaterialMechanicChecks {
 public:
  // Examines the own material, then every subset that has a material of its
  // own. `galleryFolder` expands the gallery placeholder of picture paths.
  MaterialMechanicChecks(scene_model::CdxDataObject& object, std::u16string galleryFolder);

  const std::vector<MaterialIssueRow>& Rows() const { return rows_; }
  // S_OK, or the first failure of a getter (that material's check stopped there).
  HRESULT CheckResult() const { return checkResult_; }
  void SetTicked(size_t row, bool ticked);
  void SetAllTicked(bool ticked);
  size_t TickedCount() const;
  std::u16string Summary() const;
  // "Fix" needs a ticked row; an empty list shows the tip instead.
  bool FixEnabled() const { return TickedCount() > 0; }
  bool ShowsTip() const { return rows_.empty(); }

  // Applies the ticked rows' fixes to the object, the last row first.
  void Fix();

 private:
  HRESULT Check(uint16_t key, const std::u16string& name);
  void Add(uint16_t key, const std::u16string& name, MaterialIssue issue);

  scene_model::CdxDataObject& object_;
  std::u16string galleryFolder_;
  std::vector<MaterialIssueRow> rows_;
  HRESULT checkResult_ = S_OK;
};

}  // namespace studio::dialogs
