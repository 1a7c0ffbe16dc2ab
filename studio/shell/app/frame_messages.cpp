#include "studio/shell/app/frame_messages.h"

#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/toplevel.h>

#include <ctime>

#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "foundation/settings_keys.h"
#include "studio/shell/app/frame_movie.h"
#include "studio/shell/app/main_frame.h"

using namespace studio::document;

wxDEFINE_EVENT(studio::shell::EVT_STUDIO_MESSAGE, wxThreadEvent);

namespace studio::shell {

void FrameJobReports::Post(const JobReport& report) {
  auto* event = new wxThreadEvent(EVT_STUDIO_MESSAGE, static_cast<int>(report.message));
  event->SetExtraLong(report.succeeded ? 1 : 0);
  event->SetInt(static_cast<int>(report.hr));
  event->SetString("report");
  event->SetPayload(report);
  wxQueueEvent(frame_, event);
}

bool ModalWindowShown() {
  // A dialog of ours or of the options library is modal from the start of its
  // run: under a window manager the toolkit may show it only once the manager
  // has answered, and what the run handles meanwhile must wait for it too.
  for (wxWindow* window : wxTopLevelWindows) {
    if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) return true;
  }
  // The toolkit's own (a message box, a file chooser) are modal GTK windows while they show.
  GList* windows = gtk_window_list_toplevels();
  bool shown = false;
  for (GList* w = windows; w && !shown; w = w->next) {
    GtkWindow* window = GTK_WINDOW(w->data);
    shown = gtk_window_get_modal(window) && gtk_widget_get_visible(GTK_WIDGET(window));
  }
  g_list_free(windows);
  return shown;
}

void MainFrame::StartUpgradeChecks() {
  if (upgradeChecksStarted_) return;
  upgradeChecksStarted_ = true;
  BackgroundJobs().ScheduleDailyUpgradeCheck(static_cast<int64_t>(std::time(nullptr)));
}

CThreadScheduledEvents& MainFrame::BackgroundJobs() {
  if (!scheduler_) {
    productInfo_ = std::make_unique<nsTolvar::ProductInfo>();
    nsTolvar::ProductInfo::Load(*productInfo_, nsTolvar::settings_keys::kProduct);
    scheduler_ = std::make_unique<CThreadScheduledEvents>(*productInfo_, jobReports_.get());
  }
  return *scheduler_;
}

void MainFrame::StartSettingsWatch() {
  // A failing watch only means settings changed elsewhere are seen later.
  std::u16string key;
  nsTolvar::BuildSettingsKeyPath(false, nsTolvar::settings_keys::kMaker, nsTolvar::settings_keys::kProduct,
                                 nsTolvar::settings_keys::kSettings, key);
  if (SUCCEEDED(watcher_.AddWatch(postHandle_, key.c_str()))) watcher_.Start();
}

void MainFrame::Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  auto* event = new wxThreadEvent(EVT_STUDIO_MESSAGE, static_cast<int>(msg));
  event->SetExtraLong(static_cast<long>(wParam));
  event->SetInt(static_cast<int>(lParam));
  wxQueueEvent(this, event);
}

void MainFrame::OnStudioMessage(wxThreadEvent& event) {
  // A background job's report carries the upgrade the check found.
  if (event.GetString() == "report") {
    const JobReport report = event.GetPayload<JobReport>();
    if (report.message == WM_APP_UPGRADE_AVAILABLE) SetUpgradeInfo(report.upgrade);
    const bool download =
        report.message == ::WM_APP_TEMPLATE_INDEX_DOWNLOADED || report.message == ::WM_APP_FILE_DOWNLOADED;
    if (download && templateJobReport) templateJobReport(report);
  }
  switch (static_cast<uint32_t>(event.GetId())) {
    case WM_APP_UPGRADE_AVAILABLE:
      OnUpgradeAvailable();
      break;
    case WM_APP_DOCUMENT_TREE_CHANGED:
      RefreshDocumentTree();
      break;
    case WM_APP_SETTINGS_CHANGED:
      if (event.GetExtraLong() != 1) break;
      // The player may have found other smoothing levels on the display.
      if (movie_) movie_->PlayerSettingsChanged();
      if (onSettingsChanged) onSettingsChanged();
      break;
    default:
      break;
  }
}

}  // namespace studio::shell
