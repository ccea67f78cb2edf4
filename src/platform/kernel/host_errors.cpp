// Host error numbers and times turned into Windows error numbers and FILETIMEs.
#include "platform/kernel/host_errors.h"

#include <cerrno>

#include "platform/files/files.h"

namespace platform {
// Translates errno values through a fixed table and converts host times to FILETIMEs and back by
// arithmetic. Several errno values share one result, so the mapping cannot be reversed, and a
// value outside the table becomes ERROR_GEN_FAILURE. Both time conversions shift by the same epoch
// offset.
DWORD Win32ErrorFromErrno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EISDIR: case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOSPC: case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY: case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    default: return ERROR_GEN_FAILURE;
  }
}

void SetLastErrorFromErrno(int error) { SetLastError(Win32ErrorFromErrno(error)); }

namespace {
constexpr std::int64_t kEpochDifference = 116444736000000000;  // 1601 to 1970 in 100 ns
}

FILETIME FileTimeFromTimespec(const timespec& time) {
  // Rounds down to whole ticks: 1 s and 250 ns give 10,000,002 plus the offset, and the last 50 ns
  // are lost.
  const std::int64_t ticks = static_cast<std::int64_t>(time.tv_sec) * 10'000'000 + time.tv_nsec / 100 + kEpochDifference;
  // A FILETIME is unsigned, so times before 1601 become zero.
  const auto value = static_cast<std::uint64_t>(ticks < 0 ? 0 : ticks);
  return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFF), static_cast<DWORD>(value >> 32)};
}

timespec TimespecFromFileTime(const FILETIME& time) {
  const std::int64_t ticks =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime) -
      kEpochDifference;
  timespec result{};
  result.tv_sec = static_cast<time_t>(ticks / 10'000'000);
  result.tv_nsec = static_cast<long>((ticks % 10'000'000) * 100);
  // Division truncates toward zero, so times before 1970 can leave a negative remainder: -1 tick
  // gives 0 s and -100 ns, normalised here to -1 s and 999,999,900 ns.
  if (result.tv_nsec < 0) result.tv_nsec += 1'000'000'000, --result.tv_sec;
  return result;
}
}  // namespace platform
