// Safe saving: a file written whole goes to a temporary file in the target's folder and
// replaces the target in one move, only after its writer reported success. A failed save
// never leaves a truncated file in place of the old one.
#pragma once

#include <functional>

#include "platform/kernel/types.h"
#include "tlib/files/cfile.h"

// Receives the open file; non-zero for success. A writer that throws has failed.
using SaveWriter = std::function<int(_CFile&)>;

// Writes one memory block with one write; a null block writes nothing and succeeds.
struct StandardWriter {
  const void* data;
  DWORD count;
  int operator()(_CFile& file) const;
};

// 1 on success, 0 on failure. The direct save is taken only when no temporary file can be
// made or opened and the target does not exist yet.
int SaveFile(LPCWSTR target, const SaveWriter& writer, bool write_through);
// The target becomes a copy of the source (its bytes and last-write time), made as a temporary
// file beside the target and moved over it when complete: a failed copy leaves the target whole.
// Without a temporary file only a target that does not exist yet is copied directly. 1 or 0,
// with the failing call's error as the last error.
int SaveCopyOfFile(LPCWSTR target, LPCWSTR source, bool write_through);
// Writes the target itself (missing folders are created).
int SaveFileNoTmp(LPCWSTR target, const SaveWriter& writer, bool write_through);
int SaveBufferToFile(LPCWSTR target, const void* data, DWORD count, bool write_through);
// Packs the block into a ZF buffer (zlib's default level) and saves that.
int SaveZippedFile(LPCWSTR target, const void* data, DWORD count, bool write_through);
