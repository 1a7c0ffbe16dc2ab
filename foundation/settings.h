// Typed settings below Software\<maker>\<product>[\<section>] in the settings
// store, with a policy branch (Software\Policies\...) that an administrator
// fills and that readers may consult first. Callers pass the registry maker and
// product names of the product information. Every function reports through its
// HRESULT (Win32 errors as HRESULT_FROM_WIN32) and never throws.
#pragma once

#include <string>

#include "platform/core/hresult.h"
#include "platform/registry/registry.h"

namespace nsTolvar {

// Roots that read with policy override: the policy branch of the current user
// or the machine only, or the policy branch first and the plain key when that
// read fails for any reason. Only the readers accept them.
inline HKEY const kPolicyOnlyCurrentUser = reinterpret_cast<HKEY>(uintptr_t{0x80001});
inline HKEY const kPolicyOnlyLocalMachine = reinterpret_cast<HKEY>(uintptr_t{0x80002});
inline HKEY const kPolicyFirstCurrentUser = reinterpret_cast<HKEY>(uintptr_t{0x80011});
inline HKEY const kPolicyFirstLocalMachine = reinterpret_cast<HKEY>(uintptr_t{0x80012});

// "Software\" ["Policies\"] maker "\" product ["\" section]. False when maker or
// product is null or empty, or a section is given but empty.
bool BuildSettingsKeyPath(bool policies, const char16_t* maker, const char16_t* product,
                          const char16_t* section, std::u16string& out);

// Writers create the key chain as needed. E_INVALIDARG when the path cannot be
// built; E_POINTER for a null text or value.
HRESULT WriteSettingDword(HKEY root, const char16_t* maker, const char16_t* product,
                          const char16_t* section, const char16_t* valueName, DWORD value);
// REG_SZ with its terminator: (length + 1) x 2 bytes.
HRESULT WriteSettingString(const char16_t* text, HKEY root, const char16_t* maker,
                           const char16_t* product, const char16_t* section,
                           const char16_t* valueName);
// The 8 bytes as REG_BINARY (time stamps, a double frame rate).
HRESULT WriteSetting64(const void* value, HKEY root, const char16_t* maker,
                       const char16_t* product, const char16_t* section,
                       const char16_t* valueName);

// Reads a REG_BINARY value; *size holds the buffer's capacity on entry and the
// byte count on success. TYPE_E_TYPEMISMATCH for another type or a missing
// value, TYPE_E_BUFFERTOOSMALL (with *size and the buffer unchanged) when it
// does not fit. `policies` selects the policy branch of a real root; it is
// ignored for the pseudo-roots above.
HRESULT ReadSettingBinary(HKEY root, bool policies, const char16_t* maker, const char16_t* product,
                          const char16_t* section, const char16_t* valueName, void* buffer,
                          DWORD* size);
// Reads a REG_DWORD into *value, which is meaningful only after S_OK.
// TYPE_E_TYPEMISMATCH for another type or a missing value.
HRESULT ReadSettingDword(HKEY root, bool policies, const char16_t* maker, const char16_t* product,
                         const char16_t* section, const char16_t* valueName, DWORD* value);

// Deletes every value of the current user's "Hints" key (the marks that hide
// hints). S_FALSE when the key does not exist.
HRESULT ClearHints(const char16_t* maker, const char16_t* product);

}  // namespace nsTolvar
