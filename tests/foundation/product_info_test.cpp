/*
 * Checks how ProductInfo fills its fields against a temporary registry store and environment. The
 * fixture points XDG_CACHE_HOME into the store's folder and can write DirInstallation with any
 * type and bytes; each test then calls ProductInfo::Load and reads the fields back. Tables cover
 * product-name rules and truncation, when the install folder falls back to the executable's
 * folder, the module sub-folder and which locale categories Load changes. The OS tests inject
 * FakeQuery through DetectOsVersion, so version flags and the retry after a failed query are
 * checked without relying on the host system.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "foundation/product_info.h"
#include "foundation/settings.h"
#include "platform/core/folders.h"
#include "platform/core/text.h"
#include "platform/registry/registry_fixture.h"

using namespace nsTolvar;
using platform::Utf8ToUtf16;

namespace {

class ProductInfoTest : public ::testing::Test {
 protected:
  // Runs before every test so TempFolder resolves inside the temporary store; the final 1
  // overwrites any value already set.
  void SetUp() override { setenv("XDG_CACHE_HOME", (root_ + "/cache").c_str(), 1); }

  // Stores DirInstallation with any type and bytes.
  static void SetInstallValue(DWORD type, const void* data, DWORD size) {
    HKEY key;
    // Creates the key when it is absent, so writing into a fresh store needs no separate setup.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Vexmora\\Prismadel", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
    ASSERT_EQ(RegSetValueExW(key, u"DirInstallation", 0, type, static_cast<const uint8_t*>(data), size), 0);
    RegCloseKey(key);
  }
  static void SetInstallText(const std::u16string& text) {
    // The byte count includes the terminator: "/opt/p" is 6 units plus 1, times 2 bytes, giving
    // 14.
    SetInstallValue(REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2));
  }
  // The expected install folder whenever the stored value is unusable: the executable's folder
  // with a trailing '/'.
  static std::u16string ExeFolder() { return Utf8ToUtf16(platform::ExecutableFolder() + "/"); }

  TempRegistryRoot store_;
  // Members are built in declaration order, so store_ exists before root_ reads its path.
  const std::string root_ = store_.path();
};

}  // namespace

TEST_F(ProductInfoTest, FieldsAfterLoad) {
  ProductInfo info;
  EXPECT_EQ(info.MakerWord(), u"Vexmora");
  // Before Load the object holds defaults: an empty install folder and an OS block whose size
  // field is zero.
  EXPECT_EQ(info.InstallFolder(), u"");
  EXPECT_EQ(info.OsVersion().dwOSVersionInfoSize, 0u);

  SetInstallText(u"/opt/prismadel");
  ASSERT_TRUE(ProductInfo::Load(info));
  EXPECT_EQ(info.ProductId().size(), 36u);
  EXPECT_EQ(info.RelativeDataPath(), u"Vexmora/Prismadel");
  EXPECT_EQ(info.ModuleFile(), Utf8ToUtf16(platform::ExecutablePath()));
  EXPECT_EQ(info.InstallFolder(), u"/opt/prismadel/");
  EXPECT_EQ(info.CurrentFolder(), Utf8ToUtf16(std::filesystem::current_path().string() + "/"));
  EXPECT_EQ(info.TempFolder(), Utf8ToUtf16(root_ + "/cache/"));
  // All three system-style folders take the value of the install folder.
  EXPECT_EQ(info.WindowsFolder(), u"/opt/prismadel/");
  EXPECT_EQ(info.SystemFolder(), u"/opt/prismadel/");
  EXPECT_EQ(info.SystemFolderX86(), u"/opt/prismadel/");
  EXPECT_EQ(info.ProductName(), u"Prismadel");  // no version resource
  EXPECT_EQ(info.FullProductName(), u"Vexmora Prismadel");
  EXPECT_EQ(info.RegistryMakerName(), u"Vexmora");
  EXPECT_EQ(info.RegistryProductName(), u"Prismadel");
  EXPECT_EQ(info.ModuleSubFolder(), u"");  // the test program is not below /opt/prismadel
  EXPECT_EQ(info.ReservedPath(), u"");
}

TEST_F(ProductInfoTest, ProductNameOfTheDeliverable) {
  struct Case {
    const char16_t* given;
    std::u16string name;
    std::u16string full;
  } cases[] = {
      {nullptr, u"Prismadel", u"Vexmora Prismadel"},
      {u"Prismadel Studio", u"Prismadel Studio", u"Vexmora Prismadel Studio"},
      {u"Vexmora Orvanta", u"Vexmora Orvanta", u"Vexmora Orvanta"},  // no second maker word
      {u"Vexmora", u"Vexmora", u"Vexmora Vexmora"},                  // the space belongs to the test
      {u"", u"", u"Vexmora "},
  };
  for (const auto& c : cases) {
    ProductInfo info;
    // A null name keeps the default; any other, even empty, replaces it. The full name is the
    // maker word, a space and the name, unless the name already starts with the maker word
    // followed by a space.
    ASSERT_TRUE(ProductInfo::Load(info, c.given));
    EXPECT_EQ(info.ProductName(), c.name);
    EXPECT_EQ(info.FullProductName(), c.full);
  }
  // Too long a name is cut to the field, which stays terminated.
  const std::u16string longName(400, u'x');
  ProductInfo info;
  ASSERT_TRUE(ProductInfo::Load(info, longName.c_str()));
  // kTextUnits counts the terminator, so the 400-unit name keeps kTextUnits - 1 units, and the
  // full name is cut to the same length.
  EXPECT_EQ(info.ProductName().size(), ProductInfo::kTextUnits - 1);
  EXPECT_EQ(info.FullProductName().size(), ProductInfo::kTextUnits - 1);
}

// Whatever DirInstallation holds, the install folder is a terminated folder
// path ending with '/': the stored text when it is usable, else the folder of
// the running program.
TEST_F(ProductInfoTest, InstallFolderFromTheStoredValue) {
  const std::u16string full259(259, u'a');
  const std::u16string full260(260, u'b');
  struct Case {
    const char* what;
    std::function<void()> store;
    // Of the cases, the 260 units written as 520 bytes have no terminator and the 259 units leave
    // no room for the added '/', so both fall back; six units written as 12 bytes without a
    // terminator are still accepted.
    std::u16string expected;  // empty: the program's folder
  } cases[] = {
      {"missing", [] {}, u""},
      {"plain", [] { SetInstallText(u"/opt/p"); }, u"/opt/p/"},
      {"already ending with a separator", [] { SetInstallText(u"/opt/p/"); }, u"/opt/p/"},
      {"normalised", [] { SetInstallText(u"/opt/x/../p/./"); }, u"/opt/p/"},
      {"empty text", [] { SetInstallText(u""); }, u""},
      {"a number", [] { DWORD v = 7; SetInstallValue(REG_DWORD, &v, 4); }, u""},
      {"unterminated text", [] { SetInstallValue(REG_SZ, u"/srv/q", 12); }, u"/srv/q/"},
      {"fills the field without terminator", [&] { SetInstallValue(REG_SZ, full260.c_str(), 520); }, u""},
      {"longer than the field", [] { std::u16string t(300, u'c'); SetInstallText(t); }, u""},
      {"no room for the separator", [&] { SetInstallText(full259); }, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Deleting the HKLM folder under the store's root clears the previous case's value, so each
    // case sees only what its own lambda wrote.
    std::filesystem::remove_all(root_ + "/HKLM");
    c.store();
    ProductInfo info;
    ASSERT_TRUE(ProductInfo::Load(info));
    EXPECT_EQ(info.InstallFolder(), c.expected.empty() ? ExeFolder() : c.expected);
    // Whether taken from the store or from the fallback, the folder leaves room for the terminator
    // within kPathUnits.
    EXPECT_LT(info.InstallFolder().size(), ProductInfo::kPathUnits);
  }
}

TEST_F(ProductInfoTest, ModuleSubFolder) {
  // With the install folder at the executable's grandparent, ModuleSubFolder is the name of the
  // executable's own folder; at that folder itself or at an unrelated path it is empty.
  const std::filesystem::path exe = platform::ExecutablePath();
  struct Case {
    std::string install;
    std::u16string expected;
  } cases[] = {
      {exe.parent_path().parent_path().string(), Utf8ToUtf16(exe.parent_path().filename().string())},
      {exe.parent_path().string(), u""},
      {"/nowhere/else", u""},
  };
  for (const auto& c : cases) {
    SetInstallText(Utf8ToUtf16(c.install));
    ProductInfo info;
    ASSERT_TRUE(ProductInfo::Load(info));
    EXPECT_EQ(info.ModuleSubFolder(), c.expected) << c.install;
  }
}

TEST_F(ProductInfoTest, OnlyTheCharacterTypeFollowsTheUser) {
  // The environment names C.UTF-8 while the process locale is reset to C, so after Load only
  // LC_CTYPE has picked up the environment and LC_NUMERIC stays C.
  setenv("LC_ALL", "C.UTF-8", 1);
  std::setlocale(LC_ALL, "C");
  ProductInfo info;
  ASSERT_TRUE(ProductInfo::Load(info));
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  // Puts the process locale and environment back so later tests start from the plain C locale.
  std::setlocale(LC_ALL, "C");
  unsetenv("LC_ALL");
}

namespace {

// Call counter and canned answer for FakeQuery, set and read by the OS tests.
int g_queries = 0;
OsVersionInfoEx g_fake{};
bool g_fakeFails = false;

// Replaces the OS query: counts each call and copies g_fake into the block unless g_fakeFails is
// set.
bool FakeQuery(OsVersionInfoEx& block) {
  ++g_queries;
  if (g_fakeFails) return false;
  block = g_fake;
  return true;
}

}  // namespace

TEST(ProductInfoOs, FlagsByVersion) {
  struct Case {
    uint32_t major, minor;
    uint8_t type;
    const char* flags;  // XP, 5.x, 6.0 ws, 6.0, 6.1 ws, 6.1, 6.2 ws, 6.2
  } cases[] = {
      {4, 0, 1, "00000000"}, {5, 0, 1, "00000000"}, {5, 1, 3, "11000000"}, {5, 2, 1, "11000000"},
      {5, 2, 3, "01000000"}, {6, 0, 1, "00110000"}, {6, 0, 3, "00010000"}, {6, 1, 1, "00001100"},
      {6, 1, 2, "00000100"}, {6, 2, 1, "00000011"}, {6, 3, 1, "00000000"}, {10, 0, 1, "00000000"},
  };
  for (const auto& c : cases) {
    // Zeroing the whole block per case keeps fields of the previous case from leaking into its
    // flags.
    g_fake = OsVersionInfoEx{};
    g_fake.dwMajorVersion = c.major;
    g_fake.dwMinorVersion = c.minor;
    g_fake.wProductType = c.type;
    ProductInfo info;
    ProductInfo::DetectOsVersion(info, FakeQuery);
    // Builds the flags in the table's order, so 6.1 with type 1 gives "00001100", while type 2
    // keeps only the plain 6.1 flag.
    const std::string got = {char('0' + info.IsXp()), char('0' + info.Is5x()),
                             char('0' + info.Is60Workstation()), char('0' + info.Is60()),
                             char('0' + info.Is61Workstation()), char('0' + info.Is61()),
                             char('0' + info.Is62Workstation()), char('0' + info.Is62())};
    EXPECT_EQ(got, c.flags) << c.major << "." << c.minor << " type " << int(c.type);
  }
  // This system always reports 6.2 workstation.
  ProductInfo info;
  ProductInfo::DetectOsVersion(info);
  // With no fake, DetectOsVersion uses the platform query, whose block reports a size of 284.
  EXPECT_EQ(info.OsVersion().dwOSVersionInfoSize, 284u);
  EXPECT_TRUE(info.Is62Workstation() && info.Is62());
  EXPECT_FALSE(info.Is5x() || info.Is61());
}

TEST(ProductInfoOs, QueriedOnceButAgainAfterAFailure) {
  ProductInfo info;
  g_queries = 0;
  g_fakeFails = true;
  ProductInfo::DetectOsVersion(info, FakeQuery);
  // A failed query leaves the size field at zero, which lets the next call query again.
  EXPECT_EQ(info.OsVersion().dwOSVersionInfoSize, 0u);
  g_fakeFails = false;
  g_fake = OsVersionInfoEx{};
  g_fake.dwMajorVersion = 6;
  g_fake.dwMinorVersion = 1;
  g_fake.dwOSVersionInfoSize = 284;
  ProductInfo::DetectOsVersion(info, FakeQuery);
  ProductInfo::DetectOsVersion(info, FakeQuery);
  // The second successful-looking call makes no query, so the two counted are the failure and the
  // first success.
  EXPECT_EQ(g_queries, 2);
  EXPECT_TRUE(info.Is61());
}
