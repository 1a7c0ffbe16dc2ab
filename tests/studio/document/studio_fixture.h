// A studio document driven without windows: a host that records every call the
// document makes to the frame, panes and views, and dialogs that answer from a
// script.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "scene_model/record_stream.h"
#include "scene_model/scene_record.h"
#include "scene_model/value_names.h"
#include "studio/document/studio_document.h"

class RecordingHost : public studio::document::StudioHost {
 public:
  void SelectObject(scene_model::CdxDataObject* object, scene_model::CdxDataScene*, scene_model::CdxDataFile*) override {
    calls.push_back(object ? "select" : "select(null)");
  }
  void RefreshObjectControls(scene_model::CdxDataObject*, scene_model::CdxDataFile*, scene_model::CdxDataScene*, studio::document::SourcePane source) override {
    calls.push_back(source ? "controls(but source)" : "controls");
  }
  void RefreshDocumentTree() override { calls.push_back("tree"); }
  void UpdateAllViews(studio::document::ViewHint hint) override { calls.push_back("views(" + std::to_string(int(hint)) + ")"); }
  void ShowHint(uint32_t id) override { calls.push_back("hint(" + std::to_string(id) + ")"); }
  void SetRibbonColor(uint32_t id, uint32_t colorref) override {
    ribbon.push_back({id, colorref});
    calls.push_back("ribbon");
  }
  void ClearGallerySelection() override { calls.push_back("gallery(clear)"); }
  void ShowMessage(studio::document::StudioMessage message, HRESULT hr) override {
    messages.push_back(message);
    lastResult = hr;
    calls.push_back("message");
  }
  void ReportActionFailure(HRESULT hr) override {
    lastResult = hr;
    calls.push_back("failure");
  }
  void OfferNewDocumentTasks(bool) override { calls.push_back("tasks"); }

  // The calls since the last Take, without the ribbon colour updates.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    for (auto& c : calls)
      if (c != "ribbon") out.push_back(c);
    calls.clear();
    return out;
  }

  std::vector<std::string> calls;
  std::vector<std::pair<uint32_t, uint32_t>> ribbon;
  std::vector<studio::document::StudioMessage> messages;
  HRESULT lastResult = S_OK;
};

class ScriptedDialogs : public studio::document::StudioDialogs {
 public:
  std::optional<std::string> PromptForObjectFile() override { return Next(files); }
  std::optional<studio::document::TextMeshChoice> EditTextMesh() override { return Next(texts); }
  bool ConfirmDelete(const std::u16string&) override { return Next(confirms).value_or(false); }
  std::optional<std::u16string> EditName(const std::u16string&) override { return Next(names); }
  bool RunTemplateWizard(scene_model::CdxDataFile&) override {
    ++wizardRuns;
    return false;
  }

  std::deque<std::optional<std::string>> files;
  std::deque<std::optional<studio::document::TextMeshChoice>> texts;
  std::deque<std::optional<bool>> confirms;
  std::deque<std::optional<std::u16string>> names;
  int wizardRuns = 0;

 private:
  template <typename T>
  static std::optional<T> Next(std::deque<std::optional<T>>& q) {
    if (q.empty()) return std::nullopt;
    auto v = q.front();
    q.pop_front();
    return v;
  }
};

class StudioTest : public ::testing::Test {
 protected:
  StudioTest() : doc(host, dialogs, {1920, 1080}) {
    scene_model::LoadValueNameFallbacks();
    dir = std::filesystem::temp_directory_path() /
          ("studio_document_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  ~StudioTest() override { std::filesystem::remove_all(dir); }

  // A blank document with its light, and one selected object of the shape.
  scene_model::CdxDataObject& BlankWithObject(uint32_t shape = 1) {
    EXPECT_TRUE(doc.NewDocument({}));
    doc.InsertObject2D(shape);
    host.Take();
    return Selected();
  }

  // The selected object, for a helper that hands it on. With none selected
  // the test fails here (the throw ends this case alone; the others run)
  // instead of using a null object. A test body asserts it non-null itself.
  scene_model::CdxDataObject& Selected() {
    scene_model::CdxDataObject* object = doc.SelectedObject();
    if (!object) throw std::logic_error("no object is selected");
    return *object;
  }

  std::string PathOf(const std::string& name) const { return (dir / name).string(); }

  scene_model::CdxDataScene& Scene() { return *doc.CurrentScene(); }

  RecordingHost host;
  ScriptedDialogs dialogs;
  studio::document::StudioDocument doc;
  std::filesystem::path dir;
};

// The stored bytes of a whole document, for comparing states.
inline std::vector<uint8_t> DocumentBytes(scene_model::CdxDataFile& file) {
  scene_model::MemoryStream stream;
  EXPECT_EQ(file.Write(&stream, 0, &file.Embedded()), S_OK);
  return stream.Bytes();
}
