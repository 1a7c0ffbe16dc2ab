// Writes a document for the end-to-end tests: write_picture_document OUT.pmdli PICTURE...
// One scene of unlit squares, three a row, each showing one picture file by its path.
#include <cstdio>
#include <string>
#include <vector>

#include "support/picture_squares.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: write_picture_document OUT.pmdli PICTURE...\n");
    return 2;
  }
  const std::vector<std::string> pictures(argv + 2, argv + argc);
  const HRESULT saved = test_support::SavePictureSquares(argv[1], pictures);
  if (FAILED(saved)) {
    std::fprintf(stderr, "write_picture_document: cannot write %s (0x%08X)\n", argv[1], unsigned(saved));
    return 1;
  }
  return 0;
}
