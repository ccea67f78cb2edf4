// Operations on files by name: attributes, moves, copies, deletes, folders, temporary names.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/files/file_changes.h"
#include "platform/files/file_faults.h"
#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/format.h"
#include "platform/kernel/host_errors.h"
#include "platform/kernel/library.h"
#include "platform/kernel/strings.h"

namespace {
// The error of a failed call on an existing-or-not name: "path not found" when the folder
// itself is missing.
void set_name_error(int error, const std::string& path) {
  if (error == ENOENT) {
    const std::size_t slash = path.find_last_of('/');
    struct stat info;
    // For "/a/b/c" the folder "/a/b" is looked at; if it exists, only the last name is missing and
    // the plain translation below applies.
    if (slash != std::string::npos && slash > 0 && ::stat(path.substr(0, slash).c_str(), &info) != 0) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return;
    }
  }
  platform::SetLastErrorFromErrno(error);
}

// Turns a name into its host path and stat record, or fails with the last error set. HostPath may
// have settled the matter already: a missing entry fails at once, an undecided one is looked up
// with stat, and otherwise info is already filled in.
bool stat_name(LPCWSTR name, std::string& path, struct stat& info) {
  if (!name || !*name) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  platform::HostLook look;
  path = platform::HostPath(name, info, look);
  if (look == platform::HostLook::missing) {
    platform::SetLastErrorFromErrno(ENOENT);  // in a folder that exists: the file is missing
    return false;
  }
  if (look == platform::HostLook::unknown && ::stat(path.c_str(), &info) != 0) {
    set_name_error(errno, path);
    return false;
  }
  return true;
}

// Derives the attributes from the mode and the name: no write bit for the owner means read-only,
// and a leading dot means hidden. "/a/.cfg" with mode 0444 is both; "/a/b.txt" with mode 0644 has
// neither and gets FILE_ATTRIBUTE_NORMAL, which stands only alone.
DWORD attributes_of(const std::string& path, const struct stat& info) {
  DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
  if (!(info.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The folder names "." and ".." are not hidden files.
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// Writes all of `count` bytes that fit on the disk a test may have limited; ERROR_DISK_FULL
// when they did not all fit.
bool write_all(const int fd, const char* bytes, const std::size_t count) {
  // Without a test limit the whole count is granted; with one, the part that fits is still written
  // before the call fails.
  const auto allowed = static_cast<std::size_t>(platform::TakeDiskSpace(static_cast<std::int64_t>(count)));
  for (std::size_t done = 0; done < allowed;) {
    const ssize_t n = ::write(fd, bytes + done, allowed - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      platform::SetLastErrorFromErrno(n < 0 ? errno : ENOSPC);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  if (allowed == count) return true;
  SetLastError(ERROR_DISK_FULL);
  return false;
}

// Copies the bytes, the permissions and the last-write time, as CopyFile does. The target is
// written in place: on a failure (a full disk) it is left as far as it got.
bool copy_file(const std::string& from, const std::string& to, bool overwrite) {
  const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) {
    set_name_error(errno, from);
    return false;
  }
  struct stat info;
  struct stat existing;
  // Device and inode are compared, not paths, so links to the same file are caught too. This has
  // to come before the open below, whose O_TRUNC empties the target.
  if (::fstat(source, &info) == 0 && ::stat(to.c_str(), &existing) == 0 && existing.st_dev == info.st_dev &&
      existing.st_ino == info.st_ino) {
    ::close(source);  // a file copied onto itself would be emptied first
    SetLastError(ERROR_SHARING_VIOLATION);
    return false;
  }
  // A failed fstat leaves no mode to create the target with, so it takes the same error path as a
  // failed open.
  const int target = ::fstat(source, &info) != 0
                         ? -1
                         : ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (overwrite ? 0 : O_EXCL),
                                  info.st_mode & 07777);
  if (target < 0) {
    // Saved first, because close may change errno.
    const int error = errno;
    ::close(source);
    if (error == EEXIST) SetLastError(ERROR_FILE_EXISTS);
    else set_name_error(error, to);
    return false;
  }
  std::vector<char> buffer(64 * 1024);
  bool copied = true;
  for (;;) {
    const ssize_t n = ::read(source, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) platform::SetLastErrorFromErrno(errno);
    if (n <= 0) {
      // Zero is the end of the source and a complete copy; a negative result is a read error,
      // already recorded above.
      copied = n == 0;
      break;
    }
    if (!write_all(target, buffer.data(), static_cast<std::size_t>(n))) {
      copied = false;
      break;
    }
  }
  // The mode given to open is narrowed by the umask and ignored for a file that existed, so it is
  // set again here. The times come after the last write, which would otherwise renew them.
  if (copied) {
    ::fchmod(target, info.st_mode & 07777);
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(target, times);
  }
  ::close(target);
  ::close(source);
  return copied;
}
}  // namespace

DWORD GetFileAttributesW(LPCWSTR name) {
  if (platform::InjectedFileFailure("GetFileAttributesW")) return INVALID_FILE_ATTRIBUTES;
  // A value here settles the answer without looking at the disk; the invalid one reports the file
  // as not found.
  if (const std::optional<DWORD> stand_in = platform::SystemLibraryStandIn(name)) {
    if (*stand_in == INVALID_FILE_ATTRIBUTES) SetLastError(ERROR_FILE_NOT_FOUND);
    return *stand_in;
  }
  std::string path;
  struct stat info;
  if (!stat_name(name, path, info)) return INVALID_FILE_ATTRIBUTES;
  return attributes_of(path, info);
}

DWORD GetFileAttributesA(LPCSTR name) {
  const std::u16string wide = platform::Utf8ToUtf16(name ? name : "");
  return GetFileAttributesW(wide.c_str());
}

BOOL GetFileAttributesExW(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID out) {
  if (level != GetFileExInfoStandard || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Shares the fault name of GetFileAttributesW, so a test that fails one attribute query fails
  // the other as well.
  if (platform::InjectedFileFailure("GetFileAttributesW")) return FALSE;
  std::string path;
  struct stat info;
  if (!stat_name(name, path, info)) return FALSE;
  auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(out);
  data->dwFileAttributes = attributes_of(path, info);
  data->ftCreationTime = platform::FileTimeFromTimespec(info.st_mtim);
  data->ftLastAccessTime = platform::FileTimeFromTimespec(info.st_atim);
  data->ftLastWriteTime = platform::FileTimeFromTimespec(info.st_mtim);
  // Folders report size 0, whatever the host gives. The size is then split in halves: 5 GiB
  // (0x140000000) becomes high 1 and low 0x40000000.
  const auto size = static_cast<std::uint64_t>(S_ISDIR(info.st_mode) ? 0 : info.st_size);
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
  return TRUE;
}

BOOL SetFileAttributesW(LPCWSTR name, DWORD attributes) {
  std::string path;
  struct stat info;
  if (!stat_name(name, path, info)) return FALSE;
  // Only the read-only attribute has an effect. Setting it takes the write bits from everyone,
  // while clearing it gives one back to the owner alone: 0664 becomes 0444 and then 0644.
  const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (info.st_mode & ~0222) : (info.st_mode | S_IWUSR);
  if (::chmod(path.c_str(), mode & 07777) != 0) {
    platform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

// Renames where the host can, and otherwise copies and deletes if the caller allows it. The rules
// on an existing target are checked beforehand, because rename would replace a file without
// asking.
BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if (!from || !to || !*from || !*to) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (platform::InjectedFileFailure("MoveFileExW")) return FALSE;
  const platform::FileChangeNote change;
  std::string source;
  struct stat info;
  if (!stat_name(from, source, info)) return FALSE;
  const std::string target = platform::HostPath(to);
  struct stat existing;
  // lstat does not follow links, so a link that points nowhere still counts as an existing target.
  // A move onto the very same path skips the check.
  if (::lstat(target.c_str(), &existing) == 0 && source != target) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING) || S_ISDIR(existing.st_mode)) {
      SetLastError(S_ISDIR(existing.st_mode) ? ERROR_ACCESS_DENIED : ERROR_ALREADY_EXISTS);
      return FALSE;
    }
  }
  if (::rename(source.c_str(), target.c_str()) == 0) return TRUE;
  // EXDEV means that the two names lie on different file systems, where rename cannot work.
  // Folders are not copied, so for them the move fails.
  if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(info.st_mode)) {
    // Returning here keeps the source when the copy is incomplete; it is unlinked only after a
    // full copy.
    if (!copy_file(source, target, true)) return FALSE;
    ::unlink(source.c_str());
    return TRUE;
  }
  // The source was found above, so a missing path is looked for on the target's side.
  set_name_error(errno, target);
  return FALSE;
}

// Without MOVEFILE_REPLACE_EXISTING, an existing target makes the move fail.
BOOL MoveFileW(LPCWSTR from, LPCWSTR to) { return MoveFileExW(from, to, MOVEFILE_COPY_ALLOWED); }

BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL fail_if_exists) {
  if (!from || !to) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (platform::InjectedFileFailure("CopyFileW")) return FALSE;
  const platform::FileChangeNote change;
  std::string source;
  struct stat info;
  if (!stat_name(from, source, info)) return FALSE;
  if (S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return copy_file(source, platform::HostPath(to), !fail_if_exists) ? TRUE : FALSE;
}

BOOL DeleteFileW(LPCWSTR name) {
  if (platform::InjectedFileFailure("DeleteFileW")) return FALSE;
  const platform::FileChangeNote change;
  std::string path;
  struct stat info;
  if (!stat_name(name, path, info)) return FALSE;
  // Folders are refused here with one fixed error; RemoveDirectoryW is the call for them.
  if (S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (::unlink(path.c_str()) != 0) {
    platform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

// Makes one level only: a missing parent gives ERROR_PATH_NOT_FOUND, where SHCreateDirectoryExW
// would create it too.
BOOL CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES) {
  if (!name || !*name) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (platform::InjectedFileFailure("CreateDirectoryW")) return FALSE;
  const std::string path = platform::HostPath(name);
  if (::mkdir(path.c_str(), 0777) != 0) {
    if (errno == EEXIST) SetLastError(ERROR_ALREADY_EXISTS);
    else if (errno == ENOENT) SetLastError(ERROR_PATH_NOT_FOUND);
    else platform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR name) {
  if (platform::InjectedFileFailure("RemoveDirectoryW")) return FALSE;
  const platform::FileChangeNote change;
  std::string path;
  struct stat info;
  if (!stat_name(name, path, info)) return FALSE;
  // Told apart from a missing name: the entry exists but is no folder. rmdir below in turn refuses
  // a folder that is not empty.
  if (!S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  if (::rmdir(path.c_str()) != 0) {
    platform::SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

// Creates the folder with all its missing parents. The result is the error code itself, so callers
// test the return value and not the last error.
int SHCreateDirectoryExW(HWND, LPCWSTR name, const SECURITY_ATTRIBUTES*) {
  if (!name || !*name) return static_cast<int>(ERROR_BAD_PATHNAME);
  const std::string path = platform::HostPath(name);
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) return static_cast<int>(S_ISDIR(info.st_mode) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS);
  // The injected failure leaves its code in the last error, from where it is handed back as the
  // result.
  if (platform::InjectedFileFailure("CreateDirectoryW")) return static_cast<int>(GetLastError());
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) {
    // The host's code is translated by way of the last error, then read back from it.
    platform::SetLastErrorFromErrno(error.value());
    return static_cast<int>(GetLastError());
  }
  return static_cast<int>(ERROR_SUCCESS);
}

// Builds folder, up to three characters of the prefix, a hexadecimal number and ".tmp". With
// unique 0 it searches for a free number and leaves an empty file that holds the name; the result
// is the number used, or 0 on failure.
UINT GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR name) {
  if (!path || !name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (platform::InjectedFileFailure("GetTempFileNameW")) return 0;
  std::u16string base(path);
  if (!base.empty() && !platform::IsSeparator(base.back())) base.push_back(platform::SeparatorOf(base));
  base += std::u16string(prefix ? prefix : u"").substr(0, 3);
  const auto make = [&](UINT number) { return base + platform::Format(u"%X.tmp", number); };
  // A number from the caller only forms the name; no file is created or looked for. Just its low
  // 16 bits count: 0x1A2B3 gives "A2B3.tmp".
  if (unique != 0) {
    const std::u16string result = make(unique & 0xFFFF);
    lstrcpyW(name, result.c_str());
    return unique & 0xFFFF;
  }
  const platform::FileChangeNote change;
  // Setting the lowest bit keeps the start above 0, which is the failure result.
  UINT number = (static_cast<UINT>(GetTickCount()) & 0xFFFF) | 1;
  // The step runs through 1 to 0xFFFF and from 0xFFFF back to 1, so the attempts cover each number
  // before giving up.
  for (int attempt = 0; attempt < 0x10000; ++attempt, number = (number % 0xFFFF) + 1) {
    const std::u16string candidate = make(number);
    const std::string host = platform::HostPath(candidate);
    // O_EXCL tests and creates in one step, so two programs cannot both get the same name.
    const int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      lstrcpyW(name, candidate.c_str());
      return number;
    }
    // Only a taken name is worth another number; any other error, such as a missing folder, would
    // come back each time.
    if (errno != EEXIST) {
      set_name_error(errno, host);
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}
