/*
 * Builds the chooser's download addresses from a server, a product name and a placeholder's remote
 * name, splits target paths into title and extension, and turns a finished transfer into the
 * chooser's result. TemplateDownloadQueue::StartNext joins these: it pops a queued target, reads
 * the placeholder beside it, builds the address and marks the queue busy until Finished is called.
 * FinishTemplateDownload unpacks an archive into the target's folder and deletes the archive and
 * placeholder only once the title's template file is found there.
 */
#include "studio/document/templates/template_downloads.h"

#include <unistd.h>

#include "foundation/zip_extract.h"
#include "platform/core/text.h"
#include "platform/net/http_get.h"
#include "studio/document/templates/template_folders.h"

namespace studio::document::templates {
namespace {

// Every byte outside this set gets encoded, including "/", "%" and spaces, so the encoded text
// cannot add path levels.
bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && platform::AsciiLower(s.substr(0, prefix.size())) == prefix;
}

}  // namespace

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out += ch;
    } else {
      out += '%';
      // Each byte becomes its high and low nibble as uppercase hex digits: a space (0x20) gives
      // "%20", and the two UTF-8 bytes C3 A9 of "é" give "%C3%A9".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

bool IsUsableServerAddress(std::string_view server) {
  std::string_view host;
  bool secure = false;
  if (StartsWithNoCase(server, "https://")) {
    host = server.substr(8);
    secure = true;
  } else if (StartsWithNoCase(server, "http://")) {
    host = server.substr(7);
  } else {
    return false;
  }
  if (!host.empty() && host.back() == '/') host.remove_suffix(1);
  if (host.empty() || host.find_first_of("/\\?#@ \t\r\n") != std::string_view::npos) return false;
  if (secure) return true;
  // Plain http only to this machine, whatever the port.
  for (std::string_view local : {"127.0.0.1", "localhost", "[::1]"}) {
    // The local name must end the host or be followed by a port: "localhost:8080" passes,
    // "localhostx" does not, and "LocalHost" passes because the prefix is lowered before
    // comparing.
    if (StartsWithNoCase(host, local) && (host.size() == local.size() || host[local.size()] == ':')) return true;
  }
  return false;
}

std::string TemplateFileAddress(std::string_view server, std::string_view productName, std::string_view remoteName,
                                std::string_view extension) {
  if (!IsUsableServerAddress(server) || remoteName.empty() || (extension != ".zip" && extension != ".jpg")) {
    return {};
  }
  std::string product;
  for (const char c : productName) {
    if (c != ' ') product += c;
  }
  // The server passed IsUsableServerAddress above, so it is not empty here; dropping its trailing
  // slash avoids a double slash before "/products/".
  if (server.back() == '/') server.remove_suffix(1);
  return std::string(server) + "/products/" + PercentEncode(product) + "/resources/templates/downloads/" +
         PercentEncode(remoteName) + std::string(extension);
}

std::string TargetExtension(const std::string& target) {
  const size_t slash = target.rfind('/');
  const size_t dot = target.rfind('.');
  // A dot before the last slash belongs to a folder name: "/t/g.d/file" has no extension, while
  // "/t/G/Title.ZIP" gives ".zip".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return platform::AsciiLower(std::string_view(target).substr(dot));
}

std::string TargetTitle(const std::string& target) {
  const size_t slash = target.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = target.rfind('.');
  // "/t/G/Title.zip" gives "Title"; "/t/G/.zip" has the dot right at the start, so the title is
  // empty and StartNext drops that target.
  if (dot == std::string::npos || dot < start) return {};
  return target.substr(start, dot - start);
}

std::string PlaceholderFor(const std::string& target) {
  if (TargetExtension(target).empty()) return {};
  return target.substr(0, target.rfind('.')) + kPlaceholderExtension;
}

std::optional<TemplateDownload> TemplateDownloadQueue::StartNext(std::string_view server,
                                                                 std::string_view productName) {
  // One transfer at a time: while a download or the catalogue job holds the flag, targets wait in
  // the queue.
  if (busy_) return std::nullopt;
  while (!pending_.empty()) {
    const std::string target = std::move(pending_.front());
    pending_.pop_front();
    const std::string placeholder = PlaceholderFor(target);
    // A target that cannot start (no extension, an unreadable or blank placeholder, an unusable
    // server, an empty title) is popped and not requeued, so it is gone until queued again.
    if (placeholder.empty()) continue;
    const std::string remote = ReadPlaceholder(placeholder);
    TemplateDownload d{TemplateFileAddress(server, productName, remote, TargetExtension(target)), target,
                       TargetTitle(target)};
    if (d.url.empty() || d.title.empty()) continue;
    busy_ = true;
    return d;
  }
  return std::nullopt;
}

uint32_t DownloadFailureStringId(HRESULT hr) {
  return hr == HRESULT_FROM_WIN32(platform::net::ERROR_INTERNET_CANNOT_CONNECT) ? kStatusCannotConnect
                                                                                : kStatusDownloadFailed;
}

FinishedDownload FinishTemplateDownload(const std::string& target, bool succeeded, HRESULT hr) {
  FinishedDownload out;
  out.title = TargetTitle(target);
  // Keeps the trailing "/"; with no slash, rfind gives npos and npos + 1 wraps to 0, so the folder
  // is empty.
  out.folder = target.substr(0, target.rfind('/') + 1);
  out.hr = hr;
  if (!succeeded) {
    // A failure reported with a success code still counts as a failure: E_FAIL is used, which maps
    // to the generic download-failed text.
    out.statusStringId = DownloadFailureStringId(FAILED(hr) ? hr : E_FAIL);
    return out;
  }
  const std::string extension = TargetExtension(target);
  if (extension == kArchiveExtension) {
    const std::u16string folder16 = platform::Utf8ToUtf16(out.folder);
    const std::u16string target16 = platform::Utf8ToUtf16(target);
    out.hr = nsTolvar::ExtractZipPackage(folder16.c_str(), target16.c_str());
    // An archive without the title's template would leave an item that opens nothing.
    if (SUCCEEDED(out.hr)) {
      out.templateFile = FindTemplateFile(out.folder, out.title);
      if (out.templateFile.empty()) out.hr = E_FAIL;
    }
    if (FAILED(out.hr)) {
      // The archive is of no further use: the placeholder stays, so the
      // template can be fetched again.
      ::unlink(target.c_str());
      out.statusStringId = kStatusUnpackFailed;
      return out;
    }
    ::unlink(target.c_str());
    ::unlink(PlaceholderFor(target).c_str());
    // Deleting the placeholder is what makes ListGroupFiles list the title as a local template;
    // the picture path is only composed from folder and title, and its file is not checked here.
    out.becameLocal = true;
    out.picturePath = out.folder + out.title + kPictureExtension;
  } else if (extension == kPictureExtension) {
    // A picture download only points at the file the job wrote; nothing is unpacked or deleted.
    out.picturePath = target;
  }
  out.succeeded = true;
  return out;
}

}  // namespace studio::document::templates
