// Host and dialogs that answer nothing, for benchmarks that drive the document core alone.
#pragma once

#include <optional>
#include <string>

#include "studio/document/studio_document.h"

namespace bench_studio {

// Every host callback is an empty override, so an edit runs without any selection, refresh or
// message work.
class QuietHost : public studio::document::StudioHost {
 public:
  void SelectObject(scene_model::CdxDataObject*, scene_model::CdxDataScene*, scene_model::CdxDataFile*) override {}
  void RefreshObjectControls(scene_model::CdxDataObject*, scene_model::CdxDataFile*, scene_model::CdxDataScene*, studio::document::SourcePane) override {}
  void RefreshDocumentTree() override {}
  void UpdateAllViews(studio::document::ViewHint) override {}
  void ShowHint(uint32_t) override {}
  void SetRibbonColor(uint32_t, uint32_t) override {}
  void ClearGallerySelection() override {}
  void ShowMessage(studio::document::StudioMessage, HRESULT) override {}
  void ReportActionFailure(HRESULT) override {}
  void OfferNewDocumentTasks(bool) override {}
};

// Every prompt gets no answer: the optional results are nullopt, and ConfirmDelete and
// RunTemplateWizard return false, so any path that needs user input goes the declined way.
class NoDialogs : public studio::document::StudioDialogs {
 public:
  std::optional<std::string> PromptForObjectFile() override { return std::nullopt; }
  std::optional<studio::document::TextMeshChoice> EditTextMesh() override { return std::nullopt; }
  bool ConfirmDelete(const std::u16string&) override { return false; }
  std::optional<std::u16string> EditName(const std::u16string&) override { return std::nullopt; }
  bool RunTemplateWizard(scene_model::CdxDataFile&) override { return false; }
};

}  // namespace bench_studio
