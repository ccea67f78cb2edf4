// The work of one action on each of its targets: a subject per target with its result code, the
// effect objects applied, the turning of a hit target, the lines and marks the playback needs,
// the reactions the hit starts, the controller notes of struck computer-controlled targets, and
// the falls and captures. Also the death test, which the resolver runs again for the user and
// after the after-compute pass, and the presence check of passive 160.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "battle/act/action.h"
#include "battle/logic/effect/effect_rows.h"
#include "battle/logic/status_snapshot.h"

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::unit {
class enemy_unit_t;
}

namespace tovrane::battle::logic {

class action_context_t;
class warping_t;

// Who fell in one action: the fallen units in the order of their fall, the foe-class ids among
// them (and the captured ones), whether a valet fell, and the ids whose first-time handling ran.
struct fall_record_t {
  std::vector<std::shared_ptr<unit::unit_t>> fallen;
  std::unordered_set<std::int32_t> fallen_foe_ids;
  bool valet_fell = false;
  std::unordered_set<std::int32_t> handled;
};

// The facing that turns `unit` towards `toward`: -1 when they are one unit; else the direction
// from the centre of the unit's rectangle to the centre of the other's (each unit in a hold
// taking the joint rectangle of the pair); when the rectangles are equal or give no direction,
// the other's facing plus 4 (-1 when that facing is not 0 to 7).
std::int32_t facing_toward(const unit::unit_t& unit, const unit::unit_t& toward);

// Merges the attacker cells into a controller's `meddle_cells`: an empty field takes a copy;
// else each cell in order is moved (or pushed) to the front. At most 4 cells are kept.
void merge_meddle_cells(std::deque<std::int32_t>& field, const std::vector<std::int32_t>& attacker_cells);

// The dead reason of a unit that went down: 6 for the doa 0x80000000; else 5 for a given
// (floor-object) action, a killer whose info record has bit 6 of byte 69, or the skill
// 0x1000002B; else 2 with a responsible unit; else 0.
std::int32_t dead_reason_for(act::doa doa, bool given, const unit::unit_t* killer, const info::skillinf_t* skill,
                             bool responsible);

// The per-call state of the per-target resolution; it is also the share the effect assembly and
// the after-compute pass call back into.
class target_pass_t : public resolver_share_t {
 public:
  struct inputs_t {
    system_t& system;
    act::action_t& action;
    action_context_t& request;
    status_snapshot_t& user;
    const effect_list_t& effects;
    bool user_on_trap = false;
    std::int32_t passive116_switch = -1;
    std::int32_t passive130_switch = -1;
    std::shared_ptr<warping_t> warp;
  };
  explicit target_pass_t(inputs_t inputs);

  // Resolves each snapshot in order (its subject, code, application, reactions, notes, death and
  // capture, spawns); `outcome` becomes 2 once a target reached the hit tests.
  void resolve_targets(snapshot_list_t& targets);
  // The presence step after the loop: the party units of the unit map other than the user get
  // the presence check, those without a snapshot on a new one appended to `targets`.
  void run_presence_step(snapshot_list_t& targets);
  // The death test of one act view: false for doa 0; else its reason is written and the fall
  // handling runs.
  bool death_test(act::unit_t& view, unit::unit_t* killer, unit::unit_t& unit, bool given,
                  const std::shared_ptr<unit::unit_t>& responsible);
  // The fall of one unit: appended to the fallen units, its fall step recorded and the unit taken
  // off the unit map; the first time for its id, the player's, the valet's or the enemy's
  // handling.
  void fall(unit::unit_t* killer, unit::unit_t& unit, std::int32_t reason);
  // When boss-class units fell or were captured: the fallen-unit routine (their reservations, or
  // the boss's fall) with the fallen foe ids and this pass's death test as its sink.
  void hand_on_falls(unit::unit_t& user);

  // The resolver's share.
  void check_presence(status_snapshot_t& snapshot) override;
  void test_death(act::action_t& act, act::subject_t& subject, status_snapshot_t& target, status_snapshot_t& user,
                  bool given) override;
  void test_chained_deaths(act::action_t& act, act::subject_t& subject, status_snapshot_t& user, bool given) override;

  // What the pass hands on (set by the constructor to the battle's own steps; tests may replace
  // them, empty does nothing): the reaction checks with the plain and commanded permissions and
  // the facing-off test, the listed replacements of a struck target, the departure of a captured
  // enemy or valet with the capture value, and the fallen-enemy handling of a checked enemy.
  std::function<void(status_snapshot_t& target, act::subject_t& subject, bool plain, bool commanded, bool facing_off)>
      reactions;
  std::function<void(act::action_t& action, act::subject_t& subject, status_snapshot_t& target)> replacements;
  std::function<void(act::action_t& action, unit::unit_t& user, unit::unit_t& unit, std::int32_t value)> departures;
  std::function<void(act::action_t& action, unit::unit_t* killer, unit::enemy_unit_t& enemy,
                     const info::skillinf_t* skill, std::int32_t reason, const std::shared_ptr<warping_t>& warp)>
      enemy_fall;

  std::int32_t outcome = 1;  // the outcome code handed to the after-compute pass
  fall_record_t falls;
  std::shared_ptr<unit::unit_t> culprit;  // the target that made the user's doa (the first)

 private:
  // Steps of one target, by the subject's index (effects may add subjects and move them).
  std::int32_t result_code(status_snapshot_t& target, std::size_t subject_index);
  void apply_effects(status_snapshot_t& target, std::size_t subject_index, const snapshot_list_t& targets);
  void note_struck_npc(status_snapshot_t& target);
  void capture(unit::unit_t& unit, std::int32_t value);
  bool concerns(const action_t& effect, const unit::unit_t& unit) const;
  act::subject_t& subject_at(std::size_t index) { return in_.action.subjects[index]; }

  inputs_t in_;
  const info::skillinf_t* skill_ = nullptr;  // the effective record
  std::vector<std::int32_t> list_a_;          // passive 116: every condition required
  std::vector<std::int32_t> list_b_;          // passive 130: one condition required
  std::vector<std::int32_t> attacker_cells_;
  bool plain_ = false;      // neither an item nor a floor-object source
  bool commanded_ = false;  // plain and not automatic
};

}  // namespace tovrane::battle::logic
