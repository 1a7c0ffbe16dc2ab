// Reading speed of the mesh file readers on a generated grid of quads: the
// player reads these files while it builds a scene.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/meshfile/obj_file.h"
#include "platform/meshfile/x_file.h"

namespace {

// An n × n grid of quads with normals and texture coordinates.
std::string TextXGrid(int n) {
  std::string s = "xof 0303txt 0032\nMesh {\n" + std::to_string((n + 1) * (n + 1)) + ";\n";
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x) s += std::to_string(x) + ".5;" + std::to_string(y) + ".25;0.0;,\n";
  s += std::to_string(n * n) + ";\n";
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const int a = y * (n + 1) + x;
      s += "4;" + std::to_string(a) + "," + std::to_string(a + 1) + "," + std::to_string(a + n + 2) + "," +
           std::to_string(a + n + 1) + ";,\n";
    }
  s += "MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }\n}\n";
  return s;
}

std::string BinaryXGrid(int n) {
  std::string s = "xof 0303bin 0032";
  auto token = [&](uint16_t t) { s.append(reinterpret_cast<const char*>(&t), 2); };
  auto u32 = [&](uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
  auto f32 = [&](float v) { s.append(reinterpret_cast<const char*>(&v), 4); };
  token(1), u32(4), s += "Mesh", token(10);
  token(6), u32(1), u32((n + 1) * (n + 1));
  token(7), u32(3 * (n + 1) * (n + 1));
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x) f32(x + 0.5f), f32(y + 0.25f), f32(0);
  token(6), u32(1 + 5 * n * n), u32(n * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const uint32_t a = y * (n + 1) + x;
      u32(4), u32(a), u32(a + 1), u32(a + n + 2), u32(a + n + 1);
    }
  token(11);
  return s;
}

std::string ObjGrid(int n) {
  std::string s;
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x) s += "v " + std::to_string(x) + ".5 " + std::to_string(y) + ".25 0\n";
  s += "g grid\n";
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const int a = y * (n + 1) + x + 1;
      s += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + n + 2) + " " +
           std::to_string(a + n + 1) + "\n";
    }
  return s;
}

void ReadX(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    platform::meshfile::XMeshData mesh;
    benchmark::DoNotOptimize(platform::meshfile::ReadXFile(bytes, mesh));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  state.counters["triangles"] = 2.0 * state.range(0) * state.range(0);
}

void BM_ReadTextX(benchmark::State& state) { ReadX(state, TextXGrid(int(state.range(0)))); }
void BM_ReadBinaryX(benchmark::State& state) { ReadX(state, BinaryXGrid(int(state.range(0)))); }

void BM_ReadObj(benchmark::State& state) {
  const std::string bytes = ObjGrid(int(state.range(0)));
  for (auto _ : state) {
    platform::meshfile::ObjImportLists lists;
    platform::meshfile::ObjReadRequest request;
    request.bytes = bytes;
    request.lists = &lists;
    std::vector<platform::meshfile::ObjSubset> subsets;
    benchmark::DoNotOptimize(platform::meshfile::ReadObj(request, subsets));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// A small file that names one material library on every line: the library is
// read once, so the time grows with the file, not with its square.
void BM_ReadObjRepeatedLibrary(benchmark::State& state) {
  char folder[] = "/tmp/meshfile-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string library = std::string(folder) + "/lib.mtl";
  std::string text;
  for (int i = 0; i < 500; ++i) text += "newmtl m" + std::to_string(i) + "\nKd 0.5 0.25 1\n";
  if (FILE* f = std::fopen(library.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  std::string bytes;
  for (int64_t i = 0; i < state.range(0); ++i) bytes += "mtllib lib.mtl\n";
  bytes += "v 0 0 0\nusemtl m7\nf 1 1 1\n";
  for (auto _ : state) {
    platform::meshfile::ObjReadRequest request;
    request.bytes = bytes;
    request.path = std::string(folder) + "/model.obj";
    request.importMaterials = true;
    std::vector<platform::meshfile::ObjSubset> subsets;
    benchmark::DoNotOptimize(platform::meshfile::ReadObj(request, subsets));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  std::remove(library.c_str());
  rmdir(folder);
}

}  // namespace

BENCHMARK(BM_ReadObjRepeatedLibrary)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTextX)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBinaryX)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadObj)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
