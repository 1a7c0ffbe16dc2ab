// A wxApp for the duration of one test program, as a studio-like host has: tests
// that build windows link this and run under xvfb-run.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "foundation/ui/font_caches.h"
#include "platform/core/leak_check_pause.h"

class WxTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    class TestApp : public wxApp {
     public:
      bool OnInit() override { return true; }
    };
    wxApp::SetInstance(new TestApp);
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    bool started = false;
    {
      // GTK's start opens the accessibility bridge, whose session-bus
      // connection lives as long as the process in blocks the check cannot follow.
      const platform::LeakCheckPause toolkitStart;
      started = wxEntryStart(argc, argv);
    }
    ASSERT_TRUE(started) << "needs a display (runs under xvfb-run)";
    ASSERT_TRUE(wxTheApp->CallOnInit());
  }
  void TearDown() override {
    wxEntryCleanup();
    nsTolvar::ReleaseFontCachesAtExit();
  }
};

inline ::testing::Environment* const kWxTestEnvironment = ::testing::AddGlobalTestEnvironment(new WxTestEnvironment);
