// The state of one unit as an action begins (one snapshot for the acting unit, one per target),
// which then gathers what the action does to that unit, with the small routines that read it;
// and the passive sums over a unit.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "battle/logic/records/follow_up.h"
#include "battle/unit/unit.h"
#include "tlib/noncopyable.h"
#include "tlib/text/basic_string.h"

namespace tovrane::info {
struct passiveinf_t;
struct skillinf_t;
struct unitinf_t;
}  // namespace tovrane::info

namespace tovrane::battle::logic {

// The follow-up skills an action leaves for a unit.
struct follow_up_record_t {
  std::set<std::int32_t> ids;
};

// Units to bring onto the floor in a struck unit's place: the kinds of the units.
struct spawn_request_t {
  std::vector<const info::unitinf_t*> kinds;
};

// A spawn that replaces the unit, with its ratio and the skill row or passive it comes with.
struct replacement_request_t : spawn_request_t {
  double ratio = 0.0;
  const info::skillinf_t* skill = nullptr;
  const info::passiveinf_t* passive = nullptr;
};

// Made on the heap and owned by the resolver for one use. The members after `equipment_status`,
// except `in_pinch` and `hidden`, are written by the resolver and the effects while the use is
// resolved. Members are released in reverse order: the second handle, the lines, the responsible
// unit, the split and replacement requests, the follow-up record, the unit.
class status_snapshot_t : private noncopyable {
 public:
  // `unit` must be given: the snapshot keeps it alive.
  explicit status_snapshot_t(std::shared_ptr<unit::unit_t> unit);

  // Sets the unit's HP within the snapshot's max HP; when the unit takes it, the max HP is read
  // again. Answers the unit's answer.
  bool set_hp(double value);
  // The unit's current HP is below 1.
  bool is_down() const;
  // Evaded, or evaded a second time.
  bool has_result_marks() const { return evaded || second_evasion; }

  std::shared_ptr<unit::unit_t> unit;
  double max_hp = 0.0;
  std::array<bool, 10> effect_flags{};
  std::unique_ptr<follow_up_record_t> follow_up;
  unit::unit_t* unit_ptr = nullptr;  // the same unit
  std::int32_t foe = 0;              // 1 when the unit's enemy byte is not zero
  std::int32_t foe_class = 0;        // 2 the boss class, 1 another foe, 0 none
  unit::status_t status{};
  unit::status_t bonus_status{};      // the passive bonuses for `status`
  unit::status_t equipment_status{};  // zero for computer-driven units
  double dealt = 0.0;                 // the damage the attacks dealt to the unit
  std::unique_ptr<replacement_request_t> replacement;  // the units a hit calls (ratio 1)
  std::unique_ptr<replacement_request_t> split;        // the units a hit splits the unit into
  const info::unitinf_t* successor = nullptr;           // the form a hit turns the unit into
  bool shielded = false;
  bool status_refresh = false;
  bool wake_check = false;
  bool evaded = false;
  bool second_evasion = false;
  bool further_mark_a = false;
  bool further_mark_b = false;
  bool one_more_step = false;
  bool item_taken = false;   // the two step flags: an item or money was taken from the unit
  bool money_taken = false;
  std::shared_ptr<unit::unit_t> responsible;
  std::vector<wstring_t> lines;  // messages shown after the unit's damage line
  bool* line_written = nullptr;  // set once a damage line named the unit (when given)
  std::shared_ptr<void> second_handle;
  bool mark = false;
  bool in_pinch = false;
  bool hidden = false;  // concealed and no shared counter held
  std::array<bool, 2> last_marks{};
  std::uint64_t value = 0;
  // What the condition effects note about the unit.
  bool condition_reported = false;     // its condition change was reported (or its marks shown)
  bool seized_someone = false;         // the unit took another in a hold
  bool hit_mark = false;               // a condition that shows the hit mark was added
  std::int32_t first_bad_condition = 0;  // the smallest bad condition added, 0 none
  std::int32_t bad_condition_count = 0;
  std::int32_t result_code = 0;          // 2 once a hold passive gave the user a condition
  std::unique_ptr<follow_up_t> walk_plan;  // the walk a walk effect planned for the unit
};

// The per-target snapshots of a use, in target order.
using snapshot_list_t = std::vector<std::unique_ptr<status_snapshot_t>>;

// The unit's current HP capped at the snapshot's max HP; 0.0 below 1 HP.
double current_hp_of(const status_snapshot_t& snapshot);

// The sum of the value (float at 32) of every entry of the passive kind the unit holds whose
// excluded condition (int32 at 20, 0 none) the unit lacks and whose required condition (int32 at
// 16, 0 none) it has.
double sum_passive_value(unit::unit_t& unit, std::int32_t kind);
// Adds the value of every kind-15 entry the unit holds to `sum`, without the condition tests;
// nothing without a unit.
void passive_sum_lambda(double& sum, unit::unit_t* unit);

}  // namespace tovrane::battle::logic
