// Result codes shared by every layer: 32-bit HRESULT values with the usual
// severity/facility/code layout, and the throw-inside, return-outside habit.
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <type_traits>

using HRESULT = int32_t;

constexpr HRESULT MakeHr(uint32_t value) { return static_cast<HRESULT>(value); }

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Generic results.
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeHr(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = MakeHr(0x80004002u);
inline constexpr HRESULT E_POINTER = MakeHr(0x80004003u);
inline constexpr HRESULT E_ABORT = MakeHr(0x80004004u);
inline constexpr HRESULT E_FAIL = MakeHr(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = MakeHr(0x8000FFFFu);
inline constexpr HRESULT E_ACCESSDENIED = MakeHr(0x80070005u);
inline constexpr HRESULT E_HANDLE = MakeHr(0x80070006u);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHr(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = MakeHr(0x80070057u);

// Type-library codes the data model and settings use for format problems.
inline constexpr HRESULT TYPE_E_BUFFERTOOSMALL = MakeHr(0x80028016u);
inline constexpr HRESULT TYPE_E_UNSUPFORMAT = MakeHr(0x80028019u);
inline constexpr HRESULT TYPE_E_TYPEMISMATCH = MakeHr(0x80028CA0u);
inline constexpr HRESULT TYPE_E_OUTOFBOUNDS = MakeHr(0x80028CA1u);
inline constexpr HRESULT TYPE_E_SIZETOOBIG = MakeHr(0x800288C5u);

// Win32 error numbers that appear wrapped in HRESULTs.
inline constexpr uint32_t ERROR_SUCCESS = 0;
inline constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr uint32_t ERROR_PATH_NOT_FOUND = 3;
inline constexpr uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr uint32_t ERROR_INVALID_DATA = 13;
inline constexpr uint32_t ERROR_OUTOFMEMORY = 14;
inline constexpr uint32_t ERROR_CRC = 23;
inline constexpr uint32_t ERROR_FILE_EXISTS = 80;
inline constexpr uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr uint32_t ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr uint32_t ERROR_MOD_NOT_FOUND = 126;
inline constexpr uint32_t ERROR_PROC_NOT_FOUND = 127;
inline constexpr uint32_t ERROR_ALREADY_EXISTS = 183;
inline constexpr uint32_t ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr uint32_t ERROR_NO_DATA = 232;
inline constexpr uint32_t ERROR_MORE_DATA = 234;
inline constexpr uint32_t ERROR_NO_MORE_ITEMS = 259;
inline constexpr uint32_t ERROR_KEY_DELETED = 1018;
inline constexpr uint32_t ERROR_NOT_FOUND = 1168;
inline constexpr uint32_t ERROR_PRODUCT_VERSION = 1638;
inline constexpr uint32_t ERROR_EMPTY = 4306;

constexpr HRESULT HRESULT_FROM_WIN32(uint32_t error) {
  return error == 0 ? S_OK : MakeHr(0x80070000u | (error & 0xFFFFu));
}

// Data-format codes that every record reader and writer shares.
inline constexpr HRESULT HR_SHORT_DATA = MakeHr(0x8007000Du);        // short read or write, bad data
inline constexpr HRESULT HR_FILE_NOT_FOUND = MakeHr(0x80070002u);
inline constexpr HRESULT HR_PATH_NOT_FOUND = MakeHr(0x80070003u);
inline constexpr HRESULT HR_INTEGRITY_MISMATCH = MakeHr(0x80070017u);
inline constexpr HRESULT HR_NEWER_VERSION = MakeHr(0x80070666u);

// Maps an errno value to the HRESULT that file operations report.
// ENOENT gives `notFound` (callers pass 0x80070002 when loading and 0x80070003
// when saving), EACCES/EPERM give E_ACCESSDENIED, anything else E_HANDLE.
HRESULT HrFromErrno(int err, HRESULT notFound = HR_FILE_NOT_FOUND);

// Maps an errno value to the Win32 error number with the same meaning.
uint32_t Win32FromErrno(int err);

// A failing step inside an operation throws HrError; the operation's outermost
// handler turns it back into the returned HRESULT.
struct HrError {
  HRESULT hr;
};

[[noreturn]] inline void ThrowHr(HRESULT hr) { throw HrError{hr}; }

inline void ThrowIfFailed(HRESULT hr) {
  if (FAILED(hr)) throw HrError{hr};
}

// The outermost handler: runs `body` (which returns an HRESULT or void) and
// converts whatever escapes it. bad_alloc becomes `onBadAlloc` (E_OUTOFMEMORY
// unless the operation says otherwise); any other exception E_UNEXPECTED.
template <typename F>
HRESULT HrGuard(F&& body, HRESULT onBadAlloc = E_OUTOFMEMORY) noexcept {
  try {
    if constexpr (std::is_void_v<decltype(body())>) {
      body();
      return S_OK;
    } else {
      return body();
    }
  } catch (const HrError& e) {
    return e.hr;
  } catch (const std::bad_alloc&) {
    return onBadAlloc;
  } catch (...) {
    return E_UNEXPECTED;
  }
}
