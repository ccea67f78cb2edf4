// Folder watching through inotify: every folder of the tree is watched, and new folders join.
#include "support/folder_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>

namespace test_support {
namespace {

// Deletions and moves out of the tree are not in the mask, so they do not wake the wait.
constexpr std::uint32_t kChanges = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO;

// Adding a folder that is already watched only renews its watch, so this can run every round and
// pick up folders made since the last one.
void WatchTree(int descriptor, const std::filesystem::path& root) {
  inotify_add_watch(descriptor, root.c_str(), kChanges);
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(
           root, std::filesystem::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error))
    if (it->is_directory(error)) inotify_add_watch(descriptor, it->path().c_str(), kChanges);
}

}  // namespace

bool WaitForChangeUntil(const std::filesystem::path& root, double seconds, const std::function<bool()>& done,
                        const int also) {
  const int descriptor = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  // Without inotify the condition is tested once, with no waiting.
  if (descriptor < 0) return done();
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  bool held = false;
  while (true) {
    // Watching first and testing afterwards: a change between the two still wakes the wait.
    WatchTree(descriptor, root);
    if ((held = done())) break;
    // Measured from a fixed end, so early wake-ups do not lengthen the wait. Less than a whole
    // millisecond counts as none left.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd changed[2] = {{descriptor, POLLIN, 0}, {also, POLLIN, 0}};
    if (poll(changed, also >= 0 ? 2 : 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    // The events are dropped unread, since the next round walks the tree again. They must be
    // drained or poll would return at once, and the non-blocking descriptor ends the loop when it
    // is empty. Nothing is read from `also`; that is left to `done`.
    std::array<char, 4096> events{};
    while (read(descriptor, events.data(), events.size()) > 0) {
    }
  }
  close(descriptor);
  return held;
}

}  // namespace test_support
