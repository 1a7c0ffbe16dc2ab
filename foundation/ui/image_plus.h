// The picture class: a picture loaded from a file or from a PNG resource of the
// calling module, read for its size and depth and drawn through a wxBitmap.
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>

#include <cstdint>
#include <span>

#include "platform/core/hresult.h"

namespace nsTolvar {

class CImagePlus {
 public:
  CImagePlus() = default;
  CImagePlus(const CImagePlus&) = delete;
  CImagePlus& operator=(const CImagePlus&) = delete;
  ~CImagePlus() { Destroy(); }

  // E_POINTER for a null path; E_FAIL when the file cannot be read or decoded
  // (the picture is left empty).
  HRESULT Load(const char* utf8Path);
  // The PNG blob `id` of the calling module's resources: ERROR_NOT_FOUND as an
  // HRESULT when there is none, E_FAIL when it is empty or does not decode.
  HRESULT LoadFromPngResource(uint32_t id);
  HRESULT LoadFromPngBytes(std::span<const unsigned char> bytes);
  void Destroy();

  bool IsNull() const { return !image_.IsOk(); }
  int GetWidth() const { return image_.IsOk() ? image_.GetWidth() : 0; }
  int GetHeight() const { return image_.IsOk() ? image_.GetHeight() : 0; }
  // 32 for pictures with an alpha channel, 24 otherwise, 0 when empty.
  int GetBPP() const { return image_.IsOk() ? (image_.HasAlpha() ? 32 : 24) : 0; }
  const wxImage& Image() const { return image_; }
  // A bitmap of the picture (empty when there is none).
  wxBitmap Bitmap() const { return image_.IsOk() ? wxBitmap(image_) : wxBitmap(); }

 private:
  wxImage image_;
};

}  // namespace nsTolvar
