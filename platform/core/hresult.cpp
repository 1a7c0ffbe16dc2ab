/*
 * Translates errno values in two ways: into Win32 error numbers, and into the HRESULTs that file
 * operations return. Any errno not listed gives 31 or E_HANDLE.
 */
#include "platform/core/hresult.h"

#include <cerrno>

uint32_t Win32FromErrno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return 145;  // directory not empty
    case ENOSPC: return 112;     // disk full
    default: return 31;          // a device attached to the system is not functioning
  }
}

HRESULT HrFromErrno(int err, HRESULT notFound) {
  switch (err) {
    case ENOENT: return notFound;
    case EACCES:
    case EPERM:
    case EROFS: return E_ACCESSDENIED;
    case ENOSPC:
    // A full disk and an exceeded quota both give HRESULT_FROM_WIN32(112), which is 0x80070070.
    case EDQUOT: return HRESULT_FROM_WIN32(112);  // disk full
    default: return E_HANDLE;
  }
}
