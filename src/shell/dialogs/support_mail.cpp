// The mail to the maker's support: this run's log and the "support.txt" notes go to the
// clipboard for the player to paste, and the desktop's mail program opens a new mail with the
// subject and the opening of the text filled in.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kernel/format.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/shell_execute.h"
#include "platform/windows/windows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "tlib/files/file_load.h"
#include "tlib/sys/log.h"
#include "tlib/sys/product_info.h"

namespace tovrane::shell {
namespace {
constexpr UINT kMailUtf16 = 1200;
constexpr int kSubjectCapacity = 1024, kBodyCapacity = 4096;
constexpr std::uint32_t kBodyText = 149, kSubjectText = 159;

bool NeedsEscape(const char16_t c) {
  if (c <= 0x20) return true;
  switch (c) {
    case u'"': case u'#': case u'%': case u'&': case u'/': case u';': case u'<': case u'=': case u'>': case u'?':
    case u'[': case u']': case u'`': case u'{': case u'}': return true;
    default: return false;
  }
}

// A text file whatever its encoding (its byte-order mark dropped); empty when it is missing.
std::u16string ReadText(const std::u16string& path) {
  if (path.empty()) return {};
  return LoadTextFile(LocalizedPath::Of(path), kMailUtf16, nullptr);
}

// The log, then the notes, as one text on the clipboard; the block stays ours when refused.
void CopySupportText(HWND owner) {
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  const std::u16string text = ReadText(LogPathBuffer()) + ReadText(DocumentPath(u"support.txt"));
  const SIZE_T bytes = (text.size() + 1) * sizeof(char16_t);
  if (const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* const target = GlobalLock(block)) {
      std::memcpy(target, text.c_str(), bytes);
      GlobalUnlock(block);
      if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
    } else {
      GlobalFree(block);
    }
  }
  CloseClipboard();
}

// The text encoded into capacity places; `fallback` when it does not fit.
std::u16string Encoded(const char16_t* text, const int capacity, const char16_t* fallback) {
  std::u16string out(static_cast<std::size_t>(capacity), u'\0');
  const int length = UrlEncodeMailText(out.data(), capacity, text);
  if (length < 0) return fallback;
  out.resize(static_cast<std::size_t>(length));
  return out;
}
}  // namespace

int UrlEncodeMailText(WCHAR* out, const int capacity, const WCHAR* text) {
  if (!out || !text || capacity <= 0) return -1;
  int length = 0;
  for (const WCHAR* c = text; *c; ++c) {
    if (NeedsEscape(*c)) {
      if (length + 3 >= capacity) return -1;
      std::array<char, 4> digits{};
      std::snprintf(digits.data(), digits.size(), "%%%02x", static_cast<unsigned char>(*c));
      for (int i = 0; i < 3; ++i) out[length++] = static_cast<WCHAR>(digits[static_cast<std::size_t>(i)]);
    } else {
      if (length + 1 >= capacity) return -1;
      out[length++] = *c;
    }
  }
  out[length] = 0;
  return length;
}

void SendSupportMail(HWND owner) {
  CopySupportText(owner);
  const std::u16string subject_text = platform::Format(u"%s:%s", SystemText(kSubjectText), GetProductInfoString().c_str());
  const std::u16string subject = Encoded(subject_text.c_str(), kSubjectCapacity, subject_text.c_str());
  const std::u16string body = Encoded(SystemText(kBodyText), kBodyCapacity, u"");
  const std::u16string mail =
      platform::Format(u"mailto:%s?subject=%s&body=%s", kSupportMailAddress, subject.c_str(), body.c_str());
  ShellExecuteW(owner, nullptr, mail.c_str(), nullptr, nullptr, SW_SHOWDEFAULT);
}

}  // namespace tovrane::shell
