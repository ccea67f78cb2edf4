// Drop ids of append kinds and the display names of drop ids and drop entries, from the battle
// texts.
#pragma once

#include <cstdint>
#include <string>

namespace tovrane::data {

inline constexpr std::int32_t drop_extra_append_weapon = 0x13;
inline constexpr std::int32_t drop_extra_append_protector = 0x27;
inline constexpr std::int32_t drop_lock = 0x29;

// The append kinds with a text of their own (category 0, key 0x108 + kind): 1 and 3 to 9; kind
// 2, the extra append, reads key 0x10A.
inline bool is_append_kind(std::int32_t kind) { return kind == 1 || (kind >= 3 && kind <= 9); }

// The drop id of an append kind for a weapon (`kind7`) or a protector: kinds 1-9 are themselves
// for a weapon and kind + 20 for a protector; 19 (the extra append) is 19 or 39; any other 0.
std::int32_t append_record_key(std::uint32_t kind, bool kind7);

// 0 "none", -1 "seal", 2 "weapon_not_use", 22 "protect_not_use"; the append kinds' texts
// (category 0, key 0x108 + kind, variant 5 for a weapon and 10 for a protector), the extra
// append's (key 0x10A) and the lock's (key 0x115); any other id or a missing text "0x%08x".
std::u16string drop_id_name(std::int32_t id);
// The text of category 1 for the id (the low 24 bits for classes 0x26, 0x29 and 0x2A), or
// "0x%08x" of the id.
std::u16string drop_entry_name(std::int32_t id);

}  // namespace tovrane::data
