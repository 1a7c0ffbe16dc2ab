/*
 * Checks the Win32-style registry calls against a store kept as plain files under the fixture's
 * temporary root. The tests cover return codes and buffer rules, how keys and values are laid out
 * on disk, refusal of names that would leave a key's folder, the read-only policy branch,
 * redirection of refused machine writes into a per-user virtual store, change notification, and
 * key creation on a full disk. Each test starts from an empty store with the default write rights.
 * Tests that flip rights with SetHiveWritableForTesting rely on the fixture resetting them when it
 * is torn down.
 */
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/registry/key_change_notifier.h"
#include "platform/registry/value_file.h"
#include "registry_fixture.h"

using namespace platform::registry;

namespace {

// Product key shared by several tests; Win32Semantics gives it a sub-key, so deleting it there
// must fail.
constexpr const char16_t* kProduct = u"Software\\Vexmora\\Prismadel";

}  // namespace

// The calling conventions callers rely on, each case against one prepared key.
TEST_F(RegistryTest, Win32Semantics) {
  HKEY key = Create(HKEY_CURRENT_USER, kProduct);
  ASSERT_EQ(SetDword(key, u"Quality", 7), 0);
  ASSERT_EQ(SetText(key, u"Name", u"Abc"), 0);
  const uint64_t q = 0x1122334455667788ull;
  ASSERT_EQ(RegSetValueExW(key, u"Big", 0, REG_QWORD, reinterpret_cast<const uint8_t*>(&q), 8), 0);
  ASSERT_EQ(RegSetValueExW(key, u"Bin", 0, REG_BINARY, reinterpret_cast<const uint8_t*>(&q), 8), 0);
  // An empty name writes the key's unnamed default value, which enumeration later lists first.
  ASSERT_EQ(SetText(key, u"", u"default"), 0);
  HKEY sub = Create(key, u"Sub");

  struct Case {
    const char* what;
    std::function<LONG()> op;
    LONG expected;
  };
  DWORD type, size;
  uint8_t buf[16];
  // None of these cases changes the key: every call that could write or delete is expected to
  // fail. The enumeration after the loop therefore still sees the five prepared values.
  const Case cases[] = {
      {"size-only query reports type and size",
       [&] { type = 0; size = 0; LONG e = RegQueryValueExW(key, u"Name", nullptr, &type, nullptr, &size);
             // "Abc" plus its terminator is 4 UTF-16 units of 2 bytes each, so the reported size
             // is 8.
             EXPECT_EQ(type, REG_SZ); EXPECT_EQ(size, 8u); return e; }, 0},
      {"names ignore case",
       [&] { LONG e; EXPECT_EQ(GetDword(key, u"qUALITY", &e), 7u); return e; }, 0},
      {"short buffer: needed size, data untouched",
       [&] { std::memset(buf, 0xAA, sizeof buf); size = 4;
             LONG e = RegQueryValueExW(key, u"Name", nullptr, &type, buf, &size);
             // The buffer offers 4 bytes but 8 are needed, so the call reports the full size and
             // leaves the 0xAA fill in place.
             EXPECT_EQ(size, 8u); EXPECT_EQ(buf[0], 0xAA); return e; }, LONG(ERROR_MORE_DATA)},
      {"text read as raw bytes with its terminator",
       [&] { size = sizeof buf; LONG e = RegQueryValueExW(key, u"Name", nullptr, nullptr, buf, &size);
             EXPECT_EQ(size, 8u); EXPECT_EQ(std::memcmp(buf, u"Abc", 8), 0); return e; }, 0},
      {"missing value leaves the type alone",
       [&] { type = 12345; size = 4; LONG e = RegQueryValueExW(key, u"Nope", nullptr, &type, buf, &size);
             EXPECT_EQ(type, 12345u); return e; }, LONG(ERROR_FILE_NOT_FOUND)},
      {"qword and binary keep their types",
       [&] { RegQueryValueExW(key, u"Big", nullptr, &type, nullptr, &size); EXPECT_EQ(type, REG_QWORD);
             // Adds 1 when the second type is wrong, so that alone turns the expected 0 into a
             // failure.
             return RegQueryValueExW(key, u"Bin", nullptr, &type, nullptr, &size) + (type == REG_BINARY ? 0 : 1); }, 0},
      {"data without size", [&] { return RegQueryValueExW(key, u"Name", nullptr, nullptr, buf, nullptr); },
       LONG(ERROR_INVALID_PARAMETER)},
      {"missing key", [&] { HKEY k; return RegOpenKeyExW(key, u"Absent", 0, KEY_READ, &k); },
       LONG(ERROR_FILE_NOT_FOUND)},
      {"empty path component", [&] { HKEY k; return RegOpenKeyExW(key, u"a\\\\b", 0, KEY_READ, &k); },
       LONG(ERROR_INVALID_PARAMETER)},
      {"unknown handle", [&] { return RegCloseKey(reinterpret_cast<HKEY>(uintptr_t{0x7777})); },
       LONG(ERROR_INVALID_HANDLE)},
      {"deleting a key that has sub-keys", [&] { return RegDeleteKeyW(HKEY_CURRENT_USER, kProduct); },
       LONG(ERROR_ACCESS_DENIED)},
      {"deleting a missing value", [&] { return RegDeleteValueW(key, u"Nope"); }, LONG(ERROR_FILE_NOT_FOUND)},
      {"enumerating past the end",
       [&] { char16_t n[32]; DWORD len = 32; return RegEnumValueW(key, 5, n, &len, nullptr, nullptr, nullptr, nullptr); },
       LONG(ERROR_NO_MORE_ITEMS)},
      {"enumerated name too long for the buffer",
       [&] { char16_t n[3]; DWORD len = 3; return RegEnumValueW(key, 1, n, &len, nullptr, nullptr, nullptr, nullptr); },
       LONG(ERROR_MORE_DATA)},
      {"writing without write access",
       [&] { HKEY ro; EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kProduct, 0, KEY_READ, &ro), 0);
             LONG e = SetDword(ro, u"X", 1); RegCloseKey(ro); return e; }, LONG(ERROR_ACCESS_DENIED)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.op(), c.expected) << c.what;

  // Enumeration keeps the spelling of the writer and shows the unnamed default value.
  std::vector<std::u16string> names;
  char16_t n[64];
  for (DWORD i = 0;; ++i) {
    // The call overwrites len with the name's length, so it is reset to the buffer size before
    // each index.
    DWORD len = 64;
    if (RegEnumValueW(key, i, n, &len, nullptr, nullptr, nullptr, nullptr) != 0) break;
    names.emplace_back(n, len);
  }
  // Names come back in sorted order with the writer's capitals, starting with the empty default
  // name.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"", u"Big", u"Bin", u"Name", u"Quality"}));
  DWORD len = 64;
  ASSERT_EQ(RegEnumKeyExW(key, 0, n, &len, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(std::u16string(n, len), u"Sub");

  // A handle to a deleted key reports so; the other handle still works.
  ASSERT_EQ(RegDeleteKeyW(key, u"SUB"), 0);
  EXPECT_EQ(SetDword(sub, u"X", 1), LONG(ERROR_KEY_DELETED));
  EXPECT_EQ(RegCloseKey(sub), 0);
  // The first close releases the handle of the deleted key; the handle is then gone, so the second
  // close fails.
  EXPECT_EQ(RegCloseKey(sub), LONG(ERROR_INVALID_HANDLE));
  EXPECT_EQ(RegDeleteValueW(key, u"QUALITY"), 0);
  LONG e;
  GetDword(key, u"Quality", &e);
  EXPECT_EQ(e, LONG(ERROR_FILE_NOT_FOUND));
  RegCloseKey(key);
}

TEST_F(RegistryTest, StoredAsReadableFiles) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Vexmora\\Prismadel\\Settings\\ScreenSaver");
  ASSERT_EQ(SetDword(key, u"QualityResolution", 30), 0);
  ASSERT_EQ(SetText(key, u"", u"x"), 0);
  RegCloseKey(key);
  // Folder names are the key names in lower case; each key's .name file keeps its spelling as
  // given.
  const std::string dir = "HKCU/software/vexmora/prismadel/settings/screensaver/";
  // One file per value, holding a single line; 30 is written as eight hex digits, 0000001e.
  EXPECT_EQ(ReadFile(dir + "qualityresolution.v"), "\"QualityResolution\"=dword:0000001e\n");
  // The default value lives in ".v" and is written with "@" as its name.
  EXPECT_EQ(ReadFile(dir + ".v"), "@=\"x\"\n");
  EXPECT_EQ(ReadFile(dir + ".name"), "ScreenSaver");
  // No temporary file is left behind.
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(root_ + "/" + dir)) files.push_back(e.path().filename());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{".name", ".v", "qualityresolution.v"}));
}

TEST_F(RegistryTest, DeletingAKeysContentsTakesItsDefaultValue) {
  HKEY key = Create(HKEY_CURRENT_USER, kProduct);
  ASSERT_EQ(SetText(key, u"", u"x"), 0);
  ASSERT_EQ(SetDword(key, u"Named", 1), 0);
  RegCloseKey(Create(key, u"Sub"));
  // A null sub-key path clears the key's own contents, including its default value, while the key
  // and its handle stay.
  ASSERT_EQ(RegDeleteTreeW(key, nullptr), 0);
  EXPECT_EQ(RegQueryValueExW(key, u"", nullptr, nullptr, nullptr, nullptr), LONG(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(Exists("HKCU/software/vexmora/prismadel/.v"));
  RegCloseKey(key);
}

TEST_F(RegistryTest, ValuesLargerThanReadersTakeAreRefusedWhenWritten) {
  HKEY key = Create(HKEY_CURRENT_USER, kProduct);
  // Binary data is stored as three characters a byte: 22 MiB would not read back.
  const std::string big(22u << 20, '\x5a');
  EXPECT_EQ(RegSetValueExW(key, u"Big", 0, REG_BINARY, reinterpret_cast<const uint8_t*>(big.data()),
                           static_cast<DWORD>(big.size())),
            LONG(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(Exists("HKCU/software/vexmora/prismadel/big.v"));
  // The largest value that fits reads back whole.
  const std::string fits((kMaxValueFileBytes - 16) / 3, '\x5a');
  ASSERT_EQ(RegSetValueExW(key, u"Big", 0, REG_BINARY, reinterpret_cast<const uint8_t*>(fits.data()),
                           static_cast<DWORD>(fits.size())), 0);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"Big", nullptr, nullptr, nullptr, &size), 0);
  EXPECT_EQ(size, fits.size());
  RegCloseKey(key);
}

TEST_F(RegistryTest, NamesThatWouldLeaveTheFolderAreRefused) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Test");
  HKEY out;
  // Each path is refused: parent references, a "." component, a forward slash, or an empty first
  // component.
  for (const char16_t* path : {u"..", u"..\\..\\x", u"a\\..\\b", u"a/b", u".", u"\\x"}) {
    EXPECT_EQ(RegCreateKeyExW(key, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr),
              LONG(ERROR_INVALID_PARAMETER)) << std::string(path, path + std::char_traits<char16_t>::length(path));
  }
  for (const char16_t* name : {u"..", u"../x", u"/etc"}) {
    EXPECT_EQ(SetDword(key, name, 1), LONG(ERROR_INVALID_PARAMETER));
  }
  // Dots inside names are ordinary characters and stay in the key's folder.
  ASSERT_EQ(SetDword(key, u"..x", 1), 0);
  HKEY dotted = Create(key, u"...");
  ASSERT_NE(dotted, nullptr);
  RegCloseKey(dotted);
  EXPECT_TRUE(Exists("HKCU/software/test/%2E.x.v"));
  EXPECT_TRUE(Exists("HKCU/software/test/%2E.."));
  RegCloseKey(key);
}

TEST_F(RegistryTest, PolicyBranchIsReadOnly) {
  const char16_t* policyPath = u"Software\\Policies\\Vexmora\\Prismadel";
  HKEY out;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, policyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &out, nullptr), LONG(ERROR_ACCESS_DENIED));
  // The refused create must leave nothing behind, not even the policies folder.
  EXPECT_FALSE(Exists("policies"));

  // An administrator's value (laid down through the test hook) is read back...
  SetHiveWritableForTesting(Hive::PolicyCurrentUser, true);
  HKEY admin = Create(HKEY_CURRENT_USER, policyPath);
  ASSERT_EQ(SetDword(admin, u"Forced", 3), 0);
  RegCloseKey(admin);
  SetHiveWritableForTesting(Hive::PolicyCurrentUser, false);
  // The policy branch is stored under policies/HKCU with the Software\Policies prefix dropped from
  // the path.
  EXPECT_TRUE(Exists("policies/HKCU/vexmora/prismadel/forced.v"));

  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, policyPath, 0, KEY_READ, &key), 0);
  EXPECT_EQ(GetDword(key, u"Forced"), 3u);
  // ...but neither changed, deleted nor opened for writing by the user.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, policyPath, 0, KEY_ALL_ACCESS, &out), LONG(ERROR_ACCESS_DENIED));
  HKEY sneaky;
  // Asking for value-write rights on the parent of the policy branch is refused as well.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Policies", 0, KEY_READ | KEY_SET_VALUE, &sneaky),
            LONG(ERROR_ACCESS_DENIED));
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, policyPath), LONG(ERROR_ACCESS_DENIED));
  EXPECT_EQ(GetDword(key, u"Forced"), 3u);
  // The machine's policy branch is a different folder.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, policyPath, 0, KEY_READ, &out), LONG(ERROR_FILE_NOT_FOUND));
  RegCloseKey(key);
}

TEST_F(RegistryTest, RefusedMachineWritesGoToTheVirtualStore) {
  HKEY installed = Create(HKEY_LOCAL_MACHINE, kProduct);
  ASSERT_EQ(SetDword(installed, u"Shared", 1), 0);
  ASSERT_EQ(SetDword(installed, u"Kept", 5), 0);
  RegCloseKey(installed);

  // From here on, machine writes are refused in the hive itself. The create and writes below still
  // succeed because they go to the user's virtual store.
  SetHiveWritableForTesting(Hive::LocalMachine, false);
  HKEY key = Create(HKEY_LOCAL_MACHINE, kProduct);
  ASSERT_EQ(SetDword(key, u"Shared", 2), 0);
  HKEY service = Create(key, u"Service");  // a new key, made in the virtual store
  ASSERT_NE(service, nullptr);
  ASSERT_EQ(SetDword(service, u"Check", 9), 0);

  // The machine's own file still holds the installed value 1.
  EXPECT_EQ(ReadFile("HKLM/software/vexmora/prismadel/shared.v"), "\"Shared\"=dword:00000001\n");
  EXPECT_TRUE(Exists("HKCU/software/classes/virtualstore/machine/software/vexmora/prismadel/shared.v"));
  EXPECT_TRUE(Exists("HKCU/software/classes/virtualstore/machine/software/vexmora/prismadel/service/check.v"));
  // Machine reads see the virtual store first, the machine's own values otherwise.
  EXPECT_EQ(GetDword(key, u"Shared"), 2u);
  EXPECT_EQ(GetDword(key, u"Kept"), 5u);
  EXPECT_EQ(GetDword(service, u"Check"), 9u);
  DWORD count = 0;
  char16_t n[32];
  // Shared exists in both places yet is counted once, so the merged view holds two values.
  for (DWORD len = 32; RegEnumValueW(key, count, n, &len, nullptr, nullptr, nullptr, nullptr) == 0; len = 32) ++count;
  EXPECT_EQ(count, 2u);
  // A machine value that is not in the virtual store cannot be deleted.
  EXPECT_EQ(RegDeleteValueW(key, u"Kept"), LONG(ERROR_ACCESS_DENIED));
  // A user without the virtual store's rights gets access denied.
  SetHiveWritableForTesting(Hive::CurrentUser, false);
  // With the user hive read-only too, the virtual store cannot take the write either.
  EXPECT_EQ(SetDword(key, u"Shared", 3), LONG(ERROR_ACCESS_DENIED));
  RegCloseKey(service);
  RegCloseKey(key);
}

TEST_F(RegistryTest, ChangeNotificationCoversValuesAndDirectSubKeys) {
  HKEY key = Create(HKEY_CURRENT_USER, kProduct);
  HKEY deep = Create(key, u"A\\B");
  std::unique_ptr<KeyChangeNotifier> notifier;
  ASSERT_EQ(KeyChangeNotifier::Open(HKEY_CURRENT_USER, kProduct, notifier), 0);
  EXPECT_FALSE(notifier->ConsumeEvents());

  struct Step {
    const char* what;
    std::function<void()> change;
    bool notified;
  } steps[] = {
      {"value written", [&] { SetDword(key, u"V", 1); }, true},
      {"value rewritten", [&] { SetDword(key, u"V", 2); }, true},
      {"value deleted", [&] { RegDeleteValueW(key, u"V"); }, true},
      {"sub-key added", [&] { RegCloseKey(Create(key, u"New")); }, true},
      {"sub-key removed", [&] { RegDeleteKeyW(key, u"New"); }, true},
      {"change deeper down", [&] { SetDword(deep, u"V", 1); }, false},
      {"nothing", [] {}, false},
  };
  for (const auto& s : steps) {
    s.change();
    // Consuming returns whether any event arrived since the last call; the deeper change in A\B
    // and the no-op step must report nothing.
    EXPECT_EQ(notifier->ConsumeEvents(), s.notified) << s.what;
  }
  std::unique_ptr<KeyChangeNotifier> none;
  EXPECT_EQ(KeyChangeNotifier::Open(HKEY_CURRENT_USER, u"Software\\Absent", none), LONG(ERROR_FILE_NOT_FOUND));
  RegCloseKey(deep);
  RegCloseKey(key);
}

// A key appears whole or not at all: on a full disk its folder is not left
// behind without its name (listed under the folder's lower-case name).
TEST_F(RegistryTest, AKeyMadeOnAFullDiskIsWholeOrNotThere) {
  if (geteuid() != 0) GTEST_SKIP() << "a small full filesystem needs a tmpfs mount, which only root may make";
  const std::string full = root_ + "/full";
  ASSERT_EQ(mkdir(full.c_str(), 0700), 0);
  // A 64 KiB tmpfs is small enough to fill completely within the test.
  if (mount("prismadel-full", full.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
    GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << std::strerror(errno);
  }
  // Its destructor restores the store root and detaches the mount on every exit from the test,
  // including a failed ASSERT.
  struct Restore {
    std::string root, mount;
    ~Restore() {
      setenv("PRISMADEL_REGISTRY_ROOT", root.c_str(), 1);
      umount2(mount.c_str(), MNT_DETACH);
    }
  } restore{root_, full};
  setenv("PRISMADEL_REGISTRY_ROOT", full.c_str(), 1);
  // Made before the disk is filled, so the parent exists and only the new key's creation runs out
  // of space.
  RegCloseKey(Create(HKEY_CURRENT_USER, u"Software\\Vexmora"));
  // Fill the filesystem to its last byte.
  {
    FILE* filler = fopen((full + "/filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    const std::string block(4096, 'x');
    // Whole blocks are written until one falls short; single flushed bytes then take whatever
    // space is left.
    while (fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    fclose(filler);
    filler = fopen((full + "/filler-tail").c_str(), "wb");
    while (filler && fputc('x', filler) != EOF && fflush(filler) == 0) {
    }
    if (filler) fclose(filler);
  }
  HKEY key = nullptr;
  EXPECT_NE(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Vexmora\\NewKey\\Below", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            0);
  // The failed create must leave no half-made folder for NewKey.
  EXPECT_FALSE(std::filesystem::exists(full + "/HKCU/software/vexmora/newkey"));
  HKEY parent = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vexmora", 0, KEY_READ, &parent), 0);
  char16_t name[64];
  DWORD length = 64;
  // The parent lists no sub-key, so no nameless folder was left behind.
  EXPECT_EQ(RegEnumKeyExW(parent, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(parent);
  // With room again the key is made whole, its name as given.
  std::filesystem::remove(full + "/filler");
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Vexmora\\NewKey\\Below", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            0);
  RegCloseKey(key);
  EXPECT_EQ(ReadFile("full/HKCU/software/vexmora/newkey/.name"), "NewKey");
}
