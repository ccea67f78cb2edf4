// Motion definitions: how an action looks on screen. The data file "btMotion" holds, per action
// id and per kind of acting unit (variant 0 for every kind without its own), an animation name
// and timed lists of motion parts. Playing an action looks its motion up, lets the parts adjust
// the timing record, then emits the lists that fit the action's outcome onto its two tracks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

#include "battle/act/motion/parts.h"
#include "tlib/text/basic_string.h"

namespace tovrane::battle::act {

class act_batch_t;
class action_t;
class play_context_t;
struct timing_t;

// Timing marks of a motion entry: each names a moment of the action's timing record.
inline constexpr std::uint32_t mark_start = 0x100;      // the action's start (time 0)
inline constexpr std::uint32_t mark_moment1 = 0x200;
inline constexpr std::uint32_t mark_moment3 = 0x400;
inline constexpr std::uint32_t mark_moment4 = 0x800;
inline constexpr std::uint32_t mark_moment5 = 0x1000;
inline constexpr std::uint32_t mark_bits = 0x1F00;      // none of them: counted from moment 6

struct motion_t {
  string_t name;  // the acting unit's animation; empty for none
  std::uint32_t end_flags = 0;
  double end_time = 0.0;
  std::uint32_t end_mark = 0;
  part_list_t parts;
  part_list_t parts_effective;
  part_list_t parts_missed;
  part_list_t parts_untargeted;
  part_list_t parts_moved;
  part_list_t parts_unmoved;
  bool needs_prepare = false;     // some part adjusts the timing record
  bool has_valets_flash = false;  // some part flashes the allies
  std::int32_t options = 0;       // bit 0 read by the blow
  bool shows_damage = false;      // some part shows the damage reaction
};

// Motions by (action id, variant).
using motion_map_t = std::map<std::pair<std::int32_t, std::int32_t>, motion_t>;

// Reads a "btMotion" document; anything that is not a tagged document with an object at its
// root gives an empty map. A mark entry with two or more mark bits is logged and skipped with
// every entry under it.
motion_map_t read_motions(const std::uint8_t* bytes, std::size_t size);
// The process-wide motions, read from "btMotion" on the first call and kept to the end.
const motion_map_t& load_motions();
// The motion of (id, variant) when `variant` is not 0 and it exists, else that of (id, 0), else
// null.
const motion_t* find_motion(std::int32_t id, std::int32_t variant);

// Seconds from the action's start of a part group under `mark` at `time`: the moment of the
// lowest mark bit plus `time` (moment 6 without a mark bit).
double motion_time(const timing_t& timing, std::uint32_t mark, double time);
// The lists an action plays, in order: the main list, the one of its outcome (effective,
// untargeted or missed), and the one of its user's movement (moved or unmoved).
std::array<const part_list_t*, 3> chosen_lists(const motion_t& motion, const action_t& action);
// The parts' adjustments of the timing record (only when some part asks), then the motion's end.
void prepare_motion(const motion_t& motion, act_batch_t& batch, const action_t& action, timing_t& timing);
// Emits the chosen lists onto the action's two tracks.
void play_motion(const motion_t& motion, play_context_t& ctx, act_batch_t& batch, action_t& action, timing_t& timing,
                 bool companion);
// Emits one list: groups at one absolute time share the tracks' wait node of that time; groups at
// 0 or before hang off the tracks' bases.
void emit_part_list(const part_list_t& list, play_context_t& ctx, Interface::interface_t& iface, action_t& action,
                    timing_t& timing, const motion_t& motion, bool companion);

namespace test {
// Replaces the process-wide motions (the next `load_motions` reads nothing); empty to reload.
void set_motions(motion_map_t motions);
void reset_motions();
}  // namespace test

}  // namespace tovrane::battle::act
