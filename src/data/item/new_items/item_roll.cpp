// The append roll of a new weapon or protector and its level from the floor's band.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "data/config/bt_config.h"
#include "data/drop/drop_names.h"
#include "data/drop/drop_tables.h"
#include "data/info/skill_records.h"
#include "data/item/new_items/item_appends.h"
#include "data/item/new_items/item_finish.h"
#include "data/item/passives/item_passives.h"
#include "data/random/xorshift_draws.h"
#include "data/weighted_pick.h"
#include "tlib/rounding.h"

namespace tovrane::data {
namespace {

// The ordinary append kinds in the order the roll offers them.
constexpr std::int32_t kOrdinaryKinds[] = {1, 3, 4, 5, 6, 7, 8, 9};

// The difficulty table's record when it is enabled for the current mode, else the mode table's.
const drop_record* append_drop_record(const std::int32_t id, const std::int32_t d) {
  // A difficulty record that exists but is not enabled also falls back to the mode table. The
  // result may be null, which `append_weight` turns into weight 0.
  const drop_record* const record = dropped_find_by_difficulty(id, d);
  if (record && drop_mode_enabled(*record)) return record;
  return dropped_find_by_mode(id);
}

double append_weight(const std::int32_t id, const std::int32_t d, const std::int32_t level) {
  const drop_record* const record = append_drop_record(id, d);
  return record ? dropped_weight(*record, level) : 0.0;
}

int granted_passive_count(const item_t& item, const bool weapon) {
  int count = 0;
  // Weapons count passive kinds 2 and 21, protectors kind 3. The count adds to the filled slots as
  // the factor of the level shift.
  for (const info::passiveinf_t& record : info::passiveinf_run(item.id)) {
    const std::int32_t kind = record.passive_kind();
    if (weapon ? kind == 2 || kind == 21 : kind == 3) ++count;
  }
  return count;
}

int positive_slots(const item_t& item, const int slots) {
  int count = 0;
  for (int slot = 0; slot < slots; ++slot) count += item.append(slot) > 0 ? 1 : 0;
  return count;
}

// One pass: an ordinary kind by weight, with the chance total / candidates on L.
void roll_ordinary(item_t& item, Xorshift::xorshift_t<64>& local, const bool weapon, const std::int32_t d,
                   const std::int32_t level) {
  weighted_id_list candidates;
  for (const std::int32_t kind : kOrdinaryKinds) {
    const double weight = append_weight(append_record_key(static_cast<std::uint32_t>(kind), weapon), d, level);
    if (weight > 0.0) candidates.add(weight, kind);
  }
  // Without candidates the division below would be by zero and there would be nothing to pick.
  if (candidates.entries.empty()) return;
  // The chance is the mean weight: 0.2 and 0.4 give 0.6 / 2 = 0.3. Kinds with weight 0 are no
  // candidates and do not lower it.
  if (!Xorshift::xorshift_chance(local, candidates.sum / static_cast<double>(candidates.entries.size()))) return;
  item_add_append(item, weighted_pick(local, candidates, candidates.sum)->value);
}

// The first pass's extra append (on G[1]) and lock (on G[2], never on the lock-free stage).
void roll_extra_and_lock(item_t& item, item_generator_set& generators, const info::floorinf_t& floor, const bool weapon,
                         const std::int32_t d) {
  const std::int32_t level = floor.floor_level();
  const double extra = append_weight(append_record_key(append_extra_request, weapon), d, level);
  // The chance is rolled before the item is looked at, so generator 1 moves on the same way
  // whether or not the item can take the extra append. The lock below keeps the same order for
  // generator 2.
  if (Xorshift::xorshift_chance(generators[1], extra) && !item_has_passive_param(item)) item.flags |= item_extra_append;
  // On this stage generator 2 is not used at all.
  if (floor.stage_id() == stage_without_locks) return;
  const double lock = append_weight(drop_lock, d, level);
  const bool lockable = !(item.info && (item.info->item_flags() & master_locks_when_worn) != 0) && item.is_equipment() &&
                        (item.flags & item_locked) == 0;
  if (Xorshift::xorshift_chance(generators[2], lock) && lockable) item.flags |= item_locked;
}

// The level shift: configuration ids 0x66-0x69 interpolated at the floor level, times n.
std::int64_t level_shift(const int n, const std::int32_t floor_level) {
  const double value_high = btconfig_double(0x69, 0.0);
  const double value_low = btconfig_double(0x67, 0.0);
  const double level_high = btconfig_double(0x68, 99.0);
  const double level_low = btconfig_double(0x66, 1.0);
  // Equal level bounds would divide by zero, so they take the high value. `t` is not clamped:
  // floors outside the bounds extrapolate.
  const double t = level_high == level_low ? 1.0 : (floor_level - level_low) / (level_high - level_low);
  const double f = value_low == value_high ? value_low : value_low + (value_high - value_low) * t;
  // With levels 1 to 99, values 1 to 3, floor level 50 and n = 2, t is 49 / 98 = 0.5, f is 2 and
  // the shift is 4.
  return truncate_to_int32(round_even_double(n * f));
}

// The level from the type's band moved by the shift, less the master's base value, within the cap.
std::int32_t rolled_level(const item_t& item, const info::floorinf_t& floor, Xorshift::xorshift_t<64>& local,
                          const int n) {
  // `item.info` must not be null; the caller makes sure of it by testing the type first.
  const bool weapon = item.info->type() == 7;
  std::int64_t low = weapon ? floor.weapon_level_low() : floor.protector_level_low();
  std::int64_t high = weapon ? floor.weapon_level_high() : floor.protector_level_high();
  const std::int64_t shift = level_shift(n, floor.floor_level());
  // The band is narrowed, not moved: 10 to 14 with shift 3 becomes 13 to 14, and with shift -3 it
  // becomes 10 to 11.
  if (shift > 0) low += shift;
  if (shift < 0) high += shift;
  // The sums are 64 bits wide and are brought into range before the narrowing casts below.
  low = std::clamp<std::int64_t>(low, INT32_MIN, INT32_MAX);
  high = std::clamp<std::int64_t>(high, INT32_MIN, INT32_MAX);
  std::int32_t level = static_cast<std::int32_t>(low);
  // When the shift closes the band, no draw is made and the low end stands: 10 to 14 with shift 6
  // gives 16.
  if (low < high)
    level = Xorshift::xorshift_random_range({static_cast<std::int32_t>(low), static_cast<std::int32_t>(high)}, local);
  const std::int32_t type = item.info->type();
  const double base = type == 6 || type == 7 || type == 8 ? item.info->base_stats()[0] : 0.0;
  // Widened before `abs`, so the smallest 32-bit value does not overflow; the cap is never
  // negative, which keeps the clamp's bounds in order.
  const std::int64_t cap = std::abs(static_cast<std::int64_t>(btconfig_int(10, 99)));
  // The stored level is relative to the master's base: a rolled 16 with base 12 leaves 4, and a
  // base above the roll gives a negative level.
  const std::int64_t reduced = truncate_to_int32(round_even_double(level - base));
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(reduced, -cap, cap));
}

}  // namespace

void item_roll_appends(item_t& item, const info::floorinf_t& floor, item_generator_set& generators,
                       const std::int32_t d, const std::int32_t lock_mode, const std::int32_t identify_mode) {
  // The item draws from a copy while the shared generator moves exactly one step, so the next
  // item's start does not depend on how many draws this one needed. Items that are not rolled take
  // that step too.
  Xorshift::xorshift_t<64> local = generators[0];
  generators[0].next();
  const std::int32_t type = item.info ? item.info->type() : 0;
  if (type == 7 || type == 8) {
    const bool weapon = type == 7;
    const int passives = granted_passive_count(item, weapon);
    const int slots = (item.info->item_flags() & master_two_slots) != 0 ? 2 : 1;
    // `filled` counts passes, not successes: a pass that adds nothing still uses up its slot. An
    // item that arrives with a filled slot has no first pass and so gets no roll for extra append
    // or lock.
    for (int filled = positive_slots(item, slots); filled < slots; ++filled) {
      const bool first_pass = filled == 0;
      roll_ordinary(item, local, weapon, d, floor.floor_level());
      if (first_pass) roll_extra_and_lock(item, generators, floor, weapon, d);
    }
    const bool has_ordinary = std::any_of(std::begin(kOrdinaryKinds), std::end(kOrdinaryKinds),
                                          [&](std::int32_t kind) { return item_has_append(item, kind); });
    // This master bit guarantees an ordinary append: kind 1 is added when the passes left none.
    if ((item.info->flags2() & 0x02) != 0 && !has_ordinary) item_add_append(item, 1);
    // Comes after the appends, because the number of filled slots scales the level shift.
    item.set_level(rolled_level(item, floor, local, passives + positive_slots(item, slots)));
  }
  // Comes last, because a lock rolled above affects the identification, and a lock mode other than
  // 0 overrides that lock.
  item_settle_identity(item, generators, lock_mode, identify_mode);
}

}  // namespace tovrane::data
