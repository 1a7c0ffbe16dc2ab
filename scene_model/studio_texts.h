// Process-wide texts that the studio sets during start-up and the data model
// reads: the gallery folder and the fallback names of coded values.
#pragma once

#include <string>

namespace scene_model {

// Sets the gallery folder (the program folder, "Gallery" and a separator); the
// text is copied, null gives an empty text.
void SetGalleryFolder(const char16_t* text);
// Empty until start-up has set it.
const std::u16string& GalleryFolder();

// Fallback names of the value-name tables. They start with the texts below and
// are overwritten from the string table during start-up; a missing string
// resource leaves the initial text.
extern std::u16string g_strNone;         // "None_"      (resource 998)
extern std::u16string g_strUnknown;      // "Unknown_"   (999)
extern std::u16string g_strYes;          // "Yes_"       (996)
extern std::u16string g_strNo;           // "No_"        (997)
extern std::u16string g_strEdit;         // "Edit_"      (995)
extern std::u16string g_strOther;        // "Other_"     (993)
extern std::u16string g_strEmbedded;     // "Embedded_"  (992)
extern std::u16string g_strAlbumPrefix;  // "Album: _"   (991)

// The string-resource id of each fallback name, in the order listed above.
struct FallbackString {
  std::u16string* text;
  unsigned resourceId;
};
inline constexpr int kFallbackStringCount = 8;
extern const FallbackString kFallbackStrings[kFallbackStringCount];

}  // namespace scene_model
