// display_filler: opens connections to $DISPLAY until the server takes no more
// (Xlib's own words on the refusal go to standard error), says "full N" with
// the number it holds, and holds them until its standard input closes.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

int main() {
  std::vector<Display*> held;
  // Far above any server's limit: a server that never refuses is not waited on for ever.
  while (held.size() < 4096) {
    Display* connection = XOpenDisplay(nullptr);
    if (!connection) break;
    held.push_back(connection);
  }
  std::printf("full %zu\n", held.size());
  std::fflush(stdout);
  char c;
  while (::read(STDIN_FILENO, &c, 1) > 0) {
  }
  for (Display* connection : held) XCloseDisplay(connection);
  return held.empty() ? 1 : 0;
}
