// Floor weights after loading, floor and difficulty lookups, and the current difficulty.
#include "data/info/floor_records.h"

#include <algorithm>

#include "data/config/bt_config.h"
#include "data/script_variable_reader.h"

namespace tovrane::info {
namespace {

// Copies the six entries into a local table so that both level offset tables share one search. The
// returned pointer may lead into that local table, so it is read before the function ends. With
// entries {10, 2}, {20, 5}, {0, 0}, key 15 gives 5 and key 21 gives 0.
template <class Read>
std::int32_t threshold_value(const std::int32_t key, Read read) {
  level_offset_table_t pairs{};
  for (int i = 0; i < difficultyinf_t::threshold_entries; ++i) pairs[static_cast<std::size_t>(i)] = read(i);
  static constexpr std::int16_t none = 0;
  return *short_band_lookup(key, pairs, &none);
}

difficultyinf_t make_default_difficulty() {
  difficultyinf_t record{};
  for (int i = 0; i < 4; ++i) record.set_field<float>(12 + 4 * static_cast<std::size_t>(i), 1.0f);
  return record;
}

struct difficulty_cache {
  // A starting key that differs from ordinary difficulty values, so the first request does a real
  // lookup.
  std::int32_t key = 2147483647;
  difficultyinf_t record = make_default_difficulty();
};

difficulty_cache& current_cache() {
  static difficulty_cache cache;
  return cache;
}

}  // namespace

void floorinf_t::modify_t::operator()(floorinf_t* first, floorinf_t* last) const {
  const btconfig_entry* const number = btconfig_find(98);
  if (!number) return;
  const std::int32_t n = btconfig_as_int(*number, 0);
  // The configured number counts from 1 while the weights are indexed from 0, hence n - 1 below. A
  // number outside 1-16 leaves all floors as loaded.
  if (n < 1 || n > weight_count) return;
  const float cap_a = btconfig_float(99, 1.0f);
  const float cap_b = btconfig_float(100, 1.0f);
  for (floorinf_t* floor = first; floor != last; ++floor) {
    const std::uint8_t flags = floor->modify_flags();
    if ((flags & 0x03) == 0) continue;
    // When both flag bits are set, bit 1 decides and the cap comes from value 100.
    const float cap = (flags & 0x02) ? cap_b : cap_a;
    const float capped = floor->weight(n - 1);
    // Written as a negation so that a NaN weight or cap also skips the floor.
    if (!(capped > cap)) continue;
    int positive = 0;
    for (int i = 0; i < weight_count; ++i) positive += floor->weight(i) > 0.0f ? 1 : 0;
    // The count includes the capped weight when it is positive. Without another positive weight
    // the excess has nowhere to go and the division below would be by zero. Weights 0.5, 0.3 and
    // 0.2 with cap 0.4 give a share of 0.05 and end as 0.4, 0.35 and 0.25, so their sum is kept.
    if (positive - 1 <= 0) continue;
    // The excess over the cap goes in equal shares to the other positive weights.
    const float share = (capped - cap) / static_cast<float>(positive - 1);
    floor->set_weight(n - 1, cap);
    for (int i = 0; i < weight_count; ++i)
      if (i != n - 1 && floor->weight(i) > 0.0f) floor->set_weight(i, floor->weight(i) + share);
  }
}

// The result points into `pairs` or is `fallback` itself, so it must not outlive either. Order
// matters: a large threshold placed early hides smaller ones after it.
const std::int16_t* short_band_lookup(const std::int32_t value, const level_offset_table_t& pairs,
                                      const std::int16_t* const fallback) {
  for (const level_offset_entry_t& pair : pairs) {
    if (pair.threshold == 0) break;
    if (pair.threshold >= value) return &pair.level_offset;
  }
  return fallback;
}

std::int32_t difficultyinf_t::level_offset(std::int32_t key) const {
  return threshold_value(key, [this](int i) { return level_offset_entry(i); });
}

std::int32_t difficultyinf_t::level_offset_alt(std::int32_t key) const {
  return threshold_value(key, [this](int i) { return level_offset_alt_entry(i); });
}

floor_shifts_t difficultyinf_t::floor_shifts(std::int32_t floor_count) const {
  for (int i = 0; i < threshold_entries; ++i) {
    const floor_shift_entry_t entry = floor_shift_entry(i);
    if (entry.threshold == 0) break;
    // The threshold itself belongs to its entry: with thresholds 10 and 30, a count of 30 takes
    // the second entry, and 31 runs on to the zeros.
    if (entry.threshold >= floor_count) return {entry.shifts[0], entry.shifts[1], entry.shifts[2], entry.shifts[3]};
  }
  return {};
}

int stage_shift_group(std::int32_t stage_id) {
  switch (stage_id) {
    case 0x25100008: return 1;
    case 0x25100009: return 2;
    case 0x2510000A: return 3;
    default: return 0;
  }
}

const floorinf_t* floorinf_find(std::int32_t serial) { return master_table<floorinf_t>().find(serial); }

const floorinf_t* floorinf_after(const std::int32_t key) {
  auto& table = master_table<floorinf_t>();
  // The bisection relies on the table being sorted by serial. Passing a record's own serial steps
  // to the next larger one.
  const floorinf_t* const found = std::upper_bound(
      table.begin(), table.end(), key, [](const std::int32_t wanted, const floorinf_t& record) { return wanted < record.serial(); });
  return found != table.end() ? found : nullptr;
}

const floorinf_t* floorinf_find_by_id(std::int32_t id) {
  if (id < 0x25000000 || id > 0x25FFFFFF) return floorinf_find(id);
  auto& table = master_table<floorinf_t>();
  // The table is ordered by serial, not by stage id, so this has to be a linear scan.
  const floorinf_t* const found =
      std::find_if(table.begin(), table.end(), [id](const floorinf_t& floor) { return floor.stage_id() == id; });
  return found != table.end() ? found : nullptr;
}

const difficultyinf_t& default_difficulty() {
  static const difficultyinf_t record = make_default_difficulty();
  return record;
}

// With records -2, 0, 1 and 3, value -5 gives -2, -1 gives 0, 2 gives 1 and 9 gives 3.
const difficultyinf_t& difficulty_for(std::int32_t value) {
  auto& table = master_table<difficultyinf_t>();
  const difficultyinf_t* const first = table.begin();
  const difficultyinf_t* const last = table.end();
  if (first == last) return default_difficulty();
  if (value < 0) {
    const difficultyinf_t* const found = std::lower_bound(
        first, last, value, [](const difficultyinf_t& record, std::int32_t v) { return record.difficulty() < v; });
    return found != last ? *found : *first;
  }
  if (value == 0) {
    const difficultyinf_t* const exact = table.find(0);
    return exact ? *exact : default_difficulty();
  }
  const difficultyinf_t* const above = std::upper_bound(
      first, last, value, [](std::int32_t v, const difficultyinf_t& record) { return v < record.difficulty(); });
  // `above` equals `first` when every record exceeds the value, and then nothing precedes it: with
  // only records 3 and 5, value 2 gives 5.
  return above != first ? above[-1] : last[-1];
}

// The cache holds a copy of the record, and the returned reference leads to that copy. Its
// contents therefore change under a caller who keeps it across a change of the variable or a
// reset.
const difficultyinf_t& current_difficulty() {
  difficulty_cache& cache = current_cache();
  const std::int32_t value = data::script_int("Difficulty");
  if (value != cache.key) {
    cache.key = value;
    cache.record = difficulty_for(value);
  }
  return cache.record;
}

void reset_current_difficulty() { current_cache() = difficulty_cache{}; }

}  // namespace tovrane::info
