/*
 * Places the selected object's handles and finds the one under the pointer. The table gives each
 * kind its cursor and drag, and MarkerSet keeps one ViewMarker per kind, both indexed by kind
 * minus one. Show stores a centre and its pixel box; HitTest picks the nearest visible handle
 * within its radius.
 */
#include "studio/document/view/view_markers.h"

#include <cmath>

namespace studio::document {

namespace {

// Rows must stay in kind order, since a row's index is its kind minus one.
constexpr std::array<MarkerRow, kMarkerCount> kMarkerRows{{
    {MarkerKind::Position, ViewCursor::SizeAll, MarkerDragMode::MoveByPosition},
    {MarkerKind::BoxCentre, ViewCursor::SizeAll, MarkerDragMode::MoveByBoxCentre},
    {MarkerKind::TopLeft, ViewCursor::SizeNWSE, MarkerDragMode::ScaleWidthAndHeight},
    {MarkerKind::TopRight, ViewCursor::SizeNESW, MarkerDragMode::ScaleWidthAndHeight},
    {MarkerKind::BottomLeft, ViewCursor::SizeNESW, MarkerDragMode::ScaleWidthAndHeight},
    {MarkerKind::BottomRight, ViewCursor::SizeNWSE, MarkerDragMode::ScaleWidthAndHeight},
    {MarkerKind::TopCentre, ViewCursor::SizeNS, MarkerDragMode::ScaleHeight},
    {MarkerKind::BottomCentre, ViewCursor::SizeNS, MarkerDragMode::ScaleHeight},
    {MarkerKind::LeftMiddle, ViewCursor::SizeWE, MarkerDragMode::ScaleWidth},
    {MarkerKind::RightMiddle, ViewCursor::SizeWE, MarkerDragMode::ScaleWidth},
    {MarkerKind::RotationHandle, ViewCursor::Rotate, MarkerDragMode::RotateZ},
}};

}  // namespace

const MarkerRow& MarkerInfo(MarkerKind kind) { return kMarkerRows[size_t(kind) - 1]; }

void ViewMarker::SetPosition(float x, float y) {
  position = {x, y};
  // trunc rounds toward zero, so -0.5 gives 0, not -1.
  centreX = int32_t(std::trunc(x));
  centreY = int32_t(std::trunc(y));
  // With x = 10.7 and radius 16 the centre is 10 and the box spans -6 to 27, so it is 33 pixels
  // wide.
  box = {centreX - radius, centreY - radius, centreX + radius + 1, centreY + radius + 1};
}

float ViewMarker::HitTest(float px, float py) const {
  if (kind < MarkerKind::Position || kind > MarkerKind::RotationHandle) return -1;
  // Distance is taken from the truncated centre, not the stored float position.
  const float dx = float(centreX) - px, dy = float(centreY) - py;
  const float d = std::sqrt(dx * dx + dy * dy);
  // A point exactly at the radius still hits.
  return d <= float(radius) ? d : -1;
}

MarkerSet::MarkerSet() {
  for (int k = 1; k <= kMarkerCount; ++k) {
    ViewMarker& m = markers_[size_t(k) - 1];
    m.kind = MarkerKind(k);
    m.SetPosition(0.5f, 0.5f);
    m.visible = false;
  }
}

void MarkerSet::HideAll() {
  for (ViewMarker& m : markers_) m.visible = false;
}

void MarkerSet::Show(MarkerKind kind, PointF at) {
  ViewMarker& m = (*this)[kind];
  m.SetPosition(at.x, at.y);
  m.visible = true;
}

MarkerKind MarkerSet::HitTest(float px, float py) const {
  MarkerKind hit = MarkerKind::None;
  float best = 1e10f;
  // Walking from the highest kind with a strict comparison keeps the first found on a tie, so
  // RotationHandle beats Position at equal distance.
  for (auto it = markers_.rbegin(); it != markers_.rend(); ++it) {
    if (!it->visible) continue;
    const float d = it->HitTest(px, py);
    if (d >= 0 && d < best) {
      best = d;
      hit = it->kind;
    }
  }
  return hit;
}

void MarkerSet::Refresh() {
  // The centre and box are rebuilt from the stored position, so a changed radius is picked up.
  for (ViewMarker& m : markers_) m.SetPosition(m.position.x, m.position.y);
}

}  // namespace studio::document
