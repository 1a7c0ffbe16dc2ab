// An edit target that records each call as one line of text.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/text.h"
#include "studio/document/properties/edit_target.h"

// Checks run in order: empty, text, yes/no, then a float only when rebuilding a value from it
// gives the same value, so unsigned values print as "u..."; anything else falls back to unsigned,
// with 0 when there is none.
inline std::string Describe(const studio::document::PropertyValue& v) {
  if (v.IsEmpty()) return "-";
  if (const auto* t = v.Text()) return "'" + platform::Utf16ToUtf8(*t) + "'";
  if (const auto yes = v.Yes()) return *yes ? "yes" : "no";
  const auto f = v.Float();
  if (f && studio::document::PropertyValue(*f) == v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "f%g", static_cast<double>(*f));
    return buf;
  }
  return "u" + std::to_string(v.Unsigned().value_or(0));
}

class FakeEditTarget : public studio::document::PropertyEditTarget {
 public:
  scene_model::CdxDataObject* SelectedObject() override { return object; }
  // Logs the hex code, the value and the maximum, the subset list or "none", the key and the
  // refresh and pane flags as one line, and always reports success.
  bool ApplyPropertyChange(const std::vector<uint16_t>* subsets, studio::document::PropertyCode code, const studio::document::PropertyValue& value,
                           const studio::document::PropertyValue& maximum, studio::document::SourcePane source, bool refresh, uint16_t key) override {
    char head[64];
    std::snprintf(head, sizeof head, "apply %#x ", code);
    std::string list = "none";
    if (subsets) {
      list.clear();
      for (uint16_t k : *subsets) list += (list.empty() ? "" : ",") + std::to_string(k);
      list = "[" + list + "]";
    }
    calls.push_back(head + Describe(value) + " " + Describe(maximum) + " list=" + list +
                    " key=" + std::to_string(key) + (refresh ? " refresh" : "") + (source ? " from-pane" : ""));
    return true;
  }
  bool ApplyFontChange(const platform::LogFont& font, studio::document::PropertyCode code, bool refresh) override {
    char head[64];
    std::snprintf(head, sizeof head, "font %#x ", code);
    calls.push_back(head + platform::Utf16ToUtf8(font.FaceName()) + (refresh ? " refresh" : ""));
    return true;
  }
  bool EditPropertyWithDialog(uint16_t key, studio::document::PropertyCode code, const std::vector<uint16_t>*) override {
    char head[64];
    std::snprintf(head, sizeof head, "editor %#x key=%u", code, key);
    calls.push_back(head);
    return true;
  }
  // Reports creation as createMaterials and returns ensureResult, so tests can script both
  // outcomes.
  bool EnsureMaterialSubset(bool& created, uint16_t key) override {
    calls.push_back("ensure " + std::to_string(key));
    created = createMaterials;
    return ensureResult;
  }
  // Echoes the keys back only when createMaterials is set; otherwise nothing is created.
  std::vector<uint16_t> CreateMaterials(const std::vector<uint16_t>& keys) override {
    std::string list;
    for (uint16_t k : keys) list += " " + std::to_string(k);
    calls.push_back("create" + list);
    return createMaterials ? keys : std::vector<uint16_t>{};
  }
  bool DeleteMaterialSubset(uint16_t key) override {
    calls.push_back("delete " + std::to_string(key));
    return true;
  }

  scene_model::CdxDataObject* object = nullptr;
  bool ensureResult = true;
  bool createMaterials = false;
  std::vector<std::string> calls;
};
