// _CFile: the thin file handle of the loaders and savers, remembering the last system error
// of an operation on it.
#pragma once

#include "platform/kernel/types.h"

class _CFile {
 public:
  _CFile() = default;
  ~_CFile() { close(true); }
  _CFile(const _CFile&) = delete;
  _CFile& operator=(const _CFile&) = delete;

  // Closes a handle still open (flushing it), then opens. A write open whose folder is
  // missing creates the folders and tries once more. 1 or 0.
  BOOL open(LPCWSTR path, DWORD access, DWORD share, DWORD disposition, DWORD flags_and_attributes);
  // Flushes first when asked (a handle opened for reading has nothing to flush), then closes
  // and forgets the handle.
  void close(bool flush_first);
  // The whole count or failure: a short read or write sets ERROR_HANDLE_EOF or ERROR_DISK_FULL.
  BOOL read(void* buffer, DWORD count, DWORD* done);
  BOOL write(const void* buffer, DWORD count, DWORD* done);
  // From the start of the file.
  BOOL seek(LONGLONG offset);
  BOOL flush();

  bool is_open() const { return handle_ != nullptr; }
  HANDLE handle() const { return handle_; }
  DWORD last_error() const { return last_error_; }
  void set_last_error(DWORD error) { last_error_ = error; }

 private:
  HANDLE handle_ = nullptr;
  DWORD last_error_ = 0;
  bool writable_ = false;
};
