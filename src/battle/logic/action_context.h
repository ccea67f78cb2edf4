// What an action starts from and what it may leave behind: the action request the player's
// commands, the menus' bridge slots, the computer-driven units, traps and queued skills build on
// their stack and hand to the resolver, the act orders a resolution gives, and the follow-up
// record that repeats the player's walk afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "battle/logic/records/act_orders.h"
#include "battle/logic/records/follow_up.h"
#include "battle/logic/records/logic_types.h"
#include "battle/stratum/grid_types.h"
#include "data/bridge/io_records.h"
#include "data/info/skill_records.h"

namespace tovrane::data {
struct item_t;
}

namespace tovrane::info {
struct unitinf_t;
}

namespace tovrane::battle::unit {
class unit_t;
class litem_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

// One action request: the skill or item a unit (or a floor object) carries out and everything
// its requester adds. Built on the requester's stack, handed on by pointer, destroyed when the
// resolver returns; never copied or assigned (a maker may hand one back by value).
//
// The fields up to `announce_text` are the resolver's and the effects'; the ones after are read
// only by the turn's relay on the way to the resolver. Destruction releases the owned fields in
// reverse order: `suborder_hook`, `item_handle`, `aim`, `item`, `item_object`, `owned_skills`.
class action_context_t {
 public:
  static constexpr std::int32_t no_item_index = INT32_MIN;  // 0x80000000: not taken from the table

  // (a) A skill, optionally naming a subject and aiming at a unit.
  explicit action_context_t(const info::skillinf_t* skill, std::int32_t subject_id = 0,
                            std::weak_ptr<unit::unit_t> aim = {}, bool generic_announce = false);
  // (b) An item from the party's item table, by its index (0 is the first entry).
  action_context_t(std::int32_t item_index, const info::skillinf_t* skill, std::int32_t subject_id);
  // (c) An item lying on the floor; the item id is read from the floor item.
  action_context_t(const std::weak_ptr<unit::litem_t>& item_object, const info::skillinf_t* skill,
                   std::int32_t subject_id);
  // (d) As (c) with the item's own record, a copy of the floor item's item taken after both
  // references are set, and the handle the item's flight record receives.
  action_context_t(const std::weak_ptr<unit::litem_t>& item_object, const info::skillinf_t* skill,
                   const info::skillinf_t* item_skill, std::shared_ptr<void> item_handle);
  // (e) The effect of a floor object (a trap) on the floor.
  action_context_t(const info::skillinf_t* skill, std::int32_t source_id, const info::unitinf_t* source_info,
                   bool takes_hold);
  // (f) The sweets effect converting a food item.
  action_context_t(const info::skillinf_t* skill, std::int32_t food_item_id, std::int32_t food_item_index);

  action_context_t(const action_context_t&) = delete;
  action_context_t& operator=(const action_context_t&) = delete;
  action_context_t& operator=(action_context_t&&) = delete;
  action_context_t(action_context_t&&) = default;
  ~action_context_t();

  // The record the action performs: the item's own record when set, else `skill`.
  const info::skillinf_t* effective_skill() const { return item_skill != nullptr ? item_skill : skill; }
  // The record whose motion is played: `motion_skill` when set, else the effective record.
  const info::skillinf_t* presentation_skill() const {
    return motion_skill != nullptr ? motion_skill : effective_skill();
  }

  const info::skillinf_t* skill = nullptr;         // never null at the resolver
  const info::skillinf_t* item_skill = nullptr;    // the item's record, used in place of `skill`
  const info::skillinf_t* motion_skill = nullptr;  // the record whose motion is played
  std::list<info::skillinf_t> owned_skills;        // altered copies; the three records may point here
  std::int32_t item_id = 0;                        // 0: no item is used
  std::weak_ptr<unit::litem_t> item_object;        // the floor item used
  std::int32_t item_index = no_item_index;         // index in the party's item table
  std::shared_ptr<data::item_t> item;              // a copy of the used item
  std::int32_t source_id = 0;                      // unit id of the floor object that acts; 0 a unit
  const info::unitinf_t* source_info = nullptr;    // its info record
  bool generic_announce = false;                   // announce with the general line
  std::int32_t speaker_id = 0;                     // categorized name of the announced actor; 0 its own
  bool takes_hold = true;                          // a floor object's effect takes hold on the unit
  bool automatic = false;                          // run by the automatic action runner
  std::weak_ptr<unit::unit_t> aim;                 // the unit the actor aims at
  std::shared_ptr<void> item_handle;               // handed to the item's flight record
  std::int32_t subject_id = 0;                     // the unit a summoning effect brings in and names
  std::int32_t food_item_id = 0;                   // 0: none
  std::int32_t food_item_index = 0;                // a hint only
  std::function<void(owned_suborders_t&)> suborder_hook;  // called once after the effects
  std::int32_t announce_text = 0;                  // 0 derived from the record, -1 none, else a text id

  // ---- What only the turn's relay reads ----
  std::optional<std::vector<std::int32_t>> targets;  // unit ids, once chosen
  std::int32_t value = 0;                            // the value an aimed order step aims with
  bool queued = false;                               // a follow-up skill queued by an earlier action
  camp::completion_ptr completion;
};

// The relay's speaker rule for items used while two players are in the party: an item record
// (id with the high byte 0x14) still without a speaker is announced as the other player's (20
// for the player of info id 10, 10 for 20). `player_count` is the party's number of players.
void apply_item_speaker_rule(action_context_t& request, const unit::unit_t& actor, std::size_t player_count);

// What an immediate resolution gives: its orders and, when the skill asks, a follow-up walk.
struct resolution_t {
  act_orders_t orders;
  std::unique_ptr<follow_up_t> follow_up;
};

}  // namespace tovrane::battle::logic
