/*
 * Reads a whole regular file into a string, refusing files above a byte limit both by their size
 * at open time and by what is actually read.
 */
#include "platform/meshfile/file_bytes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::meshfile {

HRESULT ReadFileBytes(const std::string& path, std::string& bytes, uint64_t maxBytes) {
  bytes.clear();
  // O_NONBLOCK keeps the open itself from waiting, for example on a pipe with no writer; the
  // S_ISREG check below then refuses such a file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return HrFromErrno(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return E_HANDLE;
  if (static_cast<uint64_t>(st.st_size) > maxBytes) return E_OUTOFMEMORY;
  return HrGuard([&]() -> HRESULT {
    bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0) {
        if (errno == EINTR) continue;
        return E_HANDLE;
      }
      if (got == 0) break;
      // The earlier check used the size at open time; a file that grows while being read is
      // stopped here at the same limit.
      if (bytes.size() + static_cast<uint64_t>(got) > maxBytes) return E_OUTOFMEMORY;  // it grew
      bytes.append(buffer, static_cast<size_t>(got));
    }
    return S_OK;
  });
}

}  // namespace platform::meshfile
