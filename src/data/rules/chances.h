// Chances drawn by the game rules from the battle configuration: Bernoulli trials, the
// weighted choice among configured values and the chance that falls off with a count. Each
// draw steps the caller's generator; main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "data/random/xorshift.h"

namespace tovrane::data {

// True for p >= 1 and false for p <= 0 (or NaN), both without a draw; else p > a uniform draw.
bool bernoulli_trial(Xorshift::xorshift_t<32>& generator, double p);
// The same on the first or (`second`) the second of two generators held side by side.
bool bernoulli_trial_of(std::array<Xorshift::xorshift_t<32>, 2>& pair, double p, bool second);

// The value of a weighted pick among the configured candidates: {entry 128 + 2k, entry
// 129 + 2k}, k 0-7, or with `second_table` {146 + 2k, 147 + 2k}, k 0-3; a value absent or 0
// is no candidate. 0 without a draw when there is none.
std::int32_t config_choice(Xorshift::xorshift_t<64>& generator, bool second_table);

// A trial with probability 1 / h^(n + 1), where the base h runs linearly with `count` from
// entry 124 (at count entry 122) to entry 125 (at count entry 123) and stays between them.
bool falling_chance_trial(Xorshift::xorshift_t<32>& generator, std::int32_t n, std::int32_t count);
// The base h of that trial.
double falling_chance_base(std::int32_t count);

}  // namespace tovrane::data
