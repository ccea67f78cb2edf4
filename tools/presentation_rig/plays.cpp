// The rig's plays.
#include "presentation_rig/plays.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "app/settings/settings_values.h"
#include "battle/presentation/actor/actor.h"
#include "battle/presentation/actor/actor_puppet.h"
#include "battle/presentation/actor/fader.h"
#include "battle/presentation/actor/hug.h"
#include "battle/presentation/actor/warp.h"
#include "battle/presentation/callbacks/actor_callbacks.h"
#include "battle/presentation/callbacks/placement.h"
#include "battle/presentation/callbacks/pose_callbacks.h"
#include "battle/presentation/callbacks/presentation_callbacks.h"
#include "battle/presentation/callbacks/visibility_callbacks.h"
#include "battle/presentation/chains/command.h"
#include "battle/presentation/chains/timeline.h"
#include "battle/presentation/commands/afterimages.h"
#include "battle/presentation/commands/moves.h"
#include "battle/presentation/commands/steps.h"
#include "battle/presentation/effects/trajectory.h"
#include "battle/presentation/facade/interface.h"
#include "battle/presentation/overlays/footer.h"
#include "battle/stratum/grid.h"

namespace presentation_rig {

const tovrane::h_rect_t<int>* largest_room(rig_t& rig) {
  const tovrane::stratum::floor_t* const floor = rig.system.floor.floor.get();
  if (!floor || floor->roomRects.empty()) return nullptr;
  const auto area = [](const tovrane::h_rect_t<int>& r) { return (r.right - r.left) * (r.bottom - r.top); };
  return &*std::max_element(floor->roomRects.begin(), floor->roomRects.end(),
                            [&area](const auto& a, const auto& b) { return area(a) < area(b); });
}

tovrane::horizontal_t<std::int32_t> middle_cell(const tovrane::h_rect_t<int>& room) {
  return {(room.left + room.right - 1) / 2, (room.top + room.bottom - 1) / 2};
}

bool look_at_largest_room(rig_t& rig, D3DXVECTOR3& middle) {
  const tovrane::h_rect_t<int>* const room = largest_room(rig);
  if (room == nullptr) return false;
  middle = tovrane::stratum::fpoint_to_world(tovrane::stratum::grid_rect_center(*room));
  rig.look_at(middle);
  return true;
}

D3DLIGHT9 room_light(const D3DXVECTOR3& middle) {
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  light.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
  light.Position = {middle.x, middle.y + 10.0f, middle.z};
  light.Range = 150.0f;  // lit per vertex: the room's far corners must be in range
  light.Attenuation0 = 0.2f;
  light.Attenuation1 = 0.01f;
  return light;
}

namespace {

double play_idle(rig_t& rig) {
  D3DXVECTOR3 middle;
  if (!look_at_largest_room(rig, middle)) return -1.0;
  tovrane::Interface::interface_t& facade = rig.make_interface();
  auto holder = std::make_shared<int>(0);
  facade.impl->light(holder, room_light(middle), 0.5, 0.5);
  // The holder goes when the light has shone for a second.
  facade.root()
      ->push(facade.wait_time(1.0))
      ->push(std::make_shared<tovrane::Interface::callback_t>(*facade.impl,
                                                               [holder]() mutable { holder.reset(); }));
  return 1.5;
}

// The lancer (look 1) and the walker (look 2) standing side by side in the largest room, and a
// second walker behind them raised to height 20, half faded.
double play_stand(rig_t& rig) {
  D3DXVECTOR3 middle;
  if (!look_at_largest_room(rig, middle)) return -1.0;
  const tovrane::h_rect_t<int>& room = *largest_room(rig);
  const auto [x, y] = middle_cell(room);
  tovrane::Interface::implement_t& facade = *rig.make_interface().impl;
  const auto add = [&facade](std::int32_t unit, std::int32_t look, std::int32_t cx, std::int32_t cy) {
    auto init = std::make_shared<tovrane::Interface::unit_actor_init_t>(tovrane::gameid::UNIT_ID{unit}, look, 0, cx,
                                                                        cy, 100.0, false);
    return facade.add_actor(init);
  };
  const auto lancer = add(1, 1, x - 1, y);
  add(2, 2, x + 1, y);
  if (const auto raised = add(3, 2, x, y - 2))
    raised->set_base_position(raised->base_position + D3DXVECTOR3(0.0f, 20.0f, 0.0f));
  // The room lit from above while the lancer stands.
  if (lancer) {
    auto holder = std::make_shared<int>(0);
    facade.light(holder, room_light(middle), 0.0, 0.0);
    lancer->life_keep.push_back(std::move(holder));
  }
  return 0.5;
}

// The camp's figure of a unit, at the logical point (1184, 684) and 0.4 times its scale, for the
// model look (1) there and the sprite look (2) beside it, and a floating look (3) bobbing
// beside them; no floor. The figures go when the play ends.
double play_shapes(rig_t& rig) {
  constexpr double length = 2.0;
  tovrane::Interface::interface_t& facade = rig.make_interface();
  // An empty field, so that the scene draws the models it holds.
  const float aspect = static_cast<float>(rig.width()) / static_cast<float>(rig.height());
  rig.scene3d().part().load_field([aspect](tovrane::core::has_3d_t::context_t& context, tovrane::core::field_map_t&,
                                           std::vector<tovrane::core::field_object_t*>&) {
    context.loaded.perspective.aspect = aspect;
    return true;
  });
  std::vector<std::shared_ptr<tovrane::Interface::puppet_t>> figures;
  const std::pair<std::int32_t, float> placed[] = {{1, 1184.0f}, {2, 944.0f}, {3, 704.0f}};
  for (const auto& [look, x] : placed)
    figures.push_back(tovrane::Interface::interface_t::load_puppet(
        rig.core(), &rig.scene3d(), &facade, tovrane::gameid::RACE_ID{look}, 0, D3DXVECTOR2(x, 684.0f), 0.4f, 0, 1.0));
  facade.root()
      ->push(facade.wait_time(length))
      ->push(std::make_shared<tovrane::Interface::callback_t>(*facade.impl,
                                                               [figures]() mutable { figures.clear(); }));
  return length;
}

// Where the walk-jump play puts its two units: the lancer runs along row `y` from column
// `from` to `to`, the walker stands at (`from` + 1, `walker_y`).
struct walk_jump_cells_t {
  std::int32_t from, to, y, walker_y;
};

walk_jump_cells_t walk_jump_cells(const tovrane::h_rect_t<int>& room) {
  const auto [middle_x, y] = middle_cell(room);
  const std::int32_t from = std::max(room.left, middle_x - 2);
  return {from, std::min(room.right - 1, from + 3), y, std::max(room.top, y - 2)};
}

// The lancer (unit 1) runs three cells across the largest room (0.4 s a cell) with the camera on
// it, then tosses in place (height 10 over 0.6 s, back to the ground); the walker (unit 2)
// launches out of sight, waits and comes down again.
double play_walk_jump(rig_t& rig) {
  D3DXVECTOR3 middle;
  if (!look_at_largest_room(rig, middle)) return -1.0;
  const auto [from, to, y, walker_y] = walk_jump_cells(*largest_room(rig));
  tovrane::Interface::interface_t& facade = rig.make_interface();
  tovrane::Interface::implement_t& impl = *facade.impl;
  const auto add = [&impl](std::int32_t unit, std::int32_t look, std::int32_t cx, std::int32_t cy) {
    auto init = std::make_shared<tovrane::Interface::unit_actor_init_t>(tovrane::gameid::UNIT_ID{unit}, look, 0, cx,
                                                                        cy, 100.0, false);
    return impl.add_actor(init);
  };
  const auto lancer = add(1, 1, from, y);
  add(2, 2, from + 1, walker_y);
  if (lancer) {
    auto holder = std::make_shared<int>(0);
    impl.light(holder, room_light(middle), 0.0, 0.0);
    lancer->life_keep.push_back(std::move(holder));
  }
  impl.regard_unit(tovrane::gameid::UNIT_ID{1});
  constexpr tovrane::gameid::UNIT_ID runner{1}, jumper{2};
  facade.root()
      ->push(tovrane::Interface::make_run(impl, runner, to, y, 0.4))
      ->push(tovrane::Interface::make_toss(impl, runner, 10.0f, 0.6, 1.0));
  facade.root()
      ->push(tovrane::Interface::make_launch(impl, jumper, 1.0))
      ->push(facade.wait_time(0.5))
      ->push(tovrane::Interface::make_subside(impl, jumper, 1.0));
  return 1.8;
}

// "walk-jump", then the walker (unit 2) throws the spinning gem at the lancer (unit 1) once both
// are down (effect definition 1: half a second, an arc of 3); on its arrival the lancer reels,
// the number 12 rises above it and the screen flashes white at once, fading out over 0.3 s
// (definition 3, in place).
double play_walk_jump_hit(rig_t& rig) {
  const double walk = play_walk_jump(rig);
  if (walk < 0.0) return walk;
  const auto [from, to, y, walker_y] = walk_jump_cells(*largest_room(rig));
  tovrane::Interface::interface_t& facade = rig.make_interface();
  tovrane::Interface::implement_t& impl = *facade.impl;
  constexpr tovrane::gameid::UNIT_ID target{1};
  const tovrane::h_rect_t<int> thrower_cell{from + 1, walker_y, from + 2, walker_y + 1};
  const tovrane::h_rect_t<int> target_cell{to, y, to + 1, y + 1};
  const tovrane::stratum::grid_fpoint aim = tovrane::stratum::grid_rect_center(target_cell);
  const tovrane::Interface::effect_origin_t thrower{thrower_cell, tovrane::gameid::RACE_ID{2}, {0, 0}};
  const tovrane::Interface::effect_origin_t struck{target_cell, tovrane::gameid::RACE_ID{1}, {0, 0}};
  const double flight = tovrane::Interface::effect_timing(1, thrower, aim).time3;
  const auto reel = [&impl]() {
    if (const auto lancer = impl.find_actor(target); lancer && lancer->puppet)
      lancer->puppet->play(tovrane::string_t("DAMAGE"));
  };
  facade.root()
      ->push(facade.wait_time(walk))
      ->push(facade.effect_to_targets(1, thrower, 4, {&aim}, {}, {}, nullptr))
      ->push(facade.wait_time(flight))
      ->push(std::make_shared<tovrane::Interface::callback_t>(impl, reel))
      ->push(tovrane::Interface::make_number_popup_callback(impl, target_cell, target, 12.0, false))
      ->push(facade.effect_to_targets(3, struck, 4, {}, {}, {}, nullptr));
  return walk + flight + 1.0;
}

// After the hit the lancer (unit 1) falls: it takes its dead pose for as long as it
// lives, the walker (unit 2) cries out, and the lancer fades out over half a second and is gone.
double play_fall(rig_t& rig) {
  const double before = play_walk_jump_hit(rig);
  if (before < 0.0) return before;
  tovrane::Interface::interface_t& facade = rig.facade;
  constexpr tovrane::gameid::UNIT_ID faller{1}, caller{2};
  constexpr std::int32_t motion_dead = 7, cry = 3;
  auto token = std::make_shared<int>(0);
  facade.root()
      ->push(facade.wait_time(before))
      ->push(facade.animate_and_watch(faller, motion_dead, token, nullptr, false))
      ->push(facade.keep_alive(faller, token))
      ->push(facade.voice({tovrane::sound::voice_t{cry, 0, caller}}, {}))
      ->push(facade.dead(faller, false));
  return before + 0.7;
}

// The walker (unit 1, marker 8) under the condition icons 3 and 5 taking turns, its HP gauge
// falling from 40 to 12.7 of 40 after half a second and turning to the second set at 2 s; the
// guard (unit 2, marker 2) with the text footer "Guard", shown while bit 5 of the mode word is set
// (on at 0.5 s, off at 1.5 s, on again at 2.5 s); the details of the markers outside 6 to 13 show
// only while the reveal token lives (2 s), the setting "BtlTextVisible" being off.
double play_footers(rig_t& rig) {
  constexpr double length = 3.5;
  D3DXVECTOR3 middle;
  if (!look_at_largest_room(rig, middle)) return -1.0;
  const tovrane::h_rect_t<int>& room = *largest_room(rig);
  const auto [x, y] = middle_cell(room);
  tovrane::Interface::interface_t& facade = rig.make_interface();
  tovrane::Interface::implement_t& impl = *facade.impl;
  const auto add = [&impl](std::int32_t unit, std::int32_t cx, std::int32_t cy, std::int32_t marker) {
    auto init = std::make_shared<tovrane::Interface::unit_actor_init_t>(tovrane::gameid::UNIT_ID{unit}, 2, marker, cx,
                                                                        cy, 100.0, false);
    return impl.add_actor(init);
  };
  const auto walker = add(1, x - 1, y, 8);
  const auto guard = add(2, x + 1, y, 2);
  if (!walker || !guard) return -1.0;
  auto light = std::make_shared<int>(0);
  impl.light(light, room_light(middle), 0.0, 0.0);
  walker->life_keep.push_back(light);
  tovrane::Settings().BtlTextVisible = 0;
  auto reveal = std::make_shared<int>(0);
  tovrane::Interface::footer_t::reveal(reveal);
  walker->conditions({5, 3, 5}, {});
  walker->footer_hp(0, 40.0, 40.0);
  guard->footer(tovrane::to_basic_string_t(u"Guard"));

  const auto at = [&facade, &impl](double seconds, std::function<void()> fn) {
    facade.root()->push(facade.wait_time(seconds))->push(std::make_shared<tovrane::Interface::callback_t>(impl, fn));
  };
  const auto bit5 = [&impl](bool on) {
    return [&impl, on] { impl.mode = on ? impl.mode | 0x20u : impl.mode & ~0x20u; };
  };
  const std::weak_ptr<tovrane::Interface::actor_t> watched = walker;
  at(0.5, [watched] {
    if (const auto a = watched.lock()) a->footer_hp(0, 12.7, 40.0);
  });
  at(2.0, [watched] {
    if (const auto a = watched.lock()) a->footer_hp(1, 12.7, 40.0);
  });
  at(0.5, bit5(true));
  at(1.5, bit5(false));
  at(2.5, bit5(true));
  at(2.0, [reveal]() mutable { reveal.reset(); });
  return length;
}

// Three walkers stand in a row in the largest room, the outer two as floor objects: the left one
// fades out over half a second and, a second in, back in; the right one vanishes at once and, a
// second in, is back at once; the middle one's opacity goes to 0.3 over half a second, holds and
// returns by 2 s.
double play_fades(rig_t& rig) {
  D3DXVECTOR3 middle;
  if (!look_at_largest_room(rig, middle)) return -1.0;
  const tovrane::h_rect_t<int>& room = *largest_room(rig);
  // Plain variables, not a structured binding: lambdas below capture them (clang 14 cannot).
  const auto cell = middle_cell(room);
  const std::int32_t x = cell.x, y = cell.y;
  tovrane::Interface::interface_t& facade = rig.make_interface();
  tovrane::Interface::implement_t& impl = *facade.impl;
  const auto add = [&impl, y](std::int32_t unit, std::int32_t look, std::int32_t cx, bool object) {
    return impl.add_actor(std::make_shared<tovrane::Interface::unit_actor_init_t>(tovrane::gameid::UNIT_ID{unit}, look,
                                                                                   0, cx, y, 100.0, object));
  };
  constexpr tovrane::gameid::UNIT_ID slow{1}, quick{3};
  const auto slow_object = add(slow, 2, x - 1, true);
  const auto walker = add(2, 2, x, false);
  const auto quick_object = add(quick, 2, x + 1, true);
  if (!slow_object || !walker || !quick_object) return -1.0;
  auto holder = std::make_shared<int>(0);
  impl.light(holder, room_light(middle), 0.0, 0.0);
  walker->life_keep.push_back(std::move(holder));
  slow_object->fade(false, false);
  quick_object->fade(false, true);
  walker->time_alpha(0.3, 2.0, 0.5, 0.5);
  const auto fade_in = [&impl](tovrane::gameid::UNIT_ID unit, bool instant) {
    return std::make_shared<tovrane::Interface::callback_t>(impl, [&impl, unit, instant] {
      if (const auto object = impl.find_actor(unit)) object->fade(true, instant);
    });
  };
  facade.root()->push(facade.wait_time(1.0))->push(fade_in(slow, false))->push(fade_in(quick, true));
  return 2.0;
}

// Three rows of walkers in the largest room. The first steps out toward the next cell and back
// with a warp four cells along the row for the length of the step: its copy shrinks where it
// stood while it grows at the destination, and after the step it jumps back. The second lunges
// across the row and back while it leaves afterimages. The last two swing out of sight round
// their own cells, trade places and swing in again.
double play_warp(rig_t& rig) {
  D3DXVECTOR3 middle;
  if (!look_at_largest_room(rig, middle)) return -1.0;
  const tovrane::h_rect_t<int>& room = *largest_room(rig);
  const auto [middle_x, y] = middle_cell(room);
  const std::int32_t x = std::max(room.left, middle_x - 2);
  const std::int32_t far = std::min(room.right - 1, x + 4);
  const std::int32_t upper = std::max(room.top, y - 2), lower = std::min(room.bottom - 1, y + 2);
  namespace ui = tovrane::Interface;
  ui::interface_t& facade = rig.make_interface();
  ui::implement_t& impl = *facade.impl;
  const auto add = [&impl](std::int32_t unit, std::int32_t cx, std::int32_t cy) {
    auto init = std::make_shared<ui::unit_actor_init_t>(tovrane::gameid::UNIT_ID{unit}, 2, 0, cx, cy, 100.0, false);
    return impl.add_actor(init);
  };
  const auto warped = add(1, x, upper);
  const auto lunger = add(2, x, y);
  add(3, x, lower);
  add(4, far, lower);
  if (!warped || !lunger) return -1.0;
  auto holder = std::make_shared<int>(0);
  impl.light(holder, room_light(middle), 0.0, 0.0);
  warped->life_keep.push_back(std::move(holder));

  // The warp jumps at once; the step holds it until it has come back.
  auto places = std::make_shared<ui::warp_places_t>();
  *places = {0, x, upper, 2, far, upper, 4};
  auto warp = std::make_shared<ui::warp_t>(0, tovrane::gameid::UNIT_ID{1}, places);
  auto jumped = warp->executor(*warped);
  facade.root()
      ->push(ui::make_step_warp(impl, tovrane::gameid::UNIT_ID{1}, {far, upper}, 6, 3.0f, 0.3, 0.3, 1.0f, 2.0f, warp,
                                nullptr, 0.6))
      ->push(std::make_shared<ui::callback_t>(impl, [jumped]() mutable { jumped.reset(); }));

  const auto lunge = ui::make_recipro(impl, tovrane::gameid::UNIT_ID{2}, {x, y},
                                      {static_cast<float>(far), static_cast<float>(y)}, 0.3, 0.1, 0.3);
  facade.root()->push(lunge);
  facade.root()->push(ui::make_blur(impl, tovrane::gameid::UNIT_ID{2}, lunge));

  const tovrane::stratum::grid_fpoint left{static_cast<float>(x), static_cast<float>(lower)};
  const tovrane::stratum::grid_fpoint right{static_cast<float>(far), static_cast<float>(lower)};
  const auto swing = [&impl](std::int32_t unit, bool in, tovrane::stratum::grid_fpoint at) {
    return std::make_shared<ui::swap_t>(impl, tovrane::gameid::UNIT_ID{unit}, in,
                                        tovrane::stratum::grid_fpoint{at.x, at.y - 0.2f}, at, 0.4,
                                        std::weak_ptr<const void>());
  };
  facade.root()->push(swing(3, false, left));
  const auto traded = facade.root()->push(swing(4, false, right))->push(
      std::make_shared<ui::callback_t>(impl, [&impl, left, right]() {
        const auto place = [&impl](std::int32_t unit, tovrane::stratum::grid_fpoint at) {
          if (const auto actor = impl.find_actor(tovrane::gameid::UNIT_ID{unit}))
            actor->set_base_position(tovrane::stratum::fpoint_to_world_at_height(at, 0.0f));
        };
        place(3, right);
        place(4, left);
      }));
  traded->push(swing(3, true, right));
  traded->push(swing(4, true, left));
  return 2.0;
}

// The walker (unit 1) hops onto the lancer (unit 2, 0.3 s), the lancer runs two cells with the
// walker held, the walker lets go and hops back; a second walker (unit 3) fades to half and back
// through its fader; a second lancer (unit 4) is inverted while a key object lives (1.5 s).
double play_hug(rig_t& rig) {
  D3DXVECTOR3 middle;
  if (!look_at_largest_room(rig, middle)) return -1.0;
  const tovrane::h_rect_t<int>& room = *largest_room(rig);
  const auto [middle_x, y] = middle_cell(room);
  const std::int32_t x = std::max(room.left + 1, middle_x - 1);
  tovrane::Interface::interface_t& facade = rig.make_interface();
  tovrane::Interface::implement_t& impl = *facade.impl;
  const auto add = [&impl](std::int32_t unit, std::int32_t look, std::int32_t cx, std::int32_t cy) {
    auto init = std::make_shared<tovrane::Interface::unit_actor_init_t>(tovrane::gameid::UNIT_ID{unit}, look, 0, cx,
                                                                        cy, 100.0, false);
    init->direction = 6;  // facing the camera's left
    return impl.add_actor(init);
  };
  const auto hugger = add(1, 2, x - 1, y);
  const auto hugged = add(2, 1, x, y);
  const auto faded = add(3, 2, x - 1, std::max(room.top, y - 2));
  const auto inverted = add(4, 1, x + 1, std::max(room.top, y - 2));
  if (!hugger || !hugged || !faded || !inverted) return -1.0;
  auto light = std::make_shared<int>(0);
  impl.light(light, room_light(middle), 0.0, 0.0);
  hugged->life_keep.push_back(std::move(light));

  hugger->hug(*hugged, false);
  auto fade = std::make_shared<int>(0);
  faded->push_fade(fade, tovrane::Interface::fade_speed_t(0.25), tovrane::Interface::fade_speed_t(0.5), 0, 0.5);
  auto key = std::make_shared<int>(0);
  inverted->invert(key, true);

  const std::weak_ptr<tovrane::Interface::actor_t> held_by = hugger;
  facade.root()
      ->push(facade.wait_time(0.5))
      ->push(tovrane::Interface::make_run(impl, tovrane::gameid::UNIT_ID{2}, x + 2, y, 0.4))
      ->push(std::make_shared<tovrane::Interface::callback_t>(impl, [held_by]() {
        if (const auto actor = held_by.lock())
          if (const auto hug = actor->current_hug.lock()) hug->end(false);
      }));
  facade.root()
      ->push(facade.wait_time(1.0))
      ->push(std::make_shared<tovrane::Interface::callback_t>(impl, [fade]() mutable { fade.reset(); }));
  facade.root()
      ->push(facade.wait_time(1.5))
      ->push(std::make_shared<tovrane::Interface::callback_t>(impl, [key]() mutable { key.reset(); }));
  return 2.25;
}

// Seven figures in the largest room, all moved by the facade's actor callbacks. In the middle row
// two walkers swing round their own cells, the left one out of sight and the right one into it,
// once the token that holds both goes at 0.1 s (0.6 s each). In the upper row a walker is put on
// the next cell at 0.2 s, turned right with its lean, and falls half a cell down and left at
// 0.8 s; beside it a walker hops onto the lancer and lets go at 1 s. In the lower row a walker
// is warped four cells along while a token lives for 1 s, and another bursts into glows at
// 1.2 s and is then erased.
double play_exchange(rig_t& rig) {
  D3DXVECTOR3 middle;
  if (!look_at_largest_room(rig, middle)) return -1.0;
  const tovrane::h_rect_t<int>& room = *largest_room(rig);
  const auto column = [&room](std::int32_t cx) { return std::clamp(cx, room.left, room.right - 1); };
  // Plain variables, not a structured binding: lambdas below capture them (clang 14 cannot).
  const auto cell = middle_cell(room);
  const std::int32_t x = cell.x, y = cell.y;
  const std::int32_t upper = std::max(room.top, y - 2), lower = std::min(room.bottom - 1, y + 2);
  namespace ui = tovrane::Interface;
  using tovrane::gameid::UNIT_ID;
  ui::interface_t& facade = rig.make_interface();
  ui::implement_t& impl = *facade.impl;
  const auto add = [&impl](std::int32_t unit, std::int32_t look, std::int32_t cx, std::int32_t cy) {
    return impl.add_actor(
        std::make_shared<ui::unit_actor_init_t>(UNIT_ID{unit}, look, 0, cx, cy, 100.0, false));
  };
  const std::int32_t left = column(x - 1), right = column(x + 1);
  if (!add(1, 2, left, y) || !add(2, 2, right, y)) return -1.0;
  const auto turned = add(3, 2, column(x - 2), upper);
  const auto hugger = add(4, 2, column(x + 1), upper);
  const auto lancer = add(5, 1, column(x + 2), upper);
  const auto warped = add(6, 2, column(x - 2), lower);
  const auto burst = add(7, 2, x, lower);
  if (!turned || !hugger || !lancer || !warped || !burst) return -1.0;
  auto light = std::make_shared<int>(0);
  impl.light(light, room_light(middle), 0.0, 0.0);
  lancer->life_keep.push_back(std::move(light));

  // The swing pair, released together.
  auto release = std::make_shared<int>(0);
  const auto swing = [&](std::int32_t unit, bool in, std::int32_t cx) {
    return ui::make_swap_callback(impl, UNIT_ID{unit}, in,
                                  {static_cast<float>(cx), static_cast<float>(y)}, release, 0.6);
  };
  facade.root()->push(swing(1, false, left))->push(swing(2, true, right));
  facade.root()->push(facade.wait_time(0.1))->push(ui::release_at(impl, std::move(release)));

  // Placed, turned with its lean, then fallen to a point between cells.
  facade.root()
      ->push(facade.wait_time(0.2))
      ->push(facade.place_actor(UNIT_ID{3}, column(x - 1), upper))
      ->push(facade.set_facing(UNIT_ID{3}, 2, true, true))
      ->push(facade.wait_time(0.6))
      ->push(ui::make_fall_callback(impl, UNIT_ID{3}, static_cast<float>(column(x - 1)) - 0.5f,
                                    static_cast<float>(upper) + 0.5f, std::numeric_limits<float>::quiet_NaN()));

  // The hug and its release.
  facade.root()
      ->push(ui::make_begin_hug_callback(impl, UNIT_ID{4}, UNIT_ID{5}, false))
      ->push(facade.wait_time(1.0))
      ->push(facade.end_hug(UNIT_ID{4}));

  // The warp, held for a second by its token.
  auto places = std::make_shared<ui::warp_places_t>();
  *places = {0, column(x - 2), lower, 2, column(x + 2), lower, 6};
  auto held = std::make_shared<int>(0);
  facade.root()->push(facade.warp(UNIT_ID{6}, std::make_shared<ui::warp_t>(0, UNIT_ID{6}, places), held));
  facade.root()->push(facade.wait_time(1.0))->push(ui::release_at(impl, std::move(held)));

  // The burst, then the figure goes.
  facade.root()
      ->push(facade.wait_time(1.2))
      ->push(ui::make_erase_actors_callback(impl, UNIT_ID{7}, 2))
      ->push(facade.erase_actor(UNIT_ID{7}));
  return 1.5;
}

}  // namespace

bool play_needs_floor(const std::string& name) { return name != "shapes"; }

double start_play(const std::string& name, rig_t& rig) {
  if (name == "idle") return play_idle(rig);
  if (name == "stand") return play_stand(rig);
  if (name == "shapes") return play_shapes(rig);
  if (name == "walk-jump") return play_walk_jump(rig);
  if (name == "fall") return play_fall(rig);
  if (name == "walk-jump-hit") return play_walk_jump_hit(rig);
  if (name == "footers") return play_footers(rig);
  if (name == "fades") return play_fades(rig);
  if (name == "warp") return play_warp(rig);
  if (name == "hug") return play_hug(rig);
  if (name == "aura") return play_aura(rig);
  if (name == "hud") return play_hud(rig);
  if (name == "exchange") return play_exchange(rig);
  if (name == "walk") return play_walk(rig);
  if (name == "act") return play_act(rig);
  if (name == "blow") return play_blow(rig);
  if (name == "act-full") return play_act_full(rig);
  return -1.0;
}

}  // namespace presentation_rig
