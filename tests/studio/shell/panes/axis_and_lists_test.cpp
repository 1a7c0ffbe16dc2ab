/*
 * Tests two pane pieces that need no document. AxisView's static Draw paints a fixed picture whose
 * colours are checked at chosen points, and the same view shown in a frame must repaint when the
 * frame is resized. WxJobReportTarget posts a JobReport from a worker thread as a queued event.
 * That event carries its own copy of the report and reaches the handler only when pending events
 * are processed.
 */
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <thread>

#include "studio/shell/panes/axis_view.h"
#include "studio/shell/panes/job_report_events.h"
#include "tests/wx_test_app.h"

using namespace studio::document;
using namespace studio::shell;

namespace {

// Reads one pixel as a wxColour so a check compares red, green and blue together; alpha is not
// read.
wxColour At(const wxImage& image, int x, int y) {
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

}  // namespace

TEST(AxisView, PaintsTheFacesOnWhite) {
  wxBitmap bitmap(100, 100, 24);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxRED_BRUSH);  // anything left unpainted shows
    dc.Clear();
    AxisView::Draw(dc, wxSize(100, 100));
  }
  // The DC's scope closes above so the bitmap is deselected from it before conversion; converting
  // while still selected would read a bitmap the DC holds.
  const wxImage image = bitmap.ConvertToImage();
  const wxColour white(255, 255, 255), light(0xC0, 0xC0, 0xC0), dark(0x80, 0x80, 0x80), black(0, 0, 0);
  struct Case {
    const char* what;
    int x, y;
    wxColour colour;
  };
  const Case cases[] = {
      {"background", 95, 5, white},
      {"front face", 24, 60, white},
      {"front face's left edge", 16, 60, black},
      {"vertical bar's top", 29, 21, light},
      {"horizontal bar's top", 55, 63, light},
      {"Z bar", 48, 46, light},
      {"vertical bar's side", 37, 45, dark},
      {"horizontal bar's end", 78, 71, dark},
      {"Z bar's side", 58, 46, dark},
  };
  for (const Case& c : cases) EXPECT_EQ(At(image, c.x, c.y), c.colour) << c.what;
}

TEST(AxisView, ShownInAFrameRepaintsOnResize) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "axis", wxDefaultPosition, wxSize(160, 160));
  auto* view = new AxisView(frame);
  int paints = 0;
  view->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
    ++paints;
    event.Skip();
  });
  // Waits up to two seconds for the window system to ask for a paint.
  auto painted = [&] {
    // Each round yields so queued paint events run; 200 rounds of 10 ms bound the wait, and it
    // stops early at the first paint.
    for (int i = 0; i < 200 && paints == 0; ++i) {
      wxYield();
      wxMilliSleep(10);
    }
    return paints > 0;
  };
  frame->Show();
  EXPECT_TRUE(painted());
  // Reset so the next wait counts only a paint caused by the resize, not one left from showing.
  paints = 0;
  frame->SetClientSize(200, 120);
  EXPECT_TRUE(painted());
  EXPECT_EQ(view->GetClientSize(), wxSize(200, 120));
  // Destroy only schedules deletion; the yield lets it happen before the next test runs.
  frame->Destroy();
  wxYield();
}

TEST(JobReports, QueuedToTheHandlerWithACopyOfTheData) {
  wxEvtHandler handler;
  std::vector<JobReport> received;
  handler.Bind(EVT_JOB_REPORT, [&](JobReportEvent& event) {
    // The event's id is the report's message, so handlers can tell report kinds apart by id alone.
    EXPECT_EQ(event.GetId(), static_cast<int>(event.Report().message));
    received.push_back(event.Report());
  });
  WxJobReportTarget target(handler);
  {
    // Posted from a worker as the jobs do; the report dies with the worker's scope.
    std::thread worker([&] {
      JobReport report;
      report.message = WM_APP_FILE_DOWNLOADED;
      report.succeeded = false;
      report.hr = E_FAIL;
      report.url = u"https://example.test/a.zip";
      report.targetPath = u"/tmp/a.zip";
      report.group = u"templates";
      target.Post(report);
      // Changed after Post: the url received below still equals the posted one, which shows the
      // queued event holds its own copy.
      report.url = u"changed after posting";
    });
    worker.join();
  }
  EXPECT_TRUE(received.empty());  // queued, not sent
  handler.ProcessPendingEvents();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].message, WM_APP_FILE_DOWNLOADED);
  EXPECT_FALSE(received[0].succeeded);
  EXPECT_EQ(received[0].hr, E_FAIL);
  EXPECT_EQ(received[0].url, u"https://example.test/a.zip");
  EXPECT_EQ(received[0].targetPath, u"/tmp/a.zip");
  EXPECT_EQ(received[0].group, u"templates");
}
