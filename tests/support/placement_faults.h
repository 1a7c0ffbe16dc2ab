// Whether a shown dialog lies where a user should find it, whole: over its
// owner's middle (the screen's when it has none) and within it, each of its
// shown controls at least as wide and as high as it asks to be, and first seen
// where it lies. Windows are measured whole, with the frame the window manager
// drew around them, as the X server has them (the toolkit's own idea of a
// frame is a guess).
#pragma once

#include <wx/control.h>
#include <wx/dialog.h>
#include <wx/display.h>

#include "foundation/ui/dialog_placement.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

typedef struct _GdkWindow GdkWindow;

namespace test_support {

// What rounding and odd sizes leave, less than any border or title bar.
inline constexpr int kCentredWithin = 3;

inline std::string RectText(const wxRect& r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y);
}

// What is wrong with the place of a whole window `box` over the whole window
// `area` of its owner (`owner` false: the screen's), on `screen`. A window
// larger than its owner need only lie within the screen.
inline std::vector<std::string> PlaceFaults(const wxRect& box, const wxRect& area, const wxRect& screen, bool owner) {
  std::vector<std::string> faults;
  const char* const over = owner ? "its owner" : "the screen";
  const bool fits = box.width <= area.width && box.height <= area.height;
  if (!(fits ? area : screen).Contains(box)) {
    faults.push_back(std::string("not within ") + (fits ? over : "the screen") + " (" + RectText(box) + " beside " +
                     RectText(area) + ")");
  }
  // Its middle over the area's, but for the shift that keeps a box larger
  // than its owner within the screen.
  const wxPoint middle = box.GetPosition() + box.GetSize() / 2;
  wxPoint areaMiddle = area.GetPosition() + area.GetSize() / 2;
  const auto keptWithin = [](int centre, int half, int extent, int first, int length) {
    if (extent > length) return centre;
    return std::clamp(centre, first + half, first + length - (extent - half));
  };
  areaMiddle.x = keptWithin(areaMiddle.x, box.width / 2, box.width, screen.x, screen.width);
  areaMiddle.y = keptWithin(areaMiddle.y, box.height / 2, box.height, screen.y, screen.height);
  if (std::abs(middle.x - areaMiddle.x) > kCentredWithin || std::abs(middle.y - areaMiddle.y) > kCentredWithin) {
    faults.push_back(std::string("not over the middle of ") + over + " (" + RectText(box) + " over " + RectText(area) +
                     ")");
  }
  return faults;
}

// Where each of the screen's top-level windows (a window manager's frames, or
// windows it has not framed) was when it was first mapped: the first a user
// saw of it. Read from the X server's notices on a connection of its own,
// from the first use on (first_mapped.cpp, in prismadel_first_mapped).
class FirstMapped {
 public:
  static FirstMapped& Get();
  // What is wrong with where the X window `xid`, now lying whole at `now`,
  // was first seen: any of its edges anywhere else than where it lies (moved,
  // grown or shrunk since), more than rounding. Nothing without an X display.
  std::vector<std::string> Faults(unsigned long xid, const wxRect& now);
  // Whether the server has mapped the top-level window holding `xid` yet (a
  // window the toolkit has asked to map waits for a starved manager). True
  // without an X display.
  bool Seen(unsigned long xid);

 private:
  FirstMapped();
  struct Notices;
  Notices* notices_ = nullptr;
};

// What is wrong with where the shown `dialog` was first seen; with where the
// toolkit's shown top-level `window`, now lying whole at `now`, was.
std::vector<std::string> FirstSeenFaults(wxWindow& dialog);
// Whether the shown `dialog`, or the toolkit's `window`, is on the screen yet
// (FirstMapped::Seen): what is looked at before it is, was not yet seen.
bool FirstMappingSeen(wxWindow& dialog);
bool FirstMappingSeen(GdkWindow* window);
std::vector<std::string> FirstSeenFaults(GdkWindow* window, const wxRect& now);

// What is wrong with `dialog`'s place over `over` (null: the screen it is on)
// and, with `controls`, with its controls' sizes; nothing when all is well. A
// dialog larger than its owner need only lie within the screen.
inline std::vector<std::string> PlacementFaults(wxDialog* dialog, wxWindow* over, bool controls = true) {
  const wxRect box = nsTolvar::WholeWindowOnScreen(*dialog);
  const wxRect screen = wxDisplay(dialog).GetGeometry();
  const wxRect area = over ? nsTolvar::WholeWindowOnScreen(*wxGetTopLevelParent(over)) : screen;
  std::vector<std::string> faults = PlaceFaults(box, area, screen, over != nullptr);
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
