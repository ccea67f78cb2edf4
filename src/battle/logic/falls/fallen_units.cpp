#include "battle/logic/falls/fallen_units.h"

#include <memory>
#include <utility>

#include "battle/logic/geometry/free_cell.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {

bool drop_object_near(unit::unit_t& fallen, const data::item_t& item, const std::int32_t placement_mode,
                      const discard_sink_t& sink) {
  if (item.info == nullptr || fallen.system == nullptr) return false;
  system_t& battle = *fallen.system;
  const h_rect_t<int> area = fallen.area();
  const placement_query_t query{false, item.info->type(), item.info->field<std::int32_t>(16), item.info->id(),
                                &battle, nullptr};
  const found_cell_t found = find_free_cell({area.left, area.top}, fallen.dir, query, 0, std::nullopt);
  const horizontal_t<int> cell = found.found ? horizontal_t<int>{found.x, found.y} : horizontal_t<int>{area.left, area.top};
  auto token = std::make_shared<std::int32_t>(0);
  const system_t::joined_t joined =
      battle.add_select_item(item.info, cell, placement_mode, item, std::weak_ptr<void const>(token));
  auto floor_item = std::dynamic_pointer_cast<unit::litem_t>(joined.object);
  if (!floor_item) return false;
  sink(fallen, floor_item, joined.chain, std::shared_ptr<void>(std::move(token)));
  return true;
}

}  // namespace tovrane::battle::logic
