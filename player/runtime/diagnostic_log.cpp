#include "player/runtime/diagnostic_log.h"

#include <cstdio>

#include "player/runtime/player_state.h"

// First form: plain lines; the labels, header and folder creation come with the log's own work.
void WriteLogLine(HRESULT code, std::string_view text) {
  const PlayerState& state = Player();
  if (state.logPath.empty()) return;
  if (FILE* f = std::fopen(state.logPath.c_str(), "a")) {
    std::string line = fmt::sprintf("0x%08X %s\n", static_cast<uint32_t>(code), std::string(text));
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
}
