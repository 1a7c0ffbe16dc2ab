// Whether a shown dialog lies where a user should find it, whole: over its
// owner's middle (the screen's when it has none) and within it, and each of
// its shown controls at least as wide and as high as it asks to be. Windows
// are measured whole, with the frame the window manager drew around them, as
// the X server has them (the toolkit's own idea of a frame is a guess).
#pragma once

#include <wx/control.h>
#include <wx/dialog.h>
#include <wx/display.h>

#include "foundation/ui/dialog_placement.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

// What is wrong with `dialog`'s place over `over` (null: the screen it is on)
// and, with `controls`, with its controls' sizes; nothing when all is well. A
// dialog larger than its owner need only lie within the screen.
inline std::vector<std::string> PlacementFaults(wxDialog* dialog, wxWindow* over, bool controls = true) {
  std::vector<std::string> faults;
  const wxRect box = nsTolvar::WholeWindowOnScreen(*dialog);
  const wxRect screen = wxDisplay(dialog).GetGeometry();
  const wxRect area = over ? nsTolvar::WholeWindowOnScreen(*wxGetTopLevelParent(over)) : screen;
  const auto text = [](const wxRect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y);
  };
  const char* const owner = over ? "its owner" : "the screen";
  const bool fits = box.width <= area.width && box.height <= area.height;
  if (!(fits ? area : screen).Contains(box)) {
    faults.push_back(std::string("not within ") + (fits ? owner : "the screen") + " (" + text(box) + " beside " +
                     text(area) + ")");
  }
  // What rounding and odd sizes leave, less than any border or title bar.
  constexpr int kCentredWithin = 3;
  const wxPoint middle = box.GetPosition() + box.GetSize() / 2, areaMiddle = area.GetPosition() + area.GetSize() / 2;
  if (std::abs(middle.x - areaMiddle.x) > kCentredWithin || std::abs(middle.y - areaMiddle.y) > kCentredWithin) {
    faults.push_back(std::string("not over the middle of ") + owner + " (" + text(box) + " over " + text(area) + ")");
  }
  std::function<void(wxWindow*)> visit = [&](wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren()) {
      if (!child->IsShown()) continue;
      if (dynamic_cast<wxControl*>(child)) {
        const wxSize size = child->GetSize(), best = child->GetBestSize();
        const std::string name(child->GetName().utf8_str());
        if (size.y < best.y) {
          faults.push_back(name + " squashed to " + std::to_string(size.y) + " of " + std::to_string(best.y) + " px");
        }
        if (size.x < best.x) {
          faults.push_back(name + " narrowed to " + std::to_string(size.x) + " of " + std::to_string(best.x) + " px");
        }
      }
      visit(child);
    }
  };
  if (controls) visit(dialog);
  return faults;
}

}  // namespace test_support
