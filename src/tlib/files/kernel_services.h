// The log, the work buffers and the product name as the file services use them. Until the
// log and the work buffers of the foundation exist, the stand-ins of kernel_services.cpp
// provide the same calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

#if __has_include("tlib/sys/log.h")
#include "tlib/sys/log.h"
#else
inline constexpr std::size_t LogPathUnits = 32768;
WCHAR* LogPathBuffer();
int GetLogSwitch();
void SetLogSwitch(int value);
int WriteLog(const WCHAR* text, bool line_end);
void WriteLogA(UINT code_page, const char* text, bool line_end);
void LogPrintfA(const char* pattern, ...);
int LogPrintfW(const WCHAR* pattern, ...);
#endif

#if __has_include("tlib/text/work_buffers.h")
#include "tlib/text/work_buffers.h"
#else
template <class T>
struct work_buffer_t {
  T* pointer;
  std::uint32_t length;
};
work_buffer_t<WCHAR> wchar_buffer_alloc(std::size_t n);
#endif

#if __has_include("tlib/product.h")
#include "tlib/product.h"
#else
inline constexpr const WCHAR* MakerFolder = u"HalvicorWorks";
inline constexpr const WCHAR* ProductIdentifier = u"zerin_1";
#endif
