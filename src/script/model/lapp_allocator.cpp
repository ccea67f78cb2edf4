// The model runtime's allocator and its options.
#include "script/model/lapp_allocator.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "script/model/lapp_texture_manager.h"
#include "tlib/sys/log.h"

namespace tovrane::script {
namespace {

// The runtime's log lines go to the program's log while the debug output is on.
void write_runtime_log(const char* message) {
  std::string line(message ? message : "");
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (!line.empty()) DebugPrint("%s", line.c_str());
}

}  // namespace

LAppAllocator::LAppAllocator()
    : view(std::make_unique<LAppView>()), texture_manager(std::make_shared<LAppTextureManager>()) {
  options.log_function = write_runtime_log;
  options.log_level = charmodel::LogLevel::Warning;
}

LAppAllocator::~LAppAllocator() = default;

void* LAppAllocator::allocate(std::size_t size) { return std::malloc(size); }

void LAppAllocator::free(void* block) { std::free(block); }

void* LAppAllocator::allocate_aligned(std::size_t size, std::uint32_t alignment) {
  if (alignment == 0) alignment = 1;
  constexpr std::size_t kKept = sizeof(void*);
  // Room for the kept address and for moving up to the next multiple of the alignment.
  if (size > SIZE_MAX - kKept - alignment) return nullptr;
  void* block = std::malloc(size + kKept + alignment - 1);
  if (!block) return nullptr;
  const std::uintptr_t lowest = reinterpret_cast<std::uintptr_t>(block) + kKept;
  const std::uintptr_t aligned = (lowest + alignment - 1) / alignment * alignment;
  std::memcpy(reinterpret_cast<void*>(aligned - kKept), &block, kKept);
  return reinterpret_cast<void*>(aligned);
}

void LAppAllocator::free_aligned(void* block) {
  if (!block) return;
  void* heap_block = nullptr;
  std::memcpy(&heap_block, static_cast<char*>(block) - sizeof(void*), sizeof(void*));
  std::free(heap_block);
}

LAppAllocator& GetLAppAllocator() {
  static LAppAllocator allocator;
  return allocator;
}

}  // namespace tovrane::script
