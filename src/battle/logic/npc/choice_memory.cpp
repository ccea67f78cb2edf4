/*
 * Draws one value from weighted options while discouraging long runs of the same value. The pick
 * first strips options that cannot win, then sorts the rest and walks their weights with a number
 * drawn from a copy of the generator. An unlikely repeat may be removed and the walk run again on
 * the same copy. Values taken from the options pass through the recorder, so the streak tested by
 * the next call is current; a fallback leaves it alone.
 */
#include "battle/logic/npc/choice_memory.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/logic/draws/draws.h"
#include "core/services/streak_remap.h"
#include "data/random/xorshift_draws.h"

namespace tovrane::battle::logic {
namespace {

double total_weight(const std::vector<choice_option_t>& options) {
  double total = 0.0;
  for (const choice_option_t& option : options) total += option.weight;
  return total;
}

// The walk below r = canonical x (largest double below the total); the last option when it ends.
const choice_option_t& walk_options(const std::vector<choice_option_t>& options, Xorshift::xorshift_t<64>& copy,
                                    double total) {
  // Weights 3 and 1 with x = 0.8 give r just under 3.2: 3 is not above it, r falls to 0.2, and the
  // second option wins.
  double r = Xorshift::xorshift64_canonical(copy) * std::nextafter(total, -std::numeric_limits<double>::infinity());
  for (const choice_option_t& option : options) {
    if (option.weight > r) return option;
    r -= option.weight;
  }
  // Repeated subtraction can round r up to the last weight, so the walk may run out; the list must
  // not be empty here.
  return options.back();
}

}  // namespace

std::unique_ptr<choice_memory_t> make_choice_memory() { return std::make_unique<choice_memory_t>(); }

std::uint8_t record_choice(choice_memory_t& memory, const std::uint8_t value) {
  if (value == memory.last_value) {
    ++memory.streak;
  } else {
    memory.last_value = value;
    memory.streak = 1;
  }
  return value;
}

std::uint8_t pick_with_memory(choice_memory_t& memory, Xorshift::xorshift_t<64>& generator,
                              std::vector<choice_option_t>& options, const std::uint8_t fallback) {
  // The negated comparison also removes NaN weights, which would break the sort and the total.
  options.erase(std::remove_if(options.begin(), options.end(),
                               [](const choice_option_t& option) { return !(option.weight > 0.0); }),
                options.end());
  if (options.empty()) return fallback;
  if (options.size() == 1) return record_choice(memory, options.front().value);

  Xorshift::xorshift_t<64> copy = draw_copy(generator);
  std::stable_sort(options.begin(), options.end(), [](const choice_option_t& a, const choice_option_t& b) {
    return a.weight != b.weight ? a.weight > b.weight : a.value > b.value;
  });
  double total = total_weight(options);
  // Held by value, because the erase below moves the elements a reference would point to.
  const choice_option_t picked = walk_options(options, copy, total);

  double share = picked.weight / total;
  // A new memory already holds value 0, so the streak test keeps a first 0 from counting as a
  // repeat.
  if (memory.streak != 0 && picked.value == memory.last_value && share < 0.5 &&
      core::remap_streak_chance(share, static_cast<std::uint32_t>(memory.streak))) {
    options.erase(std::remove_if(options.begin(), options.end(),
                                 [&picked](const choice_option_t& option) { return option.value == picked.value; }),
                  options.end());
    // Every option carried the set-aside value: nothing to draw from.
    if (options.empty()) return fallback;
    total = total_weight(options);
    return record_choice(memory, walk_options(options, copy, total).value);
  }
  return record_choice(memory, picked.value);
}

}  // namespace tovrane::battle::logic
