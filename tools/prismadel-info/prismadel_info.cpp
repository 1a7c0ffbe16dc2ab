// prismadel-info: loads the product information as every deliverable does at
// start-up and prints each field and where the settings store keeps its hives.
#include <cstdio>
#include <string>

#include "foundation/product_info.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"

using nsTolvar::ProductInfo;
using platform::Utf16ToUtf8;

namespace {

void Line(const char* label, const std::string& value) {
  std::printf("%-22s %s\n", label, value.c_str());
}

void Line(const char* label, const std::u16string& value) { Line(label, Utf16ToUtf8(value)); }

}  // namespace

int main() {
  ProductInfo info;
  if (!ProductInfo::Load(info)) {
    std::fputs("prismadel-info: the product information could not be loaded\n", stderr);
    return 1;
  }
  ProductInfo::DetectOsVersion(info);
  const auto& os = info.OsVersion();

  Line("Product identifier", info.ProductId());
  Line("Product name", info.ProductName());
  Line("Full product name", info.FullProductName());
  Line("Maker", info.MakerWord());
  Line("Company", info.CompanyName());
  Line("Relative data path", info.RelativeDataPath());
  Line("Module file", info.ModuleFile());
  Line("Module sub-folder", info.ModuleSubFolder());
  Line("Install folder", info.InstallFolder());
  Line("Current folder", info.CurrentFolder());
  Line("Temporary folder", info.TempFolder());
  Line("Windows folder", info.WindowsFolder());
  Line("System folder", info.SystemFolder());
  Line("32-bit system folder", info.SystemFolderX86());
  Line("Registry key", "Software\\" + Utf16ToUtf8(info.RegistryMakerName()) + "\\" +
                           Utf16ToUtf8(info.RegistryProductName()));
  Line("OS version", std::to_string(os.dwMajorVersion) + "." + std::to_string(os.dwMinorVersion) +
                         (os.wProductType == nsTolvar::VER_NT_WORKSTATION ? " workstation" : ""));
  std::string flags;
  for (bool f : {info.IsXp(), info.Is5x(), info.Is60Workstation(), info.Is60(),
                 info.Is61Workstation(), info.Is61(), info.Is62Workstation(), info.Is62()}) {
    flags += f ? '1' : '0';
  }
  Line("OS flags", flags + "  (XP, 5.x, 6.0 ws, 6.0, 6.1 ws, 6.1, 6.2 ws, 6.2)");

  using platform::registry::Hive;
  using platform::registry::HivePath;
  Line("HKEY_CURRENT_USER", HivePath(Hive::CurrentUser));
  Line("HKEY_LOCAL_MACHINE", HivePath(Hive::LocalMachine));
  Line("User policies", HivePath(Hive::PolicyCurrentUser));
  Line("Machine policies", HivePath(Hive::PolicyLocalMachine));
  return 0;
}
