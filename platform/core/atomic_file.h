// Replacing a file so that whoever reads it sees the old content or the new,
// never a part of either: the bytes go to a temporary file in the target's
// folder, which is flushed to disk and renamed over the target; the folder is
// flushed too so the rename itself survives a power cut.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/hresult.h"

namespace platform {

struct AtomicFileOptions {
  // Permissions of a file that does not exist yet (the umask applies). A file
  // that is replaced keeps its own.
  unsigned newMode = 0666;
  // The target is a name a person gave: a symbolic link is followed, so the file
  // it names is replaced rather than the link, and a device or pipe is written
  // in place (renaming over it would replace it). Otherwise the name itself is
  // replaced, whatever it is.
  bool userPath = false;
  // The writer decides the mode (a file of a private folder, a launcher that
  // must be executable): the replacement gets newMode whatever the old file had.
  bool forceMode = false;
  // Flush the file and its folder to disk before and after the rename. Off only
  // for files that can be made again and come in numbers (a flush each would
  // take seconds); their writer flushes once when done.
  bool flush = true;
  // A quit waits until the file is in place. Off where a lost write is made
  // again later (a cache, a settings value a later start writes anew): a quit
  // then leaves at once, the target keeps its old content and a later writer
  // removes the temporary file.
  bool finishOnQuit = true;
};

// One replacement. Results are HRESULTs through HrFromErrno: a missing folder
// gives 0x80070003, a target the caller may not write E_ACCESSDENIED (as opening
// it for writing would), anything else E_HANDLE. A replaced file keeps its mode,
// and its owner where the caller may give it one; where not, E_ACCESSDENIED.
class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();  // whatever was not committed is removed

  HRESULT Begin(const std::string& target, const AtomicFileOptions& options = {});
  // The open temporary file (or the device written in place); -1 before Begin.
  int Fd() const { return fd_; }
  HRESULT Write(const void* data, size_t size);
  // Flushes, closes and renames over the target. Nothing is left to discard after it.
  HRESULT Commit();
  // Closes and removes the temporary file; the target stays as it was.
  void Discard();

  // The path the temporary file has (empty when writing in place).
  const std::string& TempPath() const { return tempPath_; }
  // The errno behind the last failure (0 when there was none, or when it was
  // no system call's), for callers whose results are Win32 error numbers.
  int LastErrno() const { return lastErrno_; }

 private:
  HRESULT Fail(int err);

  std::string target_;
  std::string tempPath_;
  int fd_ = -1;
  int lastErrno_ = 0;
  bool flush_ = true;
};

// The whole replacement in one call; `failedErrno` (optional) gets LastErrno().
HRESULT WriteFileAtomically(const std::string& target, std::string_view bytes,
                            const AtomicFileOptions& options = {}, int* failedErrno = nullptr);

// True for the names AtomicFile gives its temporary files, so folder watchers
// and listings can pass over them.
bool IsAtomicFileTempName(std::string_view fileName);

}  // namespace platform
