/*
 * Tests the registry-backed settings functions against a store that each SettingsTest object sets
 * up through store_. BuildSettingsKeyPath turns maker, product and an optional section into a key
 * path under Software, or under Software\\Policies for policy keys. The writers create that key
 * chain. The readers take either a real root or one of the kPolicyFirst and kPolicyOnly roots,
 * which decide how the policy branch is consulted. Since the program cannot write the policy
 * branch, WritePolicy lifts the policy hive's read-only state around each raw write. ClearHints is
 * checked for what it deletes, what it keeps and what it returns.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "foundation/settings.h"
#include "platform/registry/registry_fixture.h"

using namespace nsTolvar;
using platform::registry::Hive;
using platform::registry::SetHiveWritableForTesting;

namespace {

// kMaker and kProduct form the middle of the key path in every test.
constexpr const char16_t* kMaker = u"Vexmora";
constexpr const char16_t* kProduct = u"Prismadel";

class SettingsTest : public ::testing::Test {
 protected:
  // Lays down an administrator's policy value (the policy branch is read-only
  // for the program itself).
  static void WritePolicy(HKEY root, const char16_t* section, const char16_t* name, DWORD type,
                          const void* data, DWORD size) {
    // Any root other than HKEY_CURRENT_USER writes to the machine policy hive.
    const Hive hive = root == HKEY_CURRENT_USER ? Hive::PolicyCurrentUser : Hive::PolicyLocalMachine;
    // Writable for this one write only; it is reset below so the code under test still sees a
    // read-only policy branch.
    SetHiveWritableForTesting(hive, true);
    std::u16string path;
    // true selects the Software\\Policies form of the path.
    ASSERT_TRUE(BuildSettingsKeyPath(true, kMaker, kProduct, section, path));
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const uint8_t*>(data), size), 0);
    RegCloseKey(key);
    SetHiveWritableForTesting(hive, false);
  }
  // gtest builds a new fixture for each TEST_F, so each test has its own store_.
  TempRegistryRoot store_;
};

}  // namespace

TEST(SettingsKeyPath, Forms) {
  struct Case {
    bool policies;
    const char16_t* maker;
    const char16_t* product;
    const char16_t* section;
    const char16_t* expected;  // null: refused
  } cases[] = {
      {false, kMaker, kProduct, nullptr, u"Software\\Vexmora\\Prismadel"},
      {true, kMaker, kProduct, u"Settings\\Movie", u"Software\\Policies\\Vexmora\\Prismadel\\Settings\\Movie"},
      {false, kMaker, kProduct, u"", nullptr},
      {false, u"", kProduct, nullptr, nullptr},
      {false, kMaker, nullptr, nullptr, nullptr},
      {false, nullptr, kProduct, u"Settings", nullptr},
  };
  for (const auto& c : cases) {
    std::u16string out;
    // The return value must say whether a path was built, and out is compared only when one was. A
    // null section yields the product key itself, while an empty section, an empty maker, a null
    // product or a null maker is refused.
    EXPECT_EQ(BuildSettingsKeyPath(c.policies, c.maker, c.product, c.section, out), c.expected != nullptr);
    if (c.expected) {
      EXPECT_EQ(out, c.expected);
    }
  }
}

TEST_F(SettingsTest, WritersCreateTheKeyChainWithTheirTypes) {
  const double rate = 29.97;
  // Each writer creates its missing key chain: Settings\\ScreenSaver with a DWORD, Settings\\Movie
  // with a string, and the product key with eight binary bytes.
  ASSERT_EQ(WriteSettingDword(HKEY_CURRENT_USER, kMaker, kProduct, u"Settings\\ScreenSaver", u"Q", 7), S_OK);
  ASSERT_EQ(WriteSettingString(u"abc", HKEY_CURRENT_USER, kMaker, kProduct, u"Settings\\Movie", u"Path"), S_OK);
  // WriteSetting64 stores the eight bytes the pointer reaches, here a double, which is read back
  // bit for bit with size 8.
  ASSERT_EQ(WriteSetting64(&rate, HKEY_CURRENT_USER, kMaker, kProduct, nullptr, u"FrameRate"), S_OK);

  DWORD q = 0;
  EXPECT_EQ(ReadSettingDword(HKEY_CURRENT_USER, false, kMaker, kProduct, u"Settings\\ScreenSaver", u"Q", &q), S_OK);
  EXPECT_EQ(q, 7u);
  double back = 0;
  DWORD size = 8;
  EXPECT_EQ(ReadSettingBinary(HKEY_CURRENT_USER, false, kMaker, kProduct, nullptr, u"FrameRate", &back, &size), S_OK);
  EXPECT_EQ(back, rate);
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vexmora\\Prismadel\\Settings\\Movie", 0, KEY_READ, &key), 0);
  DWORD type = 0;
  size = 0;
  // Null data asks for type and size only: three UTF-16 units plus the terminator make 4 × 2 = 8
  // bytes.
  EXPECT_EQ(RegQueryValueExW(key, u"Path", nullptr, &type, nullptr, &size), 0);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 8u);  // terminator included
  RegCloseKey(key);

  // A null data pointer fails with E_POINTER.
  EXPECT_EQ(WriteSettingString(nullptr, HKEY_CURRENT_USER, kMaker, kProduct, nullptr, u"X"), E_POINTER);
  EXPECT_EQ(WriteSetting64(nullptr, HKEY_CURRENT_USER, kMaker, kProduct, nullptr, u"X"), E_POINTER);
  // With the user hive read-only, the writer reports E_ACCESSDENIED.
  SetHiveWritableForTesting(Hive::CurrentUser, false);
  EXPECT_EQ(WriteSettingDword(HKEY_CURRENT_USER, kMaker, kProduct, nullptr, u"X", 1), E_ACCESSDENIED);
}

TEST_F(SettingsTest, EmptySectionFailsEveryOperation) {
  uint64_t v = 0;
  DWORD size = 8, d = 0;
  // An empty section is refused with E_INVALIDARG by writers and readers alike, unlike a null
  // section, which means the product key.
  EXPECT_EQ(WriteSettingDword(HKEY_CURRENT_USER, kMaker, kProduct, u"", u"X", 1), E_INVALIDARG);
  EXPECT_EQ(WriteSettingString(u"x", HKEY_CURRENT_USER, kMaker, kProduct, u"", u"X"), E_INVALIDARG);
  EXPECT_EQ(WriteSetting64(&v, HKEY_CURRENT_USER, kMaker, kProduct, u"", u"X"), E_INVALIDARG);
  EXPECT_EQ(ReadSettingBinary(HKEY_CURRENT_USER, false, kMaker, kProduct, u"", u"X", &v, &size), E_INVALIDARG);
  EXPECT_EQ(ReadSettingDword(HKEY_CURRENT_USER, false, kMaker, kProduct, u"", u"X", &d), E_INVALIDARG);
  // ClearHints tells the two cases apart: an empty maker gives E_INVALIDARG and a null one gives
  // E_POINTER.
  EXPECT_EQ(ClearHints(u"", kProduct), E_INVALIDARG);
  EXPECT_EQ(ClearHints(nullptr, kProduct), E_POINTER);
}

// The policy override of both readers, case by case.
TEST_F(SettingsTest, PolicyOverride) {
  const uint64_t plainMachine = 0x1111, plainUser = 0x2222, policyUser = 0x3333;
  // The plain values. Each policy value below shares a name with a plain one so the override can
  // be seen.
  ASSERT_EQ(WriteSetting64(&plainMachine, HKEY_LOCAL_MACHINE, kMaker, kProduct, u"Service", u"UpgradeCheck"), S_OK);
  ASSERT_EQ(WriteSetting64(&plainUser, HKEY_CURRENT_USER, kMaker, kProduct, u"Settings", u"Stamp"), S_OK);
  ASSERT_EQ(WriteSetting64(&plainUser, HKEY_CURRENT_USER, kMaker, kProduct, u"Settings", u"Forced"), S_OK);
  // A policy value of the wrong type for the binary reader.
  WritePolicy(HKEY_CURRENT_USER, u"Settings", u"Stamp", REG_DWORD, "\1\0\0\0", 4);  // wrong type
  WritePolicy(HKEY_CURRENT_USER, u"Settings", u"Forced", REG_BINARY, &policyUser, 8);
  ASSERT_EQ(WriteSettingDword(HKEY_CURRENT_USER, kMaker, kProduct, u"Settings", u"Level", 4), S_OK);
  ASSERT_EQ(WriteSettingDword(HKEY_CURRENT_USER, kMaker, kProduct, u"Settings", u"Mode", 5), S_OK);
  // The policy value for Mode, which the cases below expect to read as 9 in place of the plain 5
  // when policy comes first.
  WritePolicy(HKEY_CURRENT_USER, u"Settings", u"Mode", REG_DWORD, "\x09\0\0\0", 4);
  ASSERT_EQ(WriteSettingString(u"x", HKEY_CURRENT_USER, kMaker, kProduct, u"Settings", u"Text"), S_OK);

  struct Case {
    const char* what;
    HKEY root;
    const char16_t* section;
    const char16_t* name;
    HRESULT hr;
    uint64_t value;
  } binary[] = {
      {"machine, policy first, only plain", kPolicyFirstLocalMachine, u"Service", u"UpgradeCheck", S_OK, 0x1111},
      {"machine, policy only, no policy key", kPolicyOnlyLocalMachine, u"Service", u"UpgradeCheck",
       HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), 0},
      {"user, policy first, policy of wrong type", kPolicyFirstCurrentUser, u"Settings", u"Stamp", S_OK, 0x2222},
      {"user, policy only, policy of wrong type", kPolicyOnlyCurrentUser, u"Settings", u"Stamp", TYPE_E_TYPEMISMATCH, 0},
      {"user, policy first, policy wins", kPolicyFirstCurrentUser, u"Settings", u"Forced", S_OK, 0x3333},
      {"real root ignores the policy", HKEY_CURRENT_USER, u"Settings", u"Forced", S_OK, 0x2222},
      {"missing value", HKEY_CURRENT_USER, u"Settings", u"Absent", TYPE_E_TYPEMISMATCH, 0},
      {"text value", HKEY_CURRENT_USER, u"Settings", u"Text", TYPE_E_TYPEMISMATCH, 0},
  };
  // A policy-first root falls back to the plain value when the policy key is missing or the policy
  // value has the wrong type. A policy-only root reports that lack instead: file-not-found for a
  // missing policy key, TYPE_E_TYPEMISMATCH for a wrong type. v is checked after failures too and
  // must stay 0.
  for (const auto& c : binary) {
    uint64_t v = 0;
    DWORD size = 8;
    // On a plain root a missing value reads as TYPE_E_TYPEMISMATCH, the same code a text value
    // gives.
    EXPECT_EQ(ReadSettingBinary(c.root, false, kMaker, kProduct, c.section, c.name, &v, &size), c.hr) << c.what;
    EXPECT_EQ(v, c.value) << c.what;
  }

  struct DwordCase {
    const char* what;
    HKEY root;
    const char16_t* name;
    HRESULT hr;
    DWORD value;
  } dwords[] = {
      {"policy first, only plain", kPolicyFirstCurrentUser, u"Level", S_OK, 4},
      {"policy first, the policy holds it", kPolicyFirstCurrentUser, u"Mode", S_OK, 9},
      {"policy only, no policy value", kPolicyOnlyCurrentUser, u"Level", TYPE_E_TYPEMISMATCH, 0},
      {"plain key", HKEY_CURRENT_USER, u"Mode", S_OK, 5},
      {"missing value", HKEY_CURRENT_USER, u"Absent", TYPE_E_TYPEMISMATCH, 0},
      {"text value", HKEY_CURRENT_USER, u"Text", TYPE_E_TYPEMISMATCH, 0},
      {"binary value", HKEY_CURRENT_USER, u"Forced", TYPE_E_TYPEMISMATCH, 0},
  };
  // The DWORD reader follows the same order. A policy-only root whose policy key exists but lacks
  // the value gives TYPE_E_TYPEMISMATCH, not file-not-found, and a binary value is a type mismatch
  // for it.
  for (const auto& c : dwords) {
    DWORD v = 0;
    const HRESULT hr = ReadSettingDword(c.root, false, kMaker, kProduct, u"Settings", c.name, &v);
    EXPECT_EQ(hr, c.hr) << c.what;
    // v is compared only on success; these cases do not fix what a failed read leaves there.
    if (hr == S_OK) {
      EXPECT_EQ(v, c.value) << c.what;
    }
  }
}

TEST_F(SettingsTest, ShortBufferLeavesSizeAndBufferAlone) {
  const uint64_t v = 0x0102030405060708ull;
  ASSERT_EQ(WriteSetting64(&v, HKEY_CURRENT_USER, kMaker, kProduct, nullptr, u"Stamp"), S_OK);
  uint8_t buf[4] = {9, 9, 9, 9};
  DWORD size = 4;
  // The stored value is eight bytes and size offers four, so the read fails without writing size
  // or buffer.
  EXPECT_EQ(ReadSettingBinary(HKEY_CURRENT_USER, false, kMaker, kProduct, nullptr, u"Stamp", buf, &size),
            TYPE_E_BUFFERTOOSMALL);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(buf[0], 9);
  // A null buffer with a size is E_POINTER, not a size query.
  EXPECT_EQ(ReadSettingBinary(HKEY_CURRENT_USER, false, kMaker, kProduct, nullptr, u"Stamp", nullptr, &size),
            E_POINTER);
  uint8_t big[16];
  size = sizeof big;
  // On success size is set to the bytes written, 8, though 16 were offered.
  EXPECT_EQ(ReadSettingBinary(HKEY_CURRENT_USER, false, kMaker, kProduct, nullptr, u"Stamp", big, &size), S_OK);
  EXPECT_EQ(size, 8u);
}

TEST_F(SettingsTest, ClearHints) {
  // With no Hints key at all, ClearHints returns S_FALSE; an existing but empty key gives S_OK.
  EXPECT_EQ(ClearHints(kMaker, kProduct), S_FALSE);  // never hid a hint
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Vexmora\\Prismadel\\Hints", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
  EXPECT_EQ(ClearHints(kMaker, kProduct), S_OK);  // empty key
  // The empty name writes the key's unnamed default value.
  for (const char16_t* name : {u"49201", u"1010", u""}) {
    ASSERT_EQ(WriteSettingDword(HKEY_CURRENT_USER, kMaker, kProduct, u"Hints", name, 1), S_OK);
  }
  // A value in a subkey of Hints, which ClearHints must leave in place.
  ASSERT_EQ(WriteSettingDword(HKEY_CURRENT_USER, kMaker, kProduct, u"Hints\\Sub", u"Kept", 1), S_OK);
  EXPECT_EQ(ClearHints(kMaker, kProduct), S_OK);
  char16_t name[32];
  DWORD len = 32;
  // Index 0 finds nothing, so every value of the key went; the handle opened before the clearing
  // still sees the key.
  EXPECT_EQ(RegEnumValueW(key, 0, name, &len, nullptr, nullptr, nullptr, nullptr), LONG(ERROR_NO_MORE_ITEMS));
  // The unnamed default value goes too.
  EXPECT_EQ(RegQueryValueExW(key, u"", nullptr, nullptr, nullptr, nullptr), LONG(ERROR_FILE_NOT_FOUND));
  DWORD kept = 0;
  EXPECT_EQ(ReadSettingDword(HKEY_CURRENT_USER, false, kMaker, kProduct, u"Hints\\Sub", u"Kept", &kept), S_OK);

  // A value that cannot be deleted ends the loop with the deletion's error.
  ASSERT_EQ(WriteSettingDword(HKEY_CURRENT_USER, kMaker, kProduct, u"Hints", u"1", 1), S_OK);
  SetHiveWritableForTesting(Hive::CurrentUser, false);
  // Deleting value 1 fails on the read-only hive, and that failure comes back as E_ACCESSDENIED.
  EXPECT_EQ(ClearHints(kMaker, kProduct), E_ACCESSDENIED);
  RegCloseKey(key);
}
