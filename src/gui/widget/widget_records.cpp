// Field reads of the image and character-code records.
#include "gui/widget/widget_records.h"

#include <cstring>

namespace tovrane {

// Decodes record fields from fixed byte offsets. The name's length is bounded by its field, so a
// name filling all 32 bytes needs no terminator.
std::string imageinf_t::picture_name() const {
  const char* const name = reinterpret_cast<const char*>(bytes + 32);
  return std::string(name, strnlen(name, 32));
}

charcode_entry_t charcodeinf_t::entry(const int index) const {
  // Entries follow the 4-byte font id: entry 5 starts at 104 and ends at 124, the record's size,
  // so index must be 0 to 5.
  const std::size_t at = 4 + 20 * static_cast<std::size_t>(index);
  charcode_entry_t e{};
  e.code = field<std::int32_t>(at);
  if (e.code >= 0) {
    e.image_id = field<std::int32_t>(at + 4);
    e.x_offset = field<float>(at + 8);
    e.advance = field<float>(at + 12);
    e.width = field<float>(at + 16);
  } else {
    e.first = field<std::uint16_t>(at + 4);
    e.second = field<std::uint16_t>(at + 6);
    e.adjustment = field<float>(at + 8);
  }
  return e;
}

const imageinf_t* find_image_inf(const std::int32_t image_id) { return master_table<imageinf_t>().find(image_id); }

}  // namespace tovrane
