// The traps of the floor's start, and the traps the battle logic lays anew: the fixed traps and
// the weighted ones of the difficulty's tables on free room cells, a unique trap at most once.
#include <vector>

#include "battle/joining/initial_placement.h"
#include "battle/system/system.h"
#include "data/drop/drop_merge.h"
#include "data/info/unit_records.h"

namespace tovrane::battle {
namespace {

// Lays traps on free cells: scheduled ones first when asked for, then weighted draws until the
// tries are used up or the list is empty. One trap_call_t carries the candidates, the list and the
// unique rule through a call, and scheduled and drawn traps both go through its place(). The
// scheduled traps have to come first, because a unique one among them can strike the unique
// entries from the list before the draws begin.
constexpr std::uint8_t trap_flag_listed = 0x04;  // byte 71 bit 2: the battle logic may lay it
constexpr std::uint8_t trap_flag_unique = 0x40;  // byte 71 bit 6: at most one per call
constexpr std::int32_t excluded_trap_type = 4;

std::uint8_t trap_flags(const info::unitinf_t& record) { return static_cast<std::uint8_t>(record.flags4()); }
bool trap_unique(const info::unitinf_t& record) { return (trap_flags(record) & trap_flag_unique) != 0; }

// One call's traps: the candidates, the weighted list and the unique rule.
struct trap_call_t {
  system_t* system = nullptr;
  std::vector<std::int32_t> candidates;
  std::vector<data::weighted_t<const info::unitinf_t*>> list;
  bool unique_removal = true;
  std::weak_ptr<void const> token;
  std::int32_t placed = 0;

  // A failed cell choice or a refused object leaves the count and the list as they were. The first
  // unique trap placed may erase list entries, so a pointer into the list must not be used after
  // this call.
  void place(const info::unitinf_t& record) {
    cell_choice_t choice;
    choice.direction = 4;
    if (!system->pick_cell(record, choice, candidates, 0.0)) return;
    if (!system->add_floor_object(&record, {choice.x, choice.y}, 0, 0, token, false).object) return;
    ++placed;
    if (trap_unique(record) && unique_removal) {
      std::erase_if(list, [](const auto& entry) { return trap_unique(*entry.value); });
      unique_removal = false;
    }
  }
};

}  // namespace

bool system_t::add_initial_traps_from_floor(const bool use_max, const bool exclude_kinds) {
  const info::floorinf_t* reference = trap_reference_floor();
  if (reference == nullptr) return false;
  const info::place_count_t pair = reference->trap_count();
  // use_max takes the larger of the two even if the pair is in reverse order, and makes no draw
  // from rng_trap.
  const std::int32_t count = use_max ? std::max<std::int32_t>(pair.minimum, pair.maximum)
                                     : joining::draw_place_count(pair, rng_trap);
  return add_initial_traps(reference, count, exclude_kinds, true, false, {}) > 0;
}

std::int32_t system_t::add_initial_traps(const info::floorinf_t* record, const std::int32_t count,
                                         const bool exclude_kinds, const bool fixed, const bool restrict,
                                         const std::weak_ptr<void const>& token) {
  if (record == nullptr && trap_reference_floor() == nullptr) return 0;
  trap_call_t call;
  call.system = this;
  call.token = token;
  // A restricted call needs no removal, since its filter below keeps unique traps out of the list.
  call.unique_removal = !restrict;
  call.candidates = collect_free_cells({1, false, false, true, std::nullopt});
  const std::int32_t d = difficulty != nullptr ? difficulty->difficulty() : 0;
  data::weighted_id_list weighted;
  data::drop_weighted_specials(floor_mode.level, d, weighted);
  const bool drop_kinds = exclude_kinds || floor_mode.floor_type() != floor_normal;
  for (const data::weighted_id_t& entry : weighted.entries) {
    const info::unitinf_t* trap = info::unitinf_find(entry.value);
    if (trap == nullptr) continue;
    const std::int32_t sub_kind = trap->equip_classes();
    if (drop_kinds && trap->type() == excluded_trap_type && (sub_kind == 3 || sub_kind == 4)) continue;
    // Both bits are tested together: 0x04 stays, while 0x44 (listed but unique) and 0x00 are left
    // out.
    if (restrict && (trap_flags(*trap) & (trap_flag_listed | trap_flag_unique)) != trap_flag_listed) continue;
    call.list.push_back({entry.weight, trap});
  }
  if (fixed) {
    std::vector<std::int32_t> ids;
    data::drop_scheduled_specials(floor_mode.level, d, ids);
    for (const std::int32_t id : ids) {
      if (const info::unitinf_t* trap = info::unitinf_find(id)) call.place(*trap);
    }
  }
  // count is a number of tries, so a trap that finds no cell uses one up. The span is made anew
  // each turn because place() may have shortened the list.
  for (std::int32_t i = 0; i < count && !call.list.empty(); ++i) {
    const auto* picked = data::weighted_pick_all(rng_trap, std::span<const data::weighted_t<const info::unitinf_t*>>(call.list));
    if (picked != nullptr) call.place(*picked->value);
  }
  return call.placed;
}

}  // namespace tovrane::battle
