// Engine string helpers.
#include "data/engine_strings.h"

#include <cstdarg>

#include "platform/kernel/codepage.h"
#include "platform/kernel/format.h"
#include "tlib/files/file_names.h"
#include "tlib/text/grapheme.h"

namespace tovrane::data {

// Filters, converts and formats text between engine strings, standard strings and fixed wide
// buffers. The formatters write into the caller's array and pass its full size, so the array type
// fixes the limit. Only the path helper keeps a buffer between calls, one for each thread.
std::u16string without_white_space(const std::u16string_view text) {
  std::u16string kept;
  kept.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A high surrogate counts as a pair only when a low one follows; a lone one, even at the end
    // of the text, is tested as a single unit.
    const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                      text[i + 1] <= 0xDFFF;
    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    const std::int32_t code = pair ? 0x10000 + ((text[i] - 0xD800) << 10) + (text[i + 1] - 0xDC00) : text[i];
    if (!GRAPHEME::IsSpace(code)) kept.append(text.substr(i, pair ? 2 : 1));
    // Steps over the low half, which would otherwise be read again as a lone unit.
    if (pair) ++i;
  }
  return kept;
}

std::string to_utf8(const wstring_t& text) {
  if (text.empty()) return std::string();
  const u8string_t utf8 = wstring_to_u8string(text);  // counts a length of -1 first
  if (utf8.empty()) return std::string();
  return std::string(reinterpret_cast<const char*>(utf8.c_str()), static_cast<std::size_t>(utf8.length()));
}

int swprintf_32k(WCHAR (&buffer)[format_buffer_32k], const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = _vsnwprintf_s(buffer, format_buffer_32k, _TRUNCATE, format, args);
  va_end(args);
  return result;
}

int format_wide128(WCHAR (&buffer)[format_buffer_128], const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = _vsnwprintf_s(buffer, format_buffer_128, _TRUNCATE, format, args);
  va_end(args);
  return result;
}

LPCWSTR create_file_name_for_kind(int kind, const char* name) {
  thread_local WCHAR converted[514];
  MultiByteToWideFixed(CP_THREAD_ACP, converted, name);
  return CreateFileName(ResourceFileNames, kind, converted);
}

}  // namespace tovrane::data
