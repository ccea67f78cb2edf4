// Effect playback on units: a btSingly record played on one or several targets becomes a play
// command whose effects are created when a chain reaches it. Each target's point is its grid
// rectangle's centre raised by the record's height (relative to the unit's height, absolute, or
// scattered around the centre toward the origin), and its scale follows the record (relative to
// the unit's size, absolute, or 1). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "battle/gameid.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/stratum/grid_types.h"

namespace tovrane::Interface {

// A unit's size as the effects see it: `size` scales them, `height` raises them; a NaN
// component is not known.
struct rs_volume_t {
  float size = 2.5f;
  float height = 7.5f;
};

// Fills the volume of a unit; false when it has none.
using size_predicate_t = std::function<bool(rs_volume_t&, gameid::UNIT_ID)>;

// The volume from the unit's figure (scale m1, width m2, height m3): size m1 m2 2^(1/4) / 4,
// height m1 m3 2^(3/4) / 2; false for a unit without figure or record.
size_predicate_t make_size_predicate(implement_t& owner);

// The record `singly_id` played on `count` targets: target i has the unit at byte offset
// i x `unit_stride` of `units` (null: unit 0 for every target) and the rectangle at
// i x `target_stride` of `targets`. `origin` (null: the target's own) is where the effect comes
// from. Without targets or record, an idle callback. The facade's `effect` plays a record on
// one unit with `make_size_predicate`.
callback_ptr play_effect(implement_t& owner, std::int32_t singly_id, const h_rect_t<int>* origin, std::size_t count,
                         const gameid::UNIT_ID* units, std::size_t unit_stride, const h_rect_t<int>* targets,
                         std::size_t target_stride, const size_predicate_t& predicate);

}  // namespace tovrane::Interface
