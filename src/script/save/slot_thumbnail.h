// Slot thumbnails: the screen at saving time as a bitmap ".bmp" beside the slot's save file,
// carrying its block (slot, title, flag; thumbnail_block.h). Written from a texture, read back
// into a texture with the block taken out, retagged when a slot is copied or swapped.
#pragma once

#include <string>

#include "device/d3d/texture.h"
#include "platform/kernel/types.h"

namespace tovrane::script {

struct thumbnail_size_t {
  UINT width = 0;
  UINT height = 0;
};

// A thumbnail read back. The texture holds one reference that the receiver releases.
struct slot_thumbnail_t {
  D3DTexture* texture = nullptr;
  std::u16string title;  // plain text (strip_save_title_markup)
  bool flag = false;     // bit 0 of the block's flags
  thumbnail_size_t size; // the texture's image size brought to the 1280:720 screen's shape
};

// The width cut to at most height × 1280 / 720, then the height to at most width × 720 / 1280.
thumbnail_size_t fit_thumbnail_aspect(UINT width, UINT height);

// Writes the slot's thumbnail from the texture's top level with its block: 0. Without a
// texture, or when encoding or writing fails, the slot's ".bmp" is deleted and 2 returned.
int save_slot_thumbnail(int slot, D3DTexture* texture, const char16_t* title, bool flag);
// 0 with `out` filled; 1 when the slot has no thumbnail that reads as its own (magic, size,
// slot and CRC must match; version 3, or 2 with a narrow title) or no texture can be made.
int load_slot_thumbnail(int slot, slot_thumbnail_t& out);
// The same for the thumbnail file at `path`, a version-2 title read in `code_page` (0: the
// language's).
int load_slot_thumbnail(const std::u16string& path, int slot, UINT code_page, slot_thumbnail_t& out);
// Moves a thumbnail file from `expected_slot` to `new_slot` (version 3 blocks only). True for a
// missing file; false for an empty path or a file that is not a thumbnail of `expected_slot`.
bool retag_thumbnail(const WCHAR* path, int new_slot, int expected_slot);
// Deletes the slot's ".bmp"; true when it is gone.
bool delete_slot_thumbnail(int slot);

}  // namespace tovrane::script
