// Global memory blocks and the clipboard's text. Blocks are heap records that know their size;
// the clipboard owns the block it was given until it is emptied.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/windows/clipboard.h"
#include "platform/windows/window.h"
#include "platform/windows/window_internal.h"

namespace {
// Implements global memory blocks and a text clipboard on top of them. A handle is the address of
// a heap record whose header carries a marker, the size and a lock count. Clipboard work runs as a
// session: one thread opens it, empties, sets or reads, then closes, and calls from other threads
// are refused meanwhile. Text goes to SDL as UTF-8 when the caller is on the screen thread with a
// display, otherwise to a string in the process. One mutex guards the session state.
struct Block {
  std::uint64_t magic;
  SIZE_T size;
  int locks;
  // Stands for a payload of variable length: GlobalAlloc reserves the header up to this offset
  // plus the bytes asked for.
  alignas(16) unsigned char bytes[1];
};
constexpr std::uint64_t kMagic = 0x6B636F6C42626C47ull;

Block* block_of(HGLOBAL handle) {
  auto* block = static_cast<Block*>(handle);
  return (block && block->magic == kMagic) ? block : nullptr;
}

struct ClipboardState {
  std::mutex mutex;
  bool open = false;
  DWORD owner_thread = 0;
  HGLOBAL data = nullptr;         // the block handed over or made for a reader
  std::u16string local_text;      // without a display
  bool has_local_text = false;
};
ClipboardState& clipboard() {
  static ClipboardState value;
  return value;
}

bool use_desktop() { return platform::win::screen_available() && platform::win::on_screen_thread(); }

HGLOBAL block_from_text(const std::u16string& text) {
  // Counts the terminating zero too: "ab" takes (2 + 1) * 2 = 6 bytes.
  const SIZE_T bytes = (text.size() + 1) * sizeof(char16_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!block) return nullptr;
  std::memcpy(GlobalLock(block), text.c_str(), bytes);
  GlobalUnlock(block);
  return block;
}

// The caller must already hold the clipboard's mutex; std::mutex is not recursive, so locking it
// here as well would hang.
bool holds_clipboard() {
  auto& c = clipboard();
  if (!c.open || c.owner_thread != platform::MessageThreadId()) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return false;
  }
  return true;
}
}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  // A request for 0 bytes still reserves one, while the recorded size stays 0.
  void* memory = std::malloc(offsetof(Block, bytes) + (bytes ? bytes : 1));
  if (!memory) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* block = static_cast<Block*>(memory);
  block->magic = kMagic;
  block->size = bytes;
  block->locks = 0;
  if (flags & GMEM_ZEROINIT) std::memset(block->bytes, 0, bytes);
  return block;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  Block* block = block_of(handle);
  if (!block) return handle;
  block->magic = 0;
  std::free(block);
  return nullptr;
}

LPVOID GlobalLock(HGLOBAL handle) {
  Block* block = block_of(handle);
  if (!block) return nullptr;
  ++block->locks;
  return block->bytes;
}

BOOL GlobalUnlock(HGLOBAL handle) {
  Block* block = block_of(handle);
  if (!block || block->locks == 0) return FALSE;
  // TRUE means locks remain: after two GlobalLock calls the first unlock gives TRUE and the second
  // FALSE.
  return --block->locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL handle) {
  const Block* block = block_of(handle);
  return block ? block->size : 0;
}

BOOL OpenClipboard(HWND) {
  auto& c = clipboard();
  std::lock_guard lock(c.mutex);
  // Opening does not nest: a second call fails even on the owning thread.
  if (c.open) return FALSE;
  c.open = true;
  c.owner_thread = platform::MessageThreadId();
  return TRUE;
}

BOOL CloseClipboard() {
  auto& c = clipboard();
  std::lock_guard lock(c.mutex);
  if (!holds_clipboard()) return FALSE;
  c.open = false;
  // Only the block goes; the text stays for the next session.
  if (c.data) GlobalFree(c.data);
  c.data = nullptr;
  return TRUE;
}

BOOL EmptyClipboard() {
  auto& c = clipboard();
  std::lock_guard lock(c.mutex);
  if (!holds_clipboard()) return FALSE;
  if (c.data) GlobalFree(c.data);
  c.data = nullptr;
  c.local_text.clear();
  c.has_local_text = false;
  if (use_desktop()) SDL_SetClipboardText("");
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  auto& c = clipboard();
  std::lock_guard lock(c.mutex);
  if (!holds_clipboard()) return nullptr;
  Block* block = block_of(data);
  if (format != CF_UNICODETEXT || !block) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const auto* units = reinterpret_cast<const char16_t*>(block->bytes);
  // Stops at the first zero or at the block's end, so an unterminated block is not overrun. An odd
  // last byte is ignored: 7 bytes hold at most 3 units.
  std::size_t length = 0;
  while (length < block->size / 2 && units[length]) ++length;
  const std::u16string text(units, length);
  if (use_desktop())
    SDL_SetClipboardText(platform::win::to_utf8(text).c_str());
  // Kept even when the desktop got the text, because a reader off the screen thread is answered
  // from here.
  c.local_text = text;
  c.has_local_text = true;
  if (c.data) GlobalFree(c.data);
  c.data = data;  // the clipboard owns it now
  return data;
}

HANDLE GetClipboardData(UINT format) {
  auto& c = clipboard();
  std::lock_guard lock(c.mutex);
  if (!holds_clipboard() || format != CF_UNICODETEXT) return nullptr;
  std::u16string text;
  if (use_desktop()) {
    if (!SDL_HasClipboardText()) return nullptr;
    char* utf8 = SDL_GetClipboardText();
    text = platform::win::from_utf8(utf8);
    SDL_free(utf8);
  } else {
    if (!c.has_local_text) return nullptr;
    text = c.local_text;
  }
  // Each successful read replaces the block, so a handle from an earlier read is no longer valid
  // after this.
  if (c.data) GlobalFree(c.data);
  c.data = block_from_text(text);
  return c.data;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  if (format != CF_UNICODETEXT && format != CF_TEXT) return FALSE;
  if (use_desktop()) return SDL_HasClipboardText() ? TRUE : FALSE;
  auto& c = clipboard();
  std::lock_guard lock(c.mutex);
  return c.has_local_text ? TRUE : FALSE;
}
