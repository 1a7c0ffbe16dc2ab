#include "studio/shell/app/printer_probe.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <wx/print.h>
#include <wx/gtk/print.h>

#include <memory>

namespace studio::shell {

namespace {

// Shared with the print service's enumeration, which may go on after the
// probe has given up; the enumeration's end frees it.
struct Probe {
  bool found = false;
  bool listed = false;
  bool abandoned = false;
};

gboolean OnPrinter(GtkPrinter* printer, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  if (probe->abandoned) return TRUE;
  if (gtk_printer_is_virtual(printer)) return FALSE;
  probe->found = true;
  return TRUE;
}

void OnListEnd(gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  if (probe->abandoned) delete probe;
  else probe->listed = true;
}

}  // namespace

bool UsesDesktopPrinting() {
  // The factory's own type is not exported; the print data it makes tells.
  std::unique_ptr<wxPrintNativeDataBase> data(wxPrintFactory::GetFactory()->CreatePrintNativeData());
  return dynamic_cast<wxGtkPrintNativeData*>(data.get()) != nullptr;
}

bool PrinterReachable(int milliseconds) {
  auto* probe = new Probe;
  gtk_enumerate_printers(&OnPrinter, probe, &OnListEnd, FALSE);
  bool timedOut = false;
  const guint timer = g_timeout_add(
      static_cast<guint>(milliseconds),
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &timedOut);
  while (!probe->found && !probe->listed && !timedOut) g_main_context_iteration(nullptr, TRUE);
  if (!timedOut) g_source_remove(timer);
  const bool found = probe->found;
  if (probe->listed) delete probe;
  else probe->abandoned = true;  // the enumeration's end frees it
  return found;
}

}  // namespace studio::shell
