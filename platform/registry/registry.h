// The settings store: a registry with the calling conventions of the Win32
// registry functions (LONG results that are Win32 error numbers, size-only
// queries, case-insensitive names that keep their case), kept as files.
//
// Layout: a key is a folder, a value is one readable file in it (see
// key_names.h and value_file.h). Writes go through platform::AtomicFile (a
// hidden temporary file beside the value, renamed into place), so readers never
// see half a value and the last writer wins; several processes may use the
// store at once. The hive's .tmp folder holds key folders being deleted.
//
// Hives (PRISMADEL_REGISTRY_ROOT=DIR moves all of them below DIR):
//   HKEY_CURRENT_USER   ${XDG_CONFIG_HOME:-~/.config}/Vexmora/registry/HKCU   (DIR/HKCU)
//   HKEY_LOCAL_MACHINE  /var/lib/Vexmora/registry/HKLM                        (DIR/HKLM)
//   Software\Policies\… of either root: /etc/Vexmora/policies/{HKCU,HKLM}/…   (DIR/policies/…)
//     (the folder holds what lies below Software\Policies), read-only: every
//     write there fails with ERROR_ACCESS_DENIED.
// A machine write that fails for lack of rights goes to the user's virtual
// store, HKEY_CURRENT_USER\Software\Classes\VirtualStore\MACHINE\<path>, and
// machine reads look there first.
//
// Errors: ERROR_FILE_NOT_FOUND (2) for a missing key or value,
// ERROR_ACCESS_DENIED (5), ERROR_INVALID_HANDLE (6), ERROR_INVALID_PARAMETER
// (87; also for names the store refuses: NUL, control characters, '/', "." and
// "..", lone surrogates, too long), ERROR_MORE_DATA (234), ERROR_NO_MORE_ITEMS
// (259), ERROR_KEY_DELETED (1018) for a handle whose key was deleted.
// Names compare without regard to ASCII case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/hresult.h"

using DWORD = uint32_t;
using LONG = int32_t;
using REGSAM = uint32_t;

struct HKEY__;
using HKEY = HKEY__*;

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t{0x80000001u});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(uintptr_t{0x80000002u});

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Creates the key and every missing key above it, or opens it. `reserved`,
// `keyClass`, `options` and `security` are accepted and ignored. Creating below
// Software\Policies fails with ERROR_ACCESS_DENIED; opening an existing policy
// key with write access too.
LONG RegCreateKeyExW(HKEY key, const char16_t* subKey, DWORD reserved, char16_t* keyClass,
                     DWORD options, REGSAM access, void* security, HKEY* result,
                     DWORD* disposition);
// Opens an existing key (subKey null or "" opens `key` again).
LONG RegOpenKeyExW(HKEY key, const char16_t* subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegCloseKey(HKEY key);

// Data null: only *type and *size are reported. Data with *size below the
// value's size: ERROR_MORE_DATA, *size = needed size, data untouched. A missing
// value leaves *type untouched. The raw bytes are returned whatever the type
// (text is not terminated for the caller).
LONG RegQueryValueExW(HKEY key, const char16_t* valueName, DWORD* reserved, DWORD* type,
                      uint8_t* data, DWORD* size);
LONG RegSetValueExW(HKEY key, const char16_t* valueName, DWORD reserved, DWORD type,
                    const uint8_t* data, DWORD size);
LONG RegDeleteValueW(HKEY key, const char16_t* valueName);
// Fails with ERROR_ACCESS_DENIED while the key has sub-keys (as Win32 does).
LONG RegDeleteKeyW(HKEY key, const char16_t* subKey);
// Deletes the key (or, with subKey null, everything below `key`) with its sub-keys.
LONG RegDeleteTreeW(HKEY key, const char16_t* subKey);

// Enumeration in a stable order (by file name). *nameLength holds the buffer's
// room in units including the terminator and gets the length without it;
// ERROR_MORE_DATA when the name or the data does not fit; ERROR_NO_MORE_ITEMS
// past the end. RegEnumValueW's type, data and size may be null.
LONG RegEnumValueW(HKEY key, DWORD index, char16_t* name, DWORD* nameLength, DWORD* reserved,
                   DWORD* type, uint8_t* data, DWORD* size);
LONG RegEnumKeyExW(HKEY key, DWORD index, char16_t* name, DWORD* nameLength, DWORD* reserved,
                   char16_t* keyClass, DWORD* classLength, void* lastWriteTime);

namespace platform::registry {

enum class Hive { CurrentUser, LocalMachine, PolicyCurrentUser, PolicyLocalMachine };

// The folder that holds a hive now (PRISMADEL_REGISTRY_ROOT or the defaults).
std::string HivePath(Hive hive);

// Test hook: marks a hive unwritable (every write fails as if the process had
// no rights there) or writable again. The policy hives start unwritable and
// tests open them to lay down policy values; the others start writable.
void SetHiveWritableForTesting(Hive hive, bool writable);

// The folders that hold the key `subKey` below `key` (subKey may be null), in
// the order reads consult them (the virtual store first for machine keys); only
// folders that exist. ERROR_FILE_NOT_FOUND when there is none; for change
// watchers and the command-line tool.
LONG ExistingKeyFolders(HKEY key, const char16_t* subKey, std::vector<std::string>& folders);

// The value files of `key` that reads pass over because they cannot be read
// (damaged, edited wrongly, too large), as paths; for the command-line tool.
LONG DamagedValueFiles(HKEY key, std::vector<std::string>& paths);

}  // namespace platform::registry
