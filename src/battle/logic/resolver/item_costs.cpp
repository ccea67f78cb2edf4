// What an action costs the acting valet or the player, the marked position of the turn tracking,
// and the used item taken out of the party's table or off the floor.
#include <algorithm>
#include <cmath>

#include "battle/logic/action_context.h"
#include "battle/logic/orders/resolver_orders.h"
#include "battle/logic/resolver/item_steps.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit.h"
#include "data/info/floor_records.h"
#include "data/item/containers/item_container.h"
#include "data/item/containers/item_tables.h"
#include "data/state/tables/global_object.h"

namespace tovrane::battle::logic {

namespace {

// Charges an action to whoever performed it and takes the used item away. pay_action_costs drives
// it: a valet pays TP, the position is marked, then the player pays MP, TP and DP and loses the
// item. The pools are read and written through the shared player functions, while the new amounts
// go into a display order that the action owns. Nothing is charged unless the action took place
// and its request has a skill.
constexpr std::int32_t free_tp_passive = 68;
constexpr std::uint8_t valet_party_bit = 0x02;
constexpr std::uint8_t effect_gated_bit = 0x40;  // byte 86: costs only once the action took effect
constexpr std::uint8_t marks_position_bit = 0x20;   // byte 84
constexpr std::uint8_t marks_position_bit_b = 0x08; // byte 81
constexpr std::uint8_t no_dp_cost_bit = 0x20;       // byte 80
constexpr std::uint8_t free_mp_floor_bit = 0x02;    // byte 192 of the battle's record
constexpr std::uint8_t free_tp_floor_bit = 0x20;
constexpr std::uint8_t costless_flags = 0x05;  // action flags bits 0 and 2
constexpr std::uint32_t worn_entry_flags = data::item_equipment | data::item_locked;

// The action is one that pays: it took effect or the row does not wait for that, and the action
// flags do not make it free.
bool action_pays(const item_steps_t& steps) {
  const info::skillinf_t& skill = *steps.request.skill;
  // Both costless bits must be set to make the action free: flags 0x04 still pay, flags 0x07 do
  // not. A row with the gate bit also needs a result of 2 or more.
  return (steps.action.result >= 2 || (skill.bytes[86] & effect_gated_bit) == 0) &&
         (steps.action_flags & costless_flags) != costless_flags;
}

std::shared_ptr<const std::vector<sound::voice_t>> payment_voices(const item_steps_t& steps, const unit::unit_t& unit,
                                                                  std::int32_t before, std::int32_t after) {
  const std::int32_t voice = tp_payment_voice(before, after);
  if (voice == 0 || !steps.voices) return nullptr;
  return steps.voices(unit, voice);
}

void pay_valet_tp(const item_steps_t& steps, const std::shared_ptr<unit::unit_t>& player) {
  // The passive is looked up on the player, not on the valet, because the valet spends the
  // player's TP.
  if (player && player->has_passive(free_tp_passive)) return;
  const std::int32_t current = unit::player_tp_now();
  const std::int32_t cost = cost_of(static_cast<std::int8_t>(steps.request.skill->bytes[5]), current);
  if (cost <= 0) return;
  const std::int32_t paid = current - cost;
  unit::set_player_tp(paid);
  std::unique_ptr<act::show_consumed_t> display = make_show_consumed(static_cast<gameid::UNIT_ID>(steps.user.id));
  display->tp = paid;
  display->tp_second = unit::player_tp_max();
  display->voices = payment_voices(steps, steps.user, current, paid);
  push_owned_suborder(steps.action, std::move(display));
}

void mark_position(const item_steps_t& steps, bool player) {
  const info::skillinf_t& skill = *steps.request.skill;
  // The row must have both bits; either one alone marks nothing.
  if ((skill.bytes[84] & marks_position_bit) == 0 || (skill.bytes[81] & marks_position_bit_b) == 0) return;
  const h_rect_t<int> area = steps.user.area();
  const std::int32_t cell = stratum::grid_index({area.left, area.top});
  data::global_object_t& tracking = data::global_object();
  if (player) {
    // The player has a single record with a running count. Valets are kept by info id, so a later
    // mark replaces the earlier one for the same id.
    tracking.ref_id = static_cast<std::uint32_t>(cell);
    tracking.ref_value = steps.user.dir;
    tracking.step_flag = true;
    ++tracking.step_count;
  } else if ((steps.user.type & valet_party_bit) != 0 && steps.user.info != nullptr) {
    tracking.step_map[steps.user.info->id()] = {static_cast<std::uint32_t>(cell), steps.user.dir};
  }
}

void pay_player_costs(const item_steps_t& steps) {
  const info::skillinf_t& skill = *steps.request.skill;
  const std::uint8_t floor = info::current_difficulty().difficulty_flags();
  const std::int32_t mp_now = unit::player_mp_now();
  const std::int32_t tp_now = unit::player_tp_now();
  const float dp_max = unit::player_gauge_max();
  // The inner max keeps the upper bound from falling below 0, since std::clamp needs its bounds in
  // order.
  const float dp_now = std::clamp(unit::player_gauge(), 0.0f, std::max(0.0f, dp_max));
  const std::int32_t mp_cost =
      (floor & free_mp_floor_bit) != 0 ? 0 : cost_of(static_cast<std::int8_t>(skill.bytes[4]), mp_now);
  const std::int32_t tp_cost =
      (floor & free_tp_floor_bit) != 0 ? 0 : cost_of(static_cast<std::int8_t>(skill.bytes[5]), tp_now);
  const std::int32_t dp_byte = skill.field<std::int16_t>(6);
  // A positive value is a fixed cost. A negative one takes the whole gauge, or its own size if
  // that is larger: -50 with 80 left costs 80, with 30 left costs 50, and the clamp below then
  // stops the gauge at 0.
  const float dp_cost = (skill.bytes[80] & no_dp_cost_bit) != 0 ? 0.0f
                        : dp_byte >= 0 ? static_cast<float>(dp_byte)
                                       : std::max(dp_now, static_cast<float>(-dp_byte));
  if (mp_cost <= 0 && tp_cost <= 0 && !(dp_cost > 0.0f)) return;
  std::unique_ptr<act::show_consumed_t> display = make_show_consumed(static_cast<gameid::UNIT_ID>(steps.user.id));
  if (mp_cost > 0) {
    unit::set_player_mp(mp_now - mp_cost);
    display->consumed = mp_now - mp_cost;
    display->consumed_extra = unit::player_mp_max();
  }
  if (dp_cost > 0.0f) {
    const float paid = std::clamp(dp_now - dp_cost, 0.0f, std::max(0.0f, dp_max));
    unit::set_player_gauge(paid);
    display->dp = paid;
  }
  // The passive waives only the TP part; MP and DP are still paid.
  if (tp_cost > 0 && !steps.user.has_passive(free_tp_passive)) {
    unit::set_player_tp(tp_now - tp_cost);
    display->tp = tp_now - tp_cost;
    display->tp_second = unit::player_tp_max();
    display->voices = payment_voices(steps, steps.user, tp_now, tp_now - tp_cost);
  }
  push_owned_suborder(steps.action, std::move(display));
}

bool is_worn_entry(const data::item_t& entry) {
  // Both flags and a non-zero owner are required, so an entry with only one of the flags can still
  // be used up.
  return (entry.flags & worn_entry_flags) == worn_entry_flags && entry.owner() != 0;
}

// The first unworn entry of the id from `from` to the end, then from the start.
const data::item_t* find_used_entry(const data::item_container_t& table, std::int32_t id, std::int32_t from) {
  const std::size_t size = table.records.size();
  const auto matches = [id](const data::item_t& entry) { return entry.id == id && !is_worn_entry(entry); };
  // The index is only a starting point. If it is out of range, or nothing matches from there on,
  // the whole table is searched from the start.
  if (from >= 0 && static_cast<std::size_t>(from) < size) {
    for (std::size_t at = static_cast<std::size_t>(from); at < size; ++at) {
      if (matches(table.records[at])) return &table.records[at];
    }
  }
  for (const data::item_t& entry : table.records) {
    if (matches(entry)) return &entry;
  }
  return nullptr;
}

}  // namespace

std::int32_t tp_payment_voice(const std::int32_t before, const std::int32_t after) {
  // A voice answers the crossing of a threshold, not the level itself: 12 to 8 crosses 10 and
  // gives the low voice, 8 to 5 crosses nothing and gives 0. The empty test comes first so that 25
  // to 0 is not reported as merely low.
  if (after <= 0 && 0 < before) return tp_empty_voice;
  if ((after <= 10 && 10 < before) || (after <= 20 && 20 < before)) return tp_low_voice;
  return 0;
}

std::int32_t cost_of(const std::int32_t cost_byte, const std::int32_t current) {
  // A negative byte takes all that is left, but at least its own size: -30 costs 50 when 50 is
  // left and 30 when 10 is left.
  return cost_byte >= 0 ? cost_byte : std::max(current, -cost_byte);
}

void pay_action_costs(const item_steps_t& steps) {
  if (!steps.took_place || steps.request.skill == nullptr) return;
  const std::shared_ptr<unit::unit_t> player = steps.system.player();
  const bool is_player = player.get() == &steps.user;
  if (!is_player && (steps.user.type & valet_party_bit) != 0 && action_pays(steps)) pay_valet_tp(steps, player);
  // Marked before the return below, so valets and actions that cost nothing leave their position
  // too.
  mark_position(steps, is_player);
  if (!is_player || !action_pays(steps)) return;
  pay_player_costs(steps);
  consume_used_item(steps);
}

void consume_used_item(const item_steps_t& steps) {
  const action_context_t& request = steps.request;
  if (request.item_id == 0) return;
  // The list is created before the item is looked up, so it can exist and be empty when nothing
  // was found.
  if (!steps.action.consumed_items) steps.action.consumed_items = std::make_unique<std::vector<std::int32_t>>();
  if (request.item_index != action_context_t::no_item_index) {
    data::item_container_t& table = data::item_table_for_change(data::item_box::belongings);
    if (const data::item_t* const entry = find_used_entry(table, request.item_id, request.item_index)) {
      // The id is copied before the erase, because entry points into the table being changed.
      steps.action.consumed_items->push_back(entry->id);
      data::item_erase(table, *entry, false);
    }
    return;
  }
  const std::shared_ptr<unit::litem_t> item = request.item_object.lock();
  // The floor object may be gone by now, in which case nothing is consumed.
  if (!item || is_item_use(request)) return;
  steps.action.consumed_items->push_back(item->item.id);
  // A stack of 3 stays on the floor as 2; only the last one is removed and has its figure erased.
  if (item->item.stack() > 1) {
    item->item.set_stack(item->item.stack() - 1);
    return;
  }
  // The local shared pointer keeps the object alive past its removal, so its id can still be read
  // for the erase order.
  steps.system.remove_floor_object(item->id);
  add_erase_actor(steps.action, static_cast<gameid::UNIT_ID>(item->id));
}

}  // namespace tovrane::battle::logic
