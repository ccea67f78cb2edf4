// A bump allocator for trees that are built once and freed whole. Memory comes in 256 KiB
// chunks kept in a small process-wide cache, so parsing file after file reuses the same pages.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <vector>

namespace tovrane {

class block_arena final : public std::pmr::memory_resource {
 public:
  static constexpr std::size_t chunk_size = 256 * 1024;

  block_arena() = default;
  block_arena(const block_arena&) = delete;
  block_arena& operator=(const block_arena&) = delete;
  ~block_arena() override;

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void*, std::size_t, std::size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  struct block {
    std::byte* memory;
    std::size_t size;
  };
  std::vector<block> blocks_;
  std::byte* next_ = nullptr;
  std::byte* end_ = nullptr;
};

}  // namespace tovrane
