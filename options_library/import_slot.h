// Importing a package or document into one of the three per-user screen-saver
// slots: what the dialog shows and what a slot button does.
#pragma once

#include <array>
#include <string>

#include "platform/core/hresult.h"
#include "scene_model/data_file.h"

namespace nsTolvar {
class ProductInfo;
}

namespace mendrix {

class ImportSlotModel {
 public:
  // Loads the package (message 40301 when it does not load) and reads the slots.
  void Load(const nsTolvar::ProductInfo& info, const std::u16string& packagePath);

  bool loaded() const { return loaded_; }
  const std::u16string& importingTitle() const { return importingTitle_; }
  const std::u16string& slotTitle(int n) const { return slotTitles_.at(n - 1); }
  bool slotExists(int n) const { return slotExists_.at(n - 1); }
  bool slotButtonEnabled(int) const { return loaded_; }
  std::u16string slotPath(int n) const;

  // The slot button n: asks, saves, asks about the active flag; returns the
  // dialog's end code (IDOK, or IDCANCEL when no package is loaded).
  int ImportToSlot(const nsTolvar::ProductInfo& info, int n);

 private:
  scene_model::CdxDataFile document_;
  bool loaded_ = false;
  std::u16string importingTitle_;
  std::u16string slotFolder_;
  std::array<std::u16string, 3> slotTitles_;
  std::array<bool, 3> slotExists_{};
};

}  // namespace mendrix
