// What ffprobe reads of a movie's first video stream: the entries asked for
// (ffprobe's -show_entries), one csv line without keys; ffprobe's own error
// text when the file is no movie.
#pragma once

#include <cstdio>
#include <string>

inline std::string ProbeMovie(const std::string& path,
                              const char* entries = "stream=codec_name,width,height,nb_read_frames") {
  const std::string command = std::string("ffprobe -v error -select_streams v:0 -count_frames -show_entries ") +
                              entries + " -of csv=p=0 '" + path + "' 2>&1";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}
