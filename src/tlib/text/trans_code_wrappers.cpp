// The program-wide conversion wrappers over the records, and the white-space and line-end
// helpers. The helpers scan by hand with the ECMAScript meaning of white space (\s).
#include <cstring>

#include "platform/kernel/codepage.h"
#include "tlib/text/trans_code.h"

namespace TRANS_CODE {
namespace {

// Wraps the conversion records for whole strings and tidies text with hand-written scans.
// Conversions into strings fill a local through a StringWriter and return it once the result is
// checked. Failure shows in three ways: an empty string, a null array from NarrowToWideArray, or
// an HRESULT thrown by Utf8ToWstringOrThrow. The two text helpers leave their source alone and
// build a new string.
int WideLength(const WCHAR* text) {
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

bool IsEcmaWhiteSpace(char16_t c) {
  switch (c) {
    case u'\t': case u'\n': case u'\v': case u'\f': case u'\r': case u' ':
    case u'\u00A0': case u'\u1680': case u'\u2028': case u'\u2029': case u'\u202F':
    case u'\u205F': case u'\u3000': case u'\uFEFF':
      return true;
    default:
      // U+2000 to U+200A count as white space; the zero-width space U+200B, just past the range,
      // does not.
      return c >= u'\u2000' && c <= u'\u200A';
  }
}

}  // namespace

std::string WstringToCodePageString(const std::u16string& text, UINT code_page, bool estimate) {
  std::string out;
  StringWriter<char> writer(&out);
  // The length is passed explicitly, so NULs inside the text are converted too instead of ending
  // it.
  const Result result =
      WideToMultiByteWriter(ToCodePage{code_page, text.c_str(), static_cast<int>(text.size()), 0}, writer, estimate);
  if (FAILED(result.hr)) out.clear();
  return out;
}

std::string WstringToAnsiString(const std::u16string& text) {
  return WstringToCodePageString(text, CP_THREAD_ACP, false);
}

WCHAR* NarrowToWideArray(const char* text) {
  const char* const source = text != nullptr ? text : "";
  // Must start as null, because Reserve frees whatever the holder points to.
  WCHAR* array = nullptr;
  WideArrayWriter writer(&array);
  const Result result =
      ConvertTextToWriter(FromCodePage{CP_ACP, source, static_cast<int>(std::strlen(source)), 0}, writer, true);
  // Guarded has already freed the array and nulled the pointer on failure, and delete[] accepts
  // null. An empty or null text is no failure: it gives an array holding a NUL.
  if (FAILED(result.hr)) {
    delete[] array;
    return nullptr;
  }
  return array;
}

std::u16string Utf8StringToWstring(const std::string& text) {
  std::u16string out;
  StringWriter<WCHAR> writer(&out);
  const Result result = Utf8ToWideWriter(FromUtf8{text.c_str(), static_cast<int>(text.size()), 0}, writer, false);
  if (FAILED(result.hr)) out.clear();
  return out;
}

std::u16string Utf8ToWstringOrThrow(const char* text, int length) {
  // Null and empty input return an empty string without a conversion, so they never throw.
  if (text == nullptr || length == 0) return {};
  std::u16string out;
  StringWriter<WCHAR> writer(&out);
  const Result result = ConvertTextToWriter(FromCodePage{CP_UTF8, text, length, 0}, writer, true);
  // The thrown type is long, so a handler for std::exception does not catch it.
  if (FAILED(result.hr)) throw static_cast<long>(result.hr);
  return out;
}

std::u16string Utf8ToWstringOrThrow(const std::string& text) {
  return Utf8ToWstringOrThrow(text.c_str(), static_cast<int>(text.size()));
}

std::u16string TrimWhitespace(const WCHAR* text, int length) {
  if (text == nullptr || length == 0) return {};
  const int n = length == -1 ? WideLength(text) : length;
  // The bounds close in from both ends and never cross. For space, a, space, b, space they stop at
  // 1 and 4 and keep the middle three units; an all-white text closes at n and gives an empty
  // string.
  int first = 0;
  int last = n;
  while (first < last && IsEcmaWhiteSpace(text[first])) ++first;
  while (last > first && IsEcmaWhiteSpace(text[last - 1])) --last;
  return std::u16string(text + first, text + last);
}

std::u16string NormalizeNewlines(const WCHAR* text, int length) {
  if (text == nullptr || length == 0) return {};
  const int n = length == -1 ? WideLength(text) : length;
  std::u16string out;
  // A lone CR or LF grows the text by one unit, so up to 16 of them fit without another
  // allocation.
  out.reserve(static_cast<std::size_t>(n) + 16);
  for (int i = 0; i < n; ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      // Skips the LF of a pair so that it gives one line end, not two. The bound keeps the
      // look-ahead inside the given length, so a CR in the last unit counts as lone. LF followed
      // by CR gives two line ends.
      if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
      out += u"\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace TRANS_CODE
