// What the dungeon bridge's item slots share: the bag and its records by index, identification,
// the throw commands and the effect a thrown item applies, and the styles of the log lines.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/info/skill_records.h"
#include "data/item/containers/item_container.h"
#include "data/item/record/item_record.h"
#include "data/text/bt_text_markup.h"

namespace tovrane::battle {

namespace unit {
class unit_t;
}
namespace act {
class suborder_t;
}

inline constexpr std::int32_t player_character_id = 10;

// The bag record at the index, or null outside the bag.
const data::item_t* bag_record_at(std::int32_t bag_index);
// The same for change (the bag's stored form goes stale); null outside the bag, nothing marked.
data::item_t* bag_record_for_change(std::int32_t bag_index);

// A record with an id that is not identified (its bits say 0x08, or nothing and its master
// does not know it from the start).
bool is_unidentified(const data::item_t& item);
// Every bag record of the id and the battle's set of known kinds learn the id.
void identify_item_kind(std::int32_t id);
// The record's own bits say identified.
void mark_identified(data::item_t& item);

// A piece someone wears that may not leave them.
bool is_fixed_worn_piece(const data::item_t& item);
// Byte 68 bit 7 and byte 71 bit 2 of the master record.
bool is_throwable(const data::item_t& item);
bool is_aimed_throw_only(const data::item_t& item);

// The skill record with exactly this id, or null.
const info::skillinf_t* exact_skill(std::int32_t id);
// The command skill of a throw mode (-1, 0, 1, 2); null for any other mode.
const info::skillinf_t* throw_command_skill(std::int32_t throw_mode);
// The skill record a thrown item applies; null when there is none.
const info::skillinf_t* thrown_effect(unit::unit_t& player, const data::item_t& item);
// Byte 85 bit 2 of a skill record: the effect helps its target.
bool is_friendly_effect(const info::skillinf_t& skill);

// The style word of an equipment line: names character 10 or not, then the log bits.
std::uint32_t equip_line_style(bool names_character10);
inline constexpr std::uint32_t unequip_style_bit = 0x100;

// The text lines of a battle-log message, each filled by `fill`; empty lines are left out.
std::vector<std::u16string> message_lines(std::int32_t message, const std::function<void(bt_message_t&)>& fill);
// Character 10's name in its party colour in the message's unit tag.
void name_character10(bt_message_t& message);

// The suborder hook of an item used on two others: the log line of message 106 with both items'
// names and counts, at moment 4 of the action, after its other suborders.
struct item_pair_log {
  data::item_t first;
  data::item_t second;
  void operator()(std::vector<std::unique_ptr<act::suborder_t>>& suborders) const;
};

// The suborder hook of an item of target mode 1, 3 or 6 used on the records: the two-item log of
// mode 3; the other modes add nothing to the use (empty).
std::function<void(std::vector<std::unique_ptr<act::suborder_t>>&)> item_act_hook(std::int32_t mode,
                                                                                  std::vector<data::item_t> records);

}  // namespace tovrane::battle
