// The named streams of the dungeon state over its stored seed fields.
#include "data/state/tables/floor_streams.h"

#include <type_traits>

namespace tovrane::data {
namespace {

// A stream is its one 32-bit state word: a seed field can be seen as one.
static_assert(std::is_standard_layout_v<floor_stream_t> && sizeof(floor_stream_t) == sizeof(std::uint32_t) &&
              alignof(floor_stream_t) == alignof(std::uint32_t));

using S = floor_state_t;

constexpr std::uint32_t S::*kStreamFields[floor_stream_count] = {
    &S::gen_a,  &S::gen_b,  &S::seed_c, &S::seed_d, &S::seed_e, &S::seed_f, &S::seed_g,
    &S::seed_h, &S::seed_i, &S::seed_j, &S::seed_k, &S::seed_l, &S::seed_m, &S::seed_n,
    &S::seed_o, &S::seed_p, &S::seed_q, &S::seed_r, &S::seed_s, &S::seed_t, &S::seed_u,
    &S::seed_v, &S::seed_w, &S::seed_x, &S::seed_y, &S::seed_z, &S::seed_ab, &S::seed_b};

}  // namespace

std::uint32_t floor_state_t::*floor_stream_field(const floor_stream stream) {
  return kStreamFields[static_cast<std::size_t>(stream)];
}

floor_stream_t& floor_stream_of(floor_state_t& state, const floor_stream stream) {
  return reinterpret_cast<floor_stream_t&>(state.*floor_stream_field(stream));
}

floor_stream_t& floor_stream_for_change(const floor_stream stream) {
  return floor_stream_of(floor_state_for_change(battle_state()), stream);
}

std::optional<floor_stream_t>& on_hit_generator(const bool party) {
  floor_state_t& state = floor_state_for_change(battle_state());
  return party ? state.opt_gen_a : state.opt_gen_b;
}

}  // namespace tovrane::data
