// The conversions whose results live in work buffers: they never fail towards the caller's
// pointer, which is a static empty text on failure.
#include <cstring>

#include "platform/kernel/codepage.h"
#include "tlib/text/trans_code.h"
#include "tlib/text/work_buffers.h"

namespace TRANS_CODE {
namespace {

// Converts source records into work buffers and hands out pointers that the caller does not free.
// Each conversion measures its source, asks the pool for WorkUnits units, converts or copies
// within the capacity it really got, and checks the result. On failure the caller gets this static
// empty text, shared by every failure of the same character type, so the result must not be
// written to. Buffers are recycled after later RefreshWorkStringBuffer passes, so a text that has
// to last must be copied.
template <typename T>
const T* EmptyText() {
  static const T empty[1] = {};
  return empty;
}

// Null gives 0 even with a positive length, and -1 asks for a scan to the terminator.
int SourceLength(const char* text, int length) {
  return text == nullptr ? 0 : length == -1 ? static_cast<int>(std::strlen(text)) : length;
}
int SourceLength(const WCHAR* text, int length) {
  if (text == nullptr) return 0;
  if (length != -1) return length;
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Widened before multiplying, so the product is not computed in int. A length of 5 asks for 30
// units, room for the terminator included.
std::size_t WorkUnits(int length) { return static_cast<std::size_t>(length) * 4 + 10; }

// Pool lengths are unsigned 32-bit while the conversions take an int, so larger buffers are used
// only up to the int limit.
int Capacity(std::uint32_t units) { return units > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(units); }

template <typename T>
void TerminateOnFailure(const Result& result, T* buffer, int capacity) {
  if (FAILED(result.hr) && buffer != nullptr && result.count < capacity) buffer[result.count] = 0;
}

}  // namespace

BufferResult<char> WideToMultiByte(const ToCodePage& source) {
  const int length = SourceLength(source.text, source.length);
  const work_buffer_t<char> buffer = char_buffer_alloc(WorkUnits(length));
  // Capacity comes from the buffer received, not from the request: a reused buffer may be longer,
  // and a fallback ring buffer may be shorter.
  const int capacity = Capacity(buffer.length);
  DWORD mode = source.mode;
  const Result result = EncodeText(MLANG::instance(), &mode, buffer.pointer, capacity, source.code_page,
                                   source.text, length);
  if (FAILED(result.hr)) {
    TerminateOnFailure(result, buffer.pointer, capacity);
    return {const_cast<char*>(EmptyText<char>()), 0, result.hr};
  }
  return {buffer.pointer, result.count, result.hr};
}

// The result has no count, so callers find the end by the terminator that EncodeText writes.
PointerResult<char> WideToUtf8Buffer(const ToUtf8& source) {
  const int length = SourceLength(source.text, source.length);
  const work_buffer_t<char> buffer = utf8_buffer_alloc(WorkUnits(length));
  const int capacity = Capacity(buffer.length);
  DWORD mode = source.mode;
  const Result result = EncodeText(MLANG::instance(), &mode, buffer.pointer, capacity, CP_UTF8, source.text, length);
  if (FAILED(result.hr)) {
    TerminateOnFailure(result, buffer.pointer, capacity);
    return {const_cast<char*>(EmptyText<char>()), result.hr};
  }
  return {buffer.pointer, result.hr};
}

BufferResult<WCHAR> WideCopyToBuffer(const WideCopy& source) {
  const int length = SourceLength(source.text, source.length);
  const work_buffer_t<WCHAR> buffer = wchar_buffer_alloc(WorkUnits(length));
  const int capacity = Capacity(buffer.length);
  // This happens when the buffer received is shorter than the request. Equality fails as well,
  // because the terminator needs a unit of its own.
  if (length >= capacity) {
    if (capacity > 0) buffer.pointer[0] = 0;
    return {const_cast<WCHAR*>(EmptyText<WCHAR>()), 0, STRSAFE_E_INSUFFICIENT_BUFFER};
  }
  // A null source has length 0 and must not be passed to memcpy.
  if (length > 0) std::memcpy(buffer.pointer, source.text, sizeof(WCHAR) * static_cast<std::size_t>(length));
  buffer.pointer[length] = 0;
  return {buffer.pointer, length, S_OK};
}

// When both code pages resolve to the same number, RecodeText copies the bytes; otherwise it goes
// through this thread's UTF-16 scratch string.
PointerResult<char> ConvertTextToBuffer(const Recode& source) {
  const int length = SourceLength(source.text, source.length);
  const work_buffer_t<char> buffer = char_buffer_alloc(WorkUnits(length));
  const int capacity = Capacity(buffer.length);
  DWORD mode = source.mode;
  const Result result = RecodeText(MLANG::instance(), &mode, buffer.pointer, capacity, source.to_code_page,
                                   source.text, length, source.from_code_page);
  if (FAILED(result.hr)) {
    TerminateOnFailure(result, buffer.pointer, capacity);
    return {const_cast<char*>(EmptyText<char>()), result.hr};
  }
  return {buffer.pointer, result.hr};
}

// Null is treated as an empty text and still gets a work buffer holding just a terminator.
const WCHAR* utf8_to_wide(const char* text) {
  const char* const source = text != nullptr ? text : "";
  const int length = static_cast<int>(std::strlen(source));
  const work_buffer_t<WCHAR> buffer = wchar_buffer_alloc(WorkUnits(length));
  const Result result = MultiByteToWide({CP_UTF8, source, length, 0}, buffer.pointer, Capacity(buffer.length));
  // The HRESULT is dropped here, so a caller cannot tell a failed conversion from an empty text.
  return FAILED(result.hr) ? EmptyText<WCHAR>() : buffer.pointer;
}

}  // namespace TRANS_CODE
