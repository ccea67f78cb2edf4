// The battle's flag record: four mask sources and extra masks by key, OR-ed into one combined
// mask that the unit rules and the battle logic read; the effect records of the battle logic;
// and `mirrored`, which game variable 25 follows.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "data/info/floor_records.h"
#include "tlib/noncopyable.h"

namespace tovrane::battle {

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
  std::uint32_t* source4 = nullptr;
  std::uint32_t* combined_ptr = nullptr;
  std::uint8_t open = 0;
  std::unique_ptr<std::uint64_t> effect_a;
  // When set, every unit without the object bit receives the passives of condition 0x2400002F.
  std::unique_ptr<std::uint64_t> floor_condition;
  std::unique_ptr<std::uint64_t> effect_b;
  std::unique_ptr<std::uint64_t> effect_c;
  std::unique_ptr<held_effect_t> effect_d;  // while set, enemies are refused movement
  std::int32_t last = 0;

 private:
  std::int32_t mirrored_ = 0;
};

}  // namespace tovrane::battle
