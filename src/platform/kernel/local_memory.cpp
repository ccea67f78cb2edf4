// LocalAlloc and LocalFree over the C heap.
#include "platform/kernel/local_memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
std::atomic<int> failures_left{0};

bool TakeInjectedFailure() {
  int left = failures_left.load();
  while (left > 0)
    if (failures_left.compare_exchange_weak(left, left - 1)) return true;
  return false;
}
}  // namespace

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
  void* block = TakeInjectedFailure() ? nullptr : std::malloc(bytes == 0 ? 1 : bytes);
  if (block == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if ((flags & LMEM_ZEROINIT) != 0) std::memset(block, 0, bytes);
  return block;
}

HLOCAL LocalReAlloc(HLOCAL block, SIZE_T bytes, UINT flags) {
  // The C heap cannot promise to keep a block in place, so only the moving kind is served.
  void* const moved = TakeInjectedFailure() || (flags & LMEM_MOVEABLE) == 0
                          ? nullptr
                          : std::realloc(block, bytes == 0 ? 1 : bytes);
  if (moved == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return moved;
}

HLOCAL LocalFree(HLOCAL block) {
  std::free(block);
  return nullptr;
}

namespace platform::test {
void FailLocalAlloc(int count) { failures_left = count < 0 ? 0 : count; }
}  // namespace platform::test
