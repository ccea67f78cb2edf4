// Opening the camp menus from the dungeon: the camp gets a bridge of its own, its caption, and
// the battle takes no input while it is open.
#include "battle/bridge/io.h"
#include "battle/system/main.h"
#include "battle/system/system.h"
#include "data/state/tables/value_stores.h"

namespace tovrane::battle {

namespace {

constexpr std::int32_t kWholeCamp = 1;
constexpr std::uint32_t kCurrentFloorValue = 7;  // signed value: the current floor's id

}  // namespace

void main_t::open_camp(camp::completion_t& input) {
  action_flag = 0;
  if (system->lists == nullptr) return;
  const std::shared_ptr<io_t> bridge = make_io();
  const std::weak_ptr<void const> camp = system->lists->open_camp_from_dungeon(kWholeCamp, 0, bridge);
  if (const std::shared_ptr<void const> live = camp.lock()) {
    if (bridge) {
      bridge->post_caption(wstring_t(), live, false);
    } else if (system->presentation != nullptr) {
      system->presentation->push_floor_caption(system->lists->floor_name_text(data::get_signed(kCurrentFloorValue)));
    }
  }
  wait_for_menu(input, camp);
}

}  // namespace tovrane::battle
