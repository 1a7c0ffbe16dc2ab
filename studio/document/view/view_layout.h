// Where the screen rectangle, the rulers and their marks lie in the client
// area. The screen rectangle keeps the document's screen shape; every object's
// geometry is relative to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "studio/document/view/view_geometry.h"

namespace studio::document {

// The size of the ruler's widest label "100  " in the ruler font.
struct RulerMetrics {
  int32_t textWidth = 0;
  int32_t textHeight = 0;
  int32_t Thickness() const { return textWidth + 6; }
};

struct ScreenShapeSize {
  int32_t width = 0;
  int32_t height = 0;
};

class ViewLayout {
 public:
  void SetClientSize(int32_t width, int32_t height) { client_ = {0, 0, width, height}; }
  void SetRulerMetrics(RulerMetrics metrics) { metrics_ = metrics; }
  void SetRulerShown(bool shown) { rulerShown_ = shown; }

  // Places the screen rectangle for the document's screen shape (none: no
  // document, only the margins are worked out).
  void ComputeScreenRect(std::optional<ScreenShapeSize> shape);

  const IntRect& Client() const { return client_; }
  const IntRect& Screen() const { return screen_; }
  int32_t SmallerSide() const { return smallerSide_; }
  bool Valid() const { return valid_; }
  bool RulerShown() const { return rulerShown_; }
  const RulerMetrics& Metrics() const { return metrics_; }
  const IntRect& HorizontalRuler() const { return horizontalRuler_; }
  const IntRect& VerticalRuler() const { return verticalRuler_; }

  // A client point as fractions of the screen rectangle: x from the left, y
  // from the bottom.
  PointF PointToViewFraction(float px, float py) const;

 private:
  IntRect client_;
  IntRect screen_;
  int32_t smallerSide_ = 0;
  bool valid_ = false;
  bool rulerShown_ = true;
  RulerMetrics metrics_;
  IntRect horizontalRuler_;
  IntRect verticalRuler_;
};

// The marks of both rulers: ticks every 5 %, labels every 10 %.
struct RulerTick {
  int32_t x0, y0, x1, y1;
};
struct RulerLabel {
  enum class Align { Centre, Right };
  int32_t value;
  RectF box;
  Align horizontal;
  bool verticalCentre;  // else aligned to the top
};
struct RulerMarks {
  std::vector<RulerTick> ticks;
  std::vector<RulerLabel> labels;
};
RulerMarks ComputeRulerMarks(const ViewLayout& layout);

}  // namespace studio::document
