/*
 * Caches linked GL program binaries on disk, one file per pair of vertex and fragment sources, in
 * a folder named by a hash of the driver's vendor, renderer and version strings. Open runs first,
 * with the context current: it fixes that driver text and the folder, which is left empty when the
 * driver offers no binary formats. Store writes a header, the driver text, both sources and the
 * binary in one atomic write. Load takes a file back only when every part matches and the driver
 * links it. The first Store makes the folder, and a freshly made folder removes the folders of
 * other drivers.
 */
#include "platform/gfx/gl/program_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/core/atomic_file.h"
#include "platform/core/file_checks.h"
#include "platform/core/folders.h"
#include "platform/gfx/gl/gl_objects.h"

namespace platform::gfx {

namespace {

constexpr uint64_t kFnvBasis = 0xcbf29ce484222325ull;
constexpr char kMagic[8] = {'P', 'M', 'D', 'L', 'P', 'R', 'G', '1'};
// No program binary comes near this; a larger file is not one of ours.
constexpr off_t kLargestFile = 16 << 20;

// Written and read as raw bytes, so files follow the host's struct layout and byte order; the four
// sizes give the lengths of the parts that follow, in this order.
struct Header {
  char magic[8];
  uint32_t format;
  uint32_t driverSize, vsSize, fsSize, binarySize;
};

// FNV-1a, taking the running hash in so that several parts chain into one hash.
uint64_t Fnv1a(uint64_t hash, std::string_view bytes) {
  for (const unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Sixteen zero-padded hex digits; the 17th byte holds the terminator.
std::string Hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::string GlString(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "";
}

std::string ProgramsRoot() { return ProductCacheFolder() + "/Programs"; }

bool ReadWhole(const std::string& path, std::vector<char>* bytes) {
  const int fd = OpenNoFollow(path, O_RDONLY);
  if (fd < 0) return false;
  struct stat st {};
  // Only a file of this user that nobody else may write goes to the driver.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 022) == 0 &&
            st.st_size > 0 && st.st_size <= kLargestFile;
  if (ok) {
    bytes->resize(size_t(st.st_size));
    size_t done = 0;
    while (done < bytes->size()) {
      const ssize_t n = read(fd, bytes->data() + done, bytes->size() - done);
      // Zero (end of file before st_size) or -1 leaves done short, so ok turns false.
      if (n <= 0) break;
      done += size_t(n);
    }
    ok = done == bytes->size();
  }
  close(fd);
  return ok;
}

}  // namespace

void ProgramCache::Open() {
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  driver_ = GlString(GL_VENDOR) + "\n" + GlString(GL_RENDERER) + "\n" + GlString(GL_VERSION);
  // Any change in the three strings, a driver update for one, gives another folder.
  folder_ = formats > 0 ? ProgramsRoot() + "/" + Hex(Fnv1a(kFnvBasis, driver_)) : std::string();
  folderState_ = FolderState::Unknown;
}

std::string ProgramCache::PathOf(std::string_view vs, std::string_view fs) const {
  uint64_t hash = Fnv1a(kFnvBasis, vs);
  // A NUL between the sources makes "ab"+"c" and "a"+"bc" hash differently.
  hash = Fnv1a(hash, std::string_view("\0", 1));
  hash = Fnv1a(hash, fs);
  return folder_ + "/" + Hex(hash);
}

bool ProgramCache::EnsureFolderOnce() {
  if (folderState_ == FolderState::Unknown) {
    std::error_code error;
    // Looked at before EnsureFolder can make it, so only a folder made by this call starts the
    // sweep.
    const bool fresh = !EntryExists(folder_);
    // Failed is kept, so a folder that cannot be made is not tried again at every Store.
    folderState_ = SUCCEEDED(EnsureFolder(folder_, 0700, true)) ? FolderState::Ready : FolderState::Failed;
    if (folderState_ == FolderState::Ready && fresh) {
      // A new driver: the programs of the one before are of no more use.
      const std::filesystem::path keep = std::filesystem::path(folder_).filename();
      for (const auto& entry : std::filesystem::directory_iterator(ProgramsRoot(), error)) {
        if (entry.path().filename() != keep) std::filesystem::remove_all(entry.path(), error);
      }
    }
  }
  return folderState_ == FolderState::Ready;
}

GLuint ProgramCache::Load(std::string_view vs, std::string_view fs) {
  if (!Usable()) return 0;
  std::vector<char> bytes;
  if (!ReadWhole(PathOf(vs, fs), &bytes) || bytes.size() < sizeof(Header)) return 0;
  Header header;
  std::memcpy(&header, bytes.data(), sizeof header);
  // Summed in 64 bits: four 32-bit sizes cannot wrap, so a damaged header cannot match the file
  // length by overflow.
  const uint64_t size = uint64_t(sizeof header) + header.driverSize + header.vsSize + header.fsSize + header.binarySize;
  if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || size != bytes.size() || header.binarySize == 0) {
    return 0;
  }
  const char* p = bytes.data() + sizeof header;
  auto take = [&p](uint32_t n) {
    const std::string_view part(p, n);
    p += n;
    return part;
  };
  // Compared in full, so a hash collision or another driver's file gives 0, never a wrong program.
  if (take(header.driverSize) != driver_ || take(header.vsSize) != vs || take(header.fsSize) != fs) return 0;
  const GLuint program = glCreateProgram();
  glProgramBinary(program, header.format, p, GLsizei(header.binarySize));
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  // A binary the driver will not link is deleted and gives 0, as a missing file does.
  if (!linked) {
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

void ProgramCache::Store(GLuint program, std::string_view vs, std::string_view fs) {
  if (!Usable()) return;
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  // The folder is made only once there is a binary to write.
  if (length <= 0 || length > kLargestFile || !EnsureFolderOnce()) return;
  std::vector<char> binary(static_cast<size_t>(length));
  GLsizei written = 0;
  GLenum format = 0;
  glGetProgramBinary(program, length, &written, &format, binary.data());
  // Only the bytes the driver wrote are stored, and binarySize counts just those.
  if (written <= 0) return;
  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.format = format;
  header.driverSize = uint32_t(driver_.size());
  header.vsSize = uint32_t(vs.size());
  header.fsSize = uint32_t(fs.size());
  header.binarySize = uint32_t(written);
  std::string file;
  file.reserve(sizeof header + driver_.size() + vs.size() + fs.size() + size_t(written));
  file.append(reinterpret_cast<const char*>(&header), sizeof header);
  file += driver_;
  file += vs;
  file += fs;
  file.append(binary.data(), size_t(written));
  AtomicFileOptions options;
  options.newMode = 0600;
  options.forceMode = true;
  options.flush = false;  // made again by the next start if lost
  options.finishOnQuit = false;
  WriteFileAtomically(PathOf(vs, fs), file, options);
}

}  // namespace platform::gfx
