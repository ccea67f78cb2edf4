// The character-model runtime's start-up: the allocator every array of the runtime comes from,
// the log function with its level, and the allocator adaptor the runtime's containers use.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace tovrane::charmodel {

// The memory the runtime asks for; the program gives one at start-up.
class Allocator {
 public:
  virtual ~Allocator() = default;
  virtual void* allocate(std::size_t size) = 0;
  virtual void free(void* block) = 0;
  virtual void* allocate_aligned(std::size_t size, std::uint32_t alignment) = 0;
  virtual void free_aligned(void* block) = 0;
};

// Log levels; a message is written when its level is at least the options' level.
enum class LogLevel : std::int32_t { Verbose = 0, Debug = 1, Info = 2, Warning = 3, Error = 4, Off = 5 };

struct Options {
  void (*log_function)(const char* message) = nullptr;  // one line, ending in a line feed
  LogLevel log_level = LogLevel::Warning;
};

// Starts the runtime with an allocator (borrowed until dispose) and its options; false when it
// is already started or no allocator is given.
bool start_up(Allocator* allocator, const Options& options);
// Ends it: the allocator and log function are forgotten. Containers made in between still free
// through the allocator that made them.
void dispose();
bool is_started();
// The started allocator, or the default heap's when none is started (tools and tests that load
// files without the program's start-up).
Allocator& runtime_allocator();

// Writes one line at a level through the log function (printf patterns; a line feed is added).
void log_message(LogLevel level, const char* pattern, ...) __attribute__((format(printf, 2, 3)));

// The standard-library adaptor over the runtime's allocator: each container keeps the
// allocator that was current when it was made.
template <class T>
class RuntimeAllocator {
 public:
  using value_type = T;
  RuntimeAllocator() : source_(&runtime_allocator()) {}
  template <class U>
  RuntimeAllocator(const RuntimeAllocator<U>& other) : source_(other.source()) {}
  T* allocate(std::size_t count) {
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    void* block = source_->allocate(count * sizeof(T));
    if (!block) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t) { source_->free(block); }
  Allocator* source() const { return source_; }
  template <class U>
  bool operator==(const RuntimeAllocator<U>& other) const { return source_ == other.source(); }

 private:
  Allocator* source_;
};

template <class T>
using RuntimeArray = std::vector<T, RuntimeAllocator<T>>;

}  // namespace tovrane::charmodel
