// The battle's own bodies of the unit services' factory calls and the visual hand-over: the
// unit factories and the controller services. A service object overrides them only to record.
#include "battle/logic/controllers/controller_services.h"
#include "battle/system/system.h"
#include "battle/unit/unit_factories.h"

namespace tovrane::battle {

void unit_services_t::apply_visual_to_actor(unit::object_t& object) {
  logic::controller_services{}.apply_visual_to_actor(object);
}

std::shared_ptr<unit::unit_t> unit_services_t::make_player_unit(const unit::creation_record_t& record) {
  return battle::make_player_unit(record);
}

std::shared_ptr<unit::unit_t> unit_services_t::make_valet_unit(const unit::creation_record_t& record,
                                                               const std::uint32_t order, const bool flag,
                                                               const std::int32_t extra) {
  return battle::make_valet_unit(record, static_cast<std::int32_t>(order), flag, extra);
}

std::shared_ptr<unit::unit_t> unit_services_t::make_enemy_unit(const unit::creation_record_t& record,
                                                               const std::span<const std::uint8_t> npc) {
  return battle::make_enemy_unit(record, npc);
}

}  // namespace tovrane::battle
