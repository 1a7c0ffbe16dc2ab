// The scene setup dialog's model (redraw times, their clamps and rate labels)
// and the scene reflections dialog's choices and lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "studio/document/document_editors.h"

namespace scene_model {
class CdxDataScene;
}  // namespace scene_model

namespace studio::dialogs {

// What the scene setup dialog shows and edits.
struct SceneSetupControls {
  uint32_t drawingOrderFlags = 0;  // bit 0 main, 1 background, 2 foreground layer
  bool startCheck = false;
  int startEdit = 33;  // milliseconds
  bool laterCheck = false;
  int laterEdit = 33;  // milliseconds
  // The time picker holds a time of day only; its value is kept here.
  uint32_t pickerSecondsOfDay = 0;
  std::u16string startRateLabel;
  std::u16string laterRateLabel;
  bool startEditEnabled = false;
  bool pickerEnabled = false;
  bool laterEditEnabled = false;
};

// The dialog starts from and hands back the document's SceneSetupValues
// (FillSceneSetup / WriteBackSceneSetup read and write the scene).
class SceneSetupModel {
 public:
  explicit SceneSetupModel(const studio::document::SceneSetupValues& in);

  SceneSetupControls& Controls() { return controls_; }
  const SceneSetupControls& Controls() const { return controls_; }
  uint32_t WorkingSeconds() const { return workingSeconds_; }

  // `readControls` takes the edits and the picker from Controls() first; the
  // picker's time of day replaces only the part of the working seconds below
  // one day, so later times of a day or more keep their days.
  void UpdateControls(bool clamp, bool readControls);
  studio::document::SceneSetupValues Ok();

 private:
  void ReadPicker();

  SceneSetupControls controls_;
  uint32_t workingSeconds_ = 300;
};

// "N Hertz" for a redraw time (limited to 5 ... 1000 ms), truncated.
std::u16string HertzLabel(int milliseconds);

// One entry of a drop-down list: its text and item data.
struct ListEntry {
  std::u16string text;
  uint32_t data;
};
const std::vector<ListEntry>& ReflectionSizeEntries();
const std::vector<ListEntry>& ReflectionDistanceEntries();
const std::vector<ListEntry>& ReflectionMappingEntries();
// The index of the entry with this data, if listed.
std::optional<size_t> FindEntry(const std::vector<ListEntry>& list, uint32_t data);

inline constexpr std::u16string_view kReflectionPictureFilter =
    u"All Picture Files|*.bmp;*.dds;*.jpg;*.jpeg;*.jpe;*.png;*.tga|Bitmap Files|*.bmp|Direct Draw Surface|*.dds|"
    u"JPEG|*.jpg;*.jpeg;*.jpe|PNG|*.png|TGA|*.tga||";

// The dialog starts from and hands back the document's ReflectionChoice
// (FillReflections / WriteBackReflections read and write the scene).
class SceneReflectionsModel {
 public:
  using Source = studio::document::ReflectionChoice::Source;
  // `galleryFolder` expands and makes the gallery placeholder of stored paths;
  // `backgroundRgb` is the scene's background colour (0x00RRGGBB).
  SceneReflectionsModel(const studio::document::ReflectionChoice& stored, uint32_t backgroundRgb, std::u16string galleryFolder);

  Source choice = Source::BackgroundColour;
  std::u16string path;
  bool embeddedChoiceShown = false;
  uint32_t backgroundColorref = 0;  // the swatch, in Windows byte order
  // Selected list entries (indices into the lists above); none when not listed.
  std::optional<size_t> sizeIndex;
  std::optional<size_t> distanceIndex;
  std::optional<size_t> mappingIndex;

  // The path was typed or a picture was chosen from the gallery menu.
  void PathEdited(const std::u16string& text);
  void PictureChosen(const std::u16string& chosen);

  // The choice to write back: a picture file's path with the gallery
  // placeholder; a list with nothing selected keeps the stored value.
  studio::document::ReflectionChoice Ok() const;

 private:
  std::u16string galleryFolder_;
  studio::document::ReflectionChoice stored_;
};

}  // namespace studio::dialogs
