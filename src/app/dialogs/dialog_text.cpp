// Text conversions for the dialogs, over the text-conversion service.
#include "app/dialogs/dialog_text.h"

#include <cstring>

#include "platform/kernel/codepage.h"
#include "tlib/text/trans_code.h"
#include "tlib/text/work_buffers.h"

namespace tovrane::shell {

const WCHAR* Utf8ToWide(const char* text) { return TRANS_CODE::utf8_to_wide(text); }

const WCHAR* AnsiToWide(const char* text) {
  const char* const source = text ? text : "";
  const int length = static_cast<int>(std::strlen(source));
  // One code unit at most per byte, and the terminator.
  const work_buffer_t<WCHAR> buffer = wchar_buffer_alloc(static_cast<std::size_t>(length) + 1);
  const TRANS_CODE::Result result = TRANS_CODE::MultiByteToWide(
      TRANS_CODE::FromCodePage{CP_THREAD_ACP, source, length, 0}, buffer.pointer, static_cast<int>(buffer.length));
  if (FAILED(result.hr)) return u"";
  return buffer.pointer;
}

std::string WideToAnsiString(const WCHAR* text) {
  return TRANS_CODE::WstringToAnsiString(text ? std::u16string(text) : std::u16string());
}

}  // namespace tovrane::shell
