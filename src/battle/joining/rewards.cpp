// The reward of a won fight: the items laid out around a position in a fixed order of slots (a
// weapon per party member, a protector, an accessory and the special tools), the special items of
// the difficulty, and what the defeated unit leaves (a kotodama or youkon). The item generators
// are put back afterwards, so a reward never moves them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <unordered_set>

#include "battle/logic/geometry/free_cell.h"
#include "battle/presentation/callbacks/actor_callbacks.h"
#include "battle/presentation/chains/timeline.h"
#include "battle/presentation/commands/moves.h"
#include "battle/presentation/facade/interface.h"
#include "battle/stratum/floor.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "data/drop/drop_merge.h"
#include "data/info/unit_records.h"
#include "data/item/new_items/item_finish.h"
#include "data/item/record/item_kinds.h"
#include "data/item/record/item_record.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/value_stores.h"

namespace tovrane::battle {
namespace {

constexpr std::int32_t unset = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t party_level_value = 13;
constexpr std::array<std::int32_t, 3> party_records = {10, 20, 30};
constexpr int slot_count = 8;
constexpr int pass_limit = 100;
constexpr std::int32_t reward_item_mode = 3;
constexpr std::int32_t special_item_first = 0x6300001;
constexpr std::int32_t special_item_count = 8;
constexpr float special_gate_least = 1.1920929e-7f;
constexpr float lift_height = 2.0f;

// The rate of a discarded figure's fall from its delay: with no delay (an item put down, a reward)
// the figure lands at once, since a fall at a rate of about 0 would hold the battle for ever.
double landing_rate(const double seconds) {
  return seconds > 0.0 ? seconds : static_cast<double>(std::numeric_limits<float>::max());
}

// Row kinds (the id's top byte) a reward takes.
bool reward_row_kind(const std::int32_t id) {
  const std::uint32_t kind = static_cast<std::uint32_t>(id) >> 24;
  return kind == 2 || kind == 3 || kind == 4 || kind == 6;
}

struct item_order_t {
  bool operator()(const data::item_t& a, const data::item_t& b) const { return data::item_less(a, b); }
};

struct reward_slot_t {
  std::multiset<data::item_t, item_order_t> items;
  std::size_t target = 0;
  bool open = true;
};
using reward_slots_t = std::array<reward_slot_t, slot_count>;

// The slot targets by party level 1-3: a weapon slot per member, then slots 3 (protectors), 4
// (accessories) and 5-7 (the three special tools, party level 1 only).
void set_targets(reward_slots_t& slots, const std::int32_t level) {
  for (int member = 0; member < 3; ++member) {
    slots[static_cast<std::size_t>(member)].target = member < level ? (level == 3 ? 2 : 3) : 0;
  }
  slots[3].target = 2;
  slots[4].target = 1;
  for (int slot = 5; slot < slot_count; ++slot) slots[static_cast<std::size_t>(slot)].target = level == 1 ? 1 : 0;
}

// The placement order of the slots by party level.
constexpr std::array<std::array<int, 9>, 3> placement_orders = {{{4, 5, 6, 0, 0, 0, 7, 3, 3},
                                                                 {4, 1, 1, 0, 0, 0, 1, 3, 3},
                                                                 {4, 1, 1, 0, 0, 2, 2, 3, 3}}};

// The slot of an item record, or -1: a weapon goes to the first party member whose reference
// record's value at 20 is the item's value at 24, protectors to 3, accessories to 4, the special
// tools by their model value.
int slot_of(const info::unitinf_t& record, const std::array<const info::unitinf_t*, 3>& members,
            const std::int32_t level) {
  switch (record.type()) {
    case 7:
      for (int member = 0; member < level; ++member) {
        const info::unitinf_t* reference = members[static_cast<std::size_t>(member)];
        if (reference != nullptr && reference->field<std::int32_t>(20) == record.field<std::int32_t>(24)) return member;
      }
      return -1;
    case 8: return 3;
    case 9: return 4;
    case 10:
      switch (static_cast<std::uint32_t>(record.category())) {
        case 0x21000060u: return 5;
        case 0x21000061u: return 6;
        case 0x21000062u: return 7;
        default: return -1;
      }
    default: return -1;
  }
}

struct reward_call_t {
  system_t& system;
  bool restricted = false;
  std::int32_t level = 1;
  std::array<const info::unitinf_t*, 3> members{};
  reward_slots_t slots;

  // One offered floor row: its chance at the key on `rng_item`, then the record's own tests, then
  // into its slot while that is open.
  void offer(const data::drop_record& row, const std::int32_t key) {
    if (!reward_row_kind(row.drop_id())) return;
    if (!Xorshift::xorshift_chance(system.rng_item, row.weight_at(key))) return;
    const info::unitinf_t* record = info::unitinf_find(row.drop_id());
    if (record == nullptr || (record->bytes[71] & 0x80) != 0) return;
    if (restricted && (record->item_flags() & 0x02) != 0) return;
    const int slot = slot_of(*record, members, level);
    if (slot < 0 || !slots[static_cast<std::size_t>(slot)].open) return;
    data::item_t item;
    data::make_item_record(item, record, 0);
    data::item_finish_new(item, nullptr, system.rng_acq);
    slots[static_cast<std::size_t>(slot)].items.insert(item);
  }

  // One pass over the floor rows: the difficulty's rows of the battle mode, then the mode's rows
  // of other ids.
  void gather_reward_candidates() {
    const info::floorinf_t* reference = system.item_reference_floor();
    const std::int32_t key = reference != nullptr ? reference->floor_level() : system.floor_mode.level;
    const std::int32_t d = system.difficulty != nullptr ? system.difficulty->difficulty() : 0;
    data::drop_merged_records(d, [&](const data::drop_record& row) { offer(row, key); });
  }

  // Items of the slot from its front until one lies near the position.
  void place_from(reward_slot_t& slot, const horizontal_t<int> position, const std::int32_t direction) {
    while (!slot.items.empty()) {
      const data::item_t item = *slot.items.begin();
      slot.items.erase(slot.items.begin());
      if (system.place_reward(item, position, direction)) return;
    }
  }
};

}  // namespace

bool system_t::place_reward(const data::item_t& item, const horizontal_t<int> position, const std::int32_t direction) {
  if (item.info == nullptr) return false;
  logic::placement_query_t query;
  query.mode = item.info->type();
  query.master_id = item.info->id();
  query.size = std::max(1, item.info->field<std::int32_t>(16));
  query.battle = this;
  const logic::found_cell_t cell = logic::find_free_cell_ring(position, direction, query);
  if (!cell.found) return false;
  const joined_t joined = add_select_item(item.info, {cell.x, cell.y}, reward_item_mode, item, {});
  auto* const placed = dynamic_cast<unit::litem_t*>(joined.object.get());
  return placed != nullptr && present_reward(*placed, joined.chain);
}

std::int32_t system_t::add_reward_item(std::int32_t x, std::int32_t y, std::int32_t direction, const float special_gate,
                                       const std::int32_t defeated_id, const bool restricted) {
  const Xorshift::xorshift_t<64> item_before = rng_item;
  const data::item_generator_set acquire_before = rng_acq;

  if (x == unset || y == unset) {
    const h_rect_t<int> room = stratum::room_rect(floor, 0);
    // The room's middle cell (right and bottom exclusive); (0, 0) without rooms.
    x = room.left + (room.right - room.left - 1) / 2;
    y = room.top + (room.bottom - room.top - 1) / 2;
  }
  if (direction < 0 || direction > 7) direction = 4;
  const horizontal_t<int> position{x, y};

  reward_call_t call{*this, restricted};
  for (std::size_t i = 0; i < party_records.size(); ++i) call.members[i] = info::unitinf_find(party_records[i]);
  call.level = std::clamp(data::signed_value_at(party_level_value), 1, 3);
  set_targets(call.slots, call.level);
  for (int pass = 0; pass < pass_limit; ++pass) {
    if (std::none_of(call.slots.begin(), call.slots.end(), [](const reward_slot_t& slot) { return slot.open; })) break;
    call.gather_reward_candidates();
    for (reward_slot_t& slot : call.slots) slot.open = slot.items.size() < slot.target;
  }
  for (const int slot : placement_orders[static_cast<std::size_t>(call.level - 1)]) {
    call.place_from(call.slots[static_cast<std::size_t>(slot)], position, direction);
  }

  place_special_rewards(special_gate, position, direction);

  std::int32_t result = 0;
  if (defeated_id != 0) {
    if (const std::int32_t text = kotodama_drop(defeated_id, true); text != 0) {
      result = (text >> 20) & 0xF;
    } else if (const std::int32_t grade = youkon_drop(true, false); grade != 0) {
      const std::int32_t amount = youkon_amount(grade);
      result = -(amount >= 1 ? amount : 0);
    }
  }
  rng_item = item_before;
  rng_acq = acquire_before;
  return result;
}

void system_t::place_special_rewards(const float special_gate, const horizontal_t<int> position,
                                     const std::int32_t direction) {
  if (!(special_gate >= special_gate_least) || floor_record() == nullptr || difficulty == nullptr) return;
  const double t = difficulty->special_reward_chance(style_column());
  if (!(t > 0.0)) return;
  const auto place_one = [&] {
    const std::int32_t id =
        special_item_first + static_cast<std::int32_t>(Xorshift::xorshift64_below(rng_item, special_item_count));
    const info::unitinf_t* record = info::unitinf_find(id);
    if (record == nullptr) return;
    data::item_t item;
    data::make_item_record(item, record, 0);
    data::item_finish_new(item, nullptr, rng_acq);
    place_reward(item, position, direction);
  };
  double rest = t;
  if (t > 0.9999) {
    const double whole = std::floor(t + 0.00015);
    for (double n = 0; n < whole; ++n) place_one();
    rest = t > whole ? t - whole : 0.0;
  }
  if (rest > 0.0) {
    if (Xorshift::xorshift_chance(rng_item, rest)) place_one();
  } else {
    rng_item.next();
  }
}

bool system_t::present_reward(unit::litem_t& item, const node_ptr& chain) {
  data::item_kind_mark_identified(item.item.id);
  if (const info::floorinf_t* current = floor_record(); current != nullptr) {
    data::item_roll_appends(item.item, *current, rng_acq, difficulty != nullptr ? difficulty->difficulty() : 0, 0, 0);
  }
  discard_actor(chain, item, {}, 0.0);
  if (interface) {
    interface->root()->join_tails()->push(interface->footer(static_cast<gameid::UNIT_ID>(item.id), item.name()));
  }
  return true;
}

void system_t::discard_actor(const node_ptr& chain, unit::object_t& object, const std::weak_ptr<void const>& watched,
                             const double seconds) {
  if (!interface || !chain) return;
  Interface::implement_t& owner = *interface->impl;
  const auto figure = static_cast<gameid::UNIT_ID>(object.id);
  auto lifted = std::make_shared<int>(0);
  const std::weak_ptr<void const> lift_done = lifted;
  chain->push(Interface::make_height_callback(owner, figure, lift_height))->push(Interface::release_at(owner, std::move(lifted)));
  interface->root()
      ->push(interface->waits_watch({lift_done, watched}))
      ->push(interface->wait_time(seconds))
      ->push(Interface::make_subside(owner, figure, landing_rate(seconds)));
}

}  // namespace tovrane::battle
