// damage_library KIND IN OUT: writes OUT, a copy of the shared library IN
// damaged by KIND (library_damage.h); exit status 2 when IN has nothing of that
// kind. damage_library --kinds lists the kinds.
#include <fstream>
#include <iostream>
#include <iterator>

#include "library_damage.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--kinds") {
    for (const std::string& kind : library_damage::Kinds()) std::cout << kind << "\n";
    return 0;
  }
  if (argc != 4) {
    std::cerr << "usage: damage_library KIND IN OUT\n";
    return 1;
  }
  std::ifstream in(argv[2], std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) {
    std::cerr << "damage_library: cannot read " << argv[2] << "\n";
    return 1;
  }
  if (!library_damage::Damage(bytes, argv[1])) {
    std::cerr << "damage_library: " << argv[2] << " has nothing to damage as " << argv[1] << "\n";
    return 2;
  }
  std::ofstream out(argv[3], std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return out ? 0 : 1;
}
