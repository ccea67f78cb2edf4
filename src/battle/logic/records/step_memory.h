// The step memories a computer controller holds: the side step and the back step away from a
// unit of the player's side. Here only their records, keys and passives; the enemy turn
// prepares, rolls and releases them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

// One step memory: the key of the step kind's shared generator, the passive kind that enables
// the step, and the unit's step data (built from its passives when first needed).
class bs_step_t {
 public:
  // What one unit's memory keeps between attempts.
  struct data_t {
    virtual ~data_t() = default;
    std::int32_t turn = -1;                // enemy turn counter value of the last attempt
    std::weak_ptr<unit::unit_t> choice;    // the unit the step was decided against
    double chance = 0.0;                   // the largest chance of the unit's passives of `passive`
    bool armed = false;                    // a choice was made in the current attempt
  };

  bs_step_t(std::int32_t key, std::int32_t passive) : key(key), passive(passive) {}
  virtual ~bs_step_t() = default;
  bs_step_t(const bs_step_t&) = delete;
  bs_step_t& operator=(const bs_step_t&) = delete;

  bool needs_prepare = true;  // `data` must be (re)built before use
  std::unique_ptr<data_t> data;
  std::int32_t key = 0;
  std::int32_t passive = 0;
};

// Stepping aside within a room (shared generator key 1, passive 157).
class side_step_t : public bs_step_t {
 public:
  struct data_t : bs_step_t::data_t {};
  side_step_t() : bs_step_t(1, 157) {}
};

// Stepping back from an adjacent unit (shared generator key 0, passive 158).
class back_step_t : public bs_step_t {
 public:
  struct data_t : bs_step_t::data_t {
    std::vector<std::int32_t> blocking_conditions;  // ascending, distinct
    bool scan_pending = false;  // the party-side adjacency scan is still due in this attempt
  };
  back_step_t() : bs_step_t(0, 158) {}
};

}  // namespace tovrane::battle::logic
