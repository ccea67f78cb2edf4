// A chance test that remembers its last outcome and how often it repeated, and breaks long
// runs of equal outcomes (the item rules hold one, the floor generator another).
#pragma once

#include <cstdint>

#include "data/random/xorshift.h"

namespace tovrane::data {

struct streak_chance_t {
  bool last = false;
  std::int32_t streak = 0;  // how many times in a row `last` came out

  // True with probability `p`, nudged by the streak remap: a run long enough for its band is
  // broken without a draw. p <= 0 is always false, p >= 1 always true.
  bool test(Xorshift::xorshift_t<64>& generator, double p);
};

}  // namespace tovrane::data
