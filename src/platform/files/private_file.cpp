// Owner-only files.
#include "platform/files/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files/paths.h"
#include "platform/kernel/strings.h"

namespace platform {
namespace {

// Reads and writes whole files with owner-only access, and prepares folders that nobody else may
// write. A write goes to a sibling file ending in .tmp, which WriteAll flushes to disk before it
// is renamed over the target, so a reader finds either the old bytes or the new ones. The file
// functions use the path as spelled, while EnsurePrivateFolder goes through HostPath.
bool WriteAll(const int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return ::fsync(fd) == 0;
}

}  // namespace

bool ReadPrivateFile(const std::u16string& path, std::vector<std::uint8_t>& bytes) {
  const int fd = ::open(Utf16ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes.clear();
  std::uint8_t chunk[4096];
  ssize_t n;
  while ((n = ::read(fd, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  ::close(fd);
  return n == 0;
}

bool WritePrivateFile(const std::u16string& path, const std::vector<std::uint8_t>& bytes) {
  const std::filesystem::path target(Utf16ToUtf8(path));
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  const std::string temporary = target.string() + ".tmp";
  ::unlink(temporary.c_str());
  // O_EXCL fails if the name exists again after the unlink, so the owner-only mode belongs to a
  // file made here and no link is followed.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, bytes);
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool IsPrivateFile(const std::u16string& path) {
  struct stat info {};
  if (::stat(Utf16ToUtf8(path).c_str(), &info) != 0) return false;
  return (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool EnsurePrivateFolder(const std::u16string& path) {
  std::string host = HostPath(path);
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  if (host.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(host).parent_path(), error);
  ::mkdir(host.c_str(), S_IRWXU);
  struct stat info {};
  // mkdir's result is not needed, as this look decides for new and old folders alike. lstat sees a
  // link as a link only because the trailing slashes are gone.
  return ::lstat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace platform
