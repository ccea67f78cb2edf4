// The stops of the floor's start (stationary units and objects that hold cells): the fixed and
// weighted stops of the difficulty's tables in two passes, rooms then passages, the stop
// multiplier of the header record's slots, and the special stops a script lists by weight.
#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/joining/initial_placement.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "data/drop/drop_merge.h"
#include "data/drop/game_mode.h"
#include "data/info/unit_records.h"
#include "data/state/tables/floor_state.h"
#include "data/stratum/room_records.h"

namespace tovrane::battle {
namespace {

// Places stationary units and objects, either from the difficulty's tables or from a weight list
// the caller hands in. The table path runs one pass routine twice: it draws a count, filters the
// stop kinds, gathers records, and then picks free cells, adding units before objects. Counts and
// weighted picks share the system's rng_trap, so changing the order of draws can change the floor.
// The multiplier for kind 1014 is stored in the system on first use. The weight list path takes
// its records in turn and strikes used cells from its candidates.
constexpr std::int32_t stop_header_record = static_cast<std::int32_t>(0x80000000u);
// Must stay equal to floor_level_marker, the value summon_level compares a requested level with.
constexpr std::int32_t stop_at_floor_level = static_cast<std::int32_t>(0x80000000u);
// The field record's byte of "off" switches: a set bit leaves a stop kind out (bit 6 of the
// same byte is the boss floor's "no weather"), so the default record's zero byte allows them all.
constexpr std::size_t stop_switch_byte = 42;
constexpr std::uint32_t stop_barrier_off_flag = 1u << 9;  // of the floor state's floor word
constexpr std::int32_t multiplied_stop_kind = 1014;

// The stop kinds a floor may switch off, each with its bit of the field record's switch byte.
struct stop_switch_t {
  std::int32_t kind;
  std::uint8_t bit;
};
// A kind that is not in this table has no switch, so allows() lets it through in both passes.
constexpr stop_switch_t stop_switches[] = {{1011, 0}, {1014, 1}, {1015, 2}, {1013, 3}, {1016, 5}};

// The low 24 bits are the kind, so ids that differ in the top byte share one: 0x000003F6 and
// 0x010003F6 both give 1014.
std::int32_t stop_kind_of(const std::int32_t id) { return id & 0x00FFFFFF; }

bool stop_barrier_flag() {
  return (data::floor_state(data::battle_state()).floor_info & stop_barrier_off_flag) != 0;
}

// The kinds of the pass: a kind the floor switches off, or (without switches) every switched kind
// but 1011, is left out.
struct stop_filter_t {
  std::uint8_t off_bits = 0;
  bool switches = true;
  bool barrier_off = false;

  // With off_bits 0x02, kind 1014 is refused by its bit 1 while 1011 passes. With switches false,
  // 1011 is the one kind of the table that reaches the bit test, so its own bit can still refuse
  // it.
  bool allows(const std::int32_t id) const {
    const std::int32_t kind = stop_kind_of(id);
    for (const stop_switch_t& entry : stop_switches) {
      if (entry.kind != kind) continue;
      if (kind == multiplied_stop_kind && barrier_off) return false;
      if (!switches && kind != 1011) return false;
      return ((off_bits >> entry.bit) & 1u) == 0;
    }
    return true;
  }
};

// The stop selector: the battle mode's argument while its level is above 0, else 0; a negative,
// zero or positive selector reads a table of its own.
std::int32_t stop_selector() {
  const data::game_mode_state_t& mode = data::game_mode_state();
  const std::int32_t selector = mode.difficulty > 0 ? mode.value : 0;
  return selector < 0 ? -1 : selector > 0 ? 1 : 0;
}

struct stop_lists_t {
  std::vector<const info::unitinf_t*> units, objects;
  // A missing record or a type other than 1 and 3 to 12 is dropped silently; a weighted draw that
  // ends here is still used up.
  void take(const info::unitinf_t* record) {
    if (record == nullptr) return;
    if (record->type() == 1) {
      units.push_back(record);
    } else if (record->type() >= 3 && record->type() <= 12) {
      objects.push_back(record);
    }
  }
};

struct stop_pass_t {
  info::place_count_t pair{};
  bool fixed = false;
  bool switches = true;
  bool passages = false;
};

void place_stop_pass(system_t& system, const stop_pass_t& pass, bool& placed) {
  std::int32_t count = joining::draw_place_count(pass.pair, system.rng_trap);
  // The fixed pass goes on even with a count below 1, since its scheduled stops do not depend on
  // the count.
  if (!pass.fixed && count < 1) return;
  stop_filter_t filter;
  filter.switches = pass.switches;
  filter.barrier_off = stop_barrier_flag();
  if (const info::floorinf_t* floor = system.floor_record()) {
    filter.off_bits = stratum::field_record_of_floor(*floor).bytes[stop_switch_byte];
  }
  const std::int32_t d = system.difficulty != nullptr ? system.difficulty->difficulty() : 0;
  const std::int32_t level = system.floor_mode.level;
  const std::int32_t selector = stop_selector();
  stop_lists_t lists;
  if (pass.fixed) {
    std::vector<std::int32_t> ids;
    data::drop_scheduled_entries(level, d, selector, ids);
    for (const std::int32_t id : ids) {
      if (filter.allows(id)) lists.take(info::unitinf_find(id));
    }
  }
  data::weighted_id_list all;
  data::drop_weighted_entries(level, d, selector, all);
  // Refused kinds are left out before the sum is formed, so they take no share of the draw.
  data::weighted_id_list weighted;
  for (const data::weighted_id_t& entry : all.entries) {
    if (filter.allows(entry.value)) weighted.add(entry.weight, entry.value);
  }
  const double total = weighted.sum;
  // With the barrier flag set, the filter has already removed kind 1014 and there is nothing to
  // multiply.
  if (!filter.barrier_off) {
    const double multiplier = joining::stop_multiplier(system);
    bool changed = false;
    double raised = 0.0;
    for (data::weighted_id_t& entry : weighted.entries) {
      if (stop_kind_of(entry.value) == multiplied_stop_kind && multiplier != 1.0) {
        entry.weight *= multiplier;
        changed = true;
      }
      raised += entry.weight;
    }
    weighted.sum = raised;
    if (changed && raised > total && total > 0.0) {
      // The count grows with the square root of the gain in weight. With weight 10 on kind 1014
      // and 10 on another, a multiplier of 2.0 lifts the sum from 20 to 30, and a count of 4
      // becomes ceil(1.2247 x 4) = 5.
      count = static_cast<std::int32_t>(std::ceil(std::sqrt(raised / total) * count));
    }
  }
  for (std::int32_t i = 0; i < count && !weighted.entries.empty(); ++i) {
    const data::weighted_id_t* picked = data::weighted_pick(system.rng_trap, weighted, weighted.sum);
    if (picked != nullptr) lists.take(info::unitinf_find(picked->value));
  }
  free_cell_request_t request;
  request.player_distance = 1;
  request.rooms_only = !pass.passages;
  request.passages_only = pass.passages;
  // Gathered once per pass, so the passages pass collects its cells after the rooms pass has
  // placed its stops.
  const std::vector<std::int32_t> candidates = system.collect_free_cells(request);
  for (const info::unitinf_t* record : lists.units) {
    cell_choice_t choice;
    choice.direction = 4;
    if (!system.pick_cell(*record, choice, candidates, 0.0)) continue;
    system_t::summon_request_t summon;
    summon.record = record;
    summon.position = {choice.x, choice.y};
    summon.direction = choice.direction;
    summon.level_mode = 1;
    // summon_level turns the marker into the floor's level and, under level_mode 1, adds the
    // difficulty's offset: level 10 with offset 3 gives 13.
    summon.level = stop_at_floor_level;
    if (system.add_summoned_unit(summon).object) placed = true;
  }
  for (const info::unitinf_t* record : lists.objects) {
    cell_choice_t choice;
    choice.direction = 4;
    if (!system.pick_cell(*record, choice, candidates, 0.0)) continue;
    if (system.add_floor_object(record, {choice.x, choice.y}, 0, 0, {}, false).object) placed = true;
  }
}

}  // namespace

namespace joining {

double stop_multiplier(system_t& system) {
  // NaN marks a value not yet worked out. The result is stored even when it is 1.0 for want of a
  // floor record, so the floor must be set before the first call.
  if (!std::isnan(system.stop_multiplier)) return system.stop_multiplier;
  double multiplier = 1.0;
  const info::floorinf_t* header = info::floorinf_find_by_id(stop_header_record);
  const info::floorinf_t* floor = system.floor_record();
  if (header != nullptr) {
    for (int slot = 0; slot < info::floorinf_t::weight_count; ++slot) {
      const float named = header->weight(slot);
      // As a float, 2147483647.0f rounds up to 2^31, and smaller magnitudes convert without
      // overflow. NaN, infinity and larger values become 0, which is skipped.
      const auto id = std::isfinite(named) && std::fabs(named) < 2147483647.0f ? static_cast<std::int32_t>(named) : 0;
      if (id == 0 || floor == nullptr || !(floor->weight(slot) > 0.0f)) continue;
      const info::unitinf_t* record = info::unitinf_find(id);
      if (record != nullptr && (record->flags5() & 0x80u) != 0) multiplier += 1.0;
    }
  }
  // One counted slot gives 2.0 and then sqrt(4.0) = 2.0; three give 4.0 and then sqrt(6.0), about
  // 2.45.
  if (multiplier > 1.0) multiplier = std::sqrt(multiplier + 2.0);
  system.stop_multiplier = multiplier;
  return multiplier;
}

}  // namespace joining

// The rooms pass draws weighted stops and obeys the field's switches. The passages pass adds the
// scheduled stops and, of the switched kinds, admits 1011 alone. True means at least one stop was
// placed in either pass.
bool system_t::add_initial_stops() {
  const info::floorinf_t* reference = trap_reference_floor();
  if (reference == nullptr) return false;
  bool placed = false;
  place_stop_pass(*this, {reference->stop_count(0), false, true, false}, placed);
  place_stop_pass(*this, {reference->stop_count(1), true, false, true}, placed);
  return placed;
}

void system_t::add_initial_stops_sp(const std::int32_t density, const std::map<std::int32_t, double>& weights) {
  if (density <= 0) return;
  // The draw list, each id repeated trunc(weight) times in ascending id order, kept as runs.
  struct run_t {
    const info::unitinf_t* record;
    std::int64_t repeats;
  };
  std::vector<run_t> runs;
  std::int64_t length = 0;
  for (const auto& [id, weight] : weights) {
    if (!(weight >= 1.0)) continue;
    const info::unitinf_t* record = info::unitinf_find(id);
    if (record == nullptr) continue;
    // The cap keeps a huge or infinite weight from overflowing the conversion; NaN has already
    // failed the test above. A weight of 2.7 gives 2 repeats.
    const std::int64_t repeats = weight >= 2147483647.0 ? 2147483647 : static_cast<std::int64_t>(weight);
    runs.push_back({record, repeats});
    length += repeats;
  }
  if (length == 0) return;
  // Finds an index without building the whole list. Runs of 2 and 3 make a length of 5: index 3
  // passes the first run, becomes 1 and falls in the second. The index must be below length, which
  // the modulo in the loop ensures.
  const auto entry_at = [&runs](std::int64_t index) {
    for (const run_t& run : runs) {
      if (index < run.repeats) return run.record;
      index -= run.repeats;
    }
    return runs.back().record;
  };
  std::vector<std::int32_t> candidates = collect_free_cells({1, false, false, true, std::nullopt});
  const stratum::floor_t* grid = floor.floor.get();
  if (grid == nullptr || grid->tipW <= 0) return;
  std::vector<std::int32_t> covered;
  // Removes the cells under each unit's whole area, clipped to the grid, with right and bottom
  // exclusive. Cells are numbered row by row, so on a grid 10 wide (3, 2) is 23.
  for (const auto& [id, unit] : units) {
    if (!unit) continue;
    const h_rect_t<int> area = unit->area();
    if (area.left == cell_choice_t::unset_coordinate || area.top == cell_choice_t::unset_coordinate) continue;
    for (std::int32_t y = std::max(area.top, 0); y < std::min(area.bottom, grid->tipH); ++y) {
      for (std::int32_t x = std::max(area.left, 0); x < std::min(area.right, grid->tipW); ++x) {
        covered.push_back(y * grid->tipW + x);
      }
    }
  }
  std::sort(covered.begin(), covered.end());
  std::erase_if(candidates, [&covered](std::int32_t cell) { return std::binary_search(covered.begin(), covered.end(), cell); });
  const auto free_cells = static_cast<std::int64_t>(candidates.size());
  // density is a percentage of the free cells, rounded down: 250 cells at 3 give 7. The minimum
  // matters for a density above 100.
  std::int64_t n = std::min(free_cells, free_cells * density / 100);
  for (std::int64_t t = 0; t < 2 * n && n > 0 && !candidates.empty(); ++t) {
    // t moves on after a failed try too, so a record that finds no cell does not hold up the next
    // one.
    const info::unitinf_t* record = entry_at(t % length);
    cell_choice_t choice;
    choice.direction = 4;
    if (!pick_cell(*record, choice, candidates, 0.0)) continue;
    if (!add_floor_object(record, {choice.x, choice.y}, 0, 0, {}, false).object) continue;
    const std::int32_t cell = choice.y * grid->tipW + choice.x;
    const auto at = std::find(candidates.begin(), candidates.end(), cell);
    // The used cell leaves the list so that a later pick cannot be offered it again.
    if (at != candidates.end()) candidates.erase(at);
    --n;
  }
}

}  // namespace tovrane::battle
