// The rig's HUD play: every drawer of the battle HUD over the lit floor, fed as the cockpit and
// the ally column feed them.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "battle/hud/hp_panels.h"
#include "battle/hud/status_drawers.h"
#include "battle/presentation/chains/command.h"
#include "battle/presentation/facade/interface.h"
#include "core/node/suicider.h"
#include "presentation_rig/plays.h"

namespace presentation_rig {

namespace {

std::shared_ptr<const tovrane::wstring_t> hud_text(const char16_t* text) {
  return std::make_shared<const tovrane::wstring_t>(tovrane::to_basic_string_t(text));
}

}  // namespace

// The party member (look 2, level 7) at 500 of 500 HP, which falls to 120 at 0.5 s; MP 3 of 5 with
// pip 2 flashing at 1.8 s; TP 40 of 100; floor 3; an ally (look 3, level 4, 60 of 80 HP) gliding
// into slot 1 of the column and the DP gauge (150 of 300) gliding into its head; the narrow
// caption "Flame Arrow" from 0.2 s and, from 0.6 s, the wide one with an empty first line and
// its second line. Everything stays until the play ends.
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

  const auto pc = ui::make_pc_drawer(core, 2, 7, true, 500.0, 500.0);
  const auto mp = ui::make_mp_drawer(core, 3, 5, true);
  const auto tp = ui::make_tp_drawer(core, 40, 100, true);
  const auto floor = ui::make_floor_drawer(core, 3, true);
  const auto narrow = ui::make_caption_drawer(core, false);
  const auto wide = ui::make_caption_drawer(core, true);
  keep.insert(keep.end(), {std::shared_ptr<void>(pc), std::shared_ptr<void>(mp), std::shared_ptr<void>(tp),
                           std::shared_ptr<void>(floor), std::shared_ptr<void>(narrow), std::shared_ptr<void>(wide)});
  // The ally column owns its panels and the DP gauge through the core's holder list.
  const auto ally = ui::make_vl_drawer(core, 3, 4, 60.0, 80.0, true);
  tovrane::suicider::adopt(core.holder_list(), ally);
  ally->move_to(D3DXVECTOR2(-300.0f, 78.0f), true, false);
  ally->move_to(D3DXVECTOR2(0.0f, 78.0f), false, false);
  const auto dp = ui::make_dp_drawer(core, 1.0);
  tovrane::suicider::adopt(core.holder_list(), dp);
  dp->show(false);
  dp->set_dp(150, false);

  const auto at = [&facade, &impl](double seconds, std::function<void()> fn) {
    facade.root()->push(facade.wait_time(seconds))->push(std::make_shared<ui::callback_t>(impl, std::move(fn)));
  };
  at(0.5, [pc] {
    if (pc->set_hp(120.0, 500.0, false)) pc->refresh_hp(false);
  });
  at(1.8, [mp, &core] { mp->mp_flash(2, core); });
  auto caption_keeper = std::make_shared<int>(0);
  keep.push_back(caption_keeper);
  at(0.2, [narrow, caption_keeper] { narrow->push_caption(hud_text(u"Flame Arrow"), nullptr, caption_keeper, false); });
  at(0.6, [wide, caption_keeper] {
    wide->push_caption(hud_text(u""), hud_text(u"Reinforcements arrive"), caption_keeper, true);
  });
  return length;
}

}  // namespace presentation_rig
