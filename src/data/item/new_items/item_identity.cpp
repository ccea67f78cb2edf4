// The identification of a new item from the item kind registry, and finishing a new item.
#include "data/battle_running.h"
#include "data/config/bt_config.h"
#include "data/item/new_items/item_finish.h"
#include "data/item/record/item_kinds.h"
#include "data/random/xorshift_draws.h"

namespace tovrane::data {
namespace {

// Settles whether a new item is identified and finishes new items by kind. `item_finish_new` sets
// a stack's count or sends equipment with a floor through `item_roll_appends`, and each path ends
// in `item_settle_identity`. That function applies the lock mode, consults the kind registry and
// then lets the identify mode decide. The registry remembers a kind after its first sight, so
// later items of that kind reuse the answer.
void identify(item_t& item) { item.flags = (item.flags & ~item_unidentified) | item_identified; }
void unidentify(item_t& item) {
  if (item.id != 0) item.flags = (item.flags & ~item_identified) | item_unidentified;
}

// First sight: known from the start, never, or by the chance of configuration id 0x26
// (equipment) or 0x27 (other items) on G[3].
bool known_at_first_sight(const item_t& item, Xorshift::xorshift_t<64>& generator) {
  // The master's identified flag is tested before the 0x80 bit and so wins over it. Generator 3 is
  // used only when neither settles the matter.
  const std::uint8_t flags = item.info ? item.info->item_flags() : 0;
  if ((flags & master_identified) != 0) return true;
  if (item.info && (item.info->flags4() & 0x80) != 0) return false;
  return Xorshift::xorshift_chance(generator, btconfig_double(item.is_equipment() ? 0x26 : 0x27, 0.0));
}

// Identify modes 0 and 1 by the master record, the lock and what the registry knows.
void settle_by_mode(item_t& item, const std::int32_t identify_mode, const bool known) {
  // The order is the priority: a master that is identified from the start beats a lock, and a lock
  // beats what the registry knows. A locked weapon of a known kind thus still becomes unidentified
  // in mode 0.
  const std::uint8_t flags = item.info ? item.info->item_flags() : 0;
  if ((flags & master_identified) != 0) return identify(item);
  if ((flags & master_locks_when_worn) != 0 || identify_mode == 1) return unidentify(item);
  if (item.is_equipment() && (item.flags & item_locked) != 0) return unidentify(item);
  // An item that already carries either bit keeps its state.
  if ((item.flags & (item_unidentified | item_identified)) != 0) return;
  if (known) return identify(item);
  unidentify(item);
}

}  // namespace

bool item_settle_identity(item_t& item, item_generator_set& generators, const std::int32_t lock_mode,
                          const std::int32_t identify_mode) {
  // Runs first because the lock bit set here is read again by `settle_by_mode`.
  if (lock_mode != 0 && item.is_equipment()) {
    if (lock_mode != -1) item.flags |= item_locked;
    else item.flags &= ~item_locked;
  }
  if (!battle_running()) {
    if (item.id != 0) identify(item);
    return false;
  }
  floor_state_holder& state = battle_state();
  const memo_entry entry = item_kind_state(state, item.id);
  bool known = false;
  bool met_before = false;
  if (entry.value == item_kind_unmet) {
    known = known_at_first_sight(item, generators[3]);
    // The result of the first sight is stored, so the chance is not rolled again for this kind; id
    // 0 is never recorded.
    if (item.id != 0) floor_item_memo_for_change(state)[item.id] = {known ? item_kind_identified : item_kind_met, false};
  } else {
    met_before = true;
    known = entry.value >= item_kind_identified;
    // A known kind with a `negative` entry is identified at once, past the lock and the identify
    // mode.
    if (known && entry.negative) {
      identify(item);
      return true;
    }
  }
  // A negative identify mode leaves the identification bits untouched.
  if (identify_mode >= 2) identify(item);
  else if (identify_mode == 0 || identify_mode == 1) settle_by_mode(item, identify_mode, known);
  return met_before;
}

void item_finish_new(item_t& item, const info::floorinf_t* floor, item_generator_set& generators,
                     const std::int32_t count, const std::int32_t lock_mode, const std::int32_t identify_mode) {
  if (!item.is_equipment()) {
    item.set_stack(count);
    item_settle_identity(item, generators, lock_mode, identify_mode);
  } else if (floor) {
    // The roll settles the identity itself at its end, so it is not called again here.
    item_roll_appends(item, *floor, generators, info::current_difficulty().difficulty(), lock_mode, identify_mode);
  } else {
    item_settle_identity(item, generators, lock_mode, identify_mode);
  }
}

void item_finish_new(item_t& item, const info::floorinf_t* floor, item_generator_set& generators) {
  const std::int32_t count = item.info && !item.is_equipment() ? item.info->initial_stack() : 1;
  item_finish_new(item, floor, generators, count, 0, 0);
}

}  // namespace tovrane::data
