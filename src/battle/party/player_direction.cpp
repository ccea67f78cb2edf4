// The direction toward the player.
#include "battle/party/player_direction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "data/info/unit_records.h"

namespace tovrane::battle {
namespace {

constexpr std::int32_t no_player_direction = 4;
constexpr float script_border = 2.0f;  // the script's grid coordinates start inside it

float script_axis(const std::int32_t value) {
  // NaN stands for a missing coordinate because it survives the later additions, the subtraction
  // and atan2, and so reaches the angle.
  return value == stratum::grid_none ? std::numeric_limits<float>::quiet_NaN() : static_cast<float>(value) + script_border;
}

}  // namespace

std::int32_t direction_to_player(system_t* const battle, const std::int32_t x, const std::int32_t y,
                                 const std::int32_t unit_kind) {
  const std::shared_ptr<unit::unit_t> player = battle != nullptr ? battle->player() : nullptr;
  if (!player) return no_player_direction;
  stratum::grid_fpoint from{script_axis(x), script_axis(y)};
  if (const info::unitinf_t* const record = info::unitinf_find(unit_kind)) {
    // A size of 3 gives (3 - 1) * 0.5 = 1.0, so cell 4 becomes 6 with the border and 7 at the
    // centre; sizes of 1 or less shift nothing.
    const float half = std::max(static_cast<float>(record->field<std::int32_t>(16)) - 1.0f, 0.0f) * 0.5f;
    from.x += half;
    from.y += half;
  }
  const stratum::grid_fpoint to = stratum::grid_rect_center(player->area());
  // With dx = 0 and dy = -3, atan2 gives -pi/2 and the quarter turn added below makes it 0: angle
  // 0 points toward smaller y, and pi/2 toward larger x.
  const float dx = to.x - from.x, dy = to.y - from.y;
  // The player's own centre faces angle 0; a missing coordinate makes the angle NaN.
  const float angle = dx == 0.0f && dy == 0.0f ? 0.0f : std::atan2(dy, dx) + std::numbers::pi_v<float> / 2.0f;
  return stratum::angle_to_direction(angle);
}

}  // namespace tovrane::battle
