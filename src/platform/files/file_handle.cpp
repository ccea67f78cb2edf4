// Open files: CreateFileW with its dispositions and share modes, and the calls on a file
// handle (read, write, seek, size, truncate, flush, times).
//
// Share modes: each open file records its access and share mode under its (device, inode);
// a new open that conflicts with one of them fails with ERROR_SHARING_VIOLATION.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <new>
#include <optional>
#include <vector>

#include "platform/files/file_changes.h"
#include "platform/files/file_faults.h"
#include "platform/files/file_handle.h"
#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/kernel/host_errors.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/strings.h"

namespace {

// Serves the Windows calls on open files through POSIX descriptors. A successful CreateFileW ends
// in a File object registered under a handle; the other calls turn the handle back into a shared
// File through file_of and hold it while they work, so the descriptor cannot be closed under them.
// The table open_files, guarded by share_mutex, records how each file is open at the moment:
// open_file adds a record and the File destructor removes it.
struct FileKey {
  dev_t device;
  ino_t inode;
  bool operator<(const FileKey& other) const {
    return device != other.device ? device < other.device : inode < other.inode;
  }
};

struct OpenRecord {
  const void* owner;
  DWORD access;
  DWORD share;
};

std::mutex share_mutex;
std::map<FileKey, std::vector<OpenRecord>> open_files;

bool reads(DWORD access) { return access & (GENERIC_READ | GENERIC_ALL); }
bool writes(DWORD access) { return access & (GENERIC_WRITE | GENERIC_ALL); }

// Sharing is checked both ways: the new access against what the earlier open allows, then the
// earlier access against what the new open allows. With an earlier open that reads and shares
// reading, a new open for writing fails the second test, and a new open for reading that shares
// nothing fails the third.
bool conflicts(const OpenRecord& a, DWORD access, DWORD share) {
  if (reads(access) && !(a.share & FILE_SHARE_READ)) return true;
  if (writes(access) && !(a.share & FILE_SHARE_WRITE)) return true;
  if (reads(a.access) && !(share & FILE_SHARE_READ)) return true;
  if (writes(a.access) && !(share & FILE_SHARE_WRITE)) return true;
  return false;
}

class File final : public platform::KernelObject {
 public:
  File(int fd, FileKey key, std::string path, DWORD flags) : fd_(fd), key_(key), path_(std::move(path)), flags_(flags) {}
  // Runs on error paths too (a failed open unwinding after memory ran out): it looks its
  // records up without inserting, so it allocates nothing and cannot throw.
  ~File() override {
    {
      std::lock_guard lock(share_mutex);
      if (const auto found = open_files.find(key_); found != open_files.end()) {
        // Matched by owner, since a file opened twice has two records under one key and only this
        // one may go.
        std::erase_if(found->second, [this](const OpenRecord& r) { return r.owner == this; });
        if (found->second.empty()) open_files.erase(found);
      }
    }
    if (flags_ & FILE_FLAG_DELETE_ON_CLOSE) ::unlink(path_.c_str());
    ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
  FileKey key_;
  std::string path_;
  DWORD flags_;
};

// Access that is neither reading nor writing still gets O_RDONLY, because open needs one of the
// three modes.
int open_flags(DWORD access, DWORD disposition) {
  int flags = O_CLOEXEC;
  if (reads(access) && writes(access)) flags |= O_RDWR;
  else if (writes(access)) flags |= O_WRONLY;
  else flags |= O_RDONLY;
  switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    // O_TRUNC is left out on purpose: open_file empties the file only after the share check, so a
    // refused open does not destroy its contents.
    case CREATE_ALWAYS: case OPEN_ALWAYS: flags |= O_CREAT; break;
    default: break;
  }
  return flags;
}

// The error of a failed open: a missing file in a missing folder is "path not found".
void set_open_error(int error, const std::string& path) {
  if (error == ENOENT) {
    const std::size_t slash = path.find_last_of('/');
    struct stat info;
    // For "/a/b/c.txt" this looks at "/a/b". A slash at position 0 is skipped, as the parent is
    // then the root, which exists.
    if (slash != std::string::npos && slash > 0 && ::stat(path.substr(0, slash).c_str(), &info) != 0) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return;
    }
  }
  if (error == EEXIST) {
    SetLastError(ERROR_FILE_EXISTS);
    return;
  }
  platform::SetLastErrorFromErrno(error);
}

// The returned pointer shares ownership, so a handle closed on another thread during a call does
// not close the descriptor until the call lets go.
std::shared_ptr<File> file_of(HANDLE handle) {
  auto file = platform::LookupAs<File>(handle);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}
}  // namespace

platform::HostFile platform::LookUpHostFile(HANDLE handle) {
  auto file = file_of(handle);
  if (!file) return {};
  // Read before the move below: the braces are evaluated from left to right, so file would already
  // be empty when the second member is set.
  const int descriptor = file->fd();
  return {std::move(file), descriptor};
}

namespace {
// CreateFileW's work; memory running out comes out as std::bad_alloc, after which nothing is
// left open.
HANDLE open_file(LPCWSTR name, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  std::optional<platform::FileChangeNote> change;
  // Any disposition but OPEN_EXISTING may create or empty a file, so it counts as a change even
  // without write access. The note is declared first and so counts last, after the work is done.
  if (writes(access) || disposition != OPEN_EXISTING) change.emplace();
  struct stat before;
  platform::HostLook look;
  const std::string path = platform::HostPath(name, before, look);
  // HostPath may already have filled in the entry; only an undecided look costs a stat here, and a
  // missing one counts as not existing.
  const bool existed = look == platform::HostLook::entry ||
                       (look == platform::HostLook::unknown && ::stat(path.c_str(), &before) == 0);
  if (existed && S_ISDIR(before.st_mode) && !(flags & FILE_FLAG_BACKUP_SEMANTICS)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  const bool directory = existed && S_ISDIR(before.st_mode);
  // A folder is opened read-only whatever access was asked for, since the host refuses to open one
  // for writing.
  const int fd = ::open(path.c_str(), directory ? O_RDONLY | O_CLOEXEC : open_flags(access, disposition), 0666);
  if (fd < 0) {
    set_open_error(errno, path);
    return INVALID_HANDLE_VALUE;
  }
  struct stat info;
  ::fstat(fd, &info);
  // Taken from the open descriptor and not from the name, so two names of one file (hard links)
  // meet under the same key.
  const FileKey key{info.st_dev, info.st_ino};
  std::shared_ptr<File> file;
  try {
    file = std::make_shared<File>(fd, key, path, flags);
  } catch (...) {
    ::close(fd);
    // Until the File exists nothing else owns the descriptor, so it is closed here; from then on
    // the File's destructor closes it on each way out.
    throw;
  }
  {
    std::lock_guard lock(share_mutex);
    // The check and the new record happen under one lock; otherwise two conflicting opens could
    // both pass. If adding the record runs out of memory, the list may stay behind empty, and the
    // destructor of File erases it.
    auto& records = open_files[key];
    for (const OpenRecord& record : records) {
      if (conflicts(record, access, share)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;  // the lock goes before the file, which locks it again
      }
    }
    records.push_back(OpenRecord{file.get(), access, share});
  }
  // A file that CREATE_ALWAYS has just created is empty already, so only one that existed before
  // is cut.
  const bool truncate = disposition == TRUNCATE_EXISTING || (disposition == CREATE_ALWAYS && existed);
  if (truncate && ::ftruncate(fd, 0) != 0) {
    platform::SetLastErrorFromErrno(errno);
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE handle = platform::RegisterObject(std::move(file));
  // The open succeeded, yet the last error tells the caller that the file was there before; it is
  // reset to ERROR_SUCCESS in the other cases so that no stale value misleads.
  const bool reports_existing = existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
  SetLastError(reports_existing ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}
}  // namespace

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags,
                   HANDLE) {
  if (!name || !*name || disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
    SetLastError(!name || !*name ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (platform::InjectedFileFailure("CreateFileW")) return INVALID_HANDLE_VALUE;
  try {
    return open_file(name, access, share, disposition, flags);
  } catch (const std::bad_alloc&) {
    // Keeps the exception from reaching callers, who expect only a handle and a last error.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
}

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD flags, HANDLE template_file) {
  const std::u16string wide = platform::Utf8ToUtf16(name ? name : "");
  // A null name is passed on as null, so CreateFileW refuses it itself.
  return CreateFileW(name ? wide.c_str() : nullptr, access, share, security, disposition, flags, template_file);
}

// Repeats short reads until the buffer is full or the file ends. Reaching the end is a success
// with a smaller count, so callers must compare *read with what they asked for.
BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytes, LPDWORD read, OVERLAPPED* overlapped) {
  if (read) *read = 0;
  const auto file = file_of(handle);
  if (!file) return FALSE;
  if (platform::InjectedFileFailure("ReadFile")) return FALSE;
  auto* out = static_cast<char*>(buffer);
  // The halves form one 64-bit offset: OffsetHigh 1 with Offset 0 is byte 4,294,967,296.
  off_t offset = overlapped ? static_cast<off_t>((static_cast<std::uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset) : 0;
  DWORD done = 0;
  while (done < bytes) {
    // pread leaves the file position where it was, while read moves it on; a call with an
    // OVERLAPPED therefore does not disturb sequential reading.
    const ssize_t n = overlapped ? ::pread(file->fd(), out + done, bytes - done, offset + done)
                                 : ::read(file->fd(), out + done, bytes - done);
    // A signal interrupted the call before any byte was moved, so it is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      platform::SetLastErrorFromErrno(errno);
      if (read) *read = done;
      return FALSE;
    }
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  if (read) *read = done;
  return TRUE;
}

// Writes as ReadFile reads, at the given offset or at the file position, but a short result is a
// failure. *written then still tells how many bytes reached the file.
BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytes, LPDWORD written, OVERLAPPED* overlapped) {
  if (written) *written = 0;
  const auto file = file_of(handle);
  if (!file) return FALSE;
  if (platform::InjectedFileFailure("WriteFile")) return FALSE;
  const platform::FileChangeNote change;
  // With a test limit of 60 bytes left, a request for 100 writes 60, reports 60 and fails with
  // ERROR_DISK_FULL below.
  const DWORD allowed = static_cast<DWORD>(platform::TakeDiskSpace(bytes));
  const auto* in = static_cast<const char*>(buffer);
  off_t offset = overlapped ? static_cast<off_t>((static_cast<std::uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset) : 0;
  DWORD done = 0;
  while (done < allowed) {
    const ssize_t n = overlapped ? ::pwrite(file->fd(), in + done, allowed - done, offset + done)
                                 : ::write(file->fd(), in + done, allowed - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns zero sets no errno, so it is reported as a full disk.
      platform::SetLastErrorFromErrno(n < 0 ? errno : ENOSPC);
      if (written) *written = done;
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  if (done < bytes) {
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  }
  return TRUE;
}

// Works out the target itself before moving, so that one before the start of the file is refused
// with ERROR_NEGATIVE_SEEK and the position stays put. In a file of 100 bytes, FILE_END with -30
// gives 70, and with -130 gives -30, which is refused.
BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* position, DWORD method) {
  const auto file = file_of(handle);
  if (!file) return FALSE;
  if (platform::InjectedFileFailure("SetFilePointerEx")) return FALSE;
  const int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const off_t current = ::lseek(file->fd(), 0, SEEK_CUR);
  // Finding the end moves the position there, which is why the next line puts it back.
  const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? current : ::lseek(file->fd(), 0, SEEK_END);
  ::lseek(file->fd(), current, SEEK_SET);
  if (base + distance.QuadPart < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return FALSE;
  }
  const off_t result = ::lseek(file->fd(), static_cast<off_t>(base + distance.QuadPart), SEEK_SET);
  if (result < 0) {
    platform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  if (position) position->QuadPart = result;
  return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distance_high, DWORD method) {
  LARGE_INTEGER move;
  // The low half is made unsigned first, or its sign would spread over the high half: high 1 with
  // low -1 means 0x1FFFFFFFF. Without a high half, distance is a signed 32-bit move.
  move.QuadPart = distance_high ? (static_cast<LONGLONG>(*distance_high) << 32) | static_cast<DWORD>(distance) : distance;
  LARGE_INTEGER position{};
  if (!SetFilePointerEx(handle, move, &position, method)) return INVALID_SET_FILE_POINTER;
  if (distance_high) *distance_high = position.u.HighPart;
  // A valid position may have the same low half as INVALID_SET_FILE_POINTER; the cleared last
  // error is how a caller tells the two apart.
  SetLastError(ERROR_SUCCESS);
  return position.u.LowPart;
}

BOOL FlushFileBuffers(HANDLE handle) {
  const auto file = file_of(handle);
  if (!file) return FALSE;
  if (platform::InjectedFileFailure("FlushFileBuffers")) return FALSE;
  // EINVAL means that the descriptor is of a kind that cannot be synchronized, which is not
  // treated as a failure.
  if (::fdatasync(file->fd()) != 0 && errno != EINVAL) {
    platform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL GetFileSizeEx(HANDLE handle, LARGE_INTEGER* size) {
  const auto file = file_of(handle);
  if (!file || !size) return FALSE;
  if (platform::InjectedFileFailure("GetFileSizeEx")) return FALSE;
  struct stat info;
  if (::fstat(file->fd(), &info) != 0) {
    platform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  size->QuadPart = info.st_size;
  return TRUE;
}

DWORD GetFileSize(HANDLE handle, LPDWORD size_high) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle, &size)) return INVALID_FILE_SIZE;
  if (size_high) *size_high = static_cast<DWORD>(size.u.HighPart);
  // A size of 0x1FFFFFFFF has the low half 0xFFFFFFFF, the same as INVALID_FILE_SIZE, so success
  // must be visible in the last error.
  SetLastError(ERROR_SUCCESS);
  return size.u.LowPart;
}

// Cuts the file at its current position, or extends it with zeros when the position lies past the
// end. Callers set the position first, with a seek or a plain read or write; calls with an
// OVERLAPPED do not move it.
BOOL SetEndOfFile(HANDLE handle) {
  const auto file = file_of(handle);
  if (!file) return FALSE;
  if (platform::InjectedFileFailure("SetEndOfFile")) return FALSE;
  const platform::FileChangeNote change;
  const off_t position = ::lseek(file->fd(), 0, SEEK_CUR);
  if (position < 0 || ::ftruncate(file->fd(), position) != 0) {
    platform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL GetFileTime(HANDLE handle, FILETIME* creation, FILETIME* access, FILETIME* write) {
  const auto file = file_of(handle);
  if (!file) return FALSE;
  struct stat info;
  if (::fstat(file->fd(), &info) != 0) {
    platform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  // The stat record used here has no creation time, so the last-write time is given for it.
  if (creation) *creation = platform::FileTimeFromTimespec(info.st_mtim);
  if (access) *access = platform::FileTimeFromTimespec(info.st_atim);
  if (write) *write = platform::FileTimeFromTimespec(info.st_mtim);
  return TRUE;
}

// The creation time is ignored, as futimens cannot set one. A null access or write time becomes
// UTIME_OMIT, which leaves that time unchanged.
BOOL SetFileTime(HANDLE handle, const FILETIME*, const FILETIME* access, const FILETIME* write) {
  const auto file = file_of(handle);
  if (!file) return FALSE;
  timespec times[2];
  times[0] = access ? platform::TimespecFromFileTime(*access) : timespec{0, UTIME_OMIT};
  times[1] = write ? platform::TimespecFromFileTime(*write) : timespec{0, UTIME_OMIT};
  if (::futimens(file->fd(), times) != 0) {
    platform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}
