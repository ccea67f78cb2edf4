// Chunks of the tree arenas and the cache that recycles them between documents.
#include "tlib/tagged/block_arena.h"

#include <cstdint>
#include <mutex>
#include <new>

namespace tovrane {
namespace {

// Up to 128 MiB of freed chunks are kept for the next documents, as a heap keeps freed blocks;
// only a document of several megabytes ever fills it.
constexpr std::size_t kCachedChunks = 512;

struct chunk_cache {
  std::mutex mutex;
  std::vector<std::byte*> chunks;
};

// Never destroyed: a document kept in a static of its own (the loaded battle tables) may be freed
// at exit after any static made later, the cache included, and its chunks come back here then.
chunk_cache& cache() {
  static chunk_cache* const instance = new chunk_cache;
  return *instance;
}

std::byte* take_chunk() {
  {
    chunk_cache& c = cache();
    std::lock_guard lock(c.mutex);
    if (!c.chunks.empty()) {
      std::byte* chunk = c.chunks.back();
      c.chunks.pop_back();
      return chunk;
    }
  }
  return static_cast<std::byte*>(::operator new(block_arena::chunk_size));
}

void give_back(std::byte* memory, std::size_t size) {
  if (size == block_arena::chunk_size) {
    chunk_cache& c = cache();
    std::lock_guard lock(c.mutex);
    if (c.chunks.size() < kCachedChunks) {
      c.chunks.push_back(memory);
      return;
    }
  }
  ::operator delete(memory);
}

}  // namespace

block_arena::~block_arena() {
  for (const block& b : blocks_) give_back(b.memory, b.size);
}

void* block_arena::do_allocate(std::size_t bytes, std::size_t alignment) {
  const auto aligned = [alignment](std::byte* p) {
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    return reinterpret_cast<std::byte*>((address + alignment - 1) & ~(alignment - 1));
  };
  std::byte* start = next_ ? aligned(next_) : nullptr;
  if (!start || static_cast<std::size_t>(end_ - start) < bytes) {
    // Requests too large for a chunk get a block of their own; the current chunk stays open.
    if (bytes + alignment > chunk_size / 4) {
      auto* memory = static_cast<std::byte*>(::operator new(bytes + alignment));
      blocks_.push_back({memory, bytes + alignment});
      return aligned(memory);
    }
    std::byte* chunk = take_chunk();
    blocks_.push_back({chunk, chunk_size});
    next_ = chunk;
    end_ = chunk + chunk_size;
    start = aligned(next_);
  }
  next_ = start + bytes;
  return start;
}

}  // namespace tovrane
