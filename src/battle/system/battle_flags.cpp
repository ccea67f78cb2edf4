// The battle's flag record: construction from the difficulty, the combined mask and the mirror
// of `mirrored` in game variable 25.
#include "battle/system/battle_flags.h"

#include "data/state/tables/value_stores.h"

namespace tovrane::battle {
namespace {

// Keeps four source masks and their combination in one heap block, with named pointers into it.
// The combined mask is a cached value: a change to a source or an extra shows only after
// `update()`.
constexpr std::uint32_t mirrored_variable = 25;
constexpr std::uint8_t difficulty_bit0 = 0x01;
constexpr std::uint32_t difficulty_source1_bits = 0x7F;

}  // namespace

battle_flags_t::battle_flags_t(const info::difficultyinf_t& difficulty)
    : masks(std::make_unique<std::array<std::uint32_t, 5>>()) {
  combined_ptr = &(*masks)[0];
  source1 = &(*masks)[1];
  source2 = &(*masks)[2];
  source3 = &(*masks)[3];
  source4 = &(*masks)[4];
  detection_mask = source3;
  // Writes the starting 0 to the game variable, so a value left there earlier does not outlast the
  // new record.
  set_mirrored(mirrored_);
  if ((difficulty.difficulty_flags() & difficulty_bit0) != 0) {
    *source1 |= difficulty_source1_bits;
    update();
  }
}

// Rebuilds the mask from nothing, so bits whose source was cleared or whose extra was removed
// disappear.
void battle_flags_t::update() {
  std::uint32_t combined = *source1 | *source2 | *source3 | *source4;
  for (const auto& extra : extras) combined |= extra.second;
  *combined_ptr = combined;
}

void battle_flags_t::set_mirrored(std::int32_t value) {
  mirrored_ = value;
  data::set_ivalue(mirrored_variable, value != 0 ? 1 : 0);
}

namespace test {

namespace {
// An empty state deletes the record; a given one is copied into a new record, so pointers to the
// old one become invalid.
template <class State>
void set_state(std::unique_ptr<State>& slot, const std::optional<State>& state) {
  slot = state ? std::make_unique<State>(*state) : nullptr;
}
}  // namespace

void set_floor_effects(battle_flags_t& flags, const floor_effect_states_t& states) {
  set_state(flags.alert, states.alert);
  set_state(flags.silence, states.silence);
  set_state(flags.loss, states.loss);
  set_state(flags.darkness, states.darkness);
  set_state(flags.time_stop, states.time_stop);
}

}  // namespace test

}  // namespace tovrane::battle
