// The debugger output: text sent here goes to stderr (as UTF-8, carriage returns dropped),
// or to a test's capture while one is installed.
#pragma once

#include <string>

#include "platform/kernel/types.h"

void OutputDebugStringW(LPCWSTR text);
// Narrow text is taken as UTF-8.
void OutputDebugStringA(LPCSTR text);

namespace platform::test {
// Collects everything sent to the debugger output while it lives, instead of stderr.
class DebugOutputCapture {
 public:
  DebugOutputCapture();
  ~DebugOutputCapture();
  DebugOutputCapture(const DebugOutputCapture&) = delete;
  DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;
  // Everything captured so far, exactly as sent.
  std::u16string Text() const;
  void Clear();
};
}  // namespace platform::test
