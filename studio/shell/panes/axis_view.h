// The axis view: a small fixed picture of the studio's axis convention, an L of
// the X and Y bars with the Z bar running up and to the right, labelled.
#pragma once

#include <wx/dc.h>
#include <wx/window.h>

namespace studio::shell {

class AxisView : public wxWindow {
 public:
  explicit AxisView(wxWindow* parent, wxWindowID id = wxID_ANY);

  // Draws the picture for a client area of `size` on white.
  static void Draw(wxDC& dc, const wxSize& size);

 private:
  void OnPaint(wxPaintEvent& event);
};

}  // namespace studio::shell
