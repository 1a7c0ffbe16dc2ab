/*
 * Fills the product-information record from constants, the process environment and the settings
 * store. Load wraps LoadFields so that an allocation failure becomes false. LoadFields sets the
 * locale, copies the id and names, turns the working, cache and executable folders into canonical
 * folder texts and builds the full product name. LoadInstallFolder then picks the install folder,
 * which in turn fills the Windows and system folders and the module's subfolder. Every field is a
 * fixed array written through Assign, so a text that is too long is cut but still terminated,
 * while a folder text that does not fit is stored empty. DetectOsVersion derives the OS flags from
 * a version block that a query fills.
 */
#include "foundation/product_info.h"

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "foundation/paths.h"
#include "foundation/settings.h"
#include "foundation/settings_keys.h"
#include "platform/core/folders.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"

namespace nsTolvar {
namespace {

constexpr std::u16string_view kProductId = u"5E0C7B3A-9D42-4F61-8A27-C3B19E64D0F5";
constexpr std::u16string_view kMakerWord = settings_keys::kMaker;
constexpr std::u16string_view kProductWord = settings_keys::kProduct;
constexpr std::u16string_view kCompanyName = u"Vexmora Software";
constexpr const char16_t* kInstallValue = u"DirInstallation";

// Copies as much of `text` as fits and always terminates.
template <size_t N>
void Assign(char16_t (&field)[N], std::u16string_view text) {
  // N - 1 keeps one unit for the terminator: with N of 4, "abcdef" is stored as "abc" followed by
  // a 0.
  const size_t n = std::min(text.size(), N - 1);
  std::copy_n(text.data(), n, field);
  // The rest of the field is zeroed as well, so no part of an earlier, longer text remains after
  // the terminator.
  std::fill(field + n, field + N, char16_t{0});
}

template <size_t N>
void Clear(char16_t (&field)[N]) {
  std::fill(field, field + N, char16_t{0});
}

// A folder path in its canonical form (trailing '/'), or empty when it does
// not fit: a cut-off path would name another folder.
template <size_t N>
void AssignFolder(char16_t (&field)[N], const std::string& utf8) {
  std::u16string path = platform::Utf8ToUtf16(utf8);
  // An empty source stays empty instead of becoming a bare separator. NormalizePath is given N,
  // which counts the terminator, so a result of N units or more is cleared rather than cut.
  if (utf8.empty() || !NormalizePath(path, N)) path.clear();
  Assign(field, path);
}

std::string CurrentDirectory() {
  std::vector<char> buf(4096);
  // A directory longer than the buffer makes getcwd fail; the empty text that results is then kept
  // empty by AssignFolder.
  return getcwd(buf.data(), buf.size()) ? std::string(buf.data()) : std::string();
}

}  // namespace

ProductInfo::ProductInfo() {
  Clear(productId_);
  // Each field in this list is kPathUnits or kTextUnits long, and both are 260, which matches the
  // length of the fill.
  for (auto* f : {relativeDataPath_, moduleFile_, installFolder_, currentFolder_, tempFolder_,
                  windowsFolder_, systemFolderX86_, systemFolder_, productName_, fullProductName_,
                  reservedPath_, moduleSubFolder_}) {
    std::fill(f, f + kPathUnits, char16_t{0});
  }
  Assign(makerWord_, kMakerWord);
  Assign(companyName_, kCompanyName);
  Clear(registryMakerName_);
  Clear(registryProductName_);
  std::memset(&osVersion_, 0, sizeof osVersion_);
  osXp_ = os5x_ = os60Workstation_ = os60_ = os61Workstation_ = os61_ = os62Workstation_ = os62_ = 0;
}

bool ProductInfo::Load(ProductInfo& info, const char16_t* versionProductName) {
  try {
    return LoadFields(info, versionProductName);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool ProductInfo::LoadFields(ProductInfo& info, const char16_t* versionProductName) {
  // Only the character type follows the user: numbers are read and written in
  // the "C" form whatever the user's language.
  std::setlocale(LC_CTYPE, "");
  Assign(info.productId_, kProductId);
  AssignFolder(info.currentFolder_, CurrentDirectory());
  // The registry names are filled before LoadInstallFolder, which builds its key path from them.
  FillRegistryNames(info);

  // The maker word gets a separator appended and then the product word, which gives
  // "maker/product".
  std::u16string relative(kMakerWord);
  NormalizePath(relative, kPathUnits);
  relative += kProductWord;
  Assign(info.relativeDataPath_, relative);

  AssignFolder(info.tempFolder_, platform::CacheHome());
  const std::u16string module = platform::Utf8ToUtf16(platform::ExecutablePath());
  // A path that would not fit together with its terminator is stored as empty rather than cut.
  Assign(info.moduleFile_, module.size() < kPathUnits ? module : std::u16string());

  Assign(info.companyName_, kCompanyName);
  Assign(info.makerWord_, kMakerWord);
  Assign(info.productName_, kProductWord);
  Assign(info.fullProductName_, std::u16string(kMakerWord) + u" ");

  // The deliverable's own product name takes the place of a version resource's.
  if (versionProductName) {
    Assign(info.productName_, versionProductName);
  }

  const std::u16string full = Text(info.fullProductName_);
  const std::u16string name = Text(info.productName_);
  const size_t n = std::min<size_t>(full.size(), kTextUnits - 1);
  // If the product name already begins with the maker word and a space, it is used as the full
  // name as it stands, so the maker word is never doubled; any other name gets that prefix put in
  // front.
  if (name.compare(0, n, full, 0, n) == 0) {
    Assign(info.fullProductName_, name);
  } else {
    Assign(info.fullProductName_, full + name);
  }

  // This must run before the three copies below, which read installFolder_.
  info.LoadInstallFolder();
  // Programs, screen saver and helpers all live in the install folder.
  Assign(info.windowsFolder_, Text(info.installFolder_));
  Assign(info.systemFolder_, Text(info.installFolder_));
  Assign(info.systemFolderX86_, Text(info.installFolder_));

  const std::u16string install = Text(info.installFolder_);
  const std::u16string moduleFile = Text(info.moduleFile_);
  Clear(info.moduleSubFolder_);
  // When the executable lies inside the install folder, the first name after that folder is kept:
  // install "/opt/p/" and module "/opt/p/bin/run" give "bin". A module that sits directly in the
  // folder gives no subfolder.
  if (moduleFile.compare(0, install.size(), install) == 0) {
    const std::u16string rest = moduleFile.substr(std::min(install.size(), moduleFile.size()));
    const size_t cut = rest.find(kPathSeparator);
    if (cut != std::u16string::npos) Assign(info.moduleSubFolder_, rest.substr(0, cut));
  }
  return true;
}

// "DirInstallation" of the machine's product key when it holds a usable folder
// text; otherwise the folder of the running executable.
void ProductInfo::LoadInstallFolder() {
  Clear(installFolder_);
  std::u16string path;
  HKEY key = nullptr;
  if (BuildSettingsKeyPath(false, registryMakerName_, registryProductName_, nullptr, path) &&
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) == 0) {
    DWORD type = REG_NONE;
    // The size is in bytes, so the query can fill at most the whole field.
    DWORD size = sizeof installFolder_;
    const LONG err = RegQueryValueExW(key, kInstallValue, nullptr, &type,
                                      reinterpret_cast<uint8_t*>(installFolder_), &size);
    RegCloseKey(key);
    // The stored text need not be terminated; a text that fills the whole
    // field has no room for its terminator and counts as unusable.
    const bool terminated = std::find(installFolder_, installFolder_ + kPathUnits, 0) !=
                            installFolder_ + kPathUnits;
    // Forcing a terminator into the last unit keeps every later read of the field inside it.
    installFolder_[kPathUnits - 1] = 0;
    // NormalizePath on the field itself adds the trailing separator; it fails when that would make
    // the text reach kPathUnits.
    const bool usable = err == 0 && type == REG_SZ && terminated && installFolder_[0] != 0 &&
                        NormalizePath(kPathUnits, installFolder_);
    if (!usable) Clear(installFolder_);
  }
  // This is reached both when the key or value is missing and when the stored text was unusable.
  if (installFolder_[0] == 0) AssignFolder(installFolder_, platform::ExecutableFolder());
}

void ProductInfo::FillRegistryNames(ProductInfo& info) {
  Assign(info.registryMakerName_, kMakerWord);
  Assign(info.registryProductName_, kProductWord);
}

void ProductInfo::DetectOsVersion(ProductInfo& info, VersionQuery query) {
  OsVersionInfoEx& os = info.osVersion_;
  // A nonzero size marks a block that is already filled.
  if (os.dwOSVersionInfoSize != 0) return;
  os.dwOSVersionInfoSize = sizeof(OsVersionInfoEx);
  if (!query || !query(os)) {
    // The size is reset to 0 so that the next call asks again.
    os.dwOSVersionInfoSize = 0;
    return;
  }
  const bool workstation = os.wProductType == VER_NT_WORKSTATION;
  const uint32_t major = os.dwMajorVersion;
  const uint32_t minor = os.dwMinorVersion;
  // Versions other than 5.1, 5.2, 6.0, 6.1 and 6.2 set no flag.
  if (major == 5 && (minor == 1 || minor == 2)) {
    info.os5x_ = 1;
    // 5.1 sets the flag for either product type; 5.2 sets it only for a workstation.
    info.osXp_ = minor == 1 || workstation;
  } else if (major == 6 && minor == 0) {
    info.os60_ = 1;
    info.os60Workstation_ = workstation;
  } else if (major == 6 && minor == 1) {
    info.os61_ = 1;
    info.os61Workstation_ = workstation;
  } else if (major == 6 && minor == 2) {
    info.os62_ = 1;
    info.os62Workstation_ = workstation;
  }
}

bool ProductInfo::QueryOsVersion(OsVersionInfoEx& block) {
  // The size is kept across the clear, because the caller sets it before the query, as
  // DetectOsVersion does.
  const uint32_t size = block.dwOSVersionInfoSize;
  std::memset(&block, 0, sizeof block);
  block.dwOSVersionInfoSize = size;
  block.dwMajorVersion = 6;
  block.dwMinorVersion = 2;
  block.dwBuildNumber = 9200;
  block.dwPlatformId = 2;  // NT
  block.wProductType = VER_NT_WORKSTATION;
  return true;
}

std::u16string ProductCacheFolder(const ProductInfo&) { return platform::Utf8ToUtf16(platform::ProductCacheFolder()); }

HRESULT EnsureProductCacheFolder(const ProductInfo& info) {
  // An empty temporary folder means the cache home was unknown or did not fit, so nothing is
  // created. Mode 0700 gives access to the owner alone.
  if (info.TempFolder().empty()) return HR_PATH_NOT_FOUND;
  return platform::EnsureFolder(platform::Utf16ToUtf8(ProductCacheFolder(info)), 0700, true);
}

}  // namespace nsTolvar
