// The stored chance streams ("rdrp"): two generators with their streak memory, used by the
// battle's initial-item roll and saved with the game. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "data/state/tables/lazy.h"
#include "data/random/xorshift.h"

namespace tovrane::data {

// A chance stream: its own generator and the streak of equal outcomes.
struct chance_stream_t {
  Xorshift::xorshift_t<64> generator;
  bool last = false;
  std::int32_t streak = 0;
};
using rdrp_chances_t = std::array<chance_stream_t, 2>;
using rdrp_holder = lazy_t<rdrp_chances_t>;

rdrp_holder& rdrp_holder_global();
// The two streams, brought up to date on first use: freshly seeded, then what was stored.
rdrp_chances_t& rdrp_chances();

// Stored: for each stream in turn `last` (boolean), `streak` (signed), the state (unsigned 64).
// Reading takes up to three elements per stream in turn; `last` only from an element that
// converts to a boolean, the others keep their fresh values where an element does not convert.
template <> struct stored_form<rdrp_chances_t> {
  static void reset(rdrp_chances_t& table);
  static void read(rdrp_chances_t& table, const value_array& root);
  static void write(rdrp_chances_t& table, value_writer& root);
};

}  // namespace tovrane::data
