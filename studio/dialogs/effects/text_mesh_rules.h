// The 3D text dialog's rules: its starting values for a new or an edited text,
// the size box (8 to 100 points), the bold and italic toggles, the faces it
// offers, and the result its callers store. The face shown for an empty name
// is the one the player draws such a text with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/hresult.h"
#include "platform/core/logfont.h"
#include "studio/document/studio_host.h"

namespace studio::dialogs {

inline constexpr char16_t kNewTextMeshText[] = u"3D Mesh Text";
inline constexpr int kTextMeshMinPoints = 8;
inline constexpr int kTextMeshMaxPoints = 100;
// The size combo's list.
inline constexpr int kTextMeshSizes[] = {8,  10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 35,
                                         40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100};

struct TextMeshDialogState {
  std::u16string text;      // as the caller gives it (field markers in their short form)
  platform::LogFont font;   // the choices; lfHeight follows the accepted size
  int pixelsPerInch = platform::kDefaultPixelsPerInch;
  bool focusFont = false;   // the face list gets the focus
  std::u16string sizeText;  // the size box
  bool boldPressed = false;
  bool italicPressed = false;
};

// What a new 3D text starts with: "3D Mesh Text", no face, 20 points.
studio::document::TextMeshChoice NewTextMeshChoice(int pixelsPerInch);
// The dialog opened on the caller's text and font: an empty face shows the
// default face, the size box the point size, the buttons bold and italic.
TextMeshDialogState OpenTextMeshDialog(const studio::document::TextMeshChoice& choice, bool focusFont);

// The character height of a point size: -(trunc(points x ppi / 72 + 0.5)).
int32_t PointsToHeight(int points, int pixelsPerInch);
// The point size the size box shows for a height.
int HeightToPoints(int32_t height, int pixelsPerInch);

// Applies a size text (a number as wtol reads it). Within 8..100 the height
// follows, the text stays as typed and true is returned; otherwise the size
// text becomes the nearest limit, the height stays, and false is returned.
bool ApplySizeText(TextMeshDialogState& state, std::u16string_view text);
// Leaving the size box: a clamped size is shown and then applied.
void LeaveSizeBox(TextMeshDialogState& state, std::u16string_view text);
void ToggleBold(TextMeshDialogState& state);
void ToggleItalic(TextMeshDialogState& state);
// A face picked from the list (at most 31 units are kept).
void SelectFace(TextMeshDialogState& state, std::u16string_view face);

// The face a name stands for: an empty name is the player's default face.
std::u16string DisplayFace(std::u16string_view face);
// The installed font the player draws this font with: its file (UTF-8 path)
// and the family that file names, which the dialog's preview asks for so that
// it shows the same letters even where the face name is a substitute's alias.
struct TextMeshFace {
  std::string path;
  std::u16string family;
};
HRESULT FindTextMeshFace(const platform::LogFont& font, TextMeshFace* out);

// The installed scalable faces, sorted, without the vertical ("@") faces; the
// current face is listed even when no installed font carries its name (the
// player draws it with the substitute), so choosing nothing keeps it.
std::vector<std::u16string> ScalableFaceList(std::u16string_view currentFace);
// Drops the vertical faces ("@" after leading blanks), sorts and removes
// duplicates; the part of ScalableFaceList that does not ask fontconfig.
std::vector<std::u16string> CleanFaceList(std::vector<std::u16string> faces, std::u16string_view currentFace);

// What OK hands back: the text, the font and the resolution its height was
// made for.
studio::document::TextMeshChoice TextMeshResult(const TextMeshDialogState& state);

}  // namespace studio::dialogs
