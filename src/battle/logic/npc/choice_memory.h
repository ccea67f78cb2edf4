// The fire-or-hold roll of a computer-controlled unit: a weighted pick that remembers the value it
// recorded last and how many times in a row (`choice_memory_t`, held by the controller), and sets
// an unlikely repeat aside for one second draw.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/records/logic_types.h"
#include "data/random/xorshift.h"

namespace tovrane::battle::logic {

struct choice_option_t {
  double weight = 0.0;
  std::uint8_t value = 0;
};

// A new memory: last value 0, streak 0.
std::unique_ptr<choice_memory_t> make_choice_memory();
// The same value again lengthens the streak; another starts a streak of 1. Returns the value.
std::uint8_t record_choice(choice_memory_t& memory, std::uint8_t value);
// Options of weight 0 or less go; none left gives `fallback` (memory untouched); one is recorded.
// Otherwise the caller's generator moves exactly one step and every draw comes from its copy: the
// options sorted by weight, then value, descending; a walk below canonical x (total, just below).
// A pick repeating the remembered value with a share below one half that the streak bands set
// aside is replaced by a second draw over the options of other values (none: `fallback`, nothing
// recorded). The options are reordered and shortened.
std::uint8_t pick_with_memory(choice_memory_t& memory, Xorshift::xorshift_t<64>& generator,
                              std::vector<choice_option_t>& options, std::uint8_t fallback);

}  // namespace tovrane::battle::logic
