// Test controls of the file calls: failing calls and a disk that fills up.
#include "platform/files/file_faults.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/files/files.h"

namespace {
// Holds, under one mutex, the faults set for file calls by name and the bytes left on a pretended
// disk. Tests fill both in; InjectedFileFailure and TakeDiskSpace read them and count them down. A
// fault first lets its successes pass, then fails.
struct Fault {
  DWORD error;
  int successes;
  int failures;  // negative: without end
};
std::mutex fault_mutex;
std::map<std::string, Fault, std::less<>> faults;
std::int64_t disk_space = -1;
}  // namespace

namespace platform {
bool InjectedFileFailure(std::string_view call) {
  std::lock_guard lock(fault_mutex);
  if (faults.empty()) return false;
  const auto found = faults.find(call);
  if (found == faults.end()) return false;
  if (found->second.successes > 0) {
    --found->second.successes;
    return false;
  }
  const DWORD error = found->second.error;
  // A positive count that reaches zero removes the fault; a negative one is not counted down and
  // stays until cleared.
  if (found->second.failures > 0 && --found->second.failures == 0) faults.erase(found);
  SetLastError(error);
  return true;
}

std::int64_t TakeDiskSpace(std::int64_t wanted) {
  std::lock_guard lock(fault_mutex);
  if (disk_space < 0) return wanted;
  // With 10 bytes left, two requests for 6 get 6 and then 4.
  const std::int64_t granted = wanted < disk_space ? wanted : disk_space;
  disk_space -= granted;
  return granted;
}
}  // namespace platform

namespace platform::test {
void FailFileCall(std::string_view call, DWORD error, int successes, int failures) {
  std::lock_guard lock(fault_mutex);
  if (failures == 0) return;
  faults[std::string(call)] = Fault{error, successes, failures};
}
void ClearFileFailures() {
  std::lock_guard lock(fault_mutex);
  faults.clear();
  disk_space = -1;
}
void SetDiskSpace(std::int64_t bytes) {
  std::lock_guard lock(fault_mutex);
  disk_space = bytes < 0 ? -1 : bytes;
}
}  // namespace platform::test
