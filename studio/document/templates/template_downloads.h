// Downloads of the template chooser: the addresses of template archives and
// pictures on the maker's server, the queue of files waiting for the chooser's
// one background download, and what a finished download does to the per-user
// templates folder. The transfer itself is the studio's background job.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/hresult.h"

namespace studio::document::templates {

// "%XX" for every byte of the UTF-8 text but the unreserved ones (letters,
// digits, "-", ".", "_", "~"), so a remote name stays one path component.
std::string PercentEncode(std::string_view text);

// True for a server address (scheme and host, optionally a port, no path) that
// downloads may use: https, or plain http to this machine (a local test server).
bool IsUsableServerAddress(std::string_view server);

// server + "/products/" + product name without blanks +
// "/resources/templates/downloads/" + encoded remote name + extension (".zip"
// or ".jpg"). Empty when the server is not usable, the remote name is empty or
// the extension is neither.
std::string TemplateFileAddress(std::string_view server, std::string_view productName, std::string_view remoteName,
                                std::string_view extension);

// A target path's parts: the extension from the last dot, lower case, and the
// title between the last "/" and that dot. Empty parts when there is no dot.
std::string TargetExtension(const std::string& target);
std::string TargetTitle(const std::string& target);
// The placeholder beside a target: the target without its extension + ".pmdlit-downloadable".
std::string PlaceholderFor(const std::string& target);

// One download for the background job.
struct TemplateDownload {
  std::string url;
  std::string targetPath;  // "<user group folder><title>.zip" or ".jpg"
  std::string title;       // the job's group value
};

// The chooser's pending downloads (target paths) and its busy flag.
class TemplateDownloadQueue {
 public:
  // An archive the user asked for goes first; pictures queue behind.
  void PushFront(std::string target) { pending_.push_front(std::move(target)); }
  void PushBack(std::string target) { pending_.push_back(std::move(target)); }
  // Another group is shown: its waiting targets are dropped.
  void Clear() { pending_.clear(); }
  bool Busy() const { return busy_; }
  bool Empty() const { return pending_.empty(); }
  size_t Size() const { return pending_.size(); }
  const std::deque<std::string>& Pending() const { return pending_; }
  // The catalogue check holds the busy flag too.
  void SetBusy(bool busy) { busy_ = busy; }

  // Takes targets from the head until one has a placeholder with a remote name
  // and a usable address, marks the queue busy and returns it. Targets that
  // cannot start are dropped (the next one is tried, so the queue never
  // stalls). Nothing while busy or when no target can start.
  std::optional<TemplateDownload> StartNext(std::string_view server, std::string_view productName);
  // The background job reported: the queue is free for the next one.
  void Finished() { busy_ = false; }

 private:
  std::deque<std::string> pending_;
  bool busy_ = false;
};

// What a finished download did.
struct FinishedDownload {
  bool succeeded = false;        // downloaded (and, for an archive, unpacked)
  HRESULT hr = S_OK;             // the download's or the unpacking's result
  bool becameLocal = false;      // an archive unpacked: the title is a local template now
  std::string title;
  std::string folder;            // the target's folder, ending with "/"
  std::string templateFile;      // an archive unpacked: the template's file name in `folder`
  std::string picturePath;       // the title's picture to show ("" when none)
  uint32_t statusStringId = 0;   // the status line's text on failure (3102 or 3103), 0 on success
};

// The status text for a failed catalogue or file download: 3103 "Failed to
// connect to template server." when the server could not be reached, else 3102.
inline constexpr uint32_t kStatusDownloadFailed = 3102;
inline constexpr uint32_t kStatusCannotConnect = 3103;
// An archive that arrived but does not unpack into the title's template.
inline constexpr uint32_t kStatusUnpackFailed = 3104;
uint32_t DownloadFailureStringId(HRESULT hr);

// Handles the job's report for `target`. An archive is unpacked into its own
// folder; when that works and gave the title's template, the archive and the
// placeholder are deleted. Otherwise both stay, so the template stays
// downloadable, and the failure is reported.
FinishedDownload FinishTemplateDownload(const std::string& target, bool succeeded, HRESULT hr);

}  // namespace studio::document::templates
