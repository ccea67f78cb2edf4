// ShellExecuteW for what the game opens: web pages, mail links, documents and folders, handed to
// the desktop through xdg-open (started with an argument vector, never through a shell).
// Tests record the requests instead of starting anything.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/types.h"

constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_OOM = 8;
constexpr int SE_ERR_NOASSOC = 31;

// Answers a value above 32 on success, else one of the SE_ERR_ numbers (as a handle).
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder,
                        int show);

namespace platform::test {
struct ShellExecuteCall {
  std::u16string verb;
  std::u16string file;
  std::u16string parameters;
  int show;
  std::vector<std::string> argv;  // what would have been started
};
// While recording (always in a test run), requests are kept here and nothing is started.
void SetShellExecuteRecording(bool recording);
std::vector<ShellExecuteCall> ShellExecuteCalls();
void ClearShellExecuteCalls();
}  // namespace platform::test
