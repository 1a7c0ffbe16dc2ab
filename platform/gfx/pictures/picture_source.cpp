/*
 * Gives the picture decoders their bytes, either from a caller's memory or from a regular file
 * read with pread at explicit offsets, and walks those bytes in order through SourceReader.
 * PictureSource owns its file descriptor and closes it on destruction or move-assignment, but only
 * borrows memory. Open checks the file once and records its size, which then bounds every read.
 * SourceReader keeps a position and, for a file, a window it refills on demand.
 */
#include "platform/gfx/pictures/picture_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/core/text.h"

namespace platform::gfx {

namespace {

// Open refuses files larger than this (512 MiB) before reading any byte.
constexpr uint64_t kLargestSourceBytes = uint64_t(512) << 20;

}  // namespace

PictureSource::PictureSource(PictureSource&& other) noexcept
    : memory_(std::exchange(other.memory_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      fd_(std::exchange(other.fd_, -1)) {}

PictureSource& PictureSource::operator=(PictureSource&& other) noexcept {
  if (this != &other) {
    // The descriptor held before the move is closed here; the moved-from source keeps fd -1 and
    // size 0, so its destructor closes nothing.
    if (fd_ >= 0) ::close(fd_);
    memory_ = std::exchange(other.memory_, nullptr);
    size_ = std::exchange(other.size_, 0);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

PictureSource::~PictureSource() {
  if (fd_ >= 0) ::close(fd_);
}

HRESULT PictureSource::Open(const std::string& utf8Path, PictureSource* out) {
  if (!out) return E_POINTER;
  // Opening never waits (a pipe named like a picture would wait for a writer),
  // and only regular files are read.
  const int fd = ::open(utf8Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return D3DXERR_INVALIDDATA;
  struct stat st {};
  // fstat checks the descriptor already opened rather than the path, so the checks apply to the
  // file actually read afterwards.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > kLargestSourceBytes) {
    ::close(fd);
    return D3DXERR_INVALIDDATA;
  }
  PictureSource source;
  source.fd_ = fd;
  source.size_ = uint64_t(st.st_size);
  *out = std::move(source);
  return S_OK;
}

PictureSource PictureSource::Adopt(int fd, uint64_t size) {
  PictureSource source;
  source.fd_ = fd;
  // A negative descriptor gives an empty source, whose ReadSome always returns 0.
  source.size_ = fd >= 0 ? size : 0;
  return source;
}

HRESULT PictureSource::Open(std::u16string_view path, PictureSource* out) {
  return Open(platform::Utf16ToUtf8(path), out);
}

size_t PictureSource::ReadSome(uint64_t offset, void* out, size_t count) const {
  if (offset >= size_) return 0;
  // Clamps to the bytes left: with size 100, offset 90 and count 16, only 10 bytes are read.
  count = size_t(std::min<uint64_t>(count, size_ - offset));
  if (memory_) {
    std::memcpy(out, memory_ + offset, count);
    return count;
  }
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd_, static_cast<uint8_t*>(out) + done, count - done, off_t(offset + done));
    // An interrupted read is retried rather than ending the loop.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // an error, or the file shortened since it was opened
    done += size_t(got);
  }
  return done;
}

SourceReader::SourceReader(const PictureSource& source, uint64_t at)
    : source_(source), position_(std::min(at, source.Size())) {}

const uint8_t* SourceReader::Take(size_t count) {
  if (count > Left()) return nullptr;
  if (const uint8_t* memory = source_.Memory()) {
    position_ += count;
    return memory + (position_ - count);
  }
  // A file cannot serve more than one window at once; a memory source takes any count.
  if (count > kWindow) return nullptr;
  // Example: windowAt_ 60000, windowEnd_ 65536, count 8000 moves the 5536 unread bytes to the
  // front, then reads up to 60000 more from position_ + 5536.
  if (windowEnd_ - windowAt_ < count) {
    // The unread rest moves to the front and the window is filled behind it.
    if (window_.empty()) window_.resize(kWindow);
    std::memmove(window_.data(), window_.data() + windowAt_, windowEnd_ - windowAt_);
    windowEnd_ -= windowAt_;
    windowAt_ = 0;
    windowEnd_ += source_.ReadSome(position_ + windowEnd_, window_.data() + windowEnd_, kWindow - windowEnd_);
    // The file gave fewer bytes than Left promised, so null is returned, and position_ and
    // windowAt_ are left as they were.
    if (windowEnd_ < count) return nullptr;
  }
  const uint8_t* at = window_.data() + windowAt_;
  windowAt_ += count;
  position_ += count;
  return at;
}

size_t SourceReader::TakeSome(uint8_t* out, size_t count) {
  size_t done = 0;
  while (done < count && Left() > 0) {
    // Pieces are capped at kWindow so that each Take can be served from the window.
    const size_t piece = size_t(std::min<uint64_t>({uint64_t(count - done), Left(), kWindow}));
    const uint8_t* at = Take(piece);
    if (!at) break;
    std::memcpy(out + done, at, piece);
    done += piece;
  }
  return done;
}

bool SourceReader::Skip(uint64_t count) {
  if (count > Left()) return false;
  const uint64_t buffered = windowEnd_ - windowAt_;
  if (count <= buffered) {
    windowAt_ += size_t(count);
  } else {
    // Skipping past the buffered bytes drops the window, so the next Take refills it at the new
    // position; Skip itself reads nothing.
    windowAt_ = windowEnd_ = 0;
  }
  position_ += count;
  return true;
}

}  // namespace platform::gfx
