// The bag by index, identification, throw commands and thrown effects, and log-line styles of
// the dungeon bridge's item slots.
#include "battle/bridge/item_rules.h"

#include "battle/logic/item_identify.h"
#include "battle/unit/unit.h"
#include "data/item/containers/item_tables.h"
#include "data/text/bt_text.h"

namespace tovrane::battle {

namespace {

// Masks are tested against raw bytes of the master and skill records, so each one is valid only
// for the byte named beside it.
constexpr std::uint8_t kThrowable = 0x80;        // master byte 68
constexpr std::uint8_t kAimedThrowOnly = 0x04;   // master byte 71
constexpr std::uint8_t kFriendlyEffect = 0x04;   // skill byte 85
constexpr std::int32_t kStrongerThrowKind = 0x80;  // passive: the thrown effect's stronger form
constexpr std::int32_t kStrongerThrowOffset = 0x30;
constexpr std::int32_t kOwnSkillSubKinds[] = {0x21000060, 0x21000061};
constexpr std::int32_t kPlainThrow = 0x10000030;

// The effect id by item kind; 0 for a kind that decides by sub-kind or has none of its own.
std::int32_t effect_of_kind(const std::int32_t kind) {
  // Kind 10 also lands in the default: its 0 sends thrown_effect on to the sub-kind checks, while
  // any other unlisted kind keeps the plain throw.
  switch (kind) {
    case 6: return 0x10000034;
    case 7: return 0x10000031;
    case 8: return 0x10000032;
    case 9: return 0x10000033;
    default: return 0;
  }
}

}  // namespace

// A non-null result can still be an empty slot, a record with id 0. The pointer aims into the
// bag's own vector, so it must not be kept across a change of that vector's size.
const data::item_t* bag_record_at(const std::int32_t bag_index) {
  const data::item_container_t& bag = data::item_table(data::item_box::belongings);
  if (bag_index < 0 || static_cast<std::size_t>(bag_index) >= bag.records.size()) return nullptr;
  return &bag.records[static_cast<std::size_t>(bag_index)];
}

// The index is checked on the read-only table first, so a bad one never reaches
// item_table_for_change.
data::item_t* bag_record_for_change(const std::int32_t bag_index) {
  if (bag_record_at(bag_index) == nullptr) return nullptr;
  return &data::item_table_for_change(data::item_box::belongings).records[static_cast<std::size_t>(bag_index)];
}

bool is_unidentified(const data::item_t& item) { return item.id != 0 && !data::item_is_identified(item); }

void identify_item_kind(const std::int32_t id) { logic::identify_item_kind(id); }

// Changes this one record only, and leaves its other flag bits alone; the two identification bits
// are never left set together.
void mark_identified(data::item_t& item) {
  item.flags = (item.flags | data::item_identified) & ~data::item_unidentified;
}

bool is_fixed_worn_piece(const data::item_t& item) { return item.is_locked_worn(); }

bool is_throwable(const data::item_t& item) {
  return item.info != nullptr && (item.info->item_flags() & kThrowable) != 0;
}

bool is_aimed_throw_only(const data::item_t& item) {
  return item.info != nullptr && (item.info->bytes[71] & kAimedThrowOnly) != 0;
}

// The id is compared again so that a record the lookup returns under another id counts as missing.
const info::skillinf_t* exact_skill(const std::int32_t id) {
  const info::skillinf_t* const skill = info::skillinf_find(id);
  return skill != nullptr && skill->id() == id ? skill : nullptr;
}

// Here -1 is a real throw mode, not a "none" marker.
const info::skillinf_t* throw_command_skill(const std::int32_t throw_mode) {
  switch (throw_mode) {
    case -1: return exact_skill(0x1000002B);
    case 0: return exact_skill(0x10000020);
    case 1: return exact_skill(0x10000029);
    case 2: return exact_skill(0x1000002A);
    default: return nullptr;
  }
}

// Picks an id by kind, then by sub-kind, starting from the plain throw, which also serves an item
// without a master record. The result can be null, so callers must check it.
const info::skillinf_t* thrown_effect(unit::unit_t& player, const data::item_t& item) {
  std::int32_t id = kPlainThrow;
  if (item.info != nullptr) {
    const std::int32_t kind = item.info->type();
    const std::int32_t sub_kind = item.info->category();
    if (const std::int32_t by_kind = effect_of_kind(kind); by_kind != 0) {
      id = by_kind;
    } else if (kind == 10) {
      // The item's id doubles as a skill id here. Returning at once skips the passive's stronger
      // form below.
      if (sub_kind == kOwnSkillSubKinds[0] || sub_kind == kOwnSkillSubKinds[1]) {
        // The item's own skill is thrown as it is; without one, the plain throw.
        if (const info::skillinf_t* const own = exact_skill(item.id)) return own;
      } else if (sub_kind == 0x21000062) {
        id = 0x10000035;
      } else if (sub_kind == 0x21000063) {
        // Keeps the low 16 bits of the item id, forces bit 6 on and puts the result in the
        // 0x10000000 range: 0x20000123 gives 0x10000163.
        id = static_cast<std::int32_t>((static_cast<std::uint32_t>(item.id) & 0xFFBFu) | 0x10000040u);
      }
    }
  }
  // The stronger form sits 0x30 above the normal one, as 0x10000031 becomes 0x10000061; if no such
  // record exists, the normal effect is used.
  if (player.has_passive(kStrongerThrowKind)) {
    if (const info::skillinf_t* const stronger = exact_skill(id + kStrongerThrowOffset)) return stronger;
  }
  return exact_skill(id);
}

bool is_friendly_effect(const info::skillinf_t& skill) { return (skill.bytes[85] & kFriendlyEffect) != 0; }

// Gives 0xF8 with character 10 named and 0xC7 without; both leave bit 0x100 free for
// unequip_style_bit.
std::uint32_t equip_line_style(const bool names_character10) { return (names_character10 ? 0x38u : 0x07u) | 0xC0u; }

std::vector<std::u16string> message_lines(const std::int32_t message,
                                          const std::function<void(bt_message_t&)>& fill) {
  // Emptiness is tested before the fill, so the result can hold fewer lines than the message, and
  // its indexes need not match the message's line numbers. An empty `fill` leaves the expanded
  // text as it is.
  std::vector<std::u16string> lines;
  const std::int32_t count = bt_text_line_count(2, message);
  for (std::int32_t line = 0; line < count; ++line) {
    bt_message_t text = expand_bt_text_tags(message, line);
    if (text.text.empty()) continue;
    if (fill) fill(text);
    lines.push_back(std::move(text.text));
  }
  return lines;
}

// Its signature lets it be passed directly as the `fill` of message_lines.
void name_character10(bt_message_t& message) {
  message.colored_categorized_text(player_character_id, bt_colour_party_unit);
}

}  // namespace tovrane::battle
