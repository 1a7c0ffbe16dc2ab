// Load and save of a generated document (2,000 objects in 20 scenes, 64 MiB of
// embedded pictures) from a file in the page cache, next to reading the file's
// bytes into memory and writing them back. The goal: load within twice the
// read, save within twice the write.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/text.h"
#include "bench/scene_model/generated_document.h"
#include "scene_model/data_file.h"

using namespace scene_model;

namespace {

namespace fs = std::filesystem;

struct Fixture {
  Fixture() {
    path = bench_documents::SaveGeneratedDocument(dir);
    bytes = ReadAll(path);
  }
  ~Fixture() { fs::remove_all(dir); }

  static std::vector<uint8_t> ReadAll(const std::string& p) {
    FILE* f = std::fopen(p.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    std::vector<uint8_t> data(size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(data.data(), data.size(), 1, f) != 1) std::abort();
    std::fclose(f);
    return data;
  }

  fs::path dir;
  std::string path;
  std::vector<uint8_t> bytes;
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

void BM_ReadBytes(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state) benchmark::DoNotOptimize(Fixture::ReadAll(f.path));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}

void BM_LoadDocument(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state) {
    CdxDataFile doc;
    if (doc.Load(f.path.c_str()) != S_OK) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}

// A plain write of the bytes, and the same with the durability a save gives
// (temporary file, flushed to disk, renamed over the target).
void WriteAll(const std::string& p, const std::vector<uint8_t>& bytes, bool durable) {
  const std::string target = durable ? p + ".tmp" : p;
  FILE* file = std::fopen(target.c_str(), "wb");
  if (std::fwrite(bytes.data(), bytes.size(), 1, file) != 1) std::abort();
  if (durable) {
    std::fflush(file);
    ::fsync(::fileno(file));
  }
  std::fclose(file);
  if (durable) std::rename(target.c_str(), p.c_str());
}

void BM_WriteBytes(benchmark::State& state) {
  Fixture& f = TheFixture();
  const std::string out = (f.dir / "plain.pmdli").string();
  for (auto _ : state) WriteAll(out, f.bytes, state.range(0) != 0);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}

void BM_SaveDocument(benchmark::State& state) {
  Fixture& f = TheFixture();
  CdxDataFile doc;
  if (doc.Load(f.path.c_str()) != S_OK) state.SkipWithError("load failed");
  const std::string out = (f.dir / "saved.pmdli").string();
  for (auto _ : state)
    if (doc.Save(out.c_str(), 0) != S_OK) state.SkipWithError("save failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}

BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

}  // namespace
