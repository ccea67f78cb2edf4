// The number an HP change shows: the real change, except that a change that empties or fills the
// HP (or one whose record asks for it) shows at least the amount asked for.
#pragma once

#include <cstdint>

#include "battle/act/views.h"

namespace tovrane::battle::act {

// The part of an HP change record the number is taken from (the HP pop-up order carries only it).
struct hp_shown_t {
  double before = 0.0;
  double after = 0.0;
  double max = 0.0;
  double change = 0.0;  // asked for: negative a blow, positive a heal
  bool show_requested = false;
};

// b, a, m and d (before, after, maximum, change) truncated to integers, then: with
// `show_requested`, min(d, -b) for a blow and max(d, m - b) for a heal; otherwise a blow shows
// a - b while HP is left (else min(d, -b)), a heal a - b while below the maximum (else
// max(d, m - b)), and no change a - b. NaN truncates to 0; the result saturates.
std::int32_t hp_change_clamp(const hp_shown_t& change);
std::int32_t hp_change_clamp(const hp_ex& change);

}  // namespace tovrane::battle::act
