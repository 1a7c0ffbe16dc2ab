// Linked shader programs kept between runs as the driver's own binaries.
//
// Compiling GLSL costs tens of milliseconds of CPU at every start, even when the
// driver's cache already knows the program: its compiler still starts up. A
// binary the driver gave at an earlier run loads in a millisecond or two. Each
// file holds the driver's name and version, both sources and the binary; it is
// used only when all three match exactly and the driver accepts the binary,
// otherwise the program is compiled and the file replaced.
//
// Files live in ProductCacheFolder()/Programs/<driver>/, a private
// folder; a driver seen for the first time removes the folders of the others,
// so the cache holds one driver's programs.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <string_view>

namespace platform::gfx {

class ProgramCache {
 public:
  // Reads the current context's driver; keeps nothing where it offers no binary format.
  void Open();
  bool Usable() const { return !folder_.empty(); }

  // A linked program from its stored binary, or 0 (the caller compiles).
  GLuint Load(std::string_view vs, std::string_view fs);
  // Stores a program just linked from these sources; failures only cost the next start.
  void Store(GLuint program, std::string_view vs, std::string_view fs);

 private:
  enum class FolderState { Unknown, Ready, Failed };

  std::string PathOf(std::string_view vs, std::string_view fs) const;
  bool EnsureFolderOnce();

  std::string driver_;
  std::string folder_;  // the current driver's programs; empty when nothing is kept
  FolderState folderState_ = FolderState::Unknown;
};

}  // namespace platform::gfx
