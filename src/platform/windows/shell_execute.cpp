// ShellExecuteW through xdg-open: links pass as they are, paths become '/' paths; the program
// starts with an argument vector (posix_spawnp, no shell) and is reaped by a helper thread.
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/windows/shell_execute.h"
#include "platform/windows/window_internal.h"

extern char** environ;

namespace {
struct Record {
  std::mutex mutex;
  bool recording = false;
  std::vector<platform::test::ShellExecuteCall> calls;
};
Record& record() {
  static Record value;
  return value;
}

HINSTANCE result(int code) { return reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(code)); }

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

bool spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}
}  // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR, int show) {
  using namespace platform::win;
  const std::u16string target = copy_text(file);
  if (target.empty()) return result(SE_ERR_FNF);
  if (!plain_verb(verb)) return result(SE_ERR_NOASSOC);
  std::string argument = to_utf8(target);
  if (!is_link(target)) {
    for (char& c : argument)
      if (c == '\\') c = '/';
    std::error_code error;
    if (!std::filesystem::exists(argument, error)) return result(SE_ERR_FNF);
  }
  const std::vector<std::string> argv{"xdg-open", argument};
  {
    auto& r = record();
    std::lock_guard lock(r.mutex);
    if (r.recording || testing()) {
      r.calls.push_back({copy_text(verb), target, copy_text(parameters), show, argv});
      return result(42);
    }
  }
  return spawn(argv) ? result(42) : result(SE_ERR_NOASSOC);
}

namespace platform::test {
void SetShellExecuteRecording(bool recording) {
  std::lock_guard lock(record().mutex);
  record().recording = recording;
}

std::vector<ShellExecuteCall> ShellExecuteCalls() {
  std::lock_guard lock(record().mutex);
  return record().calls;
}

void ClearShellExecuteCalls() {
  std::lock_guard lock(record().mutex);
  record().calls.clear();
}
}  // namespace platform::test
