/*
 * Holds the rules of the text mesh dialog apart from any window. It converts between point sizes
 * and font heights, checks the typed size against the allowed range, and toggles bold and italic.
 * It also shortens face names and builds the list of outline faces through fontconfig.
 * OpenTextMeshDialog turns a choice into dialog state, the edit functions change that state, and
 * TextMeshResult turns it back into a choice.
 */
#include "studio/dialogs/effects/text_mesh_rules.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/core/leak_check_pause.h"
#include "platform/core/text.h"
#include "platform/gfx/text/font_faces.h"
#include "player/runtime/meshes/text_meshes.h"

using namespace studio::document;

namespace studio::dialogs {

using namespace player::runtime;

namespace {

// The digits and minus sign are ASCII, so each char widens directly to one UTF-16 unit.
std::u16string Decimal(long value) {
  const std::string s = std::to_string(value);
  return std::u16string(s.begin(), s.end());
}

// The C runtime's wtol with a 32-bit long.
long ReadLong(std::u16string_view text) {
  return static_cast<long>(
      platform::ReadInteger(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Bold shows as pressed for any weight above 400; italic shows as pressed for any nonzero italic
// flag.
void UpdatePressed(TextMeshDialogState& state) {
  state.boldPressed = state.font.lfWeight > 400;
  state.italicPressed = state.font.lfItalic != 0;
}

}  // namespace

// Heights are negative, and the point value is rounded half up. For example, 20 points at 96 per
// inch is 20 × 96 / 72 = 26.67, plus 0.5 is 27.17, truncated to 27, so the height is -27.
int32_t PointsToHeight(int points, int pixelsPerInch) {
  return -static_cast<int32_t>(std::trunc(static_cast<double>(points) * pixelsPerInch / 72.0 + 0.5));
}

int HeightToPoints(int32_t height, int pixelsPerInch) {
  // The minimum int32 has no positive counterpart, so it is mapped to the maximum before scaling.
  // Any other height uses its absolute value, so a height of +27 and one of -27 give the same
  // size.
  const int32_t magnitude = height == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max()
                                                                          : std::abs(height);
  // The magnitude is scaled by 72 / pixelsPerInch. For example, 27 at 96 per inch is 20.25, which
  // gives back 20 points.
  return platform::MulDiv(magnitude, 72, pixelsPerInch);
}

TextMeshChoice NewTextMeshChoice(int pixelsPerInch) {
  TextMeshChoice choice;
  choice.text = kNewTextMeshText;
  choice.pixelsPerInch = pixelsPerInch;
  choice.font.lfHeight = PointsToHeight(20, pixelsPerInch);
  return choice;
}

TextMeshDialogState OpenTextMeshDialog(const TextMeshChoice& choice, bool focusFont) {
  TextMeshDialogState state;
  state.text = choice.text;
  state.font = choice.font;
  // A resolution of 0 would make every size 0 points.
  state.pixelsPerInch = choice.pixelsPerInch > 0 ? choice.pixelsPerInch : platform::kDefaultPixelsPerInch;
  state.focusFont = focusFont;
  // An empty face name is replaced by the default face, so the face box never opens blank.
  if (state.font.FaceName().empty()) state.font.SetFaceName(kDefaultTextFace);
  state.sizeText = Decimal(HeightToPoints(state.font.lfHeight, state.pixelsPerInch));
  UpdatePressed(state);
  return state;
}

bool ApplySizeText(TextMeshDialogState& state, std::u16string_view text) {
  const long points = ReadLong(text);
  // An in-range size changes the height. An out-of-range size leaves the font unchanged, puts the
  // nearer bound into the box text and returns false.
  if (points >= kTextMeshMinPoints && points <= kTextMeshMaxPoints) {
    state.font.lfHeight = PointsToHeight(static_cast<int>(points), state.pixelsPerInch);
    state.sizeText = text;  // left as typed: the box is not rewritten under the user's cursor
    return true;
  }
  state.sizeText = Decimal(points < kTextMeshMinPoints ? kTextMeshMinPoints : kTextMeshMaxPoints);
  return false;
}

void LeaveSizeBox(TextMeshDialogState& state, std::u16string_view text) {
  if (!ApplySizeText(state, text)) {
    const std::u16string clamped = state.sizeText;
    // The second pass applies the bound that the first pass put into the box, so leaving the box
    // with an out-of-range size sets the font to that bound.
    ApplySizeText(state, clamped);
  }
}

void ToggleBold(TextMeshDialogState& state) {
  // Any weight at or below 400 becomes 700, and anything heavier becomes 400. For example, 600
  // toggles to 400, not to 700.
  state.font.lfWeight = state.font.lfWeight <= 400 ? 700 : 400;
  UpdatePressed(state);
}

void ToggleItalic(TextMeshDialogState& state) {
  state.font.lfItalic = state.font.lfItalic ? 0 : 1;
  UpdatePressed(state);
}

void SelectFace(TextMeshDialogState& state, std::u16string_view face) {
  // The name is cut to kLogFaceSize - 1 UTF-16 units, one less than the face field's size.
  size_t length = std::min<size_t>(face.size(), platform::kLogFaceSize - 1);
  // A cut between the halves of a surrogate pair would leave text no font
  // lookup can read.
  if (length < face.size() && length > 0 && face[length - 1] >= 0xD800 && face[length - 1] <= 0xDBFF) --length;
  state.font.SetFaceName(face.substr(0, length));
}

std::u16string DisplayFace(std::u16string_view face) {
  return face.empty() ? std::u16string(kDefaultTextFace) : std::u16string(face);
}

HRESULT FindTextMeshFace(const platform::LogFont& font, TextMeshFace* out) {
  if (!out) return E_POINTER;
  platform::gfx::FontFile file;
  const HRESULT hr = platform::gfx::FindFontFile(DisplayFace(font.FaceName()), font.lfWeight, font.lfItalic != 0, &file);
  if (FAILED(hr)) return hr;
  out->path = file.path;
  // The family starts as the requested face, or the default face when the name is empty. It is
  // replaced by the family name read from the matched file when fontconfig can read one. A failed
  // read there is not an error.
  out->family = DisplayFace(font.FaceName());
  int count = 0;
  if (FcPattern* query = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.path.c_str()), file.index, nullptr,
                                         &count)) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(query, FC_FAMILY, 0, &family) == FcResultMatch && family) {
      out->family = platform::Utf8ToUtf16(reinterpret_cast<const char*>(family));
    }
    FcPatternDestroy(query);
  }
  return S_OK;
}

std::vector<std::u16string> CleanFaceList(std::vector<std::u16string> faces, std::u16string_view currentFace) {
  const auto vertical = [](const std::u16string& face) {
    const size_t first = face.find_first_not_of(u" \t");
    // Faces whose first character after leading spaces or tabs is '@' count as vertical and are
    // left out.
    return first != std::u16string::npos && face[first] == u'@';
  };
  faces.erase(std::remove_if(faces.begin(), faces.end(),
                             [&](const std::u16string& f) { return f.empty() || vertical(f); }),
              faces.end());
  const std::u16string current = DisplayFace(currentFace);
  // The current face is added, so it can still be chosen even if it is not installed. The sort and
  // unique step that follows removes the copy when it is already listed.
  if (!vertical(current)) faces.push_back(current);
  std::sort(faces.begin(), faces.end());
  faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
  return faces;
}

std::vector<std::u16string> ScalableFaceList(std::u16string_view currentFace) {
  {
    // The list would load fontconfig's configuration, kept until exit; loaded
    // here with a sanitizer build's leak check paused, since its patterns hold
    // their values by offset and would be reported as lost.
    const platform::LeakCheckPause configurationLoad;
    FcInit();
  }
  std::vector<std::u16string> faces;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  // If either fontconfig object cannot be created, the list holds only the current face.
  if (pattern && objects) {
    // Outline fonts only: bitmap faces cannot be extruded into a mesh.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
      // fontconfig gives one pattern per matching font, so a family with several styles appears
      // several times; CleanFaceList removes the repeats.
      for (int i = 0; i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family) {
          faces.push_back(platform::Utf8ToUtf16(reinterpret_cast<const char*>(family)));
        }
      }
      FcFontSetDestroy(set);
    }
  }
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  return CleanFaceList(std::move(faces), currentFace);
}

TextMeshChoice TextMeshResult(const TextMeshDialogState& state) {
  TextMeshChoice choice;
  choice.text = state.text;
  choice.font = state.font;
  // The resolution passed back is the one the dialog used, which is the default when the incoming
  // choice had zero or less.
  choice.pixelsPerInch = state.pixelsPerInch;
  return choice;
}

}  // namespace studio::dialogs
