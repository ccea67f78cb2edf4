// The items lying on the floor at its start: thirteen category counts from the item reference
// floor, brought to their total, the special and rare items of the streak-limited chances, the
// fixed items and the weighted items of each category, each made ready as a new floor item.
#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <vector>

#include "battle/joining/initial_placement.h"
#include "battle/system/system.h"
#include "data/drop/drop_merge.h"
#include "data/helpers/streak_chance.h"
#include "data/info/unit_records.h"
#include "data/item/new_items/item_finish.h"
#include "data/item/record/item_record.h"
#include "data/progress/rule_lookups.h"
#include "data/random/uniform_shuffle.h"
#include "data/state/tables/chance_streams.h"

namespace tovrane::battle {
namespace {

constexpr int item_categories = info::floorinf_t::place_categories;  // 0: the total, 1-12 the kinds
constexpr std::int32_t special_item_first = 0x6300001;
constexpr std::int32_t special_item_count = 8;
constexpr std::int32_t rare_item_first = 0x620000a;
constexpr std::int32_t rare_item_count = 2;
constexpr std::size_t special_stream = 0, rare_stream = 1;

using item_counts_t = std::array<std::int32_t, item_categories>;

std::int32_t category_sum(const item_counts_t& counts) {
  std::int32_t sum = 0;
  for (int c = 1; c < item_categories; ++c) sum += counts[static_cast<std::size_t>(c)];
  return sum;
}

// Deeper floors: every category that has items stands twice in the list, thrice from two on; the
// list is shuffled with a copy of `rng_trap` taken at the start, and the trap generator's next
// value picks the category that gives one up.
void balance_deeper(item_counts_t& counts, Xorshift::xorshift_t<64>& rng_trap) {
  Xorshift::xorshift_t<64> shuffler = rng_trap;
  const std::int32_t total = counts[0];
  for (;;) {
    std::vector<int> list;
    std::int32_t sum = 0;
    for (int c = 1; c < item_categories; ++c) {
      const std::int32_t count = counts[static_cast<std::size_t>(c)];
      if (count < 1) continue;
      list.insert(list.end(), count >= 2 ? 3 : 2, c);
      sum += count;
    }
    if (sum <= total || list.empty()) return;
    Xorshift::uniform_shuffle(list, shuffler);
    const int picked = list[Xorshift::xorshift64_bits(rng_trap) % list.size()];
    --counts[static_cast<std::size_t>(picked)];
  }
}

// The first floors: weapon classes and category 7 stand once, the others twice for one item and
// thrice for more; picks remove themselves (and their whole category once it is empty).
void balance_first_floors(item_counts_t& counts, Xorshift::xorshift_t<64>& rng_trap) {
  const std::int32_t total = counts[0];
  while (total < category_sum(counts)) {
    std::vector<int> list;
    for (int c = 1; c < item_categories; ++c) {
      const std::int32_t count = counts[static_cast<std::size_t>(c)];
      if (count < 1) continue;
      const bool single = c <= 5 || c == 7;
      list.insert(list.end(), single ? 1 : count == 1 ? 2 : 3, c);
    }
    if (list.empty()) return;
    do {
      const std::size_t index = Xorshift::xorshift64_bits(rng_trap) % list.size();
      const int picked = list[index];
      std::int32_t& count = counts[static_cast<std::size_t>(picked)];
      --count;
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
      if (count <= 0) std::erase(list, picked);
    } while (list.size() >= 2 && category_sum(counts) > total);
  }
}

// A streak-limited chance of the stored chance streams.
bool stream_chance(const std::size_t stream, const double p) {
  data::rdrp_chances_t& streams = data::lazy_change(data::rdrp_holder_global());
  data::chance_stream_t& chance = streams[stream];
  data::streak_chance_t streak{chance.last, chance.streak};
  const bool passed = streak.test(chance.generator, p);
  chance.last = streak.last;
  chance.streak = streak.streak;
  return passed;
}

// One call's items: the candidates and where the appends come from.
struct item_call_t {
  system_t* system = nullptr;
  const info::floorinf_t* reference = nullptr;
  std::vector<std::int32_t> candidates;
  bool placed = false;

  // Tools and charged items keep their record's uses and are made plainly; the others roll their
  // appends on the reference floor, equipment starting with no count.
  data::item_t prepare(const info::unitinf_t& record) const {
    data::item_t item;
    data::make_item_record(item, &record, 0);
    const std::int32_t type = record.type();
    if (type == 6 || type == 10 || type == 11) {
      data::item_finish_new(item, nullptr, system->rng_acq, record.initial_stack(), 0, 0);
    } else {
      data::item_finish_new(item, reference, system->rng_acq, data::is_equipment_type(type) ? 0 : 1, 0, 0);
    }
    return item;
  }
  std::weak_ptr<void const> token;  // the new items' figures appear once it is let go (none: at once)

  // True when the item was put on the floor.
  bool place(const info::unitinf_t& record) {
    cell_choice_t choice;
    choice.direction = 4;
    if (!system->pick_cell(record, choice, candidates, 0.0)) return false;
    const data::item_t item = prepare(record);
    if (!system->add_select_item(&record, {choice.x, choice.y}, 0, item, token).object) return false;
    placed = true;
    return true;
  }
  void place_id(const std::int32_t id) {
    if (const info::unitinf_t* record = info::unitinf_find(id)) place(*record);
  }
};

}  // namespace

bool system_t::add_initial_items(const bool exact) {
  const info::floorinf_t* reference = item_reference_floor();
  if (reference == nullptr) return false;
  item_counts_t counts{};
  for (int c = 0; c < item_categories; ++c) {
    const info::place_count_t pair = reference->place_count(c);
    const std::int32_t count =
        exact ? std::max<std::int32_t>(pair.minimum, pair.maximum) : joining::draw_place_count(pair, rng_item);
    counts[static_cast<std::size_t>(c)] = std::max(count, 0);
  }
  if (!exact) {
    if (counts[0] < 1) return false;
    const std::int32_t number = floor_number_of(floor_mode.layout_key);
    if (number < 1 || number > 3 || floor_mode.floor_type() != floor_normal) {
      balance_deeper(counts, rng_trap);
    } else {
      balance_first_floors(counts, rng_trap);
    }
  }
  item_call_t call;
  call.system = this;
  call.reference = reference;
  call.candidates = collect_free_cells({1, false, false, true, std::nullopt});
  const info::difficultyinf_t& row = difficulty != nullptr ? *difficulty : info::default_difficulty();
  const int column = info::stage_shift_group(reference->stage_id());
  const double special = row.special_item_chance(column);
  if (special > 0.0 && stream_chance(special_stream, special)) {
    call.place_id(special_item_first + static_cast<std::int32_t>(Xorshift::xorshift64_below(rng_item, special_item_count)));
  }
  const double rare = row.rare_item_chance(column);
  if (rare > 0.0 && stream_chance(rare_stream, rare)) {
    call.place_id(rare_item_first + static_cast<std::int32_t>(Xorshift::xorshift64_below(rng_item, rare_item_count)));
  }
  const std::int32_t d = row.difficulty();
  std::vector<std::int32_t> fixed;
  data::drop_scheduled_items(floor_mode.level, d, fixed);
  for (const std::int32_t id : fixed) call.place_id(id);

  data::weighted_id_list weighted;
  data::drop_weighted_items(floor_mode.level, d, weighted);
  std::array<std::vector<data::weighted_t<const info::unitinf_t*>>, item_categories> by_category;
  for (const data::weighted_id_t& entry : weighted.entries) {
    const info::unitinf_t* record = info::unitinf_find(entry.value);
    if (record == nullptr) continue;
    const std::int32_t category = data::item_category(*record);
    if (category < 1 || category >= item_categories) continue;
    if (exact) {
      if (counts[static_cast<std::size_t>(category)] >= 1) call.place(*record);
    } else {
      by_category[static_cast<std::size_t>(category)].push_back({entry.weight, record});
    }
  }
  if (!exact) {
    for (int c = 1; c < item_categories; ++c) {
      const auto& list = by_category[static_cast<std::size_t>(c)];
      for (std::int32_t i = 0; i < counts[static_cast<std::size_t>(c)] && !list.empty(); ++i) {
        const auto* picked = data::weighted_pick_all(rng_item, std::span<const data::weighted_t<const info::unitinf_t*>>(list));
        if (picked != nullptr) call.place(*picked->value);
      }
    }
  }
  return call.placed;
}

}  // namespace tovrane::battle

namespace tovrane::battle {

// The periodic drop's objects come as the floor's starting items do: drawn by weight from the floor
// level's item list (every category the start places), each on a free cell of a room away from
// the player, made ready on the item reference floor; their figures appear with the drop's order.
void system_t::spawn_floor_objects(const std::int32_t count, const std::shared_ptr<std::int32_t>& result) {
  floor_object_spawns.push_back({count, result});
  if (count < 1) return;
  item_call_t call;
  call.system = this;
  call.reference = item_reference_floor();
  call.token = result;
  call.candidates = collect_free_cells({1, false, false, true, std::nullopt});
  const info::difficultyinf_t& row = difficulty != nullptr ? *difficulty : info::default_difficulty();
  data::weighted_id_list weighted;
  data::drop_weighted_items(floor_mode.level, row.difficulty(), weighted);
  std::vector<data::weighted_t<const info::unitinf_t*>> list;
  for (const data::weighted_id_t& entry : weighted.entries) {
    const info::unitinf_t* record = info::unitinf_find(entry.value);
    if (record == nullptr) continue;
    const std::int32_t category = data::item_category(*record);
    if (category >= 1 && category < item_categories) list.push_back({entry.weight, record});
  }
  for (std::int32_t i = 0; i < count && !list.empty() && !call.candidates.empty(); ++i) {
    const auto* picked = data::weighted_pick_all(rng_item, std::span<const data::weighted_t<const info::unitinf_t*>>(list));
    if (picked == nullptr) break;
    call.place(*picked->value);
  }
}

}  // namespace tovrane::battle
