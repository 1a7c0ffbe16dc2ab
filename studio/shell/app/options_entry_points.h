// The program's way to the options library: libmendrix.so is loaded as the
// player loads it (options_client.h), not linked, so a missing or damaged file
// is named at start instead of ending the program in the dynamic loader. The
// entry points of mendrix.h are defined in the program and call the loaded
// library. The studio's tests link the library instead.
#pragma once

#include <string>

namespace studio::shell {

// Loads the library (once; later calls give the first outcome). False with
// what is missing or damaged, naming the file, in `problem`.
bool LoadOptionsLibrary(std::string* problem);

}  // namespace studio::shell
