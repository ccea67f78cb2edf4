// Append drop ids and drop names.
#include "data/drop/drop_names.h"

#include "data/engine_strings.h"
#include "data/text/bt_text.h"

namespace tovrane::data {
namespace {

// Eight digits, zero-padded: id 0x2A gives "0x0000002a" and -1 gives "0xffffffff".
std::u16string hex_name(const std::int32_t id) {
  WCHAR buffer[format_buffer_128];
  format_wide128(buffer, u"0x%08x", id);
  return buffer;
}

std::u16string text_or_hex(const bt_text_entry_t* entry, const std::int32_t id) {
  if (!entry) return hex_name(id);
  const wstring_t& text = bt_text_wide(entry);
  // Only a missing entry falls back to the hex form; an entry whose text is empty gives an empty
  // name.
  if (text.empty()) return {};
  return std::u16string(text.c_str(), static_cast<std::size_t>(text.length()));
}

}  // namespace

std::int32_t append_record_key(const std::uint32_t kind, const bool kind7) {
  // Kind 3 gives 3 for a weapon and 23 for a protector. The parameter is unsigned, so a negative
  // kind passed in becomes a large value and ends at 0.
  if (kind >= 1 && kind <= 9) return static_cast<std::int32_t>(kind7 ? kind : kind + 20);
  if (kind == 19) return kind7 ? 19 : 39;
  return 0;
}

std::u16string drop_id_name(const std::int32_t id) {
  switch (id) {
    case 0: return u"none";
    case -1: return u"seal";
    case 2: return u"weapon_not_use";
    case 22: return u"protect_not_use";
    case drop_extra_append_weapon: return text_or_hex(find_bt_text_variant(0, 0x10A, 5), id);
    case drop_extra_append_protector: return text_or_hex(find_bt_text_variant(0, 0x10A, 10), id);
    case drop_lock: return text_or_hex(find_bt_text_variant(0, 0x115, 0), id);
    default: break;
  }
  if (is_append_kind(id)) return text_or_hex(find_bt_text_variant(0, 0x108 + id, 5), id);
  // Id 23 is kind 3 of a protector and reads key 0x10B, variant 10. Ids 22 and 39 never get here,
  // as the switch has answered them.
  if (is_append_kind(id - 20)) return text_or_hex(find_bt_text_variant(0, 0x108 + id - 20, 10), id);
  return hex_name(id);
}

std::u16string drop_entry_name(const std::int32_t id) {
  const std::int32_t top = static_cast<std::int32_t>(static_cast<std::uint32_t>(id) >> 24);
  // Id 0x2A000005 looks up key 5, but the fallback still prints the full id, "0x2a000005".
  const std::int32_t key = top == 0x26 || top == 0x29 || top == 0x2A ? id & 0xFFFFFF : id;
  return text_or_hex(find_bt_text(1, key), id);
}

}  // namespace tovrane::data
