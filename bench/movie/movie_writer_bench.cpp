// 300 frames of 640x480 encoded by the movie writer, side by side with the
// ffmpeg program encoding the same frames (piped from memory) with the same
// codec, quantiser, flip, scaling filter and container. Goal: the writer takes
// at most 1.2 times as long. Needs `ffmpeg` on PATH for the second figure.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/movie_writer.h"
#include "platform/core/process.h"
#include "platform/core/text.h"

namespace {

constexpr uint16_t kWidth = 640;
constexpr uint16_t kHeight = 480;
constexpr int kFrames = 300;
constexpr int kDistinctFrames = 30;  // cycled, so memory stays small
constexpr double kRate = 30;

// A render-like picture: a vertical gradient, a moving shaded disc and a band of
// fine texture, stored bottom-up as the writer takes it.
const std::vector<std::vector<uint32_t>>& Frames() {
  static const std::vector<std::vector<uint32_t>> frames = [] {
    std::vector<std::vector<uint32_t>> all(kDistinctFrames);
    uint32_t seed = 12345;
    for (int i = 0; i < kDistinctFrames; ++i) {
      auto& px = all[i];
      px.resize(size_t(kWidth) * kHeight);
      for (int y = 0; y < kHeight; ++y) {
        int top = kHeight - 1 - y;
        for (int x = 0; x < kWidth; ++x) {
          int r = 30 + top / 6, g = 50 + top / 4, b = 140 + top / 5;
          double dx = x - (120 + i * 12), dy = top - 220;
          double d2 = dx * dx + dy * dy;
          if (d2 < 110 * 110) {
            double shade = 1 - d2 / (110.0 * 110.0);
            r = int(90 + 160 * shade);
            g = int(60 + 120 * shade);
            b = 30;
          }
          if (top > 380 && top < 450) {
            seed = seed * 1103515245u + 12345u;
            int n = int((seed >> 16) & 63);
            r = g = b = 120 + n + int(40 * std::sin((x + i * 3) / 5.0));
          }
          px[size_t(y) * kWidth + x] = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
      }
    }
    return all;
  }();
  return frames;
}

// A private folder for the movies, removed when the program ends.
struct Folder {
  std::string path;
  Folder() {
    path = (std::filesystem::temp_directory_path() / "movie-bench-XXXXXX").string();
    if (!mkdtemp(path.data())) std::abort();
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

const std::string& BenchFolder() {
  static const Folder folder;
  return folder.path;
}

void BM_MovieWriter(benchmark::State& state) {
  int preset = int(state.range(0));
  const auto& frames = Frames();
  std::u16string file = platform::Utf8ToUtf16(BenchFolder() + "/writer.wmv");
  for (auto _ : state) {
    nsTolvar::MovieWriter writer(file.c_str(), kWidth, kHeight, kWidth, kHeight, 4, 3, kRate,
                                 preset, u"Benchmark");
    if (writer.BeginWriting() != S_OK) {
      state.SkipWithError("BeginWriting failed");
      return;
    }
    for (int i = 0; i < kFrames; ++i) writer.WriteSample(frames[i % kDistinctFrames].data());
    if (writer.Close() != S_OK) {
      state.SkipWithError("Close failed");
      return;
    }
  }
  state.counters["quantiser"] = nsTolvar::MovieWriter::QuantiserForPreset(preset);
  state.counters["bytes"] = double(std::filesystem::file_size(BenchFolder() + "/writer.wmv"));
}

void BM_FfmpegProgram(benchmark::State& state) {
  int q = nsTolvar::MovieWriter::QuantiserForPreset(int(state.range(0)));
  const auto& frames = Frames();
  std::string out = BenchFolder() + "/program.wmv";
  std::signal(SIGPIPE, SIG_IGN);
  for (auto _ : state) {
    platform::SpawnOptions options;
    options.argv = {"ffmpeg", "-nostdin", "-v", "error", "-y",
                    "-f", "rawvideo", "-pix_fmt", "bgra", "-s", "640x480", "-r", "30",
                    "-i", "pipe:0", "-vf", "vflip", "-sws_flags", "area", "-an",
                    "-c:v", "wmv2", "-q:v", std::to_string(q), "-f", "asf", out};
    options.pipeStdin = true;
    platform::ChildProcess child;
    if (platform::SpawnProcess(options, child) != S_OK) {
      state.SkipWithError("ffmpeg not found");
      return;
    }
    bool written = true;
    for (int i = 0; i < kFrames && written; ++i) {
      const auto* bytes = reinterpret_cast<const char*>(frames[i % kDistinctFrames].data());
      size_t left = size_t(kWidth) * kHeight * 4;
      while (left > 0) {
        ssize_t n = ::write(child.StdinFd(), bytes, left);
        if (n <= 0) {
          written = false;
          break;
        }
        bytes += n;
        left -= size_t(n);
      }
    }
    child.CloseStdin();
    if (child.Wait() != 0 || !written) {
      state.SkipWithError("ffmpeg failed");
      return;
    }
  }
  state.counters["quantiser"] = q;
  state.counters["bytes"] = double(std::filesystem::file_size(out));
}

}  // namespace

// Alternating per preset, so both see the same machine load.
BENCHMARK(BM_MovieWriter)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegProgram)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MovieWriter)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegProgram)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MovieWriter)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegProgram)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
