// ShellExecuteW: a regular file its owner may execute is started itself (an argument vector, the
// given working folder); links, documents and folders go to the desktop through xdg-open. Both
// start with posix_spawn, never through a shell, and are reaped by a helper thread.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/windows/shell_execute.h"
#include "platform/windows/window_internal.h"

// Turns a request to open something into an argument vector, then either records it or spawns it.
// The target is classed as a link, an executable file or anything else that exists, and that
// choice fixes the program, its arguments and its working folder. Requests refused during this
// classing never reach the record. The test functions at the end share one mutex-guarded record
// with ShellExecuteW, which decides there whether a process is really started.
extern char** environ;

namespace {
struct Record {
  std::mutex mutex;
  bool recording = false;
  int failure = 0;
  std::vector<platform::test::ShellExecuteCall> calls;
};
Record& record() {
  static Record value;
  return value;
}

// The handle carries a plain number, not a pointer, so callers compare it and must not dereference
// it.
HINSTANCE result(int code) { return reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(code)); }

// Takes the text before the first colon as a scheme: "mailto:a" has its colon at 6 and passes,
// "C:\x" has it at 1 and is treated as a path.
bool is_link(const std::u16string& text) {
  const auto colon = text.find(u':');
  if (colon == std::u16string::npos || colon < 2) return false;  // "C:" is a drive, not a scheme
  for (std::size_t i = 0; i < colon; ++i) {
    const char16_t c = text[i];
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (i > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'));
    if (!ok) return false;
  }
  return true;
}

bool plain_verb(LPCWSTR verb) {
  if (!verb || !verb[0]) return true;
  const std::u16string v(verb);
  return v == u"open" || v == u"explore";
}

std::string host_path(const std::u16string& path) {
  std::string host = platform::win::to_utf8(path);
  for (char& c : host)
    if (c == '\\') c = '/';
  return host;
}

// Directories usually carry execute bits too, so the regular file test keeps them on the xdg-open
// path. Mode 0755 passes, 0644 does not.
bool owner_may_execute(const std::string& path) {
  struct stat status{};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & S_IXUSR) != 0;
}

// A program's parameters as its arguments: split at spaces and tabs, a double-quoted run kept
// whole (without its quotes).
void append_parameters(const std::u16string& parameters, std::vector<std::string>& argv) {
  std::u16string current;
  bool quoted = false, any = false;
  for (const char16_t c : parameters) {
    if (c == u'"') {
      quoted = !quoted;
      // A quote alone marks an argument as begun, so "" yields an empty argument, while runs of
      // spaces yield none. For example, -a "b c" "" gives three arguments: -a, b c and an empty
      // one.
      any = true;
    } else if (!quoted && (c == u' ' || c == u'\t')) {
      if (any) argv.push_back(platform::win::to_utf8(current));
      current.clear();
      any = false;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) argv.push_back(platform::win::to_utf8(current));
}

bool spawn(const std::vector<std::string>& argv, const std::string& folder, bool search_path) {
  std::vector<char*> args;
  // The pointers borrow the strings in argv, which must stay unchanged until the spawn call
  // returns.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // The program ignores SIGPIPE while it shows windows; what it starts has the default.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  // Only xdg-open is looked up in PATH; a program is started by the path given. Both calls return
  // an error number, with 0 for success.
  const int failed = search_path ? posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ)
                                 : posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return false;
  // Waiting here keeps the finished child from staying a zombie without blocking the caller. The
  // pid is captured by value because the thread outlives this call.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}
}  // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, int show) {
  using namespace platform::win;
  const std::u16string target = copy_text(file);
  if (target.empty()) return result(SE_ERR_FNF);
  if (!plain_verb(verb)) return result(SE_ERR_NOASSOC);
  std::vector<std::string> argv;
  std::string working;
  if (is_link(target)) {
    argv = {"xdg-open", to_utf8(target)};
  } else {
    const std::string path = host_path(target);
    // With an error code, exists does not throw; a path that cannot be examined counts as not
    // found.
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return result(SE_ERR_FNF);
    if (owner_may_execute(path)) {
      argv = {path};
      append_parameters(copy_text(parameters), argv);
      if (folder && *folder) working = host_path(folder);
    } else {
      argv = {"xdg-open", path};
    }
  }
  const bool direct = argv[0] != "xdg-open";
  {
    auto& r = record();
    std::lock_guard lock(r.mutex);
    // A test run records even when recording was never switched on. The forced failure applies
    // only in this branch.
    if (r.recording || testing()) {
      r.calls.push_back({copy_text(verb), target, copy_text(parameters), copy_text(folder), show, argv});
      return result(r.failure != 0 ? r.failure : 42);
    }
  }
  if (!spawn(argv, working, !direct)) return result(direct ? SE_ERR_ACCESSDENIED : SE_ERR_NOASSOC);
  return result(42);
}

namespace platform {
BOOL MakeExecutableForOwner(LPCWSTR path) {
  const std::string host = host_path(win::copy_text(path));
  struct stat status{};
  if (host.empty() || stat(host.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return FALSE;
  // The mask drops the file type bits and keeps the permissions: 0100644 becomes 0744.
  return chmod(host.c_str(), (status.st_mode & 07777) | S_IXUSR) == 0;
}
}  // namespace platform

namespace platform::test {
void SetShellExecuteRecording(bool recording) {
  std::lock_guard lock(record().mutex);
  record().recording = recording;
}

void FailShellExecute(int code) {
  std::lock_guard lock(record().mutex);
  record().failure = code;
}

std::vector<ShellExecuteCall> ShellExecuteCalls() {
  std::lock_guard lock(record().mutex);
  return record().calls;
}

// Leaves the recording switch as it was.
void ClearShellExecuteCalls() {
  std::lock_guard lock(record().mutex);
  record().calls.clear();
  record().failure = 0;
}
}  // namespace platform::test
