// The makers of every unit and floor object of a running battle: each object lives in one
// allocation together with its shared owner, and its own weak reference (the one
// `shared_from_this` answers) is set there, unless something already owns it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "battle/unit/enemy_unit.h"
#include "battle/unit/lower.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"

namespace tovrane::battle {

std::shared_ptr<unit::player_unit_t> make_player_unit(const unit::creation_record_t& record);
// A fresh enemy of `level`, or one restored from its stored record bytes.
std::shared_ptr<unit::enemy_unit_t> make_enemy_unit(const unit::creation_record_t& record, std::int32_t level);
std::shared_ptr<unit::enemy_unit_t> make_enemy_unit(const unit::creation_record_t& record,
                                                    std::span<const std::uint8_t> stored);
std::shared_ptr<unit::valet_unit_t> make_valet_unit(const unit::creation_record_t& record, std::int32_t order,
                                                    bool order_flag, std::int32_t extra);
// Floor objects from their record: a trap takes its level (`no`), flag byte (`ext`) and extra
// value (`rem`); an item its item with flags and data.
std::shared_ptr<unit::ltrap_t> make_ltrap(const unit::lower_creation_record_t& record);
std::shared_ptr<unit::lower_t> make_lower(const unit::lower_creation_record_t& record);
std::shared_ptr<unit::litem_t> make_litem(const unit::lower_creation_record_t& record);

}  // namespace tovrane::battle
