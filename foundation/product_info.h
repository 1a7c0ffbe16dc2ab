// The product-information record: the folders every path is built from, the
// product's names, the maker and product words of every settings key, and the
// operating-system flags. Each deliverable fills its record once at start-up
// (Load) and reads it afterwards from any thread without locking.
//
// On Linux the module is the running executable, the Windows and system
// folders are the install folder, the temporary folder is the user's cache
// folder, folder fields end with '/', and the version block always describes
// Windows 8 (6.2) workstation, so every caller takes its newest-system path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace nsTolvar {

// The layout of the extended OS version structure (284 bytes).
struct OsVersionInfoEx {
  uint32_t dwOSVersionInfoSize;
  uint32_t dwMajorVersion;
  uint32_t dwMinorVersion;
  uint32_t dwBuildNumber;
  uint32_t dwPlatformId;
  char16_t szCSDVersion[128];
  uint16_t wServicePackMajor;
  uint16_t wServicePackMinor;
  uint16_t wSuiteMask;
  uint8_t wProductType;
  uint8_t wReserved;
};
static_assert(sizeof(OsVersionInfoEx) == 284);

inline constexpr uint8_t VER_NT_WORKSTATION = 1;

class ProductInfo {
 public:
  static constexpr size_t kPathUnits = 260;
  static constexpr size_t kTextUnits = 260;
  static constexpr size_t kRegistryNameUnits = 128;

  // Fills a version block; false when the system cannot tell.
  using VersionQuery = bool (*)(OsVersionInfoEx& block);

  // Clears every path, writes the maker word and company name, zeroes the OS part.
  ProductInfo();

  // Fills the record. `versionProductName` is the deliverable's product name
  // (what a version resource would give; null when it has none). Sets the
  // character-type locale to the user's (number formatting stays "C"). False
  // only when an allocation failed; the fields filled so far keep their values.
  static bool Load(ProductInfo& info, const char16_t* versionProductName = nullptr);
  static void FillRegistryNames(ProductInfo& info);
  // Fills the OS block and flags on the first successful query; later calls
  // return at once, a call after a failed query asks again.
  static void DetectOsVersion(ProductInfo& info, VersionQuery query = &QueryOsVersion);
  // The block this system reports: always 6.2 workstation.
  static bool QueryOsVersion(OsVersionInfoEx& block);

  std::u16string ProductId() const { return Text(productId_); }
  std::u16string RelativeDataPath() const { return Text(relativeDataPath_); }  // Vexmora/Prismadel
  std::u16string ModuleFile() const { return Text(moduleFile_); }
  std::u16string InstallFolder() const { return Text(installFolder_); }
  std::u16string CurrentFolder() const { return Text(currentFolder_); }
  std::u16string TempFolder() const { return Text(tempFolder_); }
  std::u16string WindowsFolder() const { return Text(windowsFolder_); }
  std::u16string SystemFolderX86() const { return Text(systemFolderX86_); }
  std::u16string SystemFolder() const { return Text(systemFolder_); }
  std::u16string ProductName() const { return Text(productName_); }
  std::u16string FullProductName() const { return Text(fullProductName_); }
  std::u16string ReservedPath() const { return Text(reservedPath_); }
  std::u16string MakerWord() const { return Text(makerWord_); }
  std::u16string CompanyName() const { return Text(companyName_); }
  std::u16string ModuleSubFolder() const { return Text(moduleSubFolder_); }
  std::u16string RegistryMakerName() const { return Text(registryMakerName_); }
  std::u16string RegistryProductName() const { return Text(registryProductName_); }

  const OsVersionInfoEx& OsVersion() const { return osVersion_; }
  bool IsXp() const { return osXp_; }  // 5.1, or 5.2 workstation
  bool Is5x() const { return os5x_; }
  bool Is60Workstation() const { return os60Workstation_; }
  bool Is60() const { return os60_; }
  bool Is61Workstation() const { return os61Workstation_; }
  bool Is61() const { return os61_; }
  bool Is62Workstation() const { return os62Workstation_; }
  bool Is62() const { return os62_; }

 private:
  // The text up to the terminator; a field is never read past its end.
  template <size_t N>
  static std::u16string Text(const char16_t (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n] != 0) ++n;
    return std::u16string(field, n);
  }
  static bool LoadFields(ProductInfo& info, const char16_t* versionProductName);
  void LoadInstallFolder();

  char16_t productId_[kTextUnits];
  char16_t relativeDataPath_[kPathUnits];
  char16_t moduleFile_[kPathUnits];
  char16_t installFolder_[kPathUnits];
  char16_t currentFolder_[kPathUnits];
  char16_t tempFolder_[kPathUnits];
  char16_t windowsFolder_[kPathUnits];
  char16_t systemFolderX86_[kPathUnits];
  char16_t systemFolder_[kPathUnits];
  char16_t productName_[kTextUnits];
  char16_t fullProductName_[kTextUnits];
  char16_t reservedPath_[kPathUnits];
  char16_t makerWord_[kTextUnits];
  char16_t companyName_[kTextUnits];
  char16_t moduleSubFolder_[kPathUnits];
  char16_t registryMakerName_[kRegistryNameUnits];
  char16_t registryProductName_[kRegistryNameUnits];
  OsVersionInfoEx osVersion_;
  uint8_t osXp_, os5x_, os60Workstation_, os60_, os61Workstation_, os61_, os62Workstation_, os62_;
};

}  // namespace nsTolvar
