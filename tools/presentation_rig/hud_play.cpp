// The rig's HUD play: the battle HUD over the lit floor, set up by the cockpit and fed through
// the facade's HUD operations and the HUD callbacks, as the battle feeds it.
#include <functional>
#include <memory>
#include <utility>

#include "battle/hud/callbacks.h"
#include "battle/hud/cockpit.h"
#include "battle/presentation/chains/command.h"
#include "battle/presentation/facade/interface.h"
#include "presentation_rig/plays.h"

namespace presentation_rig {

namespace {

std::shared_ptr<const tovrane::wstring_t> hud_text(const char16_t* text) {
  return std::make_shared<const tovrane::wstring_t>(tovrane::to_basic_string_t(text));
}

}  // namespace

// The party member (look 2, level 7) at 500 of 500 HP, which falls to 120 at 0.5 s; MP 3 of 5 with
// pip 2 flashing at 1.8 s; TP 40 of 100; floor 3; three allies filed in slots 0, 1 and 2 (look 3,
// level 4, 60 of 80 HP; look 2, level 9, 35 of 120; look 1 without a face, level 2, 10 of 40)
// gliding into the column under the party member's panel, and the DP gauge (150 of 300) gliding
// into its head; the narrow caption "Flame Arrow" from 0.2 s and, from 0.6 s, the wide one with
// an empty first line and its second line. Everything stays until the play ends.
double play_hud(rig_t& rig) {
  namespace ui = tovrane::Interface;
  constexpr double length = 2.5;
  D3DXVECTOR3 middle;
  if (!look_at_largest_room(rig, middle)) return -1.0;
  ui::interface_t& facade = rig.make_interface();
  ui::implement_t& impl = *facade.impl;
  tovrane::core::core_t& core = rig.core();
  std::vector<std::shared_ptr<void>>& keep = core.keep_list();
  auto light = std::make_shared<int>(0);
  impl.light(light, room_light(middle), 0.0, 0.0);
  keep.push_back(light);

  ui::cockpit_t& cockpit = *ui::hud_cockpit(facade);
  cockpit.set_up_drawers(2, 7, {500.0, 3, 40}, {500.0, 5, 100}, 3);
  facade.root()->push(facade.dp_gauge(150, false));
  facade.root()->push(facade.add_valet_cockpit(11, tovrane::gameid::UNIT_ID{3}, 4, 60.0, 80.0, 0, false));
  facade.root()->push(facade.add_valet_cockpit(12, tovrane::gameid::UNIT_ID{2}, 9, 35.0, 120.0, 1, false));
  facade.root()->push(facade.add_valet_cockpit(13, tovrane::gameid::UNIT_ID{1}, 2, 10.0, 40.0, 2, false));

  const auto at = [&facade](double seconds, std::shared_ptr<tovrane::driver::node_t> command) {
    facade.root()->push(facade.wait_time(seconds))->push(std::move(command));
  };
  at(0.5, facade.hp_figures(120.0, 500.0, true));
  at(1.8, ui::make_mp_flash_callback(facade, 2));
  auto caption_keeper = std::make_shared<int>(0);
  keep.push_back(caption_keeper);
  at(0.2, facade.caption(tovrane::to_basic_string_t(u"Flame Arrow"), caption_keeper, false));
  at(0.6, ui::make_caption2_callback(facade, hud_text(u""), hud_text(u"Reinforcements arrive"), caption_keeper));
  return length;
}

}  // namespace presentation_rig
