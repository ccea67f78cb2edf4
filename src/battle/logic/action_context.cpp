// The six ways an action request is built, and the relay's speaker rule for items.
#include "battle/logic/action_context.h"

#include "battle/unit/lower.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {

namespace {

constexpr std::uint32_t kItemRecordKind = 0x14;  // high byte of the ids of item records

// The two players announce each other's items.
std::int32_t other_player_of(const std::int32_t info_id) { return info_id == 10 ? 20 : info_id == 20 ? 10 : 0; }

}  // namespace

action_context_t::action_context_t(const info::skillinf_t* skill, const std::int32_t subject_id,
                                   std::weak_ptr<unit::unit_t> aim, const bool generic_announce)
    : skill(skill), generic_announce(generic_announce), aim(std::move(aim)), subject_id(subject_id) {}

action_context_t::action_context_t(const std::int32_t item_index, const info::skillinf_t* skill,
                                   const std::int32_t subject_id)
    : skill(skill), item_id(skill != nullptr ? skill->id() : 0), item_index(item_index), subject_id(subject_id) {}

// The caller keeps the floor item alive while it builds the request; one that is gone already
// leaves the request without an item.
action_context_t::action_context_t(const std::weak_ptr<unit::litem_t>& item_object, const info::skillinf_t* skill,
                                   const std::int32_t subject_id)
    : skill(skill), item_object(item_object), subject_id(subject_id) {
  if (const std::shared_ptr<unit::litem_t> lying = item_object.lock()) item_id = lying->item.id;
}

action_context_t::action_context_t(const std::weak_ptr<unit::litem_t>& item_object, const info::skillinf_t* skill,
                                   const info::skillinf_t* item_skill, std::shared_ptr<void> item_handle)
    : skill(skill), item_skill(item_skill), item_object(item_object), item_handle(std::move(item_handle)) {
  if (const std::shared_ptr<unit::litem_t> lying = item_object.lock()) {
    item_id = lying->item.id;
    item = std::make_shared<data::item_t>(lying->item);
  }
}

action_context_t::action_context_t(const info::skillinf_t* skill, const std::int32_t source_id,
                                   const info::unitinf_t* source_info, const bool takes_hold)
    : skill(skill), source_id(source_id), source_info(source_info), takes_hold(takes_hold) {}

action_context_t::action_context_t(const info::skillinf_t* skill, const std::int32_t food_item_id,
                                   const std::int32_t food_item_index)
    : skill(skill), food_item_id(food_item_id), food_item_index(food_item_index) {}

action_context_t::~action_context_t() = default;

void apply_item_speaker_rule(action_context_t& request, const unit::unit_t& actor, const std::size_t player_count) {
  if (request.skill == nullptr || request.speaker_id != 0 || player_count < 2) return;
  if (static_cast<std::uint32_t>(request.skill->id()) >> 24 != kItemRecordKind) return;
  request.speaker_id = other_player_of(actor.info != nullptr ? actor.info->id() : 0);
}

}  // namespace tovrane::battle::logic
