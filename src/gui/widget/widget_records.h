// The master-data records the engine widgets read: the image table ("btImage", 64-byte
// records) that names every widget picture, and the character-code table ("btChCode", 124-byte
// records) of the image fonts. Both are id-sorted tables loaded on first use.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/types.h"
#include "tlib/tagged/fld_record.h"
#include "tlib/tagged/fld_table.h"

namespace tovrane {

struct imageinf_t : fld_record<64> {
  std::int32_t image_id() const { return field<std::int32_t>(0); }
  float offset_x() const { return field<float>(8); }  // NaN: centred
  float offset_y() const { return field<float>(12); }
  float source_left() const { return field<float>(16); }
  float source_top() const { return field<float>(20); }
  float source_right() const { return field<float>(24); }  // NaN: the image's width
  float source_bottom() const { return field<float>(28); }  // NaN: the image's height
  // The picture's name in the thread's code page, ending at its 0 or at the end of its 32 bytes.
  std::string picture_name() const;

  static constexpr const WCHAR* file_name = u"btImage";
  using fld_less = fld_by_key;
  using operate = fld_detail::no_operate;
};
static_assert(sizeof(imageinf_t) == 64 && alignof(imageinf_t) == 1);

// One of a character-code record's six entries: a glyph (code 0 or more) or a kerning pair
// (code -1; both codes 0 means the entry is empty).
struct charcode_entry_t {
  std::int32_t code;
  // Glyph entries.
  std::int32_t image_id;
  float x_offset, advance, width;
  // Kerning entries.
  std::uint16_t first, second;
  float adjustment;
};

struct charcodeinf_t : fld_record<124> {
  static constexpr int entry_count = 6;

  std::int32_t font_id() const { return field<std::int32_t>(0); }
  charcode_entry_t entry(int index) const;

  static constexpr const WCHAR* file_name = u"btChCode";
  using fld_less = fld_by_key;
  using operate = fld_detail::no_operate;
};
static_assert(sizeof(charcodeinf_t) == 124 && alignof(charcodeinf_t) == 1);

// The image record of an id, or null.
const imageinf_t* find_image_inf(std::int32_t image_id);

}  // namespace tovrane
