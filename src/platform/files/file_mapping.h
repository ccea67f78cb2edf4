// Read-only file mappings as the engine calls them: CreateFileMappingW, MapViewOfFile,
// UnmapViewOfFile, and the guard for reading through a view of a file that may shrink.
//
// Only what readers of large files need exists: unnamed, read-only mappings of a file opened
// for reading (PAGE_READONLY, FILE_MAP_READ); anything else fails with ERROR_NOT_SUPPORTED.
// A view stays valid after its mapping handle and file handle are closed, until unmapped.
#pragma once

#include "platform/kernel/handles.h"
#include "platform/kernel/types.h"

constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD ERROR_INVALID_ADDRESS = 487;
constexpr DWORD ERROR_FILE_INVALID = 1006;
constexpr DWORD ERROR_MAPPED_ALIGNMENT = 1132;

// The mapping spans max_size bytes of the file, or the whole file when both halves are 0;
// an empty file cannot be mapped (ERROR_FILE_INVALID), nor more than the file holds.
// Returns null on failure, with the last error set.
HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD max_size_high,
                          DWORD max_size_low, LPCWSTR name);
// Maps `bytes` from the offset (a multiple of 65,536), or up to the mapping's end when bytes is
// 0. Null on failure.
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, SIZE_T bytes);
// Takes the base address MapViewOfFile returned.
BOOL UnmapViewOfFile(LPCVOID base);

namespace platform {
// Runs work(context), which reads mapped views. When a page of a view cannot be read (another
// program shrank the file under it, or the disk failed), the work is abandoned where it stood
// and the call returns false with ERROR_READ_FAULT, where the process would otherwise die.
// The work must be plain code: it is left without unwinding, so nothing it owns is destroyed
// and no lock it took is released. Calls may nest; each thread guards its own work.
bool CatchViewFaults(void (*work)(void* context), void* context);
}  // namespace platform
