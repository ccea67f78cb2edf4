// The conversion records into callers' buffers and into writers, over the Win32 conversion
// calls of the platform layer. Invariant: every failure that leaves room writes a terminator
// at the reported count, so a caller's buffer is always a valid string.
#include "tlib/text/trans_code.h"

#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "platform/kernel/codepage.h"
#include "tlib/text/trans_code_errors.h"

namespace TRANS_CODE {
namespace {

// Conversions turn a source record's text into a count and an HRESULT, either in a caller's buffer
// or through a Writer. The writer forms go Reserve, convert, Commit inside Guarded, which resets
// the writer when a step fails or throws. Decoding ends in DecodeInto and encoding in
// EncodeTextApi; both read the Win32 result through MapApiResult. Recoding between two different
// code pages decodes to UTF-16 in ScratchWide and encodes from there. That string and this cached
// code page, where 0 means not resolved yet, belong to one thread and need no lock.
thread_local UINT thread_code_page = 0;

// The UTF-16 middle step of code-page-to-code-page conversions on this thread.
std::u16string& ScratchWide() {
  // The string keeps its memory between calls. Its contents last only until the next recoding on
  // this thread.
  thread_local std::u16string scratch(1024, u' ');
  return scratch;
}

// A null buffer with capacity 0 is a valid request to measure; a real buffer needs at least one
// unit for the terminator.
bool BadTarget(const void* buffer, int capacity) {
  return (buffer != nullptr && capacity <= 0) || (buffer == nullptr && capacity != 0);
}

template <typename T>
std::size_t TextLength(const T* text) {
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Result mapping of a Win32 conversion call.
template <typename T>
Result MapApiResult(int count, T* buffer, int capacity) {
  // A result of 0 with no last error counts as an empty success, which is why callers clear the
  // last error before the Win32 call.
  if (count <= 0) {
    const DWORD error = GetLastError();
    if (error != 0) return {0, HRESULT_FROM_WIN32(error)};
    if (count < 0) return {0, E_FAIL};
    count = 0;
  }
  // A full buffer has no room for the terminator: 10 units into a capacity of 10 fail, while a
  // capacity of 11 takes them with the NUL at index 10. A measuring call has capacity 0, so its
  // positive count passes.
  if (count == capacity) return {0, STRSAFE_E_INSUFFICIENT_BUFFER};
  if (buffer != nullptr) {
    count = std::min(count, capacity - 1);
    buffer[count] = 0;
  }
  return {count, S_OK};
}

// Failures from MapApiResult carry count 0, so the terminator lands at index 0 and the buffer
// reads as empty.
template <typename T>
void TerminateAfterFailure(const Result& result, T* buffer, int capacity) {
  if (FAILED(result.hr) && buffer != nullptr && result.count < capacity) buffer[result.count] = 0;
}

// Writer sizes grow with the source; a size beyond an int cannot be reserved.
bool EstimateSize(long long length, long long factor, long long extra, int& size) {
  // Computed in 64 bits, so a large length cannot wrap: 600000000 * 4 + 10 is 2400000010, above
  // the int limit, and gives false with size left as it was.
  const long long wanted = length * factor + extra;
  if (wanted > std::numeric_limits<int>::max()) return false;
  size = static_cast<int>(wanted);
  return true;
}

// With a null buffer and capacity 0 this returns the units needed, without the terminator. An
// empty source is answered here because the Win32 call rejects a source length of 0.
Result DecodeInto(UINT code_page, const char* text, int length, WCHAR* buffer, int capacity) {
  if (BadTarget(buffer, capacity)) return {0, E_INVALIDARG};
  if (length == 0) {
    if (buffer != nullptr) buffer[0] = 0;
    return {0, S_OK};
  }
  SetLastError(0);
  const int count = ::MultiByteToWideChar(code_page, 0, text, length, buffer, capacity);
  const Result result = MapApiResult(count, buffer, capacity);
  TerminateAfterFailure(result, buffer, capacity);
  return result;
}

// Measures (or estimates), reserves and decodes into a wide writer.
Result DecodeToWriter(UINT code_page, const char* text, int length, Writer<WCHAR>& writer, bool estimate) {
  // Two units serve an empty source that is not estimated.
  int size = 2;
  // Estimating saves the measuring pass but reserves more: 5 ASCII bytes reserve 30 units, against
  // 7 when measured. The measured size stays above the count, as MapApiResult requires.
  if (estimate) {
    if (!EstimateSize(length, 4, 10, size)) return {0, E_OUTOFMEMORY};
  } else if (length != 0) {
    const Result measured = DecodeInto(code_page, text, length, nullptr, 0);
    if (FAILED(measured.hr)) return measured;
    if (!EstimateSize(measured.count, 1, 2, size)) return {0, E_OUTOFMEMORY};
  }
  const Reservation<WCHAR> target = writer.Reserve(size);
  const Result result = DecodeInto(code_page, text, length, target.pointer, target.capacity);
  // Commit cuts the target to the units really written; after a failure the target is left for
  // Guarded to reset.
  if (SUCCEEDED(result.hr)) writer.Commit(result.count);
  return result;
}

// Runs a writer operation: any failure empties the writer, and an exception becomes its HRESULT.
template <typename T, typename Operation>
Result Guarded(Writer<T>& writer, Operation&& operation) {
  // Reserve may throw when memory runs out, so the whole operation runs inside the try.
  Result result{0, E_FAIL};
  try {
    result = operation();
  } catch (...) {
    // CurrentExceptionHResult rethrows the active exception to inspect it, so it has to be called
    // inside this handler.
    result = {0, CurrentExceptionHResult()};
  }
  if (FAILED(result.hr)) {
    writer.Reset();
    result.count = 0;
  }
  return result;
}

// A null text has length 0 whatever length was given, so the code below never reads through it.
// Only -1 asks for a scan.
int LengthOf(const char* text, int length) {
  if (text == nullptr) return 0;
  return length == -1 ? static_cast<int>(std::strlen(text)) : length;
}
int LengthOf(const WCHAR* text, int length) {
  if (text == nullptr) return 0;
  return length == -1 ? static_cast<int>(TextLength(text)) : length;
}

}  // namespace

// The cast works because char may access char8_t storage and both are one byte, so counts pass
// through unchanged.
Reservation<char> Writer8::Reserve(int n) {
  const Reservation<char8_t> inner = target_->Reserve(n);
  return {reinterpret_cast<char*>(inner.pointer), inner.capacity};
}

// Allocates n + 1 units but reports n, so that Commit(n) can still put its NUL at index n.
Reservation<WCHAR> WideArrayWriter::Reserve(int n) {
  const unsigned long long bytes = (static_cast<unsigned long long>(n) + 1) * sizeof(WCHAR);
  // A size that does not fit 32 bits asks for the largest block, so the allocation fails.
  const std::size_t units = bytes > 0xFFFFFFFFull ? std::numeric_limits<std::size_t>::max() / sizeof(WCHAR) - 1
                                                  : static_cast<std::size_t>(n) + 1;
  // The new array is made before the old one is freed; if new throws, the holder still points to a
  // live array that Reset can free.
  WCHAR* const array = new WCHAR[units];
  delete[] *holder_;
  *holder_ = array;
  return {array, n};
}

MLANG* MLANG::instance() { return nullptr; }

// Symbolic values become real code page numbers, which also lets RecodeText see that two
// differently named pages are the same.
UINT ResolveCodePage(UINT code_page) {
  switch (code_page) {
    case CP_ACP: return GetACP();
    case CP_OEMCP: return GetOEMCP();
    case CP_MACCP:
    case CP_SYMBOL: {
      CPINFOEXW info{};
      // When the query fails the symbolic value is passed on unchanged, and the conversion call
      // decides about it.
      return GetCPInfoExW(code_page, 0, &info) ? info.CodePage : code_page;
    }
    case CP_THREAD_ACP:
      if (thread_code_page == 0) {
        CPINFOEXW info{};
        // The GetACP fallback is cached too, so a failed query is not repeated until
        // ClearThreadCodePage.
        thread_code_page = GetCPInfoExW(CP_THREAD_ACP, 0, &info) ? info.CodePage : GetACP();
      }
      return thread_code_page;
    default: return code_page;
  }
}

void ClearThreadCodePage() { thread_code_page = 0; }

Result MultiByteToWide(const FromCodePage& source, WCHAR* buffer, int capacity) {
  return DecodeInto(ResolveCodePage(source.code_page), source.text, LengthOf(source.text, source.length), buffer,
                    capacity);
}

Result Utf8ToWideConvert(const FromUtf8& source, WCHAR* buffer, int capacity) {
  return DecodeInto(CP_UTF8, source.text, LengthOf(source.text, source.length), buffer, capacity);
}

Result ConvertTextToWriter(const FromCodePage& source, Writer<WCHAR>& writer, bool estimate) {
  return Guarded(writer, [&] {
    return DecodeToWriter(ResolveCodePage(source.code_page), source.text, LengthOf(source.text, source.length),
                          writer, estimate);
  });
}

Result Utf8ToWideWriter(const FromUtf8& source, Writer<WCHAR>& writer, bool estimate) {
  return Guarded(writer, [&] {
    return DecodeToWriter(CP_UTF8, source.text, LengthOf(source.text, source.length), writer, estimate);
  });
}

// Takes a resolved code page and a non-empty text; EncodeText and RecodeText deal with the other
// cases first. The two null arguments choose the default replacement character, and Win32 requires
// them to be null for UTF-8.
Result EncodeTextApi(char* buffer, int capacity, UINT code_page, const WCHAR* text, int length) {
  SetLastError(0);
  const int count = ::WideCharToMultiByte(code_page, 0, text, length, buffer, capacity, nullptr, nullptr);
  const Result result = MapApiResult(count, buffer, capacity);
  TerminateAfterFailure(result, buffer, capacity);
  return result;
}

Result EncodeText(MLANG*, DWORD*, char* buffer, int capacity, UINT code_page, const WCHAR* text, int length) {
  if (BadTarget(buffer, capacity)) return {0, E_INVALIDARG};
  if (length == 0) {
    if (buffer != nullptr) buffer[0] = 0;
    return {0, S_OK};
  }
  return EncodeTextApi(buffer, capacity, ResolveCodePage(code_page), text, length);
}

// The encoding twin of DecodeToWriter. It does not reset the writer itself, so callers run it
// inside Guarded.
Result EncodeToWriter(MLANG* mlang, DWORD* mode, bool estimate, Writer<char>& writer, UINT code_page,
                      const WCHAR* text, int length) {
  int size = 2;
  // A UTF-16 unit needs at most 3 bytes in UTF-8, so 4 per unit plus 10 leaves room for the
  // terminator: 3 units of 3 bytes each fill 9 of 22.
  if (estimate) {
    if (!EstimateSize(length, 4, 10, size)) return {0, E_OUTOFMEMORY};
  } else if (length != 0) {
    const Result measured = EncodeText(mlang, mode, nullptr, 0, code_page, text, length);
    if (FAILED(measured.hr)) return measured;
    if (!EstimateSize(measured.count, 1, 2, size)) return {0, E_OUTOFMEMORY};
  }
  const Reservation<char> target = writer.Reserve(size);
  const Result result = EncodeText(mlang, mode, target.pointer, target.capacity, code_page, text, length);
  if (SUCCEEDED(result.hr)) writer.Commit(result.count);
  return result;
}

Result WideToMultiByteWriter(const ToCodePage& source, Writer<char>& writer, bool estimate) {
  DWORD mode = source.mode;
  return Guarded(writer, [&] {
    return EncodeToWriter(MLANG::instance(), &mode, estimate, writer, source.code_page, source.text,
                          LengthOf(source.text, source.length));
  });
}

// Guarded works on the adapter, whose Reset reaches the caller's writer, so a failure empties the
// real target.
Result WideToUtf8Writer(const ToUtf8& source, Writer<char8_t>& writer) {
  Writer8 narrow(&writer);
  DWORD mode = source.mode;
  return Guarded(narrow, [&] {
    return EncodeToWriter(MLANG::instance(), &mode, true, narrow, CP_UTF8, source.text,
                          LengthOf(source.text, source.length));
  });
}

Result WideCopyToWriter(const WideCopy& source, Writer<WCHAR>& writer, bool estimate) {
  return Guarded(writer, [&]() -> Result {
    const int length = LengthOf(source.text, source.length);
    int size = 0;
    if (!EstimateSize(length, estimate ? 4 : 1, estimate ? 10 : 2, size)) return {0, E_OUTOFMEMORY};
    const Reservation<WCHAR> target = writer.Reserve(size);
    // A writer may answer with no memory and capacity 0; it then learns the length through Commit
    // and nothing is copied.
    if (target.pointer == nullptr && target.capacity == 0) {
      writer.Commit(length);
      return {length, S_OK};
    }
    if (BadTarget(target.pointer, target.capacity)) return {0, E_INVALIDARG};
    if (length >= target.capacity) {
      target.pointer[0] = 0;
      return {0, STRSAFE_E_INSUFFICIENT_BUFFER};
    }
    // An empty source may be a null pointer, which must not reach memcpy.
    if (length > 0) std::memcpy(target.pointer, source.text, sizeof(WCHAR) * static_cast<std::size_t>(length));
    target.pointer[length] = 0;
    writer.Commit(length);
    return {length, S_OK};
  });
}

Result RecodeText(MLANG*, DWORD*, char* buffer, int capacity, UINT to_code_page, const char* text, int length,
                  UINT from_code_page) {
  if (BadTarget(buffer, capacity)) return {0, E_INVALIDARG};
  if (length == 0) {
    if (buffer != nullptr) buffer[0] = 0;
    return {0, S_OK};
  }
  const UINT to = ResolveCodePage(to_code_page);
  const UINT from = ResolveCodePage(from_code_page);
  if (to == from) {
    // Copying between equal pages needs no conversion, so the measured size is the source length.
    if (buffer == nullptr) return {length, S_OK};
    if (length >= capacity) {
      buffer[0] = 0;
      return {0, STRSAFE_E_INSUFFICIENT_BUFFER};
    }
    std::memcpy(buffer, text, static_cast<std::size_t>(length));
    buffer[length] = 0;
    return {length, S_OK};
  }
  // Growing the scratch string can throw, and buffer callers have no Guarded around them, so the
  // exception becomes an HRESULT here.
  try {
    std::u16string& scratch = ScratchWide();
    // Four units per byte plus 10: 100 bytes want 410 and fit the first 1024, while 300 bytes want
    // 1210 and grow the string to 1338.
    const long long wanted = static_cast<long long>(length) * 4 + 10;
    if (static_cast<long long>(scratch.size()) < wanted) scratch.resize(static_cast<std::size_t>(wanted + 128));
    const int scratch_capacity = static_cast<int>(std::min<std::size_t>(scratch.size(), 0x7FFFFFFF));
    const Result wide = DecodeInto(from, text, length, scratch.data(), scratch_capacity);
    if (FAILED(wide.hr)) return wide;
    // The encoding call rejects a source length of 0, so an empty decoded text ends here.
    if (wide.count == 0) {
      if (buffer != nullptr) buffer[0] = 0;
      return {0, S_OK};
    }
    return EncodeTextApi(buffer, capacity, to, scratch.data(), wide.count);
  } catch (...) {
    return {0, CurrentExceptionHResult()};
  }
}

Result RecodeToWriter(const Recode& source, Writer<char>& writer) {
  DWORD mode = source.mode;
  return Guarded(writer, [&]() -> Result {
    const int length = LengthOf(source.text, source.length);
    const UINT to = ResolveCodePage(source.to_code_page);
    const UINT from = ResolveCodePage(source.from_code_page);
    MLANG* const mlang = MLANG::instance();
    if (to == from || mlang != nullptr) {
      int size = 0;
      // Equal pages keep the byte count, so 20 bytes reserve 30.
      if (!EstimateSize(length, to == from ? 1 : 4, 10, size)) return {0, E_OUTOFMEMORY};
      const Reservation<char> target = writer.Reserve(size);
      const Result result = RecodeText(mlang, &mode, target.pointer, target.capacity, to, source.text, length, from);
      if (SUCCEEDED(result.hr)) writer.Commit(result.count);
      return result;
    }
    // Different pages decode straight into the scratch string, which Commit cuts to the decoded
    // length. Its size is therefore the exact source length for the encoding step.
    std::u16string& scratch = ScratchWide();
    StringWriter<WCHAR> wide(&scratch);
    // ConvertTextToWriter has its own Guarded that empties the scratch string on failure;
    // returning the failure lets the outer one empty the caller's writer.
    const Result decoded = ConvertTextToWriter(FromCodePage{from, source.text ? source.text : "", length, 0}, wide, false);
    if (FAILED(decoded.hr)) return decoded;
    DWORD fresh_mode = 0;
    return EncodeToWriter(nullptr, &fresh_mode, true, writer, to, scratch.data(), static_cast<int>(scratch.size()));
  });
}

}  // namespace TRANS_CODE
