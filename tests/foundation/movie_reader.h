// Reads a movie back with FFmpeg, independently of the writer, so the tests
// see what a player would see.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Rgb {
  int r = 0, g = 0, b = 0;
};

struct ReadMovie {
  bool ok = false;
  std::string error;
  std::string formatName;
  std::string codecName;
  uint32_t codecTag = 0;  // FourCC as stored in the file
  int width = 0;
  int height = 0;
  int streamCount = 0;
  int sampleAspectNum = 0;  // 0/0 or 0/1 when none is stored
  int sampleAspectDen = 0;
  std::vector<int64_t> packetTimesMs;
  std::map<std::string, std::string> tags;  // file-level tags as the demuxer names them
  int decodedFrames = 0;
  // Colours of every decoded frame at a quarter and three quarters of the
  // height, three quarters across.
  std::vector<Rgb> upperColours;
  std::vector<Rgb> lowerColours;
};

ReadMovie ReadMovieFile(const std::string& path);
