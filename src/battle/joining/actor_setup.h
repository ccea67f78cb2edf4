// What the battle system hands the presentation to show a unit or floor object: the kind of its
// actor, the look it starts with, and the commands that dress a new actor in the unit's state.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tovrane::info {
struct unitinf_t;
}
namespace tovrane::battle {
class system_t;
}
namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::joining {

// Appear modes: an actor made while the floor is set up, and one made during the battle.
inline constexpr std::int32_t appear_at_setup = 0;
inline constexpr std::int32_t appear_in_battle = 2;

// The model value that stands for "the record's own id".
inline constexpr std::int32_t own_model = 0x21FFFFFF;

// The kind of a unit's actor: 13 the player, 12 an ally, 9 to 11 a leader by the size class of
// its look, 8 an enemy of the second form bit, 6 or 7 another enemy by its record's blocking bit,
// 0 anything else.
std::int32_t unit_actor_kind(std::uint32_t type, const info::unitinf_t* record, std::int32_t size_class);
// The kind of a floor object's actor by its record: 2 an item, 5 a marked object, 1, 4, 3 for
// kinds 3, 4, 5, else 0.
std::int32_t lower_actor_kind(const info::unitinf_t* record);

// The look a unit's figure starts with: the model and its size and veil factors.
struct actor_look_t {
  std::int32_t model = 0;
  float size_factor = 1.0f;
  float veil_factor = 1.0f;
};
actor_look_t unit_actor_look(const unit::unit_t& unit);

// One command of a new unit actor's dressing, in the order they are chained.
struct dress_step_t {
  enum kind_t : std::uint8_t { cockpit, conditions, aura, footer_gauge, model_part, sight };
  kind_t kind = footer_gauge;
  std::int32_t slot = 0;   // model parts
  std::int32_t model = 0;  // model parts
  bool operator==(const dress_step_t&) const = default;
};
// The dressing of a unit's new actor in `mode`.
std::vector<dress_step_t> plan_unit_dressing(system_t& system, unit::unit_t& unit, std::int32_t mode);

// The HP an enemy carried over from the previous floor shows: what the carried-enemy table keeps
// for its id, else `own`.
double carried_enemy_hp(std::int32_t id, double own);

}  // namespace tovrane::battle::joining

namespace tovrane::battle::joining {

// The seed of a unit summoned at `position`: each word of the floor seed rotated left, word 0 by
// (x ^ y) & 31, word 1 by x & 31, word 2 by y & 31, word 3 by (x + y) & 31, of the coordinates'
// low bytes.
std::array<std::uint32_t, 4> summon_seed(const std::array<std::uint32_t, 4>& floor_seed, std::int32_t x,
                                         std::int32_t y);
// The first kind-49 passive of the record's id that names an existing unit record, or null.
const info::unitinf_t* mutant_substitute(const info::unitinf_t& record);
// The record a summon makes: for a mutant of a record with bit 1 of byte 73, its substitutes
// followed (at most 16 steps); else the record itself.
const info::unitinf_t* mutant_record(const info::unitinf_t& record, bool mutant);
// The death-motion time after a motion of `length`: NaN or infinite lengths change nothing; a
// NaN or infinite time takes the length; else the larger.
double longer_death_motion(double time, double length);

}  // namespace tovrane::battle::joining
