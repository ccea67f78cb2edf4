// Laying traps and recording them for playback.
#include "battle/logic/effect/callbacks/trap_laying.h"

#include <cmath>

#include "battle/act/action.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/resolver_orders.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "tlib/rounding.h"

namespace tovrane::battle::logic {

namespace {

// The value the laid trap starts with, and the creation's mode for traps of an effect.
constexpr std::int32_t kTrapValue = 0;
constexpr std::int32_t kEffectTrapMode = 1;

// The token's suborder and the effect's text with the acting unit's name.
void finish_laying(act::action_t& action, std::shared_ptr<int>&& token, const unit::unit_t* actor,
                   const std::int32_t text_id) {
  // Ownership of the token passes to the suborder here, before the text check below, so an effect
  // without text or acting unit still hands its token over.
  append_suborder(action, std::make_unique<act::discard_object_t<4>>(std::shared_ptr<void>(std::move(token))));
  if (text_id == 0 || actor == nullptr) return;
  make_show_log5(action, compose_unit_line(text_id, *actor));
}

// Lays up to `repeats` traps from the back of the candidates.
void lay_from_back(trap_factory_t& factory, trap_scatter_t& inputs, const std::uint32_t repeats,
                   const std::int32_t hidden_state, const std::shared_ptr<int>& token) {
  // Widened to 64 bits first, since the product of two 32-bit sides could overflow.
  const std::int64_t cells = static_cast<std::int64_t>(inputs.width) * inputs.height;
  // Running out of candidates ends the pass early, so fewer traps than `repeats` may be laid.
  for (std::uint32_t i = 0; i < repeats && !inputs.candidates.empty(); ++i) {
    const std::int32_t index = inputs.candidates.back();
    // Removed before the checks below, so that a skipped candidate cannot come up again in this
    // pass or in the next one.
    inputs.candidates.pop_back();
    // A candidate off the grid makes nothing; it still counts.
    if (index < 0 || index >= cells || inputs.kind == nullptr) continue;
    // With a width of 10, index 23 becomes x = 3, y = 2. The range check above also rules out a
    // width of 0, because no index from 0 up is below 0 cells.
    const horizontal_t<int> cell{index % inputs.width, index / inputs.width};
    factory.create_trap(*inputs.kind, cell, kTrapValue, hidden_state, token, kEffectTrapMode);
  }
}

}  // namespace

std::uint32_t trap_share(const std::uint32_t count, const float ratio) {
  // A count of 10 at a ratio of 0.25 gives 2.5 and rounds to 2; a count of 14 gives 3.5 and rounds
  // to 4.
  const float product = round_even_float(static_cast<float>(count) * ratio);
  // Written as a negated comparison because NaN fails every comparison and so lands here as well.
  if (!(product > 0.0f)) return 0;
  // The limit is 2 to the power of 32, which a float holds exactly. Converting a value from there
  // up to a 32-bit integer would be undefined behaviour.
  if (product >= 4294967296.0f) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(product);
}

void place_traps_around(trap_factory_t& factory, act::action_t& action, trap_scatter_t& inputs,
                        const std::int32_t text_id) {
  auto token = std::make_shared<int>(0);
  // Both passes eat from the same list, so hidden traps have first claim when candidates are
  // short. Shares of 10 hidden and 5 visible with 12 candidates leave only 2 for the visible pass.
  lay_from_back(factory, inputs, trap_share(inputs.room_cells, inputs.hidden_ratio), trap_state_hidden, token);
  lay_from_back(factory, inputs, trap_share(inputs.room_cells, inputs.visible_ratio), trap_state_visible, token);
  finish_laying(action, std::move(token), inputs.actor, text_id);
}

void lay_traps_on_cells(trap_factory_t& factory, act::action_t& action, const std::vector<horizontal_t<int>>& cells,
                        const info::unitinf_t& kind, const h_rect_t<int>& room, const unit::unit_t& actor,
                        const std::int32_t text_id) {
  auto token = std::make_shared<int>(0);
  for (const horizontal_t<int>& cell : cells) {
    // Half-open on both axes: a room with left 2 and right 5 covers x = 2, 3 and 4.
    const bool inside = room.left <= cell.x && cell.x < room.right && room.top <= cell.y && cell.y < room.bottom;
    factory.create_trap(kind, cell, kTrapValue, inside ? trap_state_visible : trap_state_hidden, token,
                        kEffectTrapMode);
  }
  finish_laying(action, std::move(token), &actor, text_id);
}

// A smaller `n` cuts cells off the end; the cells that stay keep their values.
void grow_cell_list(std::vector<horizontal_t<int>>& list, const std::size_t n) { list.resize(n, horizontal_t<int>{0, 0}); }

}  // namespace tovrane::battle::logic
