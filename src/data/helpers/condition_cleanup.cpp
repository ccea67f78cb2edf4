// The three clean-up passes over a conditions store.
#include "data/helpers/condition_cleanup.h"

#include "data/passive/condition_passives.h"

namespace tovrane::data {
namespace {

// Runs the removal passes over a conditions store through one shared helper, which snapshots the
// entries, erases the picked ones and hands the snapshot back only if something went. The passes
// differ in the test they supply; the tick also counts turns down before it removes. In each test
// a missing passive record is checked first, because the later parts read through that pointer.
constexpr double expired_below = -0.1;

// Removes the entries `remove` picks, taking the entries as they were first.
template <class Remove>
condition_cleanup_t remove_entries(condition_passive_map& store, Remove&& remove) {
  condition_cleanup_t result;
  // Copied before the erase, since the removed entries cannot be read from the store afterwards.
  std::vector<condition_passive_t> before = status_set_find(store);
  const auto picked = [&](const info::passive&, const condition_passive_t& entry) { return remove(entry); };
  result.removed = store.erase_if(picked) != 0;
  if (result.removed) result.before = std::move(before);
  return result;
}

}  // namespace

condition_cleanup_t tick_conditions(condition_passive_map& store, const std::int32_t id) {
  // Taken before the countdown, so the caller gets the turns as they stood before this tick.
  std::vector<condition_passive_t> before = status_set_find(store);
  store.for_each([&](const info::passive&, condition_passive_t& entry) {
    if (entry.record != nullptr && entry.record->grant_id() == id) entry.turns -= 1.0;
  });
  condition_cleanup_t result = remove_entries(store, [&](const condition_passive_t& entry) {
    // An entry at 1.0 falls to 0.0 and stays; the next tick takes it to -1.0 and removes it. A
    // value just under zero, such as -0.05, also stays.
    return entry.record == nullptr || (entry.record->grant_id() == id && entry.turns < expired_below);
  });
  // Replaces the helper's snapshot, which already holds the lowered turns.
  if (result.removed) result.before = std::move(before);
  return result;
}

condition_cleanup_t remove_ended_conditions(condition_passive_map& store) {
  return remove_entries(store, [](const condition_passive_t& entry) {
    return entry.record == nullptr || (entry.record->passive_flags() & 0x01) != 0;
  });
}

condition_cleanup_t remove_unkept_conditions(condition_passive_map& store) {
  return remove_entries(store, [](const condition_passive_t& entry) {
    return entry.record == nullptr || entry.condition == nullptr || (entry.condition->condition_flags0() & 0x02) == 0;
  });
}

}  // namespace tovrane::data
