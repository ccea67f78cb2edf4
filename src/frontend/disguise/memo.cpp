// The memo of the fake text editor: its file, its cache and the line-break normaliser.
#include "frontend/disguise/memo.h"

#include <algorithm>
#include <vector>

#include "frontend/disguise/disguise_resources.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/windows.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"
#include "tlib/files/save_file.h"
#include "tlib/sys/log.h"

namespace tovrane::frontend {
namespace {

// Text goes from the edit field into the cache and from there to the file, and the cache is
// emptied only when the file was saved. LoadMemo looks in the cache before the file, so text that
// failed to be written is not replaced by an older memo. The loaded flag joins the two directions:
// SaveMemo does nothing unless a load has set it.
constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr UINT kUtf8 = 65001;
// A memo beyond this is not edited: the editor starts empty and the file is left alone.
constexpr ULONGLONG kLargestMemo = 256u << 10;

HWND EditorField(HWND dialog) { return dialog ? GetDlgItem(dialog, kEditorText) : nullptr; }

}  // namespace

bool& memo_loaded() {
  static bool value = false;
  return value;
}

memo_cache_t& memo_cache() {
  static memo_cache_t value;
  return value;
}

// A multi-line edit field breaks lines at CR LF by default. "a\rb\nc\r\n" becomes
// "a\r\nb\r\nc\r\n", and text already in that form is unchanged, so repeated loads and saves add
// no breaks.
std::u16string normalize_line_breaks(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r') {
      // Skips the LF of a pair so that it is not counted as a second break; the bound covers a CR
      // at the very end.
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += u"\r\n";
    } else if (c == u'\n') {
      out += u"\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::u16string load_text_file(LPCWSTR path) {
  if (!path || !*path) return {};
  const LocalizedPath resolved(path);
  return LoadTextFile(resolved, kUtf8, nullptr);
}

std::u16string MemoFilePath() {
  const LPCWSTR path = CreateUserFileName(UserFileNames, 0, u"memo.txt");
  return path ? std::u16string(path) : std::u16string();
}

void LoadMemo(HWND dialog) {
  const HWND field = EditorField(dialog);
  if (memo_loaded() || !field) return;
  memo_cache_t& cache = memo_cache();
  if (cache.cached) {
    memo_loaded() = true;
    std::u16string_view text = cache.text;
    // The mark would otherwise sit in the field as a character, and SaveMemo would put another
    // before it.
    if (!text.empty() && text.front() == kByteOrderMark) text.remove_prefix(1);
    SetWindowTextW(field, std::u16string(text).c_str());
    return;
  }
  const std::u16string path = MemoFilePath();
  FileInfo info;
  // The limit is 256 * 1024 = 262144 bytes, and a file of exactly that size is still loaded. This
  // return leaves the loaded flag clear, which is what stops SaveMemo.
  if (!path.empty() && FindFileInfo(path.c_str(), &info, nullptr) && info.size > kLargestMemo) {
    // Shown empty and never saved, so the big file is not replaced by an empty memo.
    LogPrintfA("Error: TDISGUISE_NOTEPAD: %s", "The memo is too large to edit.");
    SetWindowTextW(field, u"");
    return;
  }
  // Set for a missing memo too, so the first text typed is saved.
  memo_loaded() = true;
  const std::u16string text = normalize_line_breaks(load_text_file(path.c_str()));
  SetWindowTextW(field, text.c_str());
}

void SaveMemo(HWND dialog) {
  const HWND field = EditorField(dialog);
  if (!memo_loaded() || !field) return;
  const int length = GetWindowTextLengthW(field);
  // Slot 0 holds the byte-order mark. For a length of 5 the buffer has 13 units, and
  // GetWindowTextW may fill the other 12, its terminating zero included.
  std::vector<char16_t> buffer(static_cast<std::size_t>(std::max(length, 0)) + 8, u'\0');
  buffer[0] = kByteOrderMark;
  const int copied = GetWindowTextW(field, buffer.data() + 1, length + 7);
  // The added 1 counts the mark, so an empty field gives a text of one unit and a file of two
  // bytes.
  const std::u16string_view text(buffer.data(), static_cast<std::size_t>(std::max(copied, 0)) + 1);
  memo_cache_t& cache = memo_cache();
  cache.text = normalize_line_breaks(text);
  cache.cached = true;
  if (!WriteMemoFile()) LogPrintfA("Error: TDISGUISE_NOTEPAD: %s", "The memo cannot be written.");
}

bool WriteMemoFile() {
  memo_cache_t& cache = memo_cache();
  const std::u16string path = MemoFilePath();
  if (path.empty()) return false;
  // UTF-16 code units, little-endian, without the terminating zero.
  std::vector<BYTE> bytes;
  bytes.reserve(cache.text.size() * 2);
  // Low byte first: U+FEFF is written as FF FE.
  for (const char16_t unit : cache.text) {
    bytes.push_back(static_cast<BYTE>(unit & 0xFF));
    bytes.push_back(static_cast<BYTE>(unit >> 8));
  }
  const StandardWriter writer{bytes.data(), static_cast<DWORD>(bytes.size())};
  // Returning here keeps the cache for the next editor.
  if (!SaveFile(path.c_str(), writer, false)) return false;
  cache.text.clear();
  cache.cached = false;
  return true;
}

}  // namespace tovrane::frontend
