// Whether the session's X display takes a connection, asked before a program's
// toolkit (SDL's video, GTK) connects to it, so that the program says why in
// one line of its own instead of the toolkit's and Xlib's words.
#pragma once

#include <string>

namespace platform::display {

// How long a display that took the connection may take to answer it: a busy
// server answers late (seconds on a loaded machine) and is waited for; one
// silent this long is taken as never answering.
inline constexpr int kDisplayAnswerMs = 30000;

enum class DisplayAnswer {
  Answers,     // it took the connection (or no X display is named and a Wayland one is)
  NotRunning,  // no server takes the connection there (or no display is named at all)
  Refused,     // the server answered that this user may not use it (no cookie, another cookie)
  Full,        // the server answered that it takes no more clients, until the wait ended
  Silent,      // it took the connection and did not answer within the wait
  QuitAsked,   // the program was asked to quit meanwhile
};

// Asks $DISPLAY for a connection, within waitMs in all. A server not there is
// asked twice more (one starting up turns a connection away); a full one is
// asked again until it takes the connection or the wait ends; one that refuses
// this user is not asked again, nor one that is silent waited for twice.
// `quitAsked` (may be null) is polled meanwhile. A child process makes each
// attempt and dies with this one; what Xlib writes stays in the child.
// Without DISPLAY: Answers when WAYLAND_DISPLAY is named (its toolkit decides),
// otherwise NotRunning.
// On Answers the child keeps its connection open until ReleaseDisplayProbe: a
// server whose last client leaves starts afresh and drops every connection it
// is still setting up, so the probe's must not go before the toolkit has made
// its own (on a busy machine the server reads the probe's end late).
DisplayAnswer AskDisplay(int waitMs, bool (*quitAsked)() = nullptr);
// Ends the connection an answering AskDisplay kept; nothing when none is kept.
void ReleaseDisplayProbe();

// The cause as every program words it after the display's name: "(it is not
// running)", "(it is running, but this user may not use it)", "(it is
// running, but takes no more clients)"; empty for Answers, Silent, QuitAsked.
inline std::string DisplayCause(DisplayAnswer answer) {
  switch (answer) {
    case DisplayAnswer::NotRunning: return "(it is not running)";
    case DisplayAnswer::Refused: return "(it is running, but this user may not use it)";
    case DisplayAnswer::Full: return "(it is running, but takes no more clients)";
    default: return {};
  }
}

// What is wrong with `display` after a failed AskDisplay, as one phrase:
// "the display :1 could not be opened (it is not running)", or for a silent one
// "the display :1 took the connection but did not answer within 30 seconds".
inline std::string DisplayFailure(DisplayAnswer answer, const std::string& display) {
  if (answer == DisplayAnswer::Silent) {
    return "the display " + display + " took the connection but did not answer within " +
           std::to_string(kDisplayAnswerMs / 1000) + " seconds";
  }
  return "the display " + display + " could not be opened " + DisplayCause(answer);
}

}  // namespace platform::display
