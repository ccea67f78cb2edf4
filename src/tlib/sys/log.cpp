// The log file and the debugger output.
//
// Sound behaviour: every append (open, byte-order mark, text, line end, close) runs under
// one lock, so lines written by two threads at once are both kept and never interleaved.
#include "tlib/sys/log.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/files/files.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/debug_output.h"
#include "platform/kernel/format.h"
#include "platform/kernel/strings.h"

namespace {
constexpr std::size_t kLineUnits = 262144;  // the per-thread buffers' capacity
constexpr WCHAR kLineEnd[] = u"\r\n";

std::atomic<int> log_switch{1};

WCHAR log_path[LogPathUnits];

std::mutex& append_lock() {
  static std::mutex lock;
  return lock;
}

// Appends the bytes of one write to the log file, with the byte-order mark when it is empty.
void append_to_file(const WCHAR* text, bool line_end) {
  std::lock_guard hold(append_lock());
  if (log_path[0] == 0) return;
  const HANDLE file = CreateFileW(log_path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER zero{}, position{};
  DWORD written = 0;
  if (SetFilePointerEx(file, zero, &position, FILE_END) && position.QuadPart == 0) {
    static constexpr BYTE kByteOrderMark[] = {0xFF, 0xFE};
    WriteFile(file, kByteOrderMark, sizeof kByteOrderMark, &written, nullptr);
  }
  if (text) WriteFile(file, text, static_cast<DWORD>(lstrlenW(text)) * 2, &written, nullptr);
  if (line_end) WriteFile(file, kLineEnd, 4, &written, nullptr);
  CloseHandle(file);
}

// Narrow text from a code page into wide text; false when it does not convert or fit.
// Narrow text of this program is UTF-8 in both cases until code-page converters exist.
// Converts into the thread's line buffer size; text that does not fit or is invalid in the
// code page fails, as the fixed buffer would.
bool narrow_to_wide(UINT code_page, const char* text, std::u16string& out) {
  thread_local std::u16string line(kLineUnits, u'\0');
  const int units = MultiByteToWideChar(code_page, 0, text, -1, line.data(), static_cast<int>(kLineUnits));
  if (units <= 0) return false;
  out.assign(line.data(), static_cast<std::size_t>(units) - 1);  // without the terminator
  return true;
}

template <class C>
void cut_to_line_buffer(std::basic_string<C>& text) {
  if (text.size() > kLineUnits - 1) text.resize(kLineUnits - 1);
}
}  // namespace

WCHAR* LogPathBuffer() { return log_path; }

void SetLogPath(const WCHAR* path) {
  std::lock_guard hold(append_lock());
  lstrcpynW(log_path, path ? path : u"", static_cast<int>(LogPathUnits));
}

int GetLogSwitch() { return log_switch.load(); }
void SetLogSwitch(int value) { log_switch.store(value); }

ScopedLogSilence::ScopedLogSilence() : saved_(log_switch.exchange(0)) {}
ScopedLogSilence::~ScopedLogSilence() { log_switch.store(saved_); }

int WriteLog(const WCHAR* text, bool line_end) {
  if (text) OutputDebugStringW(text);
  if (line_end) OutputDebugStringW(kLineEnd);
  append_to_file(text, line_end);
  return 0;
}

void WriteLogA(UINT code_page, const char* text, bool line_end) {
  std::u16string wide;
  if (text && narrow_to_wide(code_page, text, wide)) {
    WriteLog(wide.c_str(), line_end);
    return;
  }
  if (line_end) WriteLog(nullptr, true);
}

void LogTextA(const char* text) {
  if (log_switch.load() && text && *text) WriteLogA(CP_THREAD_ACP, text, false);
}

void LogLineA(const char* text) {
  if (log_switch.load()) WriteLogA(CP_THREAD_ACP, text && *text ? text : nullptr, true);
}

int LogVPrintfW(const WCHAR* pattern, va_list args) {
  if (pattern && *pattern) {
    std::u16string line = platform::FormatV(pattern, args);
    cut_to_line_buffer(line);
    if (!line.empty()) return WriteLog(line.c_str(), true);
  }
  return WriteLog(nullptr, true);
}

namespace {
// Formats in the code page the line is then read with, wide arguments included.
void narrow_printf(UINT code_page, const char* pattern, va_list args) {
  std::string line;
  if (pattern && *pattern) {
    line = platform::FormatV(pattern, args, code_page);
    cut_to_line_buffer(line);
  }
  WriteLogA(code_page, line.empty() ? nullptr : line.c_str(), true);
}
}  // namespace

void LogVPrintfA(const char* pattern, va_list args) { narrow_printf(CP_UTF8, pattern, args); }
void LogVPrintfAcp(const char* pattern, va_list args) { narrow_printf(CP_THREAD_ACP, pattern, args); }

void LogPrintfA(const char* pattern, ...) {
  if (!log_switch.load()) return;
  va_list args;
  va_start(args, pattern);
  LogVPrintfAcp(pattern, args);
  va_end(args);
}

int LogPrintfW(const WCHAR* pattern, ...) {
  if (!log_switch.load()) return 0;
  va_list args;
  va_start(args, pattern);
  const int result = LogVPrintfW(pattern, args);
  va_end(args);
  return result;
}

void DebugPrint(const char* pattern, ...) {
  if (!log_switch.load()) return;
  va_list args;
  va_start(args, pattern);
  LogVPrintfA(pattern, args);
  va_end(args);
}
