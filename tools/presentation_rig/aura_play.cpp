// The rig's aura play: five figures in a row in the largest room with their auras, whose pulses
// spawn the rings of sparks the effect factory makes under the routines' names.
#include <algorithm>
#include <memory>

#include "battle/presentation/actor/actor.h"
#include "battle/presentation/auras/auras.h"
#include "battle/presentation/chains/command.h"
#include "battle/presentation/facade/interface.h"
#include "presentation_rig/plays.h"

namespace presentation_rig {

// Three figures in a back row and two in front: the lancer with smoke (unit 1), a walker with
// the red glow, frozen and inverted from 0.25 s for a second (unit 2), a lancer with the watery
// glow whose twinkle comes a quarter second in (unit 3), a walker with the water element's glow
// (unit 4, kind 20) and a lancer with anger marks and a green pulse (unit 5, kind 6).
double play_aura(rig_t& rig) {
  D3DXVECTOR3 middle;
  if (!look_at_largest_room(rig, middle)) return -1.0;
  const tovrane::h_rect_t<int>& room = *largest_room(rig);
  const auto [cx, cy] = middle_cell(room);
  tovrane::Interface::interface_t& facade = rig.make_interface();
  tovrane::Interface::implement_t& impl = *facade.impl;
  struct figure_t {
    std::int32_t look, kind, dx, dy;
    float size;  // the anger marks' size is their first parameter
  };
  constexpr figure_t figures[] = {
      {1, 1, -2, -1, 1.0f}, {2, 5, 0, -1, 1.0f}, {1, 4, 2, -1, 1.0f}, {2, 20, -1, 1, 1.0f}, {1, 8, 1, 1, 2.0f}};
  std::shared_ptr<tovrane::Interface::actor_t> actors[5];
  for (std::int32_t i = 0; i < 5; ++i) {
    const std::int32_t x = std::clamp(cx + figures[i].dx, room.left, room.right - 1);
    const std::int32_t y = std::clamp(cy + figures[i].dy, room.top, room.bottom - 1);
    auto init = std::make_shared<tovrane::Interface::unit_actor_init_t>(tovrane::gameid::UNIT_ID{i + 1},
                                                                        figures[i].look, 0, x, y, 100.0, false);
    init->direction = 6;  // facing the camera's left
    actors[i] = impl.add_actor(init);
    if (!actors[i]) return -1.0;
  }
  auto light = std::make_shared<int>(0);
  impl.light(light, room_light(middle), 0.0, 0.0);
  actors[0]->life_keep.push_back(std::move(light));

  tovrane::core::core_t* const core = impl.core;
  for (std::int32_t i = 0; i < 5; ++i) {
    if (figures[i].kind != 4) actors[i]->set_aura(core, {figures[i].kind, figures[i].size, 1.0f}, true);
  }
  actors[2]->set_aura(core, {2, 1.0f, 1.0f}, true);
  actors[4]->set_aura(core, {6, 1.0f, 1.0f}, true);
  const std::weak_ptr<tovrane::Interface::actor_t> frozen = actors[1];
  auto key = std::make_shared<int>(0);  // the freeze lasts while the last callback holds it
  const std::weak_ptr<const void> freeze = key;
  const std::weak_ptr<tovrane::Interface::actor_t> twinkling = actors[2];
  facade.root()
      ->push(facade.wait_time(0.25))
      ->push(std::make_shared<tovrane::Interface::callback_t>(impl, [twinkling, frozen, freeze, core]() {
        if (const auto actor = twinkling.lock()) actor->set_aura(core, {4, 1.0f, 1.0f}, true);
        if (const auto actor = frozen.lock()) actor->invert(freeze, true);
      }))
      ->push(facade.wait_time(1.0))
      ->push(std::make_shared<tovrane::Interface::callback_t>(impl, [key]() mutable { key.reset(); }));
  return 1.5;
}

}  // namespace presentation_rig
