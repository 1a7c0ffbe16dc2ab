#include "options_library/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/folders.h"

namespace mendrix {

HRESULT ReplaceFileWith(const std::string& path, std::string_view bytes, unsigned mode) {
  const std::string temp = path + ".tmp" + std::to_string(::getpid());
  const int fd = platform::OpenNoFollow(temp, O_WRONLY | O_CREAT | O_TRUNC, mode);
  if (fd < 0) return HrFromErrno(errno, HR_PATH_NOT_FOUND);
  const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  const bool synced = written && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !synced || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return HrFromErrno(err, HR_PATH_NOT_FOUND);
  }
  return S_OK;
}

}  // namespace mendrix
