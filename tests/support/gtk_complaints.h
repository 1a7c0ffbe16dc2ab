// GTK's complaints (warnings and criticals) kept for a test to look at.
#pragma once

#include <glib.h>

#include <string>
#include <vector>

namespace test_support {

// GTK's warnings and criticals while it lives, kept instead of printed.
class GtkComplaints {
 public:
  GtkComplaints()
      : handler_(g_log_set_handler(
            "Gtk", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
            [](const gchar*, GLogLevelFlags, const gchar* message, gpointer out) {
              static_cast<std::vector<std::string>*>(out)->push_back(message);
            },
            &lines)) {}
  ~GtkComplaints() { g_log_remove_handler("Gtk", handler_); }
  GtkComplaints(const GtkComplaints&) = delete;
  GtkComplaints& operator=(const GtkComplaints&) = delete;

  std::vector<std::string> lines;

 private:
  guint handler_;
};

}  // namespace test_support
