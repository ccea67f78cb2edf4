// Top-level windows of other processes, as far as FindWindowW must see them (a second start of
// the game looks for the first one's window). Each named top-level window holds a listening local
// socket, a file named after its class and title in the user's runtime folder ($XDG_RUNTIME_DIR,
// else the settings folder): names are the user's session's, as Windows keeps them, so a program
// started with a folder of its own sees no other copy. Another process probes the name with a
// connection that never waits: a refused one (or no file) means nobody holds it; one queued or
// refused for a full queue means it is held. Publishers take a lock file around their check and
// bind, so a file left by a process that ended is replaced and a live one kept.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files/folders.h"
#include "platform/windows/window.h"
#include "platform/windows/window_internal.h"

namespace platform::win {
namespace {
std::atomic<bool> enabled_in_tests{false};

bool enabled() { return !testing() || enabled_in_tests; }

std::string folded_utf8(const std::u16string& text) {
  std::string out = to_utf8(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// The folder of the names: "zerin" in the runtime folder, else in the settings folder.
std::string names_folder() {
  const char* const runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string base = runtime && *runtime ? std::string(runtime) : to_utf8(ConfigFolder());
  return base + "/zerin";
}

std::string name_of(const std::u16string& class_name, const std::u16string& title) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : folded_utf8(class_name) + '\t' + folded_utf8(title)) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  char name[40];
  std::snprintf(name, sizeof name, "window-%016llx", static_cast<unsigned long long>(hash));
  return name;
}

// The socket address of a name in its folder. A folder path too long for an address is reached
// through a descriptor of its own ("/proc/self/fd/N/name"), held while the address is used.
class name_address {
 public:
  name_address(const std::string& folder, const std::string& name) {
    std::string path = folder + "/" + name;
    if (path.size() >= sizeof address_.sun_path) {
      folder_ = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      path = "/proc/self/fd/" + std::to_string(folder_) + "/" + name;
    }
    if (path.size() >= sizeof address_.sun_path) return;
    address_.sun_family = AF_UNIX;
    std::copy(path.begin(), path.end(), address_.sun_path);
    length_ = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  }
  ~name_address() {
    if (folder_ >= 0) close(folder_);
  }
  name_address(const name_address&) = delete;
  name_address& operator=(const name_address&) = delete;

  bool valid() const { return length_ > 0; }
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
  socklen_t length() const { return length_; }
  const char* path() const { return address_.sun_path; }

 private:
  sockaddr_un address_{};
  socklen_t length_ = 0;
  int folder_ = -1;
};

// Whether a process listens on the name. The connection never waits: a full queue answers at once.
bool held(const name_address& address) {
  if (!address.valid()) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  int result = 0;
  do result = connect(fd, address.get(), address.length());
  while (result != 0 && errno == EINTR);
  const bool listening = result == 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS;
  close(fd);
  return listening;
}

// Holds the folder's lock file while it lives (publishers check and bind, or unlink, under it).
class names_lock {
 public:
  explicit names_lock(const std::string& folder)
      : fd_(open((folder + "/windows.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ < 0) return;
    int result = 0;
    do result = flock(fd_, LOCK_EX);
    while (result != 0 && errno == EINTR);
  }
  ~names_lock() {
    if (fd_ >= 0) close(fd_);  // releases the lock
  }
  names_lock(const names_lock&) = delete;
  names_lock& operator=(const names_lock&) = delete;

 private:
  int fd_;
};

// The folder and each folder above it that is missing, private to the user.
void make_folder(const std::string& folder) {
  for (std::size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
    mkdir(folder.substr(0, at).c_str(), 0700);
  mkdir(folder.c_str(), 0700);
}
}  // namespace

void withdraw_window_name(Window& window) {
  if (window.name_socket < 0) return;
  const std::string folder = names_folder();
  {
    const names_lock lock(folder);
    const name_address address(folder, window.name_file);
    struct stat now{};
    // Only the file this window made goes: a later holder's stays.
    if (address.valid() && stat(address.path(), &now) == 0 && now.st_ino == window.name_inode) unlink(address.path());
  }
  close(window.name_socket);
  window.name_socket = -1;
  window.name_file.clear();
}

void publish_window_name(Window& window) {
  withdraw_window_name(window);
  if (!enabled() || window.message_only || (window.style & WS_CHILD) || window.title.empty()) return;
  const std::string folder = names_folder();
  make_folder(folder);
  const names_lock lock(folder);
  const std::string name = name_of(window.window_class->name, window.title);
  const name_address address(folder, name);
  // A name held by a live process stays with it; this window is then not seen outside.
  if (!address.valid() || held(address)) return;
  unlink(address.path());  // left by a process that ended
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  struct stat made{};
  if (bind(fd, address.get(), address.length()) != 0 || listen(fd, 1) != 0 || stat(address.path(), &made) != 0) {
    close(fd);
    return;
  }
  window.name_socket = fd;
  window.name_file = name;
  window.name_inode = made.st_ino;
}

bool window_name_held_elsewhere(const std::u16string& class_name, const std::u16string& title) {
  if (!enabled() || class_name.empty() || title.empty()) return false;
  const name_address address(names_folder(), name_of(class_name, title));
  return held(address);
}

}  // namespace platform::win

namespace platform::test {
void SetWindowsSeenByOtherProcesses(bool seen) { platform::win::enabled_in_tests = seen; }

OtherProcessWindow::OtherProcessWindow(LPCWSTR class_name, LPCWSTR title) {
  int ready[2], release[2];
  if (pipe(ready) != 0) return;
  if (pipe(release) != 0) {
    close(ready[0]);
    close(ready[1]);
    return;
  }
  const pid_t child = fork();
  if (child == 0) {
    HWND window = CreateWindowExW(0, class_name, u"", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                  nullptr);
    SetWindowTextW(window, title);
    char byte = window ? 1 : 0;
    (void)!write(ready[1], &byte, 1);
    (void)!read(release[0], &byte, 1);
    if (window) DestroyWindow(window);  // its name goes with it, as at a process's clean end
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  char byte = 0;
  if (child > 0 && read(ready[0], &byte, 1) == 1 && byte == 1) {
    process_ = child;
    release_ = release[1];
  } else {
    close(release[1]);
    if (child > 0) waitpid(child, nullptr, 0);
  }
  close(ready[0]);
}

OtherProcessWindow::~OtherProcessWindow() { Close(); }

void OtherProcessWindow::Close() {
  if (process_ <= 0) return;
  const char byte = 0;
  (void)!write(release_, &byte, 1);
  close(release_);
  waitpid(static_cast<pid_t>(process_), nullptr, 0);
  process_ = 0;
}
}  // namespace platform::test
