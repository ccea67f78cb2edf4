// Kernel handles shared by files, events, threads and find searches: one CloseHandle for all.
#pragma once

#include "platform/kernel/types.h"

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Closes any kernel handle; FALSE with ERROR_INVALID_HANDLE for a handle that is not open.
BOOL CloseHandle(HANDLE handle);

namespace platform::test {
// Number of kernel handles currently open (files, events, threads, searches).
int OpenHandleCount();
}  // namespace platform::test
