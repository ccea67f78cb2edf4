// The count of the changes this program has made to files through the file calls.
#include "platform/files/file_changes.h"

#include <atomic>

#include "platform/files/files.h"

namespace {
std::atomic<std::uint64_t> change_count{0};
}  // namespace

namespace platform {
FileChangeNote::~FileChangeNote() { change_count.fetch_add(1, std::memory_order_release); }

std::uint64_t FileChangeCount() { return change_count.load(std::memory_order_acquire); }
}  // namespace platform
