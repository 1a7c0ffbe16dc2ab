/*
 * Builds the header band inside the layout's ID_HEADER panel. On each paint it clears the panel to
 * a fixed light colour and tiles the band picture along its width. It then lays out the product
 * icon and the bold product name on the left, with the banner picture pushed to the right edge.
 * When asked, the banner becomes a hand-cursor link that opens the maker's web address on a click.
 */
#include "options_library/ui_header_band.h"

#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "options_library/launch.h"
#include "options_library/library_state.h"
#include "options_library/ui_app.h"
#include "options_library/ui_dialog_kit.h"

namespace mendrix {

namespace {
const wxColour kBandColour(187, 221, 255);
}  // namespace

void HeaderBand::Attach(wxWindow* dialog, bool clickableBanner) {
  auto* panel = Control<wxPanel>(dialog, "ID_HEADER");
  Pictures& pictures = SharedPictures();
  // With no banner picture loaded, a fixed 161×57 size keeps the band's height and the banner's
  // place. The panel's minimum height follows bannerHeight, so the banner always fits.
  const int bannerWidth = pictures.banner.IsNull() ? 161 : pictures.banner.GetWidth();
  const int bannerHeight = pictures.banner.IsNull() ? 57 : pictures.banner.GetHeight();
  panel->SetMinSize(wxSize(-1, bannerHeight));
  panel->SetBackgroundColour(kBandColour);
  // Paint style means the handler below draws the whole background itself; the colour set above is
  // only what Clear fills with.
  panel->SetBackgroundStyle(wxBG_STYLE_PAINT);
  const wxBitmap band = pictures.band.Bitmap();
  panel->Bind(wxEVT_PAINT, [panel, band, bannerHeight](wxPaintEvent&) {
    wxPaintDC dc(panel);
    dc.SetBackground(wxBrush(kBandColour));
    dc.Clear();
    // A zero width would never advance x below, so the loop would not end; the panel stays plain
    // colour instead.
    if (!band.IsOk() || band.GetWidth() <= 0) return;
    // For example, a band 100 wide on a panel 250 wide is drawn at x = 0, 100 and 200, and the
    // last copy is cut off at the edge.
    for (int x = 0; x < panel->GetClientSize().GetWidth(); x += band.GetWidth()) {
      dc.DrawBitmap(band, x, 0, true);
    }
    (void)bannerHeight;
  });

  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  auto* icon = new wxStaticBitmap(panel, wxID_ANY, pictures.product.Bitmap(), wxDefaultPosition, wxSize(32, 32), 0,
                                  "ID_ICON");
  sizer->Add(icon, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 8);
  auto* product = new wxStaticText(panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "ID_PRODUCT");
  product->SetLabelText(ToWx(State().info.ProductName()));
  product->SetFont(product->GetFont().Bold());
  sizer->Add(product, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 8);
  // The spacer takes all spare width, so the banner always sits at the right edge however wide the
  // dialog is.
  sizer->AddStretchSpacer();
  auto* banner = new wxStaticBitmap(panel, wxID_ANY, pictures.banner.Bitmap(), wxDefaultPosition,
                                    wxSize(bannerWidth, bannerHeight), 0, "ID_BANNER");
  sizer->Add(banner, 0, wxALIGN_TOP);
  if (clickableBanner) {
    banner->SetCursor(wxCursor(wxCURSOR_HAND));
    banner->SetToolTip(ToWx(kMakerWebAddress));
    // The site opens on the button's release, not on its press.
    banner->Bind(wxEVT_LEFT_UP, [](wxMouseEvent&) { OpenUrl(kMakerWebAddress); });
  }
  panel->SetSizer(sizer);
}

}  // namespace mendrix
