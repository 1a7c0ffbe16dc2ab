#include "studio/shell/panes/tree_images.h"

#include <algorithm>
#include <memory>

#include <wx/dcgraph.h>
#include <wx/graphics.h>

#include "studio/shell/ribbon/ribbon_icons.h"

using namespace studio::document;

namespace studio::shell {

namespace {

// A transparent picture to draw on. Edges stay crisp (no antialiasing) at this
// size, and the gallery pictures' soft edges blend through their alpha.
class Canvas {
 public:
  Canvas() : image_(ObjectsImageList::kWidth, ObjectsImageList::kHeight) {
    image_.InitAlpha();
    std::fill_n(image_.GetAlpha(), image_.GetWidth() * image_.GetHeight(), 0);
    wxGraphicsContext* gc = wxGraphicsContext::Create(image_);
    gc->SetAntialiasMode(wxANTIALIAS_NONE);
    dc_ = std::make_unique<wxGCDC>(gc);  // owns the context
  }
  wxDC& dc() { return *dc_; }
  wxBitmap Finish() {
    dc_.reset();  // writes the drawing back into the image
    return wxBitmap(image_);
  }

 private:
  wxImage image_;
  std::unique_ptr<wxGCDC> dc_;
};

void Box(wxDC& dc, int x, int y, int w, int h, const wxColour& fill) {
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(wxBrush(fill));
  dc.DrawRectangle(x, y, w, h);
}

void Lines(wxDC& dc, int x, int y, int w, int count) {
  dc.SetPen(wxPen(wxColour(60, 60, 60)));
  for (int i = 0; i < count; ++i) dc.DrawLine(x, y + 2 * i, x + w, y + 2 * i);
}

void Sun(wxDC& dc, int cx, int cy, int r) {
  dc.SetPen(wxPen(wxColour(200, 140, 0)));
  for (int i = -1; i <= 1; ++i) {
    dc.DrawLine(cx - r - 2, cy + i * (r + 1), cx + r + 3, cy - i * (r + 1));
    dc.DrawLine(cx + i * (r + 1), cy - r - 2, cx - i * (r + 1), cy + r + 3);
  }
  dc.SetBrush(wxBrush(wxColour(255, 210, 0)));
  dc.DrawCircle(cx, cy, r);
}

void Cube(wxDC& dc, int x, int y, int s, const wxColour& face) {
  const int d = s / 3;
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(wxBrush(face));
  dc.DrawRectangle(x, y + d, s, s);
  const wxPoint top[] = {{x, y + d}, {x + d, y}, {x + s + d - 1, y}, {x + s - 1, y + d}};
  dc.SetBrush(wxBrush(face.ChangeLightness(140)));
  dc.DrawPolygon(4, top);
  const wxPoint side[] = {{x + s - 1, y + d}, {x + s + d - 1, y}, {x + s + d - 1, y + s - 1}, {x + s - 1, y + s + d - 1}};
  dc.SetBrush(wxBrush(face.ChangeLightness(70)));
  dc.DrawPolygon(4, side);
}

}  // namespace

wxBitmap ObjectsImageList::BaseImage(int index) {
  Canvas canvas;
  wxDC& dc = canvas.dc();
  const wxColour blue(70, 120, 200), paper(250, 250, 240), green(90, 170, 90);
  switch (index) {
    case 0:  // light root
      Sun(dc, 9, 8, 4);
      break;
    case 1:  // main layer root: one layer
      Box(dc, 3, 3, 14, 10, blue);
      break;
    case 2:  // foreground and background roots: stacked layers
      Box(dc, 7, 1, 11, 8, blue.ChangeLightness(150));
      Box(dc, 2, 6, 11, 8, blue);
      break;
    case 3:  // child root: a parent with a child
      Box(dc, 2, 1, 9, 7, blue);
      dc.DrawLine(6, 8, 6, 12);
      dc.DrawLine(6, 12, 10, 12);
      Box(dc, 10, 9, 8, 6, green);
      break;
    case 4:  // picture albums root
      Box(dc, 6, 1, 12, 10, paper);
      Box(dc, 2, 5, 12, 10, wxColour(120, 190, 240));
      break;
    case 5:  // story albums root
      Box(dc, 6, 1, 11, 12, paper);
      Box(dc, 2, 3, 11, 12, paper);
      Lines(dc, 4, 6, 7, 4);
      break;
    case 6: {  // condition overlay: a small clock at the bottom left
      dc.SetPen(*wxBLACK_PEN);
      dc.SetBrush(wxBrush(wxColour(255, 170, 40)));
      dc.DrawCircle(4, 11, 4);
      dc.DrawLine(4, 11, 4, 8);
      dc.DrawLine(4, 11, 6, 11);
      break;
    }
    case 7:  // light
      Sun(dc, 9, 8, 3);
      break;
    case 8: {  // picture album: a picture with a hill
      Box(dc, 2, 2, 16, 12, wxColour(150, 210, 250));
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.SetBrush(wxBrush(green));
      const wxPoint hill[] = {{3, 13}, {9, 6}, {17, 13}};
      dc.DrawPolygon(3, hill);
      break;
    }
    case 9:  // story album: a page of text
      Box(dc, 4, 1, 12, 14, paper);
      Lines(dc, 6, 4, 8, 5);
      break;
    case 10:  // story album fed from the web: a page with a globe
      Box(dc, 2, 1, 11, 14, paper);
      Lines(dc, 4, 4, 6, 5);
      dc.SetPen(*wxBLACK_PEN);
      dc.SetBrush(wxBrush(wxColour(60, 150, 220)));
      dc.DrawCircle(14, 10, 5);
      dc.DrawLine(9, 10, 19, 10);
      dc.DrawEllipse(12, 5, 5, 11);
      break;
    case 11: {  // special shape without a picture: a star
      dc.SetPen(*wxBLACK_PEN);
      dc.SetBrush(wxBrush(wxColour(240, 200, 60)));
      const wxPoint star[] = {{10, 1}, {12, 6}, {18, 6}, {13, 9}, {15, 15}, {10, 11}, {5, 15}, {7, 9}, {2, 6}, {8, 6}};
      dc.DrawPolygon(10, star);
      break;
    }
    case 12: {  // hidden overlay: a red bar across the picture
      dc.SetPen(wxPen(wxColour(200, 0, 0), 3));
      dc.DrawLine(3, 13, 17, 3);
      break;
    }
    case 13:  // mesh from a file: a page with a cube
      Box(dc, 1, 1, 10, 14, paper);
      Cube(dc, 7, 4, 8, wxColour(180, 120, 200));
      break;
    case 14:  // embedded mesh: a cube
      Cube(dc, 4, 2, 10, wxColour(180, 120, 200));
      break;
    default:
      break;
  }
  return canvas.Finish();
}

ObjectsImageList::ObjectsImageList(ObjectImageTable& table) : list_(kWidth, kHeight, false, 64) {
  for (int i = 0; i < kBaseCount; ++i) list_.Add(BaseImage(i));
  // The gallery pictures, centred in the 20-pixel width.
  auto addBlock = [&](const std::vector<uint32_t>& shapes) {
    const int base = list_.GetImageCount();
    for (uint32_t shape : shapes) {
      Canvas canvas;
      canvas.dc().DrawBitmap(studio::shell::ribbon::MakeShapeIcon(shape, kHeight), (kWidth - kHeight) / 2, 0, true);
      list_.Add(canvas.Finish());
    }
    return base;
  };
  table.base2D = addBlock(table.shapes2D);
  table.base3D = addBlock(table.shapes3D);
  table.baseSpecial = addBlock(table.specialShapes);
}

int ObjectsImageList::IndexFor(int image, int overlay) {
  const int count = list_.GetImageCount();
  if (image >= count) image = -1;
  int overlayImage = -1;
  if (overlay == kOverlayHidden) overlayImage = 12;
  else if (overlay == kOverlayCondition) overlayImage = 6;
  if (overlayImage < 0) return image;
  const auto key = std::make_pair(image, overlay);
  if (auto it = composited_.find(key); it != composited_.end()) return it->second;
  Canvas canvas;
  if (image >= 0) canvas.dc().DrawBitmap(list_.GetBitmap(image), 0, 0, true);
  canvas.dc().DrawBitmap(list_.GetBitmap(overlayImage), 0, 0, true);
  const int index = list_.Add(canvas.Finish());
  composited_.emplace(key, index);
  return index;
}

}  // namespace studio::shell
