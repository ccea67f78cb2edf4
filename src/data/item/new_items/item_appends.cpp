// The append rule and the slot shuffle.
#include "data/item/new_items/item_appends.h"

#include <algorithm>

#include "data/item/passives/item_passives.h"
#include "data/random/uniform_shuffle.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/value_stores.h"
#include "tlib/sys/random.h"

namespace tovrane::data {
namespace {

// Adds an append, a lock or the extra append to an item and reports whether it changed.
// `item_add_append` sorts the request by kind and master flags, and two-slot items go on to
// `add_to_two_slots`, which reshuffles after a change. The shuffle state lives in a shared integer
// value, so successive changes continue one sequence. `item_try_append` runs the same path and
// then undoes it.
std::uint8_t master_flags(const item_t& item) { return item.info ? item.info->item_flags() : 0; }

// Value 23 when it is set, else one step from a fresh random word.
Xorshift::xorshift_t<32> shuffle_generator() {
  // Zero serves as not set; a xorshift state of 0 would also never leave 0.
  const std::int32_t stored = get_signed(append_shuffle_value);
  if (stored != 0) return Xorshift::xorshift_t<32>(static_cast<std::uint32_t>(stored));
  random_seed_t seed{};
  make_random_seed(seed);
  Xorshift::xorshift_t<32> generator(seed.words[0]);
  generator.next();
  return generator;
}

// Fisher-Yates from the second slot, the state stored back, then the filled slots first.
void shuffle_slots(item_t& item) {
  Xorshift::xorshift_t<32> generator = shuffle_generator();
  std::int32_t slots[2] = {item.append(0), item.append(1)};
  Xorshift::uniform_shuffle(slots, generator);
  set_ivalue(append_shuffle_value, static_cast<std::int32_t>(generator.state()));
  // Filled slots move to the front in shuffled order: {0, 5} becomes {5, 0}, and {4, 5} stays as
  // shuffled.
  std::stable_partition(std::begin(slots), std::end(slots), [](std::int32_t kind) { return kind > 0; });
  item.set_append(0, slots[0]);
  item.set_append(1, slots[1]);
}

bool add_to_two_slots(item_t& item, const std::int32_t kind) {
  for (int slot = 0; slot < 2; ++slot) {
    // An empty slot is filled even when the other one holds the same kind, so adding 3 to {3, 0}
    // gives {3, 3}.
    if (item.append(slot) >= 1) continue;
    item.set_append(slot, kind);
    shuffle_slots(item);
    return true;
  }
  // With both slots full, a second kind 1 never displaces the other append.
  if (kind == 1 && (item.append(0) == 1 || item.append(1) == 1)) return false;
  // With full slots, adding 3 to {3, 5} replaces the 5, {3, 3} is refused, and {4, 5} loses one of
  // its kinds by a draw.
  const bool differs[2] = {item.append(0) != kind, item.append(1) != kind};
  int slot = 0;
  if (differs[0] && differs[1]) {
    Xorshift::xorshift_t<32> pick = shuffle_generator();  // not stored back
    slot = static_cast<int>(Xorshift::xorshift32_below(pick, 2));
  } else if (differs[1]) {
    slot = 1;
  } else if (!differs[0]) {
    return false;
  }
  item.set_append(slot, kind);
  shuffle_slots(item);
  return true;
}

}  // namespace

bool item_add_append(item_t& item, const std::int32_t kind) {
  if (kind <= 0) return false;
  // Handled before the type test, so equipment other than weapons and protectors can be locked
  // too.
  if (kind == append_lock_request) {
    if ((master_flags(item) & master_locks_when_worn) != 0 || !item.is_equipment() || (item.flags & item_locked) != 0)
      return false;
    item.flags |= item_locked;
    return true;
  }
  const std::int32_t type = item.info ? item.info->type() : 0;
  if (type != 7 && type != 8) return false;
  if (kind == append_extra_request) {
    if (item_has_passive_param(item)) return false;
    item.flags |= item_extra_append;
    return true;
  }
  if ((master_flags(item) & master_two_slots) != 0) return add_to_two_slots(item, kind);
  // A single-slot item has its old kind overwritten without a shuffle.
  if (item.append(0) == kind) return false;
  item.set_append(0, kind);
  return true;
}

bool item_try_append(item_t& item, const std::int32_t kind) {
  // Flags, both slots and the shuffle value are what `item_add_append` may write; a further field
  // written there must be saved and restored here too.
  const std::uint32_t flags = item.flags;
  const std::int32_t slots[2] = {item.append(0), item.append(1)};
  const std::int32_t shuffle_state = get_signed(append_shuffle_value);
  const bool changed = item_add_append(item, kind);
  item.flags = flags;
  item.set_append(0, slots[0]);
  item.set_append(1, slots[1]);
  set_ivalue(append_shuffle_value, shuffle_state);
  return changed;
}

}  // namespace tovrane::data
