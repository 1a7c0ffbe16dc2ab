// Zip package extraction: which entries are written where, under which names and
// times. The archive format itself is platform::ZipReader's business.
#include "foundation/zip_extract.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/core/atomic_file.h"
#include "platform/core/text.h"
#include "platform/zip/zip_reader.h"

namespace nsTolvar {
namespace {

constexpr size_t kBlockSize = 8192;

// The destination folder with exactly one trailing "/"; a trailing "\" written
// by a caller counts as a separator too.
std::string OutputFolder(const char16_t* destinationFolder) {
  std::string folder = platform::Utf16ToUtf8(destinationFolder);
  if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  folder.push_back('/');
  return folder;
}

// The entry's file name without any folder part; empty for entries that name a
// folder ("sub/", ".", "..").
std::string BaseName(const platform::ZipEntryInfo& entry) {
  std::u16string name = platform::DecodeZipEntryName(entry);
  // A name with a NUL ends there, as it would for a C string.
  if (auto nul = name.find(u'\0'); nul != std::u16string::npos) name.resize(nul);
  const size_t sep = name.find_last_of(u"/\\");
  std::u16string base = sep == std::u16string::npos ? name : name.substr(sep + 1);
  if (base == u"." || base == u"..") base.clear();
  return platform::Utf16ToUtf8(base);
}

// The DOS date and time as seconds since 1970, read as local time; -1 when the
// fields do not form a valid time.
time_t DosTimeToUnix(uint32_t dosDateTime) {
  const uint32_t date = dosDateTime >> 16;
  const uint32_t time = dosDateTime & 0xFFFF;
  std::tm tm{};
  tm.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
  tm.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
  tm.tm_mday = static_cast<int>(date & 0x1F);
  tm.tm_hour = static_cast<int>(time >> 11);
  tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
  tm.tm_sec = static_cast<int>(time & 0x1F) * 2;
  if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_hour > 23 || tm.tm_min > 59 ||
      tm.tm_sec > 59) {
    return -1;
  }
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

struct ExtractionBudget {
  uint64_t bytesLeft;
};

HRESULT ExtractCurrentEntry(platform::ZipReader& reader, const std::string& folder,
                            std::vector<char>& buffer, ExtractionBudget& budget) {
  platform::ZipEntryInfo entry;
  if (!reader.CurrentEntry(entry)) return E_FAIL;
  const std::string base = BaseName(entry);
  if (base.empty()) return S_OK;
  if (entry.uncompressedSize > budget.bytesLeft) return E_FAIL;

  if (!reader.OpenEntry()) return E_FAIL;
  // The entry's name is replaced, never a file a link of that name points to.
  platform::AtomicFile out;
  // An output that cannot be created fails the package: the caller would
  // otherwise take a package with missing files for a complete one.
  if (FAILED(out.Begin(folder + base))) return E_FAIL;

  for (;;) {
    const long n = reader.Read(buffer.data(), static_cast<unsigned>(buffer.size()));
    if (n < 0) return E_FAIL;
    if (n == 0) break;
    const auto count = static_cast<uint64_t>(n);
    if (count > budget.bytesLeft) return E_FAIL;
    budget.bytesLeft -= count;
    if (FAILED(out.Write(buffer.data(), static_cast<size_t>(n)))) return E_FAIL;
  }

  // Linux keeps no settable creation time: the modification time carries the
  // entry's time; the access time is left as it is.
  if (const time_t t = DosTimeToUnix(entry.dosDateTime); t != -1) {
    const timespec times[2] = {{0, UTIME_OMIT}, {t, 0}};
    ::futimens(out.Fd(), times);
  }
  // The CRC is only checked once the entry has been read to its end; a file
  // only appears once it has been.
  if (!reader.CloseEntry()) return E_FAIL;
  if (FAILED(out.Commit())) return E_FAIL;
  return S_OK;
}

}  // namespace

HRESULT ExtractZipPackage(const char16_t* destinationFolder, const char16_t* zipPath,
                          const ZipExtractLimits& limits) {
  if (!destinationFolder || !zipPath) return E_POINTER;
  // An empty destination would otherwise become the root folder.
  if (!*destinationFolder) return E_INVALIDARG;
  return HrGuard(
      [&]() -> HRESULT {
        platform::ZipReader reader;
        if (!reader.Open(platform::Utf16ToUtf8(zipPath))) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        const uint64_t count = reader.EntryCount();
        if (count > limits.maxEntries) return E_FAIL;

        const std::string folder = OutputFolder(destinationFolder);
        std::vector<char> buffer(kBlockSize);
        ExtractionBudget budget{limits.maxTotalBytes};
        HRESULT hr = E_FAIL;
        for (uint64_t i = 0; i < count; ++i) {
          hr = ExtractCurrentEntry(reader, folder, buffer, budget);
          if (FAILED(hr)) break;
          // The directory promised more entries than can be reached: damaged.
          if (i + 1 < count && !reader.NextEntry()) return E_FAIL;
        }
        return hr;
      },
      E_FAIL);
}

}  // namespace nsTolvar
