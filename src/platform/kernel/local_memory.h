// Local memory blocks as the engine hands them around: one fixed block per LocalAlloc, freed
// by whoever receives it with LocalFree.
#pragma once

#include "platform/kernel/types.h"

using HLOCAL = void*;

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_MOVEABLE = 0x0002;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

// A fixed block of `bytes` (at least one byte is reserved for a request of 0); null with
// ERROR_NOT_ENOUGH_MEMORY when it cannot be had. Only the fixed kinds are supported.
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
// The block resized to `bytes`, keeping its contents; with LMEM_MOVEABLE it may move (the old
// address is then gone), without it only a block that stays in place is had. Null with
// ERROR_NOT_ENOUGH_MEMORY when it cannot be had; the old block is then still valid. Bytes
// past the old size are not cleared, so growing a large block does not touch its pages.
HLOCAL LocalReAlloc(HLOCAL block, SIZE_T bytes, UINT flags);
// Null on success (also for a null block).
HLOCAL LocalFree(HLOCAL block);

namespace platform::test {
// Makes the next `count` LocalAlloc and LocalReAlloc calls fail (0 stops it).
void FailLocalAlloc(int count);
}  // namespace platform::test
