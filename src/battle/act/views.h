// The act unit views: value copies of what playback needs of a battle unit, taken when the logic
// records an order, so that the screen shows the battle as it was decided. They are copied into
// orders, suborders and actions and outlive the units they come from. Also the HP change record
// `hp_ex`, the pile and resource records, and the pile entry `pileup_t`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "battle/gameid.h"
#include "battle/presentation/actor/actor.h"
#include "battle/presentation/chains/timeline.h"
#include "battle/stratum/grid_types.h"
#include "data/info/unit_records.h"
#include "tlib/text/basic_string.h"

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::act {

class action_t;
class play_context_t;
class pileup_t;
struct timing_t;

// A view's state: 0 alive; a non-zero value makes a death record; `doa_gone` is a unit gone at once.
enum doa : std::int32_t { doa_alive = 0, doa_felled = 1, doa_gone = std::numeric_limits<std::int32_t>::min() };
// The reason handed to the death staging; 0 a kill.
enum dead_reason : std::int32_t { dead_reason_kill = 0 };

// 32-bit words that are not set.
inline constexpr std::int32_t unset_word = std::numeric_limits<std::int32_t>::min();
inline constexpr h_rect_t<int> unset_area = {unset_word, unset_word, unset_word, unset_word};

// The HP change of one unit in one step: the figure shows `before` -> `after` once per step,
// whatever the number of hits.
struct hp_ex {
  double before = std::numeric_limits<double>::quiet_NaN();  // set only while it is NaN
  double after = 0.0;
  double max = 0.0;
  double change = 0.0;          // the running total of the changes
  bool show_requested = false;  // show the requested amount rather than the real change
  std::int32_t tag = 0;         // handed on to the footer's HP update
};

// The HP change and identity of one unit caught in a pile (made by the battle logic).
struct pile_record_t {
  hp_ex hp;
  std::weak_ptr<pileup_t> entry;  // the pile entry whose `time` places this record's display
  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  std::int32_t kind = 0;
  const info::unitinf_t* master_record = nullptr;
  std::uint32_t display = 0;
  h_rect_t<int> area_before{};
  h_rect_t<int> area_after{};
  std::int32_t direction = 0;  // 0 to 7: where the unit was pushed
  act::doa doa = doa_alive;
  std::int32_t dead_value = 0;
  horizontal_t<int> cell{};  // the blow's collision cell
  bool anchored = false;     // the unit stays where it is while it is hit (it met a wall or a fixed unit)
  bool struck = false;       // the unit ran into something
  bool dying = false;        // the unit's dying test after the change
  std::optional<std::vector<std::int32_t>> conditions;  // the unit's condition ids when the hit released some
};

// The resources a subject spent or gained: a consumed entry and a TP entry (a presence word,
// `unset_word` for none, then two values) and a DP entry (a presence word and one value).
struct resource_record_t {
  struct pair_entry_t {
    std::int32_t present = unset_word;
    std::int32_t first = 0;
    std::int32_t second = 0;
    std::int32_t spare = 0;
  };
  struct single_entry_t {
    std::int32_t present = unset_word;
    std::int32_t value = 0;
  };
  pair_entry_t consumed;
  pair_entry_t tp;  // from the fifth word
  single_entry_t dp;  // from the ninth word
};
static_assert(sizeof(resource_record_t) == 40);
static_assert(offsetof(resource_record_t, tp) == 16 && offsetof(resource_record_t, dp) == 32);

// A unit travelling with a view's unit: its area before and after the action.
struct attached_areas_t {
  h_rect_t<int> area_before{};
  h_rect_t<int> area_after{};
};

namespace detail {

// What every view copies from the battle unit.
class pre_unit_t {
 public:
  pre_unit_t() = default;
  explicit pre_unit_t(const battle::unit::unit_t& from);
  pre_unit_t(const pre_unit_t&) = default;
  pre_unit_t& operator=(const pre_unit_t&) = default;
  virtual ~pre_unit_t();

  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  std::int32_t kind = 0;  // the first field of the master record: the motion variant
  const info::unitinf_t* master_record = nullptr;
  std::uint32_t display = 0;  // mask 0x01 the player, 0x02 an ally with a gauge
  bool silenced = false;      // condition 0x24000005: the unit says no voices
  bool stopped = false;       // the unit's stop test
  bool stopped_copy = false;  // the same, for the orders
  bool visibility_decided = false;  // set once a show or hide order decided `stopped` (hidden)
  bool state_flag = false;
  bool spare_flag2 = false;
  bool free = false;  // (state flag or stopped) and no held object
  bool spare_flag3 = false;
};

}  // namespace detail

class pre_unit_t : public detail::pre_unit_t {
 public:
  pre_unit_t() = default;
  explicit pre_unit_t(const battle::unit::unit_t& from);
  pre_unit_t(const pre_unit_t&) = default;
  pre_unit_t& operator=(const pre_unit_t&) = default;
  // The vectors and the map move, the rest copies.
  pre_unit_t(pre_unit_t&& other) noexcept;
  ~pre_unit_t() override;

  virtual bool piled_up() const;

  h_rect_t<int> area_before{};
  h_rect_t<int> area_after{};  // the logic updates it when the unit moves
  std::shared_ptr<const void> owned;  // an object the battle logic attaches; not read by playback
  std::vector<std::int32_t> voices;   // the unit's reaction voice kinds
  std::map<std::int32_t, std::int32_t> named;
  std::vector<std::int32_t> voices_more;
  std::array<std::int32_t, 3> words{};
  bool word_flag = false;
};

class unit_t : public pre_unit_t {
 public:
  unit_t() = default;
  explicit unit_t(const battle::unit::unit_t& from);
  unit_t(const unit_t&) = default;
  unit_t& operator=(const unit_t&) = default;
  unit_t(unit_t&&) noexcept = default;
  ~unit_t() override;

  bool piled_up() const override;
  // The view's timed playback in an action; true when it showed something.
  virtual bool play(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing, action_t& action);
  virtual bool react(Interface::interface_t& iface, Interface::node_handle_t& at, action_t& action, double lead);

  act::doa doa = doa_alive;
  std::int32_t dead_value = 0;
  double delay = std::numeric_limits<double>::quiet_NaN();  // seconds after moment 7 the reaction holds
  act::dead_reason dead_reason = dead_reason_kill;
  std::shared_ptr<hp_ex> hp;
  double extra_hp = 0.0;  // shown as a number of its own 0.4 s after the HP change's
  std::map<gameid::UNIT_ID, attached_areas_t> attached;  // figures that travel with this unit
  bool no_damage_motion = false;
};

// The acting unit's view, with what the action builder shows first.
class user_t : public unit_t {
 public:
  user_t() = default;
  user_t(const battle::unit::unit_t& from, bool pause_after_turn, bool conditions_dirty);
  user_t(const user_t&) = default;
  user_t& operator=(const user_t&) = default;
  ~user_t() override;

  std::int32_t general = 0;   // carried from the battle unit for the battle logic
  std::int32_t facing = 0;    // the unit's direction
  std::int32_t chain_key = 0;  // the plan key of the unit's controller
  bool pause_after_turn = false;
  wstring_t condition_text;
  bool conditions_dirty = false;
  std::vector<std::int32_t> condition_ids;  // the condition icons to show when dirty
  std::vector<Interface::aura_request_t> condition_auras;
  std::shared_ptr<const void> condition_source;
};

// The part a subject and a pile entry share.
class pre_subject_t {
 public:
  explicit pre_subject_t(detail::pre_unit_t* view) : view(view) {}
  // Copies the pile record; `view` is the copy's own.
  pre_subject_t(const pre_subject_t& other, detail::pre_unit_t* view);
  pre_subject_t& operator=(const pre_subject_t& other);
  virtual ~pre_subject_t();

  std::int32_t turn_to = -1;  // the direction 0 to 7 the unit faces while it reacts
  std::unique_ptr<pile_record_t> pile;
  std::shared_ptr<pileup_t> chain;  // the first pile entry; entries chain through their own
  bool shown = false;               // set once a damage part has displayed the unit
  detail::pre_unit_t* view;         // the view this part belongs to
};

// A unit the action concerns.
class subject_t : public unit_t, public pre_subject_t {
 public:
  subject_t();
  explicit subject_t(const battle::unit::unit_t& from);
  subject_t(const subject_t& other);
  subject_t& operator=(const subject_t& other);
  ~subject_t() override;

  bool piled_up() const override;
  bool play(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing, action_t& action) override;
  bool react(Interface::interface_t& iface, Interface::node_handle_t& at, action_t& action, double lead) override;
  // One pile record's HP display off `at` (the number between its end area and `second_area`).
  void show_pile_hp(Interface::interface_t& iface, const Interface::node_handle_t& at, const pile_record_t& record,
                    const h_rect_t<int>& second_area, double lead) const;

  // The action took effect on it; a strong effect.
  bool effective() const { return result >= 2; }
  bool strong() const { return result >= 3; }

  std::unique_ptr<resource_record_t> resources;
  bool critical = false;
  bool excluded = false;
  bool evaded = false;
  std::int32_t result = 0;
  std::int32_t missed_flag = 0;  // non-zero when missed; also the voice kind of a quiet target
  std::int32_t spare_word = 0;
  bool alt_voice = false;
  bool nullified = false;  // an effect on it was sent back and came to nothing
  bool fatal_blow = false;  // an attack on it was a fatal blow
  bool reflected = false;   // an attack on it was sent back to its user
  std::int32_t capture = 0;  // above 0: a capture effect takes the unit off the floor alive
};

// When a pile entry is hit, as the blow's preparation works it out.
class crash_timing_t {
 public:
  crash_timing_t() = default;
  crash_timing_t(const crash_timing_t& other);
  crash_timing_t& operator=(const crash_timing_t& other);
  virtual ~crash_timing_t();

  double travel = 0.0;
  double ratio = 1.0;
  double time = 0.0;  // seconds after the pile's start at which this unit is hit
  double impact = 0.0;
  std::unique_ptr<pile_record_t> pile_more;
};

// One more unit caught when an action piles units up (made by the battle logic).
class pileup_t : public pre_unit_t, public pre_subject_t, public crash_timing_t {
 public:
  pileup_t();
  explicit pileup_t(const battle::unit::unit_t& from);
  pileup_t(const pileup_t& other);
  ~pileup_t() override;

  bool piled_up() const override;
};

// The HP display of one change (none without `change`): the party member's figures (`flags` bit
// 0) or the ally's gauge (bit 1) and the footer, side by side after `at`, then the number
// between the centres of the two areas (the change less `extra`; no number when that is below
// half a point and `extra` is above 0). An `extra` above 0 pops as its own number 0.4 s after.
// Answers the number's node, or `at`.
Interface::node_handle_t show_hp_change(Interface::interface_t& iface, const Interface::node_handle_t& at,
                                        gameid::UNIT_ID unit, std::uint32_t flags, const h_rect_t<int>& position1,
                                        const h_rect_t<int>& position2, const hp_ex* change, bool damage,
                                        double extra);
// How much earlier than moment 4 the reactions of the action start: the span from moment 1 to
// moment 4, or half or a quarter of it, by the skill's flags.
double reaction_lead(const action_t& action, const timing_t& timing);

// Adds one HP change to the view's record, making it on the first change.
void accumulate_hp_ex(unit_t& view, double before, double after, double max, double change, std::int32_t tag);

}  // namespace tovrane::battle::act
