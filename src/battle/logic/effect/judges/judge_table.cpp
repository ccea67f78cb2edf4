// The usability judges by effect type.
#include "battle/logic/effect/judges/judge_table.h"

#include <algorithm>
#include <array>

#include "battle/logic/effect/classes/floor_object_effects.h"
#include "battle/logic/effect/classes/item_effects.h"
#include "battle/logic/effect/classes/movement_effects.h"
#include "battle/logic/effect/classes/summon_effects.h"
#include "battle/logic/effect/classes/transfer_effects.h"
#include "battle/logic/effect/judges/judge_repair.h"
#include "battle/logic/effect/judges/judges.h"

namespace tovrane::battle::logic {
namespace {

// The array size is written out: with fewer rows than stated, the rest would be filled with type 0
// and a null judge at the end, which breaks the sort order the look-up needs. A new row therefore
// changes the count here as well as the header's list of types.
struct judge_entry_t {
  std::int32_t type;
  usability_judge_t judge;
};

// Sorted by type.
constexpr std::array<judge_entry_t, 28> judge_entries = {{
    {2, &judge_attack},
    {3, &judge_repair},
    {4, &judge_condition},
    {5, &judge_refresh},
    {7, &judge_warp},
    {9, &judge_curse},
    {16, &judge_detector},
    {21, &judge_knockback},
    {22, &judge_combine},
    {23, &judge_oust},
    {29, &judge_forget_item},
    {31, &judge_alert},
    {32, &judge_drop_items},
    {37, &judge_steal},
    {41, &judge_e_summon},
    {45, &judge_take_bomb},
    {49, &judge_swap},
    {52, &judge_dealert},
    {56, &judge_loss},
    {59, &judge_add_trap},
    {61, &judge_copy_conditions},
    {62, &judge_take},
    {63, &judge_always_usable},
    {65, &check_usage_rate},
    {73, &judge_y_summon},
    {77, &judge_z_summon},
    {81, &judge_silence},
    {82, &judge_end_silence},
}};

}  // namespace

// The binary search finds the first row whose type is not below the one asked, so the equality
// check is needed to tell a hit from a neighbour. Type 6 lands on the row of 7 and gives null;
// type 83 runs past the end and gives null too.
usability_judge_t usability_judge_for(const std::int32_t effect_type) {
  const auto found = std::lower_bound(judge_entries.begin(), judge_entries.end(), effect_type,
                                      [](const judge_entry_t& entry, std::int32_t type) { return entry.type < type; });
  return found != judge_entries.end() && found->type == effect_type ? found->judge : nullptr;
}

}  // namespace tovrane::battle::logic
