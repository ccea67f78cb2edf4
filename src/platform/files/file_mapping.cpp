// Read-only file mappings over mmap. A mapping object keeps its file open and remembers the
// span it may show; each view is one shared, read-only mmap of it, recorded by its base so
// that UnmapViewOfFile knows its length.
#include "platform/files/file_mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>

#include "platform/files/file_faults.h"
#include "platform/files/file_handle.h"
#include "platform/kernel/host_errors.h"

namespace {

// Builds Windows file mappings in two steps: CreateFileMappingW checks the file and fixes the
// span, and MapViewOfFile checks a part of that span and maps it. The mapping object is reached
// through its handle, while views are known only by address in view_lengths, guarded by
// view_mutex. Unmapping thus needs neither the mapping nor its file.
constexpr std::uint64_t kViewAlignment = 65536;  // the allocation granularity views start on

class FileMapping final : public platform::KernelObject {
 public:
  FileMapping(platform::HostFile file, std::uint64_t size) : file_(std::move(file)), size_(size) {}
  int descriptor() const { return file_.descriptor; }
  std::uint64_t size() const { return size_; }

 private:
  platform::HostFile file_;
  std::uint64_t size_;
};

std::mutex view_mutex;
std::map<const void*, std::size_t> view_lengths;  // by base address

std::uint64_t Join(DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; }

// Returns nullptr_t so that one helper serves functions returning different pointer types.
std::nullptr_t Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace

HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD max_size_high, DWORD max_size_low,
                          LPCWSTR name) {
  if (protect != PAGE_READONLY || name != nullptr || file == INVALID_HANDLE_VALUE) return Fail(ERROR_NOT_SUPPORTED);
  if (platform::InjectedFileFailure("CreateFileMappingW")) return nullptr;
  platform::HostFile host = platform::LookUpHostFile(file);
  if (!host.owner) return nullptr;
  struct stat info;
  if (::fstat(host.descriptor, &info) != 0) {
    platform::SetLastErrorFromErrno(errno);
    return nullptr;
  }
  const int mode = ::fcntl(host.descriptor, F_GETFL);
  // Mapping needs a descriptor that can be read, even for a read-only view, so a write-only one is
  // refused here and not first at MapViewOfFile.
  if (!S_ISREG(info.st_mode) || mode < 0 || (mode & O_ACCMODE) == O_WRONLY) return Fail(ERROR_ACCESS_DENIED);
  const auto file_size = static_cast<std::uint64_t>(info.st_size);
  const std::uint64_t wanted = Join(max_size_high, max_size_low);
  if (wanted == 0 && file_size == 0) return Fail(ERROR_FILE_INVALID);
  if (wanted > file_size) return Fail(ERROR_INVALID_PARAMETER);  // a read-only mapping cannot grow its file
  // The size is settled now; a file that grows later does not widen the mapping.
  return platform::RegisterObject(std::make_shared<FileMapping>(std::move(host), wanted != 0 ? wanted : file_size));
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, SIZE_T bytes) {
  if (access != FILE_MAP_READ) return Fail(ERROR_NOT_SUPPORTED);
  if (platform::InjectedFileFailure("MapViewOfFile")) return nullptr;
  const auto object = platform::LookupAs<FileMapping>(mapping);
  if (!object) return Fail(ERROR_INVALID_HANDLE);
  const std::uint64_t offset = Join(offset_high, offset_low);
  if (offset % kViewAlignment != 0) return Fail(ERROR_MAPPED_ALIGNMENT);
  // Subtracting avoids the overflow that offset + bytes could have, and the first test keeps the
  // difference above zero. In a mapping of 100,000 bytes, offset 65,536 leaves 34,464: asking for
  // 34,465 fails, and asking for 0 maps all 34,464.
  if (offset >= object->size() || bytes > object->size() - offset) return Fail(ERROR_ACCESS_DENIED);
  const std::size_t length = bytes != 0 ? bytes : static_cast<std::size_t>(object->size() - offset);
  void* const base = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, object->descriptor(), static_cast<off_t>(offset));
  if (base == MAP_FAILED) {
    platform::SetLastErrorFromErrno(errno);
    return nullptr;
  }
  std::lock_guard lock(view_mutex);
  view_lengths[base] = length;
  return base;
}

BOOL UnmapViewOfFile(LPCVOID base) {
  std::size_t length = 0;
  {
    std::lock_guard lock(view_mutex);
    const auto found = view_lengths.find(base);
    if (found == view_lengths.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    length = found->second;
    // Erased before the unmapping: once the range is free, another thread may map a new view at
    // the same address, and a later erase would drop that view's record. A second unmap of the
    // same base finds nothing and fails.
    view_lengths.erase(found);
  }
  ::munmap(const_cast<void*>(base), length);
  return TRUE;
}
