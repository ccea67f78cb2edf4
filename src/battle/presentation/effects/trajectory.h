// Effects laid out between an origin and its targets from the "btEffect" table: the timing of a
// definition (its delay and three later times, delayed per cell when the record asks), the
// trajectories from the origin to the targets (computed when the command is made), the record
// the command carries and its launch, which creates one effect (or the white flash, a flying
// item picture or a flying ball) per trajectory when the chain reaches the command. Exactly one
// trajectory of a launch sounds at normal volume. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/gameid.h"
#include "battle/stratum/grid_types.h"
#include "effect/factory/effect_request.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::Interface {

struct interface_t;
class implement_t;
class callback_t;
struct effectinf_t;

// Where an effect comes from: the origin's grid rectangle, its unit's race (the key of its look)
// and the unit's two status flag bytes.
struct effect_origin_t {
  h_rect_t<int> rect{stratum::grid_none, stratum::grid_none, stratum::grid_none + 1, stratum::grid_none + 1};
  gameid::RACE_ID race{};
  std::array<std::uint8_t, 2> status{};
};

// Seconds: the delay, then three later times, the last of them the time by which it has ended.
struct effect_timing_t {
  double delay = 0.0, time1 = 0.0, time2 = 0.0, time3 = 0.0;
};

// A pair of world points: the start (origin side), then the end (target side).
struct trajectory_t {
  D3DXVECTOR3 start, end;
};

using trajectory_provider_t = std::function<std::vector<trajectory_t>()>;
// Moves the origin-side point of a trajectory when the command runs.
using trajectory_adjust_t = std::function<void(D3DXVECTOR3&)>;

// The timing of definition `effect_def_id` for an effect from `origin` to `target` (grid units):
// four zeros without a record; with `flags0` bit 0 the record's delay counts per cell between
// the origin's centre and the target and is added to every later time.
effect_timing_t effect_timing(std::int32_t effect_def_id, const effect_origin_t& origin,
                              const stratum::grid_fpoint& target);

// The target of `targets` nearest to the origin's centre (the first of equals), or the centre
// itself when there is none. Null entries are not set points.
stratum::grid_fpoint nearest_target(const effect_origin_t& origin,
                                    const std::vector<const stratum::grid_fpoint*>& targets);

// The base angle of a trajectory in grid units: toward the target when it is more than 0.1 cells
// away and not in place, else the angle of the facing `direction` (NaN for no direction).
float trajectory_base_angle(const stratum::grid_fpoint& from, const stratum::grid_fpoint& to, bool in_place,
                            std::int32_t direction);
// The angle of a facing direction as an effect sees it: atan2(dy, dx) + pi / 2 of its grid
// step; NaN for no direction.
float facing_angle(std::int32_t direction);

// The trajectories of `record` from the origin: one in place with `flags0` bit 4, else one per
// target of the list `flags1` chooses (bit 4 the cells, bit 5 the alternative points, else the
// points), with the record's offsets, heights, square rule and swap.
std::vector<trajectory_t> build_trajectories(const effectinf_t& record, const effect_origin_t& origin,
                                             std::int32_t direction,
                                             const std::vector<const stratum::grid_fpoint*>& targets,
                                             const std::vector<const stratum::grid_fpoint*>& alt_targets,
                                             const std::vector<horizontal_t<int>>& cells);

// What the trajectory command carries.
struct trajectory_record_t {
  const effectinf_t* record = nullptr;
  EffectRequest request;      // the record's effect with the first and second values
  float height = 0.0f;        // added to both points
  float scale = 1.0f;         // the record's scale (times the origin's width when it asks)
  float default_angle = 0.0f;  // the facing's angle, for trajectories without a direction
  float angle_offset = 0.0f;
  const interface_t* facade = nullptr;
  effect_origin_t origin;
  trajectory_provider_t provider;

  // Asks the provider for the trajectories and launches them, one of them with its sound.
  void launch() const;
  // Creates what one trajectory shows, from a copy of the request.
  void launch_one(const trajectory_t& trajectory) const;
};

// The player unit's id as the trajectory values use it: 0 without a battle system or a player.
std::int32_t trajectory_player_id(const interface_t* facade);
// The record's first and second values as the request carries them, given the player's id and
// the timing.
void set_trajectory_values(EffectRequest& request, const effectinf_t& record, std::int32_t player_id,
                           const effect_timing_t& timing);
// The command record of `record` (without its provider).
trajectory_record_t make_trajectory_record(const effectinf_t& record, const interface_t& facade,
                                           const effect_origin_t& origin, std::int32_t direction,
                                           const effect_timing_t& timing);

// A callback that launches the record's trajectories when the chain reaches it.
std::shared_ptr<callback_t> make_trajectory_callback(implement_t& owner, trajectory_record_t record);

}  // namespace tovrane::Interface
