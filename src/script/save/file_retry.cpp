// The retrying file primitives of the save slots.
#include "script/save/file_retry.h"

#include "platform/files/files.h"
#include "platform/kernel/clock.h"
#include "tlib/files/save_file.h"

namespace tovrane::script {
namespace {

// Errors that go away when the other program lets the file go.
// ERROR_USER_MAPPED_FILE: the file is mapped into another process.
constexpr DWORD kUserMappedFileError = 1224;

bool Transient(const DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == kUserMappedFileError;
}

bool Missing(const DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Runs `attempt` until it succeeds, fails for good, or the attempts run out; the last error.
template <typename Attempt>
DWORD WithRetries(const Attempt& attempt) {
  DWORD error = ERROR_SUCCESS;
  for (int tries = 0; tries < kFileRetryAttempts; ++tries) {
    if (tries > 0) Sleep(kFileRetryDelayMs);
    if (attempt()) return ERROR_SUCCESS;
    error = GetLastError();
    if (!Transient(error)) return error;
  }
  return error;
}

bool Exists(const WCHAR* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

DWORD delete_file_retry(const WCHAR* path) {
  if (!path || !*path) return ERROR_PATH_NOT_FOUND;
  SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
  const DWORD error = WithRetries([path] { return DeleteFileW(path) != FALSE; });
  return Missing(error) ? ERROR_SUCCESS : error;
}

bool copy_file_retry(const WCHAR* destination, const WCHAR* source) {
  if (!destination || !*destination || !source || !*source) return false;
  if (!Exists(source)) return delete_file_retry(destination) == ERROR_SUCCESS;
  SetFileAttributesW(destination, FILE_ATTRIBUTE_NORMAL);
  return WithRetries([destination, source] { return SaveCopyOfFile(destination, source, false) != 0; }) ==
         ERROR_SUCCESS;
}

}  // namespace tovrane::script
