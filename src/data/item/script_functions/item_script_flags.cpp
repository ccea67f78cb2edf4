// The item data functions on master records and on the selected item's flags and appends, and
// the item generators they roll with.
#include <array>
#include <utility>

#include "data/battle_running.h"
#include "data/info/floor_records.h"
#include "data/item/new_items/item_appends.h"
#include "data/item/passives/item_passives.h"
#include "data/item/script_functions/item_script_functions.h"
#include "data/item/containers/item_selection.h"
#include "data/random/xorshift.h"
#include "data/script_variable_reader.h"
#include "data/state/tables/passive_caches.h"

namespace tovrane::data {
namespace {

// Flag bits 9-16, in order: kind-2 passives for these conditions.
constexpr std::array<std::int32_t, 8> kConditionBits = {0x24000014, 0x24000001, 0x24000002, 0x24000003,
                                                        0x24000004, 0x24000006, 0x24000005, 0x24000008};
// {argument bit, append kind} in the order the appends are added; bit 9 adds none.
constexpr std::array<std::pair<int, std::int32_t>, 8> kAppendBits = {
    {{8, 1}, {10, 3}, {11, 4}, {12, 5}, {13, 6}, {14, 7}, {15, 8}, {16, 9}}};
// The flag bits an argument cannot change.
constexpr std::uint32_t kKeptFlags = 0xFD5F;

// A function-local static is built on first use, so a query can be installed even while other
// statics are still being initialised. It starts out empty.
battle_item_generator_query& BattleGenerator() {
  static battle_item_generator_query query;
  return query;
}

// The next state from two outputs of the source, the first as the low word.
Xorshift::xorshift_t<64> Drawn(Xorshift::xorshift_t<64>& source) {
  // Two statements fix the order of the draws. Inside one expression the calls could run in either
  // order and swap the halves, giving another state from the same source.
  const std::uint64_t low = source.next();
  const std::uint64_t high = source.next();
  return Xorshift::xorshift_t<64>((high << 32) | low);
}

bool HasCondition(const passive_map& map, const std::int32_t condition) {
  for (const auto& [entry, count] : map.equal_range(static_cast<info::passive>(2))) {
    if (entry.record && entry.record->passive_param() == condition) return true;
  }
  return false;
}

}  // namespace

std::uint32_t item_static_flags(const info::unitinf_t& master) {
  const std::int32_t type = master.type();
  std::uint32_t flags = 0;
  if (is_equipment_type(type)) flags |= 0x01;
  if (master.item_flags() & 0x01) flags |= 0x10;
  if (master.item_flags() & 0x04) flags |= 0x20;
  // Type 9 has bit 0 like other equipment but gets no passive bits. The passives are read from a
  // throwaway record made in mode 0, which leaves its identification to the master.
  if (type == 7 || type == 8) {
    item_t fresh;
    make_item_record(fresh, &master, 0);
    const passive_map map = item_passives(fresh, 0, true);
    if (map_has_kind(static_cast<info::passive>(21), map)) flags |= 0x100;
    for (std::size_t i = 0; i < kConditionBits.size(); ++i) {
      // The position in the table picks the bit: 0x24000014 at position 0 sets 0x200, and
      // 0x24000008 at position 7 sets 0x10000.
      if (HasCondition(map, kConditionBits[i])) flags |= 1u << (9 + i);
    }
  }
  return flags;
}

std::int32_t item_stack_init(const info::unitinf_t& master) {
  return is_stack_type(master.type()) ? master.initial_stack() : 1;
}

std::int32_t item_stack_limit(const info::unitinf_t& master) {
  return is_stack_type(master.type()) ? master.class_or_stack() : 1;
}

bool set_selected_item_flags(std::uint32_t flags) {
  item_t* const item = selected_item_for_change();
  if (!item) return false;
  if (!item->is_equipment()) {
    flags &= ~item_locked;
  } else {
    item->set_append(0, 0);
    item->set_append(1, 0);
    for (const auto& [bit, kind] : kAppendBits) {
      if (flags & (1u << bit)) item_add_append(*item, kind);
    }
  }
  // Bits outside kKeptFlags are replaced, so one missing from the argument is cleared: flags 0x31
  // with argument 0x280 give 0x291. Bit 16 counts twice, as an append request above and as a
  // stored flag here.
  item->flags = (item->flags & kKeptFlags) | (flags & ~kKeptFlags);
  if (item->is_equipment() && item_selection().container == item_box::belongings) invalidate_passive_caches();
  return true;
}

bool roll_selected_equipment(const std::int32_t floor_id) {
  const item_t* const seen = selected_item();
  if (!seen || !seen->info || (seen->info->type() != 7 && seen->info->type() != 8)) return false;
  const info::floorinf_t* const floor = info::floorinf_find(floor_id);
  if (!floor) return false;
  // Every refusal is answered above this point, so false means the item kept its old level and
  // appends.
  item_t& item = *selected_item_for_change();
  item.flags &= ~item_extra_append;
  item.set_append(0, 0);
  item.set_append(1, 0);
  item.set_level(0);
  // The query is called only when a battle runs and one is installed, as calling an empty
  // std::function throws. Holding a reference lets the roll advance the chosen set itself.
  item_generator_set& generators =
      battle_running() && BattleGenerator() ? BattleGenerator()() : item_generator();
  item_roll_appends(item, *floor, generators, script_int("Difficulty"), 0, 0);
  return true;
}

item_generator_set& item_generator() {
  // The lambda runs once and feeds the whole set from one seeded source, two outputs per state.
  // Later calls return the same set, as far as earlier rolls have advanced it.
  static item_generator_set generators = [] {
    Xorshift::xorshift_t<64> source = Xorshift::xorshift_t<64>::seeded();
    item_generator_set made;
    for (Xorshift::xorshift_t<64>& state : made) state = Drawn(source);
    return made;
  }();
  return generators;
}

void set_battle_item_generator(battle_item_generator_query query) { BattleGenerator() = std::move(query); }

}  // namespace tovrane::data
