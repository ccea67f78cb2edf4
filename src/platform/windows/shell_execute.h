// ShellExecuteW for what the game opens: web pages, mail links, documents and folders, handed to
// the desktop through xdg-open, and programs (regular files their owner may execute), started
// themselves with their parameters as arguments in the given working folder. Both start with an
// argument vector, never through a shell. Tests record the requests instead of starting anything.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/types.h"

constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_PNF = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_OOM = 8;
constexpr int SE_ERR_NOASSOC = 31;

// Answers a value above 32 on success, else one of the SE_ERR_ numbers (as a handle). A
// program's parameters are split at spaces, a double-quoted run kept whole.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder,
                        int show);

namespace platform {
// Lets the owner of a regular file execute it (what ShellExecuteW then starts itself); FALSE
// when the path is no regular file or its mode cannot change.
BOOL MakeExecutableForOwner(LPCWSTR path);
}  // namespace platform

namespace platform::test {
struct ShellExecuteCall {
  std::u16string verb;
  std::u16string file;
  std::u16string parameters;
  std::u16string folder;
  int show;
  std::vector<std::string> argv;  // what would have been started (xdg-open, or the program itself)
};
// While recording (always in a test run), requests are kept here and nothing is started.
void SetShellExecuteRecording(bool recording);
std::vector<ShellExecuteCall> ShellExecuteCalls();
// Recorded requests answer this SE_ERR_ number from now on (0: success again); the clear resets it.
void FailShellExecute(int code);
void ClearShellExecuteCalls();
}  // namespace platform::test
