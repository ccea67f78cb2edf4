// _CFile over the Windows-shaped file calls.
#include "tlib/files/cfile.h"

#include <string>

#include "platform/files/files.h"
#include "platform/files/paths.h"

// Wraps one file handle and keeps the reason for a failure in last_error_. Opening first closes
// the file held before; a write open that fails for a missing folder creates the folders and tries
// once more. Reads and writes succeed only when the full count was moved, though the count done is
// reported either way. Only a successful open resets last_error_, so it means something only after
// a failure.
BOOL _CFile::open(LPCWSTR path, DWORD access, DWORD share, DWORD disposition, DWORD flags_and_attributes) {
  close(true);
  HANDLE file = CreateFileW(path, access, share, nullptr, disposition, flags_and_attributes, nullptr);
  if (file == INVALID_HANDLE_VALUE && (access & GENERIC_WRITE) != 0 && GetLastError() == ERROR_PATH_NOT_FOUND) {
    std::u16string folder(path);
    // The path is cut in place by writing a zero, and c_str() then ends there despite the longer
    // string.
    folder.resize(32768, u'\0');
    PathRemoveFileSpecW(folder.data());
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    file = CreateFileW(path, access, share, nullptr, disposition, flags_and_attributes, nullptr);
  }
  if (file == INVALID_HANDLE_VALUE) {
    last_error_ = GetLastError();
    return FALSE;
  }
  handle_ = file;
  writable_ = (access & GENERIC_WRITE) != 0;
  last_error_ = 0;
  return TRUE;
}

// Clearing the handle makes repeated calls harmless.
void _CFile::close(bool flush_first) {
  if (handle_ == nullptr) return;
  if (flush_first && writable_) FlushFileBuffers(handle_);
  CloseHandle(handle_);
  handle_ = nullptr;
}

BOOL _CFile::read(void* buffer, DWORD count, DWORD* done) {
  DWORD got = 0;
  const BOOL ok = handle_ != nullptr && ReadFile(handle_, buffer, count, &got, nullptr);
  if (done) *done = got;
  // With 40 bytes left, a read of 100 delivers 40, sets ERROR_HANDLE_EOF and returns FALSE.
  if (!ok) last_error_ = handle_ ? GetLastError() : ERROR_INVALID_HANDLE;
  else if (got != count) last_error_ = ERROR_HANDLE_EOF;
  return ok && got == count;
}

BOOL _CFile::write(const void* buffer, DWORD count, DWORD* done) {
  DWORD put = 0;
  const BOOL ok = handle_ != nullptr && WriteFile(handle_, buffer, count, &put, nullptr);
  if (done) *done = put;
  if (!ok) last_error_ = handle_ ? GetLastError() : ERROR_INVALID_HANDLE;
  else if (put != count) last_error_ = ERROR_DISK_FULL;
  return ok && put == count;
}

BOOL _CFile::seek(LONGLONG offset) {
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  if (handle_ != nullptr && SetFilePointerEx(handle_, distance, nullptr, FILE_BEGIN)) return TRUE;
  // Without a handle no system call was made, so GetLastError would report something unrelated.
  last_error_ = handle_ ? GetLastError() : ERROR_INVALID_HANDLE;
  return FALSE;
}

BOOL _CFile::flush() {
  if (handle_ != nullptr && FlushFileBuffers(handle_)) return TRUE;
  last_error_ = handle_ ? GetLastError() : ERROR_INVALID_HANDLE;
  return FALSE;
}
