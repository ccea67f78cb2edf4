// The debugger output on stderr, with a capture for tests.
#include "platform/kernel/debug_output.h"

#include <cstdio>
#include <mutex>

#include "platform/kernel/strings.h"

namespace {
// Sends debugger text to stderr or to one shared capture string. Both output calls end in emit,
// which chooses by capture_depth, the number of captures alive; output_mutex guards the count, the
// string and the write.
std::mutex output_mutex;
int capture_depth = 0;
// Callers hold output_mutex while they use the reference.
std::u16string& captured() {
  static std::u16string text;
  return text;
}

void emit(std::u16string_view text) {
  std::lock_guard lock(output_mutex);
  if (capture_depth > 0) {
    captured().append(text);
    return;
  }
  std::string utf8 = platform::Utf16ToUtf8(text);
  std::erase(utf8, '\r');
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}
}  // namespace

void OutputDebugStringW(LPCWSTR text) {
  if (text) emit(text);
}

void OutputDebugStringA(LPCSTR text) {
  if (text) emit(platform::Utf8ToUtf16(text));
}

namespace platform::test {
DebugOutputCapture::DebugOutputCapture() {
  std::lock_guard lock(output_mutex);
  // Nested captures share the text, and the outermost one alone starts it empty.
  if (capture_depth++ == 0) captured().clear();
}
DebugOutputCapture::~DebugOutputCapture() {
  std::lock_guard lock(output_mutex);
  --capture_depth;
}
std::u16string DebugOutputCapture::Text() const {
  std::lock_guard lock(output_mutex);
  return captured();
}
void DebugOutputCapture::Clear() {
  std::lock_guard lock(output_mutex);
  captured().clear();
}
}  // namespace platform::test
