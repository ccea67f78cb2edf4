// The fake text editor's memo: what the player types in the editor is kept in "memo.txt" in the
// per-user folder (UTF-16 little-endian with a byte-order mark, CR LF line breaks, no
// terminating zero) and shown again the next time. The memo is read once per disguise and
// written only when it was read; text that could not be written waits in a cache and is shown
// by the next editor. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/types.h"

namespace tovrane::frontend {

// Set when the editor's text was filled from the memo; every editor disguise clears it.
bool& memo_loaded();

// The editor's text as last taken from it, beginning with U+FEFF, while it is not yet written.
struct memo_cache_t {
  bool cached = false;
  std::u16string text;
};
memo_cache_t& memo_cache();

// Every CR LF, lone CR and lone LF becomes CR LF.
std::u16string normalize_line_breaks(std::u16string_view text);

// The whole file as text (its language marker resolved, the encoding found by its byte-order
// mark, UTF-8 without one); empty when it cannot be read.
std::u16string load_text_file(LPCWSTR path);

// The path of "memo.txt" in the per-user folder.
std::u16string MemoFilePath();

// Fills the editor's field 1300 once per disguise: the cached text without its byte-order
// mark, else the memo file with its line breaks made CR LF, else nothing.
void LoadMemo(HWND dialog);
// Takes the field's text into the cache (with the byte-order mark and CR LF breaks) and writes
// it; a failure logs one line and leaves the text cached. Nothing happens before a load.
void SaveMemo(HWND dialog);
// Writes the cache's text to the memo file through the safe save; success empties the cache.
bool WriteMemoFile();

}  // namespace tovrane::frontend
