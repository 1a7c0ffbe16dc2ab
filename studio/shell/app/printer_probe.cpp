#include "studio/shell/app/printer_probe.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <wx/print.h>
#include <wx/gtk/print.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/session_bus.h"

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

// Whether the print service (CUPS) is set up to be found or answers on this
// machine: a server named in the environment or in a client configuration, or
// a scheduler on its local socket or its port on this machine.
bool PrintServiceWithinReach() {
  if (const char* server = std::getenv("CUPS_SERVER"); server && *server) return true;
  if (::access("/etc/cups/client.conf", F_OK) == 0) return true;
  if (const char* home = std::getenv("HOME"); home && *home && ::access((std::string(home) + "/.cups/client.conf").c_str(), F_OK) == 0)
    return true;
  if (platform::LocalSocketAnswers("/run/cups/cups.sock") || platform::LocalSocketAnswers("/var/run/cups/cups.sock"))
    return true;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // This machine answers or refuses at once; the limit only guards against a filter that drops.
  const timeval limit{0, 500000};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(631);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return answers;
}

}  // namespace

void ChoosePrintBackends() {
  if (platform::SystemBusOutOfReach() && !PrintServiceWithinReach())
    g_object_set(gtk_settings_get_default(), "gtk-print-backends", "file", nullptr);
}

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
