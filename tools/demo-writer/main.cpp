// demo-writer OUTPUT: writes the demo document to OUTPUT (the build runs it to
// make Templates/Demos/Test.pmdlit).
#include <cstdio>

#include "platform/core/folders.h"
#include "tools/demo-writer/demo_document.h"

using namespace scene_model;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demo-writer OUTPUT.pmdlit\n");
    return 2;
  }
  const std::string output = argv[1];
  const size_t slash = output.rfind('/');
  if (slash != std::string::npos && slash > 0) platform::EnsureFolder(output.substr(0, slash), 0755);
  CdxDataFile document;
  HRESULT hr = demo_writer::BuildDemoDocument(document);
  if (SUCCEEDED(hr)) hr = document.Save(output.c_str(), 0);
  if (FAILED(hr)) {
    std::fprintf(stderr, "demo-writer: could not write %s (0x%08X)\n", output.c_str(), static_cast<unsigned>(hr));
    return 1;
  }
  return 0;
}
