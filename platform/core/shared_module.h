// Loading a shared library the program ships (the options library, the movie
// module). The dynamic loader maps a library's segments as its headers say,
// trusts the tables they hold and runs its code at once: a file cut short by a
// broken copy or a full disk would end the program with a bus error, one
// damaged inside with a crash in the loader, neither with a word. So the file's
// ELF headers are checked against its length (a clear reason for a file cut
// short or meant for another machine), then the whole file against the SHA-256
// digest that the build records beside it (`<library>.sha256`, as sha256sum
// writes it; the install records it for the installed file).
#pragma once

#include <string>

namespace platform {

// The digest file's name beside the library ("libx.so" -> "libx.so.sha256").
inline constexpr char kDigestSuffix[] = ".sha256";

// dlopen(path, RTLD_NOW | RTLD_LOCAL) of a library whose headers fit the file
// and whose content is the digest's beside it (beside the file a link leads
// to). Null with *error set (a sentence without a full stop) when the file is
// not there, is not a whole library for this machine, has no digest beside it
// (the build and the install put one there: without it damage cannot be told,
// and a damaged library would crash the program), or the loader refuses it.
void* OpenSharedModule(const std::string& path, std::string* error);

// Only the check: empty when the file at `path` is a whole shared library for
// this machine, as built, else what is wrong with it.
std::string SharedModuleProblem(const std::string& path);

// dlsym, or null.
void* FindSymbol(void* library, const char* name);

// A library of the system loaded on first use instead of with the program, by
// its soname, for code that few runs reach: every library linked to a program
// is mapped and relocated at each start. Loaded RTLD_NOW | RTLD_LOCAL; it stays
// loaded for the life of the program, as a linked one would. Null when it is
// not installed.
void* OpenSystemLibrary(const char* soname);

// `function` := the function `name` of `library`; false when it lacks it.
template <typename Function>
bool FindFunction(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(FindSymbol(library, name));
  return function != nullptr;
}

}  // namespace platform
