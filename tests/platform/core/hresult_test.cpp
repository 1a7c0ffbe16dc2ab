/*
 * Checks the Windows-style result codes: Win32 codes and errno values are mapped to HRESULTs, and
 * HrGuard turns whatever a callable throws or returns into one.
 */
#include "platform/core/hresult.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(HResult, Win32WrapAndErrnoMapping) {
  EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), MakeHr(0x80070002u));
  // Only the low 16 bits of a Win32 code are kept, so 0x12345 becomes 0x2345 under the 0x8007
  // prefix.
  EXPECT_EQ(HRESULT_FROM_WIN32(0x12345), MakeHr(0x80072345u));
  EXPECT_EQ(HrFromErrno(ENOENT), MakeHr(0x80070002u));
  // The second argument replaces the result given for ENOENT, here with the path form.
  EXPECT_EQ(HrFromErrno(ENOENT, HR_PATH_NOT_FOUND), MakeHr(0x80070003u));
  EXPECT_EQ(HrFromErrno(EACCES), E_ACCESSDENIED);
  EXPECT_EQ(HrFromErrno(EROFS), E_ACCESSDENIED);
  EXPECT_EQ(HrFromErrno(ENOSPC), MakeHr(0x80070070u));
  EXPECT_EQ(HrFromErrno(EDQUOT), MakeHr(0x80070070u));
  EXPECT_EQ(HrFromErrno(EIO), E_HANDLE);
  EXPECT_TRUE(FAILED(E_FAIL));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
}

TEST(HResult, GuardTurnsExceptionsIntoResults) {
  // A thrown HRESULT comes back as itself, and bad_alloc gives E_OUTOFMEMORY unless a second
  // argument replaces it.
  EXPECT_EQ(HrGuard([] { ThrowHr(TYPE_E_TYPEMISMATCH); }), TYPE_E_TYPEMISMATCH);
  EXPECT_EQ(HrGuard([] { throw std::bad_alloc(); }), E_OUTOFMEMORY);
  EXPECT_EQ(HrGuard([] { throw std::bad_alloc(); }, E_UNEXPECTED), E_UNEXPECTED);
  EXPECT_EQ(HrGuard([] { throw std::runtime_error("x"); }), E_UNEXPECTED);
  EXPECT_EQ(HrGuard([] { return S_FALSE; }), S_FALSE);
  EXPECT_EQ(HrGuard([] {}), S_OK);
}
