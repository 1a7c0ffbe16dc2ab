// A font chosen outside the edit engine's table (the font dialog of a grid item
// or a text part) written into the selected object as one undo step.
#include <algorithm>
#include <limits>

#include "platform/core/logfont.h"
#include "studio/document/studio_document.h"

namespace studio::document {

using namespace scene_model;

bool StudioDocument::ApplyFontChange(const platform::LogFont& font, PropertyCode code, bool refresh) {
  if (!selectedObject_ || !currentScene_) return false;
  const uint32_t item = property_code::Item(code);
  const uint32_t part = property_code::TextPart(code);
  // Only the mesh font and the three text-part fonts take a font; anything else
  // leaves no undo step behind.
  if (item != 0x400001 && !(item == 0x400002 && part < 3)) return false;
  // The most negative height has no positive twin: no size can be stored for it.
  if (font.lfHeight == std::numeric_limits<int32_t>::min()) return false;
  const int32_t height = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
  const int32_t scaled = platform::MulDiv(height, 72, platform::kDefaultPixelsPerInch);
  if (scaled < 0) return false;
  CdxDataFont chosen;
  const std::u16string face = font.FaceName();
  if (FAILED(chosen.Set(&face, static_cast<uint32_t>(std::max(font.lfWeight, 0)), font.lfItalic != 0,
                        static_cast<float>(scaled) / 20.0f)))
    return false;
  PushUndoSnapshot();
  if (item == 0x400001) {
    selectedObject_->mesh.font = chosen;
    selectedObject_->mesh.SetModified();
  } else {
    selectedObject_->fonts[part] = chosen;
    selectedObject_->SetModified();
  }
  OnObjectChanged(refresh, false, nullptr);
  return true;
}

}  // namespace studio::document
