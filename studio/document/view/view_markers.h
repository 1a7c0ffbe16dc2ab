// The eleven handles on the selected object: where each sits, which cursor it
// shows and which drag it starts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "studio/document/view/view_geometry.h"

namespace studio::document {

enum class MarkerKind : int32_t {
  None = 0,
  Position = 1,
  BoxCentre = 2,
  TopLeft = 3,
  TopRight = 4,
  BottomLeft = 5,
  BottomRight = 6,
  TopCentre = 7,
  BottomCentre = 8,
  LeftMiddle = 9,
  RightMiddle = 10,
  RotationHandle = 11,
};
inline constexpr int kMarkerCount = 11;

enum class MarkerDragMode : int32_t {
  None = 0,
  MoveByPosition = 1,
  MoveByBoxCentre = 2,
  ScaleWidthAndHeight = 3,
  ScaleWidth = 4,
  ScaleHeight = 5,
  RotateZ = 6,
};

// The pointer shapes the window shows; the window maps them to its own cursors.
enum class ViewCursor : uint8_t { Default, SizeAll, SizeNWSE, SizeNESW, SizeNS, SizeWE, Rotate };

struct MarkerRow {
  MarkerKind kind;
  ViewCursor cursor;
  MarkerDragMode drag;
};
const MarkerRow& MarkerInfo(MarkerKind kind);  // kinds 1 to 11

// Hit radius: half a standard 32-pixel icon.
inline constexpr int32_t kMarkerRadius = 16;

struct ViewMarker {
  MarkerKind kind = MarkerKind::None;
  PointF position{0.5f, 0.5f};
  bool visible = false;
  IntRect box;
  int32_t centreX = 0;
  int32_t centreY = 0;
  int32_t radius = kMarkerRadius;

  // Stores the centre and its whole-pixel box.
  void SetPosition(float x, float y);
  // The distance from the centre, or -1 beyond the radius.
  float HitTest(float px, float py) const;
};

class MarkerSet {
 public:
  MarkerSet();
  ViewMarker& operator[](MarkerKind kind) { return markers_[size_t(kind) - 1]; }
  const ViewMarker& operator[](MarkerKind kind) const { return markers_[size_t(kind) - 1]; }
  void HideAll();
  void Show(MarkerKind kind, PointF at);
  // The visible marker nearest to the point within its radius (on a tie the
  // higher kind), or None.
  MarkerKind HitTest(float px, float py) const;
  // Recomputes every box from the stored centres.
  void Refresh();

 private:
  std::array<ViewMarker, kMarkerCount> markers_;
};

}  // namespace studio::document
