// Stand-ins for the log and the work buffers while the foundation has none: the log appends
// UTF-16LE lines (with the byte-order mark on an empty file) and mirrors them to the debugger.
#include "tlib/files/kernel_services.h"

#if !__has_include("tlib/sys/log.h")
#include <cstdarg>
#include <mutex>
#include <string>

#include "platform/codepage.h"
#include "platform/debug_output.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/strings.h"

namespace {
// Sends log text to the debugger and to the end of a file, and hands out temporary wide buffers.
// The printf calls format their text and pass it on to WriteLog, the narrow one through a
// conversion in WriteLogA. The switch is tested only in the two printf calls, so WriteLog and
// WriteLogA write even when it is 0. Nothing reaches the file until a path has been put into the
// buffer that LogPathBuffer returns.
WCHAR log_path[LogPathUnits];
int log_switch = 1;
std::mutex log_lock;

// Opens and closes the file on each call, holding the lock so that a text and its line end stay
// together among threads.
void AppendToFile(const WCHAR* text, bool line_end) {
  if (log_path[0] == 0) return;
  const std::lock_guard<std::mutex> hold(log_lock);
  const HANDLE file = CreateFileW(log_path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER zero{}, position{};
  DWORD written = 0;
  // Moving by zero from the end gives the file's length; 0 means a new or empty file, which needs
  // the mark first.
  if (SetFilePointerEx(file, zero, &position, FILE_END) && position.QuadPart == 0) {
    static const BYTE bom[2] = {0xFF, 0xFE};
    WriteFile(file, bom, 2, &written, nullptr);
  }
  if (text) WriteFile(file, text, static_cast<DWORD>(lstrlenW(text)) * 2, &written, nullptr);
  // The count is in bytes: two UTF-16 units make 4.
  if (line_end) WriteFile(file, u"\r\n", 4, &written, nullptr);
  CloseHandle(file);
}
}  // namespace

WCHAR* LogPathBuffer() { return log_path; }
int GetLogSwitch() { return log_switch; }
void SetLogSwitch(int value) { log_switch = value; }

int WriteLog(const WCHAR* text, bool line_end) {
  if (text) OutputDebugStringW(text);
  if (line_end) OutputDebugStringW(u"\r\n");
  AppendToFile(text, line_end);
  return 0;
}

void WriteLogA(UINT code_page, const char* text, bool line_end) {
  std::u16string wide;
  if (text) {
    const int units = MultiByteToWideChar(code_page, 0, text, -1, nullptr, 0);
    if (units > 0) {
      wide.resize(static_cast<std::size_t>(units));
      MultiByteToWideChar(code_page, 0, text, -1, wide.data(), units);
      WriteLog(wide.c_str(), line_end);
      return;
    }
  }
  // Reached for a null text or a failed conversion, so the line end asked for is still written.
  if (line_end) WriteLog(nullptr, true);
}

void LogPrintfA(const char* pattern, ...) {
  if (!log_switch) return;
  va_list args;
  va_start(args, pattern);
  const std::string text = pattern ? platform::FormatV(pattern, args) : std::string();
  va_end(args);
  WriteLogA(CP_UTF8, text.c_str(), true);
}

int LogPrintfW(const WCHAR* pattern, ...) {
  if (!log_switch) return 0;
  va_list args;
  va_start(args, pattern);
  const std::u16string text = pattern ? platform::FormatV(pattern, args) : std::u16string();
  va_end(args);
  WriteLog(text.empty() ? nullptr : text.c_str(), true);
  return static_cast<int>(text.size());
}
#endif

#if !__has_include("tlib/text/work_buffers.h")
#include <string>

// Each thread cycles through its own 64 buffers, so a pointer lasts until the 64th later call on
// that thread, or until the thread ends. The length counts the extra unit: 260 asked for gives
// 261, all zero.
work_buffer_t<WCHAR> wchar_buffer_alloc(std::size_t n) {
  thread_local std::u16string ring[64];
  thread_local unsigned next = 0;
  std::u16string& buffer = ring[next++ % 64];
  buffer.assign(n + 1, u'\0');
  return {buffer.data(), static_cast<std::uint32_t>(n + 1)};
}
#endif
