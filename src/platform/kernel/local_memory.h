// Local memory blocks as the engine hands them around: one fixed block per LocalAlloc, freed
// by whoever receives it with LocalFree.
#pragma once

#include "platform/kernel/types.h"

using HLOCAL = void*;

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

// A fixed block of `bytes` (at least one byte is reserved for a request of 0); null with
// ERROR_NOT_ENOUGH_MEMORY when it cannot be had. Only the fixed kinds are supported.
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
// Null on success (also for a null block).
HLOCAL LocalFree(HLOCAL block);

namespace platform::test {
// Makes the next `count` LocalAlloc calls fail (0 stops it).
void FailLocalAlloc(int count);
}  // namespace platform::test
