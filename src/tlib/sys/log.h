// The program's log: a UTF-16LE file with a byte-order mark and CR LF line ends, opened,
// appended and closed for every write, and the same text on the debugger output.
// One switch gates the printf-style entries (and LogTextA/LogLineA, DebugPrint);
// WriteLog and WriteLogA always write. Appends from several threads are serialised.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "platform/kernel/types.h"

// Capacity of the log path buffer in UTF-16 units, terminator included.
inline constexpr std::size_t LogPathUnits = 32768;
// The log path; empty until the file-name service fills it. While it is empty every write
// reaches the debugger output only.
WCHAR* LogPathBuffer();
// Copies a path into the log path buffer (cut to fit); null or empty clears it.
void SetLogPath(const WCHAR* path);

// The log switch (system flag 26 of the scripts); 1 at start.
int GetLogSwitch();
void SetLogSwitch(int value);
// Turns the switch off for one operation whose failures are expected, and restores it.
class ScopedLogSilence {
 public:
  ScopedLogSilence();
  ~ScopedLogSilence();
  ScopedLogSilence(const ScopedLogSilence&) = delete;
  ScopedLogSilence& operator=(const ScopedLogSilence&) = delete;

 private:
  int saved_;
};

// Writes wide text (or nothing for null) and, when asked, a line end. Not gated. Returns 0.
int WriteLog(const WCHAR* text, bool line_end);
// Converts narrow text from the code page (CP_THREAD_ACP or CP_UTF8), then as WriteLog.
// Text that cannot be converted becomes an empty line when a line end is asked for.
void WriteLogA(UINT code_page, const char* text, bool line_end);
// Gated: non-empty text in the thread's code page, without line end.
void LogTextA(const char* text);
// Gated: the text (empty counts as none) with a line end.
void LogLineA(const char* text);

// Gated printf-style entries; every one ends its line. Patterns have Microsoft meanings.
void LogPrintfA(const char* pattern, ...);
int LogPrintfW(const WCHAR* pattern, ...);
// Not gated (callers test the switch).
int LogVPrintfW(const WCHAR* pattern, va_list args);
// UTF-8 output (wide arguments come out as UTF-8).
void LogVPrintfA(const char* pattern, va_list args);
// Output in the thread's code page.
void LogVPrintfAcp(const char* pattern, va_list args);
// Gated: formats UTF-8 text through LogVPrintfA.
void DebugPrint(const char* pattern, ...);
