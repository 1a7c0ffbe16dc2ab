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
#include <cstring>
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

// Whether one of the bus's names, in the answer of its method `method` (a list of names), is `name`.
bool BusLists(GDBusConnection* bus, const char* method, const char* name) {
  // The bus daemon answers at once; the limit guards against one that hangs.
  constexpr int kLimitMs = 1000;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", method, nullptr, G_VARIANT_TYPE("(as)"),
                                                G_DBUS_CALL_FLAGS_NONE, kLimitMs, nullptr, nullptr);
  if (!reply) return false;
  bool listed = false;
  GVariantIter* names = nullptr;
  g_variant_get(reply, "(as)", &names);
  const gchar* each = nullptr;
  while (!listed && g_variant_iter_loop(names, "&s", &each)) listed = std::strcmp(each, name) == 0;
  g_variant_iter_free(names);
  g_variant_unref(reply);
  return listed;
}

// Whether the network discovery service (Avahi), which the print service's
// back end asks for network printers each time a print dialog opens, is on the
// system's message bus: running, or started by the bus when asked. On a
// connection of our own, closed at once, so the toolkit's shared one is untouched.
bool DiscoveryServiceOnSystemBus() {
  if (platform::SystemBusOutOfReach()) return false;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
  if (!address) return false;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  g_free(address);
  if (!bus) return false;
  constexpr char kDiscovery[] = "org.freedesktop.Avahi";
  const bool found = BusLists(bus, "ListNames", kDiscovery) || BusLists(bus, "ListActivatableNames", kDiscovery);
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  return found;
}

}  // namespace

void ChoosePrintBackends() {
  if (!DiscoveryServiceOnSystemBus() && !PrintServiceWithinReach())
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
