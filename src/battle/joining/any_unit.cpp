// One unit or floor object a script names, on a cell it gives or on a picked free cell.
#include "battle/system/system.h"
#include "battle/unit/object.h"
#include "data/info/unit_records.h"

namespace tovrane::battle {
namespace {

constexpr std::int32_t grid_border = 2;
constexpr std::int32_t any_unit_distance = 6;  // from the player, for traps and objects

bool is_object_type(const std::int32_t type) { return (type >= 3 && type <= 5) || type == 12; }

}  // namespace

std::int32_t system_t::add_any_unit(const std::int32_t id, const std::int32_t x, const std::int32_t y,
                                    const std::int32_t direction, const std::int32_t level, const std::int32_t flags) {
  const info::unitinf_t* record = info::unitinf_find(id);
  if (record == nullptr) return 0;
  // The unset marker must pass through unchanged, or the search would no longer recognise it. The
  // sum is unsigned because a huge script value would overflow a signed one; a script's 0 becomes
  // 2.
  const auto shifted = [](const std::int32_t v) {
    return v == cell_choice_t::unset_coordinate ? v : static_cast<std::int32_t>(static_cast<std::uint32_t>(v) + grid_border);
  };
  const std::int32_t type = record->type();
  std::int32_t distance = 0;
  bool avoid_player_room = false;
  if (is_object_type(type)) {
    const std::int32_t sub_kind = record->equip_classes();
    // Sub kinds 2 to 4 keep out of the player's room on every try, but ask for a distance only on
    // a monster floor.
    if (sub_kind >= 2 && sub_kind <= 4) {
      distance = floor_mode.floor_type() == floor_monster ? any_unit_distance : 0;
      avoid_player_room = true;
    } else {
      distance = any_unit_distance;
    }
  }
  cell_choice_t choice;
  choice.x = shifted(x);
  choice.y = shifted(y);
  choice.direction = direction;
  // Each failure lowers the distance by one: a start of 6 allows seven tries, 6 down to 0, and a
  // start of 0 just one.
  while (!find_cell_for_unit(*record, choice, distance, avoid_player_room, 0.0)) {
    if (--distance < 0) return 0;
  }
  if (type == 0 || type == 2) return 0;
  joined_t joined;
  if (type == 1) {
    summon_request_t request;
    request.record = record;
    request.position = {choice.x, choice.y};
    request.direction = choice.direction;
    request.level_mode = 1;
    request.level = level;
    // Units use only the two low bits, so flags 3 sets both; objects receive flags whole.
    request.second_table = (flags & 0x01) != 0;
    request.mutant = (flags & 0x02) != 0;
    joined = add_summoned_unit(request);
  } else {
    joined = add_floor_object(record, {choice.x, choice.y}, level, flags, {}, false);
  }
  // A join that made no object also gives 0.
  return joined.object ? joined.object->id : 0;
}

}  // namespace tovrane::battle
