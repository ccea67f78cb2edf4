// Slot descriptions through the thumbnail reader.
#include "script/save/slot_description.h"

#include "script/save/slot_files.h"
#include "script/save/slot_thumbnail.h"

namespace tovrane::script {

// `out` is reset before the variant is checked, so a reused struct never keeps the previous slot's
// picture after a return of 1.
int read_slot_description(const int slot, const int variant, const UINT code_page, slot_description_t& out) {
  out = slot_description_t{};
  std::u16string path;
  if (variant == kOwnSlotDescription) path = slot_thumbnail_path(slot);
  else if (variant == kSourceSlotDescription) path = source_slot_thumbnail_path(slot);
  else return 1;
  slot_thumbnail_t thumbnail;
  if (load_slot_thumbnail(path, slot, code_page, thumbnail) != 0) return 1;
  out.texture = make_texture_ptr(thumbnail.texture);
  out.point_filter = thumbnail.flag;
  // The loader has already stripped ruby, colour codes and line breaks, so the text can be drawn
  // as it is.
  out.lines[0] = std::move(thumbnail.title);
  return 0;
}

}  // namespace tovrane::script
