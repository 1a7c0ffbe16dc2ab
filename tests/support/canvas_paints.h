// The editing canvas's paints as the window system asks for them, so a test
// reads the screen only once the canvas has painted at its present size.
#pragma once

#include <gtest/gtest.h>
#include <wx/utils.h>

#include "studio/shell/canvas/editing_canvas.h"

namespace test_support {

class CanvasPaints {
 public:
  // Counts the paints of `canvas` from now on; a canvas already watched is
  // left as it is (a frame makes a new canvas for each document it shows).
  void Watch(studio::shell::EditingCanvas* canvas) {
    if (canvas == watched_) return;
    watched_ = canvas;
    canvas->Bind(wxEVT_PAINT, [this, canvas](wxPaintEvent& event) {
      ++paints_;
      paintedSize_ = canvas->GetClientSize();
      settlingAtPaint_ = canvas->View().SizeSettling();
      event.Skip();  // the canvas paints as always
    });
  }

  // Waits until the window system has painted the watched canvas anew at its
  // present size (GTK maps, sizes and paints on its frame clock, not at once),
  // drawn exactly: after a size change the view shows its last drawing scaled
  // until the canvas's timer finds the size settled.
  void Settle() {
    studio::shell::EditingCanvas* canvas = watched_;
    ASSERT_NE(canvas, nullptr) << "no canvas is watched";
    const auto current = [&] {
      const wxSize size = canvas->GetClientSize();
      return paintedSize_ == size && canvas->View().Layout().Client().Width() == size.x &&
             canvas->View().Layout().Client().Height() == size.y && !canvas->View().SizeSettling() &&
             !settlingAtPaint_;
    };
    const int before = paints_;
    canvas->Refresh();
    canvas->Update();
    for (int i = 0; i < 1000 && (paints_ == before || !current()); ++i) {
      const int seen = paints_;
      wxYield();
      wxMilliSleep(2);
      if (paints_ != seen && !current()) canvas->Refresh();  // painted before the new size arrived
    }
    ASSERT_GT(paints_, before) << "the canvas was never painted";
    ASSERT_TRUE(current()) << "the last paint was not an exact drawing at the canvas's size";
  }

 private:
  studio::shell::EditingCanvas* watched_ = nullptr;
  int paints_ = 0;
  wxSize paintedSize_;  // the canvas's size at the last paint
  bool settlingAtPaint_ = false;  // the last paint showed a stand-in
};

}  // namespace test_support
