// Start-up state of the character-model runtime and its log.
#include "script/model/runtime/framework.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace tovrane::charmodel {
namespace {

// The heap, for loads made without a start-up.
class HeapAllocator final : public Allocator {
 public:
  void* allocate(std::size_t size) override { return std::malloc(size); }
  void free(void* block) override { std::free(block); }
  void* allocate_aligned(std::size_t size, std::uint32_t alignment) override {
    // aligned_alloc is given a multiple of the alignment: 100 bytes at 64 become 163 / 64 = 2
    // blocks, so 128 bytes. The alignment must not be 0, since it divides here.
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    // A size of 0 still asks for one full alignment unit.
    return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
  }
  void free_aligned(void* block) override { std::free(block); }
};

struct RuntimeState {
  Allocator* allocator = nullptr;
  Options options;
};

// Built on first use, so the state is ready even for code that runs during static initialisation.
RuntimeState& state() {
  static RuntimeState instance;
  return instance;
}

}  // namespace

bool start_up(Allocator* allocator, const Options& options) {
  // A second start is refused without touching the running allocator or options; dispose must come
  // first.
  if (!allocator || state().allocator) return false;
  state().allocator = allocator;
  state().options = options;
  return true;
}

// The default options have no log function, so messages after this go nowhere.
void dispose() { state() = RuntimeState{}; }

bool is_started() { return state().allocator != nullptr; }

Allocator& runtime_allocator() {
  // One lasting heap object serves every such call, so containers made without a start-up hold
  // equal allocators and can keep the pointer.
  static HeapAllocator heap;
  return state().allocator ? *state().allocator : heap;
}

void log_message(LogLevel level, const char* pattern, ...) {
  const Options& options = state().options;
  // Off needs its own test, because a message logged at level Off would pass the comparison.
  if (!options.log_function || level < options.log_level || options.log_level == LogLevel::Off) return;
  char line[1024];
  va_list args;
  va_start(args, pattern);
  const int length = std::vsnprintf(line, sizeof line - 1, pattern, args);
  va_end(args);
  if (length < 0) return;
  // vsnprintf returns the full length even when it cut the text. The cap of 1022 leaves the last
  // two bytes for the line feed and the terminator, so a 5000-character message keeps its first
  // 1021 or 1022 characters at most.
  const std::size_t end = static_cast<std::size_t>(length) < sizeof line - 2 ? static_cast<std::size_t>(length) : sizeof line - 2;
  line[end] = '\n';
  line[end + 1] = '\0';
  options.log_function(line);
}

}  // namespace tovrane::charmodel
