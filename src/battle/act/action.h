// The action order: the record of one unit's action as the battle logic fills it and the action
// builder plays it, its special-staging records, its death records, and the context the builder
// hands to everything it plays (`play_context_t`: the two command tracks).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/act/order.h"
#include "battle/act/suborder.h"
#include "battle/act/views.h"
#include "battle/presentation/chains/timeline.h"
#include "battle/stratum/grid_types.h"
#include "data/info/skill_records.h"
#include "tlib/text/basic_string.h"

namespace tovrane::Interface {
class warp_t;
}

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::act {

// The user's leap to its target before the action.
struct approach_record_t {
  gameid::UNIT_ID unit = gameid::UNIT_NONE;  // the unit that leaps: the acting unit
  float distance = 0.0f;                     // cells (read by the timing)
  horizontal_t<int> start_cell{};
  horizontal_t<int> target_cell{};
  horizontal_t<int> end_cell{};  // where the figure is put down (kind 0)
  std::shared_ptr<void> held;    // kept alive until the leap begins
  float height = 0.0f;           // the arc's peak; 0.01 or less a flat leap
  float seconds_per_cell = 0.0f;  // (read by the timing)
  double reach = 1.0;            // the share of the arc the figure completes
  std::int32_t kind = 0;         // 0 put down, 3 lands with a sound and is erased, else erased
  bool blur = false;             // fading copies behind the figure
  wstring_t log_text;            // shown once the figure has come down
};

// One figure that flies out of the fall's centre and lands on a cell of its own.
struct discard_record_t {
  discard_record_t() = default;
  // A dropped item (0, 0) or piece of equipment (1, 1): lands with "sc033" and stays.
  discard_record_t(gameid::UNIT_ID unit, horizontal_t<int> cell, std::int32_t late, std::int32_t high,
                   const std::weak_ptr<void>& wait_for, std::shared_ptr<void>&& held);

  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  std::int32_t late = 0;  // 1: the flight starts at moment 3, else at moment 2
  std::int32_t high = 0;  // 1: the longer and higher flight
  std::weak_ptr<void> wait_for;
  std::shared_ptr<void> held;  // kept alive until the flight begins
  horizontal_t<int> cell{unset_word, unset_word};
  std::int32_t kind = 0;
  wstring_t log_text;
};

// Figures flying out of one point: dropped items or pieces.
struct fall_record_t {
  std::vector<discard_record_t> entries;
  stratum::grid_fpoint centre{0.0f, 0.0f};
};

// The ids of the items whose pictures pop up, in order.
using item_pop_record_t = std::vector<std::int32_t>;

// A thrown object's flight as the battle logic works it out: from the start cell toward the end
// cell, landing on the landing cell after `bounces` bounces.
struct throw_record_t {
  std::int32_t object = 0;
  float direction = 0.0f;  // radians
  horizontal_t<int> start_cell{};
  horizontal_t<int> end_cell{};
  horizontal_t<int> landing_cell{};
  std::shared_ptr<void> held;  // the request's reference, kept until the flight has played
  float value_a = 0.0f;        // two values of the thrown item's record
  float value_b = 0.0f;
  double ratio = 1.0;  // the share of the full range flown, at most 1.0
  std::int32_t bounces = 0;
  bool passive = false;  // the thrower holds passive 0x80
  wstring_t text;
};

// A used item's flight as the action resolver records it: from the start cell toward the landing
// cell, ending on the final cell with its outcome.
struct flight_record_t {
  enum outcome_t : std::int32_t { landed = 0, hit_unit = 1, no_cell = 2, broke = 3 };

  std::int32_t object = 0;  // the floor item's id
  float distance = 0.0f;    // from the user's centre point to the landing point
  horizontal_t<int> start_cell{};
  horizontal_t<int> landing_cell{};
  horizontal_t<int> final_cell{};
  std::shared_ptr<void> handle;  // the request's item handle
  float first_speed = 0.0f;
  float second_speed = 0.0f;
  double time = 1.0;  // the share of the throw range flown, at most 1.0
  std::int32_t outcome = landed;
  bool passive = false;  // the thrower holds passive 128
  std::vector<wstring_t> lines;  // shown with the flight
};

// A unit the action puts down (filled by the builder).
struct death_record_t {
  unit_t* view = nullptr;
  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  std::int32_t kind = 0;
  const info::unitinf_t* master_record = nullptr;
  h_rect_t<int> area{};
  std::uint32_t display = 0;
  act::doa doa = doa_alive;
  std::int32_t dead_value = 0;
  act::dead_reason dead_reason = dead_reason_kill;
  bool repeat = false;
  std::shared_ptr<const void> shared;  // the acting unit's record only
};

// A further unit the action shows: its view, whether it takes the camera's focus and its area.
struct extra_entry_t {
  unit_t view;
  bool flag = false;
  h_rect_t<int> area{};
};

class action_t : public busiable_t {
 public:
  action_t();
  ~action_t() override;

  // Hands the whole work to the action builder.
  void run(act_batch_t& batch) override;

  // The focus starts on the player (none: id 0 and an unset area); the camera stops following
  // the action when it frames the camera, the skill frames the user or ends on the camera, and
  // the player holds passive 29. Reads `user` and `skill`, which are set first.
  void take_player(battle::unit::unit_t* player);

  // The skill record's flags the builder reads.
  bool keep_input() const { return skill_bit(0x4D, 0x10); }
  bool pre_voice() const { return skill_bit(0x50, 0x80); }
  bool pre_effect_b() const { return skill_bit(0x51, 0x10); }
  bool player_camera() const { return skill_bit(0x51, 0x04); }
  bool own_camera() const { return skill_bit(0x52, 0x04); }
  bool radar_clear() const { return skill_bit(0x52, 0x08); }
  bool pre_effect_a() const { return skill_bit(0x54, 0x01); }
  bool mode_4() const { return skill_bit(0x54, 0x10); }
  bool pre_effect_b2() const { return skill_bit(0x55, 0x01); }
  bool no_pre_effect() const { return skill_bit(0x55, 0x02); }
  bool pre_effect_a2() const { return skill_bit(0x55, 0x04); }
  bool track_stride() const { return skill_bit(0x55, 0x08); }
  bool frame_user() const { return skill_bit(0x56, 0x02); }
  bool end_camera() const { return skill_bit(0x56, 0x04); }
  bool no_pre() const { return skill_bit(0x56, 0x08); }
  bool end_regard() const { return skill_bit(0x57, 0x08); }
  bool frame_all() const { return skill_bit(0x57, 0x20); }

  battle::system_t* system = nullptr;
  gameid::UNIT_ID focus_unit = gameid::UNIT_NONE;
  h_rect_t<int> focus_area = unset_area;
  const h_rect_t<int>* focus_area_ref = &focus_area;
  std::uint64_t serial = 0;  // the action serial when it was made
  info::skillinf_t skill{};
  std::int32_t value = 0;    // of the skill use, handed in by the resolver
  std::uint8_t use_flag = 0;  // of the skill use, handed in by the resolver
  user_t user;
  std::vector<subject_t> subjects;
  std::map<gameid::UNIT_ID, extra_entry_t> extras;
  std::vector<subject_t*> effective;  // result 2 or more and not excluded (filled by the builder)
  std::vector<subject_t*> missed;     // the others with `missed_flag` (filled by the builder)
  std::vector<death_record_t> deaths;  // filled by the builder
  std::vector<gameid::UNIT_ID> valets;  // the companions alive when the action was made
  std::map<gameid::UNIT_ID, unit_t> followers;  // figures that move with the user's move
  std::shared_ptr<Interface::warp_t> warp;
  std::int32_t motion_id = 0;
  h_rect_t<int> user_area{};  // the user's area when the action was made
  std::int32_t result = 0;    // 0 to 3; 2 or more: it took effect
  std::int32_t direction = 8;  // 0 to 7; 8 and above none
  h_rect_t<int> target_area = unset_area;
  // The focus the resolver chose: `target_area` is its rectangle, these its cells.
  std::vector<horizontal_t<int>> focus_cells;
  bool given_target = false;  // aimed at one given object, without a target evaluation
  std::vector<gameid::UNIT_ID> causing_units;  // the units whose doing felled the user
  bool action_flag = false;  // the constructor's flag argument
  std::vector<std::unique_ptr<suborder_t>> suborders;
  double extra_hold = 0.0;  // seconds the battle input is held beyond the action
  std::set<std::int32_t> cell_filter;
  std::array<std::int32_t, 2> log_key{};  // low and high half of the log lines' key
  bool force_voice = false;
  bool camera_follow = true;
  bool numbers_at_user = false;
  bool hits_at_user = false;  // every hit mark at the user's place
  std::uint8_t user_flag = 0;  // the user record's flag byte handed to effects
  std::uint32_t flag_word = 0;  // bit 1: moment 5 may lie beyond moment 6
  std::vector<horizontal_t<int>> effect_extra;  // the extra block handed to effects
  std::map<std::int32_t, std::int32_t> items;    // item entries shown with "ef228"
  std::vector<std::int32_t> preloads;           // presentation records read ahead
  const info::skillinf_t* item_record = nullptr;  // the item's skill row when an item is used
  std::unique_ptr<approach_record_t> approach_record;
  std::unique_ptr<fall_record_t> fall_record;
  std::unique_ptr<item_pop_record_t> item_pop_record;
  std::unique_ptr<throw_record_t> throw_record;  // a throw's flight (an earlier one is replaced)
  // The master ids of the units the action called onto the floor, in order; made on first use.
  std::unique_ptr<std::vector<std::int32_t>> called_kinds;
  std::vector<flight_record_t> flights;         // the used items' flights, in order
  // The ids of the items the action used up; made on first use.
  std::unique_ptr<std::vector<std::int32_t>> consumed_items;
  std::set<gameid::UNIT_ID> nullified_units;  // units whose nullification line was made
  double healing_total = 0.0;  // HP the action gave back to its user
  bool line_flag = true;       // the effects log their lines
  bool attack_evaded = false;  // an attack of the action was evaded
  // Units already announced by a line of the action: (unit id, cell x, cell y).
  std::set<std::array<std::int32_t, 3>> announced_units;

 private:
  bool skill_bit(std::size_t offset, std::uint8_t mask) const { return (skill.bytes[offset] & mask) != 0; }
};

// One command track of an action: a cache of wait nodes by exact time after its base node.
struct track_t {
  std::map<double, Interface::node_handle_t> waits;
  Interface::interface_t* iface = nullptr;
  Interface::node_handle_t start;
};

// The two command tracks of a playing action: A at the action's start node, B a chain of its own
// in the root container that goes on once A's start has been reached.
class play_context_t {
 public:
  play_context_t(Interface::interface_t& iface, Interface::node_handle_t start);

  // The wait node of `seconds` after the track's base, made on first request.
  Interface::node_handle_t& wait(track_t& track, double seconds);
  // Moves both bases on by a wait of `seconds` and empties both caches.
  void advance(double seconds);

  track_t a;
  track_t b;
};

// The running number of warping actions: stored into the action's warp, then counted on; an
// action without warp starts it again at 0.
std::int32_t& warp_sequence();
void number_warp(action_t& action);

// The action builder: builds every command chain of the action and answers track A's base.
Interface::node_handle_t build_action(action_t& action, act_batch_t& batch);

}  // namespace tovrane::battle::act
