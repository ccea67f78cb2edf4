// The battle's flag record (the floor-wide effects): four mask sources and extra masks by key,
// OR-ed into one combined mask that the unit rules and the battle logic read; the floor-wide
// states the effects start (alert, silence, loss, darkness, time stop), each on while its record
// exists; and `mirrored`, which game variable 25 follows.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "data/info/floor_records.h"
#include "tlib/noncopyable.h"

namespace tovrane::battle {

// The alert or the silence: turns left and the bonuses the computer-controlled phase reads.
struct alert_state_t {
  std::int32_t turns = 0;
  float interval_bonus = 0.0f;
  std::int32_t count_bonus = 0;
};
struct loss_state_t {
  std::int32_t turns = 0;
};
// The darkness each side caused; the screen shows the larger.
struct darkness_state_t {
  float party_level = 0.0f;
  float other_level = 0.0f;
};
struct time_stop_state_t {
  std::int32_t turns = 0;
};

class battle_flags_t : public tovrane::noncopyable {
 public:
  // The record that holds the shared pointer of `effect_d`.
  struct held_effect_t {
    std::shared_ptr<void> held;
  };

  // Difficulty flag bit 0 sets the low seven bits of source 1. Sets variable 25 to 0.
  explicit battle_flags_t(const info::difficultyinf_t& difficulty);
  // Members are released in reverse order: `effect_d` first, the mask block last.
  ~battle_flags_t() = default;

  // combined := sources 1-4, then every extra mask in order.
  void update();
  std::uint32_t combined() const { return *combined_ptr; }

  // The fixed mask that holds the player's passive bits (its kind-16 marker bits).
  std::uint32_t* player_mask() const { return source2; }

  std::int32_t mirrored() const { return mirrored_; }
  // Sets `mirrored` and game variable 25 (1 when not 0).
  void set_mirrored(std::int32_t value);

  std::unique_ptr<std::array<std::uint32_t, 5>> masks;  // combined, sources 1-4
  std::uint32_t* source1 = nullptr;  // the pointers point into `masks`
  std::uint32_t* source2 = nullptr;
  std::vector<std::pair<std::int32_t, std::uint32_t>> extras;  // {key, mask}
  std::uint32_t* source3 = nullptr;
  std::uint32_t* source4 = nullptr;  // the debug console's radar layers
  std::uint32_t* combined_ptr = nullptr;
  std::uint32_t* detection_mask = nullptr;  // the source detection sets and jamming clears (source 3)
  std::uint8_t open = 0;
  // When set, every unit without the object bit receives the passives of condition 0x2400002F.
  std::unique_ptr<std::uint64_t> floor_condition;
  std::unique_ptr<std::uint64_t> effect_b;
  std::unique_ptr<held_effect_t> effect_d;  // while set, enemies are refused movement
  std::unique_ptr<alert_state_t> alert;
  std::unique_ptr<alert_state_t> silence;
  std::unique_ptr<loss_state_t> loss;
  std::unique_ptr<darkness_state_t> darkness;
  std::unique_ptr<time_stop_state_t> time_stop;
  // The presentation's handle that keeps the time stopped (`act::time_stop_so` writes it). Kept
  // here rather than in the time-stop record so that a sub-order still to play never points into
  // a deleted record; the end of the time stop lets it go.
  std::shared_ptr<const void> time_stop_hold;
  std::int32_t last = 0;
  // Set once a long level word of the debug console was used: the short ones then work without
  // the debug key. Not saved.
  bool level_latch = false;

 private:
  std::int32_t mirrored_ = 0;
};

namespace test {

// The floor-wide states to set; a state left empty is off.
struct floor_effect_states_t {
  std::optional<alert_state_t> alert = std::nullopt;
  std::optional<alert_state_t> silence = std::nullopt;
  std::optional<loss_state_t> loss = std::nullopt;
  std::optional<darkness_state_t> darkness = std::nullopt;
  std::optional<time_stop_state_t> time_stop = std::nullopt;
};
// Replaces every floor-wide state record of `flags` by the given states.
void set_floor_effects(battle_flags_t& flags, const floor_effect_states_t& states);

}  // namespace test

}  // namespace tovrane::battle
