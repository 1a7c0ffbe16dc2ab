/*
 * Reads and writes typed values below Software\<maker>\<product>[\<section>] in the registry, and
 * clears the Hints key. Writers build the plain path, create the key chain with kWriterAccess and
 * set one value. Readers go through ReadWithOverride, which maps a pseudo-root to a real root and
 * branch, and run a lambda that opens the key read-only and checks the value's type before its
 * data counts. KeyHolder closes each key it receives when the scope ends.
 */
#include "foundation/settings.h"

#include <cstring>

namespace nsTolvar {
namespace {

constexpr REGSAM kWriterAccess = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;  // 0x2001F
constexpr REGSAM kClearAccess = KEY_WRITE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE;  // 0x2000F
// The Win32 error ClearHints reports when a value survives its deletion.
constexpr uint32_t kErrorCannotDelete = 2014;

// HRESULT_FROM_WIN32 maps 0 to S_OK, so a successful registry call needs no separate check.
HRESULT HrOf(LONG err) { return HRESULT_FROM_WIN32(static_cast<uint32_t>(err)); }

// Closes the key when the operation ends, whichever way it ends.
class KeyHolder {
 public:
  ~KeyHolder() {
    if (key_) RegCloseKey(key_);
  }
  // Passed to the open or create call as its output; the holder then owns whatever key lands
  // there.
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

HRESULT WriteSetting(HKEY root, const char16_t* maker, const char16_t* product,
                     const char16_t* section, const char16_t* valueName, DWORD type,
                     const void* data, DWORD size) {
  std::u16string path;
  // Writers always use the plain branch, never Software\Policies.
  if (!BuildSettingsKeyPath(false, maker, product, section, path)) return E_INVALIDARG;
  KeyHolder key;
  // Creates each missing key along the path, or opens the existing one.
  LONG err = RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, kWriterAccess, nullptr, key.out(),
                             nullptr);
  if (err != 0) return HrOf(err);
  err = RegSetValueExW(key.get(), valueName, 0, type, static_cast<const uint8_t*>(data), size);
  return HrOf(err);
}

// The real root of a pseudo-root and whether the plain key is the fallback;
// false for a real root.
bool MapPseudoRoot(HKEY root, HKEY& real, bool& fallback) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(root);
  // Only the four pseudo-root values qualify; any other handle is a real root. For
  // kPolicyFirstLocalMachine (0x80012) the low nibble 2 selects HKEY_LOCAL_MACHINE and bit 0x10
  // sets fallback.
  if (v != 0x80001 && v != 0x80002 && v != 0x80011 && v != 0x80012) return false;
  real = (v & 0xF) == 1 ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  fallback = (v & 0x10) != 0;
  return true;
}

// Runs `read(realRoot, policies)` with the pseudo-root rules: the policy branch,
// then for the policy-first roots the plain key after any failure.
template <typename Read>
HRESULT ReadWithOverride(HKEY root, bool policies, Read read) {
  HKEY real;
  bool fallback;
  if (!MapPseudoRoot(root, real, fallback)) return read(root, policies);
  const HRESULT hr = read(real, true);
  // Success stops here, and a policy-only root returns the policy branch's failure as it is.
  if (SUCCEEDED(hr) || !fallback) return hr;
  return read(real, false);
}

HRESULT OpenForRead(HKEY root, bool policies, const char16_t* maker, const char16_t* product,
                    const char16_t* section, KeyHolder& key) {
  std::u16string path;
  if (!BuildSettingsKeyPath(policies, maker, product, section, path)) return E_INVALIDARG;
  return HrOf(RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.out()));
}

}  // namespace

bool BuildSettingsKeyPath(bool policies, const char16_t* maker, const char16_t* product,
                          const char16_t* section, std::u16string& out) {
  // A null section is allowed and left out, but an empty one is rejected. With policies true,
  // maker "M", product "P" and no section the path is Software\Policies\M\P.
  if (!maker || !*maker || !product || !*product || (section && !*section)) return false;
  out = u"Software\\";
  if (policies) out += u"Policies\\";
  out += maker;
  out += u'\\';
  out += product;
  if (section) {
    out += u'\\';
    out += section;
  }
  return true;
}

HRESULT WriteSettingDword(HKEY root, const char16_t* maker, const char16_t* product,
                          const char16_t* section, const char16_t* valueName, DWORD value) {
  return WriteSetting(root, maker, product, section, valueName, REG_DWORD, &value, sizeof value);
}

HRESULT WriteSettingString(const char16_t* text, HKEY root, const char16_t* maker,
                           const char16_t* product, const char16_t* section,
                           const char16_t* valueName) {
  if (!text) return E_POINTER;
  // The terminator is counted: u"abc" is 4 units, so 8 bytes.
  const size_t units = std::char_traits<char16_t>::length(text) + 1;
  return WriteSetting(root, maker, product, section, valueName, REG_SZ, text,
                      static_cast<DWORD>(units * 2));
}

HRESULT WriteSetting64(const void* value, HKEY root, const char16_t* maker,
                       const char16_t* product, const char16_t* section,
                       const char16_t* valueName) {
  if (!value) return E_POINTER;
  // Exactly 8 bytes are taken from `value`, with no change of byte order.
  return WriteSetting(root, maker, product, section, valueName, REG_BINARY, value, 8);
}

HRESULT ReadSettingBinary(HKEY root, bool policies, const char16_t* maker, const char16_t* product,
                          const char16_t* section, const char16_t* valueName, void* buffer,
                          DWORD* size) {
  return ReadWithOverride(root, policies, [&](HKEY real, bool policy) -> HRESULT {
    if (!buffer || !size) return E_POINTER;
    KeyHolder key;
    if (HRESULT hr = OpenForRead(real, policy, maker, product, section, key); FAILED(hr)) return hr;
    DWORD type = REG_NONE;
    DWORD needed = 0;
    // This query passes no buffer and learns only the type and byte count. Its error is not
    // checked, because a missing value leaves the type REG_NONE, which the next line rejects.
    RegQueryValueExW(key.get(), valueName, nullptr, &type, nullptr, &needed);
    if (type != REG_BINARY) return TYPE_E_TYPEMISMATCH;
    if (*size < needed) return TYPE_E_BUFFERTOOSMALL;
    *size = needed;
    const LONG err = RegQueryValueExW(key.get(), valueName, nullptr, &type,
                                      static_cast<uint8_t*>(buffer), size);
    // The type from the second query is checked before its error is reported.
    if (type != REG_BINARY) return TYPE_E_TYPEMISMATCH;
    return HrOf(err);
  });
}

HRESULT ReadSettingDword(HKEY root, bool policies, const char16_t* maker, const char16_t* product,
                         const char16_t* section, const char16_t* valueName, DWORD* value) {
  return ReadWithOverride(root, policies, [&](HKEY real, bool policy) -> HRESULT {
    if (!value) return E_POINTER;
    KeyHolder key;
    if (HRESULT hr = OpenForRead(real, policy, maker, product, section, key); FAILED(hr)) return hr;
    DWORD type = REG_NONE;
    // Only 4 bytes are offered, and the type check below decides the result before the registry
    // error does.
    DWORD size = sizeof(DWORD);
    const LONG err = RegQueryValueExW(key.get(), valueName, nullptr, &type,
                                      reinterpret_cast<uint8_t*>(value), &size);
    // A missing value reports no type, so it is a mismatch too.
    if (type != REG_DWORD) return TYPE_E_TYPEMISMATCH;
    return HrOf(err);
  });
}

HRESULT ClearHints(const char16_t* maker, const char16_t* product) {
  if (!maker || !product) return E_POINTER;
  std::u16string path;
  if (!BuildSettingsKeyPath(false, maker, product, u"Hints", path)) return E_INVALIDARG;
  KeyHolder key;
  LONG err = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, kClearAccess, key.out());
  // A missing Hints key means nothing to clear, not an error.
  if (err == static_cast<LONG>(ERROR_FILE_NOT_FOUND)) return S_FALSE;
  if (err != 0) return HrOf(err);
  std::u16string previous;
  bool first = true;
  for (;;) {
    char16_t name[256] = {};
    DWORD length = 256;
    // Always index 0: each deletion shifts the remaining values down, so the first one is taken
    // until none are left.
    err = RegEnumValueW(key.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr);
    // Forces termination whatever the enumeration left in the buffer.
    name[255] = 0;
    if (err == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) return S_OK;
    if (err != 0) return HrOf(err);
    // The same name coming back at index 0 right after its deletion means the deletion did not
    // take effect; without this check the loop would never end.
    if (!first && previous == name) return HRESULT_FROM_WIN32(kErrorCannotDelete);
    first = false;
    previous = name;
    err = RegDeleteValueW(key.get(), name);
    if (err != 0) return HrOf(err);
  }
}

}  // namespace nsTolvar
