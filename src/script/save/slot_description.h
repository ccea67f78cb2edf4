// What the slot menus show of a save beside its title: the thumbnail picture with its point
// filter flag and the lines of its description, read from the slot's thumbnail file.
#pragma once

#include <array>
#include <string>

#include "device/d3d/graphic_texture.h"
#include "platform/kernel/types.h"

namespace tovrane::script {

// Where a description comes from: this game's slots, or the saves of the save-source folder.
inline constexpr int kOwnSlotDescription = 1;
inline constexpr int kSourceSlotDescription = 2;

struct slot_description_t {
  texture_ptr_t texture;
  bool point_filter = false;  // the thumbnail block's flag bit 0: a mosaic picture
  std::array<std::u16string, 2> lines;  // the block's title, then nothing
};

// 0 with `out` filled; 1 (the texture and the lines empty) when the slot's thumbnail cannot be
// read or is not the slot's own, or the variant is neither of the two.
int read_slot_description(int slot, int variant, UINT code_page, slot_description_t& out);

}  // namespace tovrane::script
