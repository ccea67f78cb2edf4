// The unit and floor-object makers. `std::make_shared` puts the object and its control block in
// one allocation and sets the object's weak self-reference unless it already has a live owner.
#include "battle/unit/unit_factories.h"

namespace tovrane::battle {

std::shared_ptr<unit::player_unit_t> make_player_unit(const unit::creation_record_t& record) {
  return std::make_shared<unit::player_unit_t>(record);
}

std::shared_ptr<unit::enemy_unit_t> make_enemy_unit(const unit::creation_record_t& record, const std::int32_t level) {
  return std::make_shared<unit::enemy_unit_t>(record, level);
}

std::shared_ptr<unit::enemy_unit_t> make_enemy_unit(const unit::creation_record_t& record,
                                                    const std::span<const std::uint8_t> stored) {
  return std::make_shared<unit::enemy_unit_t>(record, stored);
}

std::shared_ptr<unit::valet_unit_t> make_valet_unit(const unit::creation_record_t& record, const std::int32_t order,
                                                    const bool order_flag, const std::int32_t extra) {
  return std::make_shared<unit::valet_unit_t>(record, order, order_flag, extra);
}

std::shared_ptr<unit::ltrap_t> make_ltrap(const unit::lower_creation_record_t& record) {
  return std::make_shared<unit::ltrap_t>(record);
}

std::shared_ptr<unit::lower_t> make_lower(const unit::lower_creation_record_t& record) {
  return std::make_shared<unit::lower_t>(record);
}

std::shared_ptr<unit::litem_t> make_litem(const unit::lower_creation_record_t& record) {
  return std::make_shared<unit::litem_t>(record);
}

}  // namespace tovrane::battle
