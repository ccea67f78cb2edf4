// Top-level windows of other processes, as far as FindWindowW must see them (a second start of
// the game looks for the first one's window). Each named top-level window holds an abstract
// local socket whose name is made from its class and title; another process probes that name.
// The system drops the name when the window goes or the process ends, so nothing goes stale.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <string>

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

sockaddr_un address_for(const std::u16string& class_name, const std::u16string& title, socklen_t& length) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : folded_utf8(class_name) + '\t' + folded_utf8(title)) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  char name[80];
  const int n = std::snprintf(name, sizeof name, "zerin-window-%u-%016llx", static_cast<unsigned>(getuid()),
                              static_cast<unsigned long long>(hash));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::copy_n(name, n, address.sun_path + 1);  // a leading zero byte: the abstract namespace
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
  return address;
}
}  // namespace

void withdraw_window_name(Window& window) {
  if (window.name_socket >= 0) close(window.name_socket);
  window.name_socket = -1;
}

void publish_window_name(Window& window) {
  withdraw_window_name(window);
  if (!enabled() || window.message_only || (window.style & WS_CHILD) || window.title.empty()) return;
  socklen_t length = 0;
  const sockaddr_un address = address_for(window.window_class->name, window.title, length);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  // A name already held elsewhere stays with its holder; this window is then not seen outside.
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || listen(fd, 1) != 0) {
    close(fd);
    return;
  }
  window.name_socket = fd;
}

bool window_name_held_elsewhere(const std::u16string& class_name, const std::u16string& title) {
  if (!enabled() || class_name.empty() || title.empty()) return false;
  socklen_t length = 0;
  const sockaddr_un address = address_for(class_name, title, length);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool held = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  close(fd);
  return held;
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
