/*
 * Holds the process-wide gallery folder and the fallback names. kFallbackStrings pairs each
 * fallback name with the string resource that replaces it.
 */
#include "scene_model/studio_texts.h"

namespace scene_model {

namespace {
// A function-local static is built on first use, so SetGalleryFolder works even before other
// globals are initialized.
std::u16string& GalleryFolderText() {
  static std::u16string folder;
  return folder;
}
}  // namespace

void SetGalleryFolder(const char16_t* text) { GalleryFolderText() = text ? std::u16string(text) : std::u16string(); }

const std::u16string& GalleryFolder() { return GalleryFolderText(); }

std::u16string g_strNone = u"None_";
std::u16string g_strUnknown = u"Unknown_";
std::u16string g_strYes = u"Yes_";
std::u16string g_strNo = u"No_";
std::u16string g_strEdit = u"Edit_";
std::u16string g_strOther = u"Other_";
std::u16string g_strEmbedded = u"Embedded_";
std::u16string g_strAlbumPrefix = u"Album: _";

const FallbackString kFallbackStrings[kFallbackStringCount] = {
    {&g_strNone, 998}, {&g_strUnknown, 999}, {&g_strYes, 996},      {&g_strNo, 997},
    {&g_strEdit, 995}, {&g_strOther, 993},   {&g_strEmbedded, 992}, {&g_strAlbumPrefix, 991},
};

}  // namespace scene_model
