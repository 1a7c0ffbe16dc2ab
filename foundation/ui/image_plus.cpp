#include "foundation/ui/image_plus.h"

#include <wx/log.h>
#include <wx/mstream.h>

#include "platform/core/resources.h"

namespace nsTolvar {

namespace {

// The decoders are registered once; a host that registered them already keeps its own.
void EnsureHandlers() {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP)) wxImage::AddHandler(new wxBMPHandler);
}

}  // namespace

HRESULT CImagePlus::Load(const char* utf8Path) {
  Destroy();
  if (!utf8Path) return E_POINTER;
  EnsureHandlers();
  wxLogNull quiet;  // a bad file is reported by the result, not by a log window
  wxImage image;
  if (!image.LoadFile(wxString::FromUTF8(utf8Path)) || !image.IsOk()) return E_FAIL;
  image_ = image;
  return S_OK;
}

HRESULT CImagePlus::LoadFromPngResource(uint32_t id) {
  Destroy();
  std::span<const unsigned char> bytes;
  if (HRESULT hr = platform::LoadBlob(id, bytes); FAILED(hr)) return hr;
  return LoadFromPngBytes(bytes);
}

HRESULT CImagePlus::LoadFromPngBytes(std::span<const unsigned char> bytes) {
  Destroy();
  if (bytes.empty()) return E_FAIL;
  EnsureHandlers();
  wxLogNull quiet;
  wxMemoryInputStream stream(bytes.data(), bytes.size());
  wxImage image;
  if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG) || !image.IsOk()) return E_FAIL;
  image_ = image;
  return S_OK;
}

void CImagePlus::Destroy() { image_ = wxImage(); }

}  // namespace nsTolvar
