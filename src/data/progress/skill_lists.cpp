// The master's skill slots, the valets' skill sets and the devil skill list.
#include "data/progress/skill_lists.h"

#include <algorithm>
#include <climits>

#include "data/progress/valet_table.h"

namespace tovrane::data {
namespace {

constexpr std::int32_t kRankMarker = info::learn_entry_t::by_rank_marker;

// A level entry 5 to 20 is offered for a = 5 through 19, the upper level being exclusive. A rank
// entry with upper value 3 is offered once b reaches 3. An ordinary entry can also pass through b,
// but only at the marker value.
bool Offered(const info::skill_entry_t& entry, const std::int32_t a, const std::int32_t b) {
  if (entry.skill_id() == 0) return false;
  if (entry.level_low() <= a && a < entry.level_high()) return true;
  const std::int32_t threshold = entry.level_low() == kRankMarker ? entry.level_high() : kRankMarker;
  return b >= threshold;
}

// Makes the record's entry {skill id, levels 0 to 32767, factor 1.0} and clears `rebuild`.
void Rebuild(const info::deviltryinf_t& record) {
  info::deviltryinf_t* const writable = master_table<info::deviltryinf_t>().for_change(&record);
  if (!writable) return;
  writable->set_field<std::int32_t>(12, 0);
  writable->set_field<std::int32_t>(16, record.skill_id());
  // One 32-bit write sets both 16-bit levels: the low half is the lower level 0, the high half the
  // upper level 0x7FFF.
  writable->set_field<std::int32_t>(20, 0x7FFF0000);
  writable->set_field<float>(24, 1.0f);
}

// The counter steps between consecutive groups: counter difference over group difference.
std::map<std::int32_t, float> CounterSteps(const std::map<std::int32_t, std::int32_t>& counters) {
  std::map<std::int32_t, float> steps;
  if (counters.empty()) return steps;  // no first group to step from
  for (auto low = counters.begin(), high = std::next(low); low != counters.end() && high != counters.end();
       ++low, ++high) {
    // Groups 10 and 30 with counters 1 and 5 give 4 / 20 = 0.2, stored under 10. The largest group
    // has no partner above it and gets no step. Map keys are distinct, so the divisor is never 0,
    // and the 64-bit subtraction cannot overflow.
    const auto counter_step = static_cast<float>(std::int64_t{high->second} - low->second);
    steps[low->first] = counter_step / static_cast<float>(std::int64_t{high->first} - low->first);
  }
  return steps;
}

std::int32_t RecordOrder(const skill_slot_t& slot) {
  const info::skillinf_t* const skill = info::skillinf_find(slot.entry->skill_id());
  // A skill without a record sorts to the end of the entries.
  return skill ? skill->record_order() : INT_MAX;
}

}  // namespace

std::vector<skill_slot_t> master_skill_slots(const std::int32_t master_id, const std::int32_t a,
                                             const std::int32_t b) {
  std::vector<skill_slot_t> slots;
  if (master_id == 0) return slots;
  const info::masterinf_t* const master = info::masterinf_find(master_id);
  if (!master) return slots;
  for (int i = 0; i < info::masterinf_t::learn_count; ++i) {
    // Must stay a reference: the slot stores its address, which has to point into the loaded
    // record and not at a local copy.
    const info::skill_entry_t& entry = master->learn_entry(i);
    if (Offered(entry, a, b)) slots.push_back({&entry, 0, true});
  }
  return slots;
}

std::vector<level_row_t> level_rows_in_range(const std::int32_t valet_id, const std::int32_t level,
                                             const std::int32_t rank) {
  std::vector<level_row_t> rows;
  const info::masterinf_t* const master = valet_id != 0 ? info::masterinf_find(valet_id) : nullptr;
  if (!master) return rows;
  for (int i = 0; i < info::masterinf_t::learn_count; ++i) {
    const info::learn_entry_t entry = master->learn(i);
    if (entry.empty()) continue;
    // Unlike the offered slots, the upper level of a level row is not checked: a row for levels 5
    // to 20 is still listed at level 30, because it counts as learned.
    if (entry.by_rank() ? entry.level_high <= rank : entry.level_low <= level) {
      rows.push_back({entry.skill_id, entry.level_low, entry.by_rank() ? entry.level_high : std::int16_t{0}});
    }
  }
  return rows;
}

std::vector<std::int32_t> valet_skill_set_builder(const std::int32_t valet_id, const std::int32_t level,
                                                  const std::int32_t rank) {
  std::vector<std::int32_t> skills;
  // Duplicates are kept: a skill offered by two slots appears twice.
  for (const skill_slot_t& slot : master_skill_slots(valet_id, level, rank)) skills.push_back(slot.entry->skill_id());
  return skills;
}

std::vector<std::int32_t> valet_skill_set(const std::int32_t valet_id) {
  const int_map& ranks = lazy_access(game_tables().valet_youriki_rank);
  const auto rank = ranks.find(valet_id);
  // The rank is looked up with find so that reading a valet without one adds no entry to the map.
  return valet_skill_set_builder(valet_id, valet_level(valet_id), rank != ranks.end() ? rank->second : 0);
}

// Walks the table once in record order, collecting entries, groups and counters, then sorts.
// Callers that need only the totals can let the owner go out of scope after copying them, as the
// deviltry table does.
const devil_skill_list_t& devil_skill_list(std::unique_ptr<devil_skill_list_t>& owner, const std::int32_t limit) {
  auto list = std::make_unique<devil_skill_list_t>();
  std::int32_t previous_counter = 0;
  for (const info::deviltryinf_t& record : master_table<info::deviltryinf_t>()) {
    if (record.required_level() > limit) continue;
    const info::skillinf_t* const skill = info::skillinf_find(record.skill_id());
    if (!skill) continue;
    if (record.rebuild() != 0) Rebuild(record);
    const skill_slot_t slot{&record.entry(), 0, true};
    // Tail skills leave the loop here, so they affect neither the largest group nor the counters.
    if ((skill->skill_flags2() & 0x20) != 0) {
      list->tail.push_back(slot);
      continue;
    }
    list->entries.push_back(slot);
    const std::int32_t group = skill->skill_group();
    list->max_group = std::max(list->max_group, group);
    std::int32_t& counter = list->counters[group];
    // Counters climb strictly in table order, even when list orders repeat. Records with groups
    // 10, 10, 20 and list orders 1, 1, 5 give 1, then 2 for group 10, then 5 for group 20; the
    // step stored under 10 is (5 - 2) / 10 = 0.3.
    counter = std::max({counter, previous_counter + 1, std::int32_t{record.list_order()}});
    previous_counter = counter;
  }
  list->counter_steps = CounterSteps(list->counters);
  // The sort is stable so that skills with equal record order keep their table order.
  std::stable_sort(list->entries.begin(), list->entries.end(),
                   [](const skill_slot_t& x, const skill_slot_t& y) { return RecordOrder(x) < RecordOrder(y); });
  // Appended after the sort, otherwise the tail skills would be mixed in among the others.
  list->entries.insert(list->entries.end(), list->tail.begin(), list->tail.end());
  // The old list is destroyed only now, once the new one is complete; references to it end here,
  // and the returned one lives as long as the owner keeps this list.
  owner = std::move(list);
  return *owner;
}

}  // namespace tovrane::data
