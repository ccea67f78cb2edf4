// The rig's whole act: one turn of the battle on screen with the game's own motion data. The HUD
// is set up, the lancer walks two cells and attacks the walker with the attack's motion (its
// animation, step, effect, hit mark and the walker's flinch), the walker's gauge rolls down
// under its rising number while the log line comes in, the walker dies and the item it drops
// flies to the next cell; a notice and the operation guide close the play.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/batch.h"
#include "battle/act/motion/motion.h"
#include "battle/act/orders/orders.h"
#include "battle/hud/boxes.h"
#include "battle/hud/callbacks.h"
#include "battle/hud/cockpit.h"
#include "battle/presentation/actor/actor.h"
#include "battle/presentation/chains/command.h"
#include "battle/presentation/chains/timeline.h"
#include "battle/presentation/facade/interface.h"
#include "presentation_rig/plays.h"
#include "tlib/sys/random.h"

namespace presentation_rig {

namespace {

namespace act = tovrane::battle::act;
namespace ui = tovrane::Interface;
using tovrane::gameid::UNIT_ID;

constexpr std::int32_t attack_motion = 1;
constexpr std::int32_t full_east = 2;
constexpr std::int32_t full_west = 6;
constexpr UNIT_ID full_lancer{1};
constexpr UNIT_ID full_walker{2};
constexpr UNIT_ID dropped_item{9};
constexpr std::int32_t item_look = 3;

// When the walk has ended and the attack starts, when the log line comes, when the walker has
// gone and its item drops, and when the notice and the guide open.
constexpr double attack_time = 0.8;
constexpr double log_time = 1.0;
constexpr double item_drop_time = 2.0;
constexpr double closing_time = 2.75;
constexpr double full_play_length = 3.5;

std::shared_ptr<act::move_t> full_walk_step(const tovrane::horizontal_t<int> to) {
  auto step = std::make_shared<act::move_t>();
  step->figure = full_lancer;
  step->target = to;
  step->direction = full_east;
  step->pace_setter = true;
  step->hold_battle = true;
  return step;
}

tovrane::h_rect_t<int> full_cell(const tovrane::horizontal_t<int> cell) { return {cell.x, cell.y, cell.x + 1, cell.y + 1}; }

// The lancer's attack on the walker, which falls from 40 HP to none and drops an item that
// waits for `dropped` to go before it flies from the walker's cell to `landing`.
std::shared_ptr<act::action_t> full_attack(const tovrane::horizontal_t<int> user, const tovrane::horizontal_t<int> target,
                                           const tovrane::horizontal_t<int> landing,
                                           const std::shared_ptr<int>& dropped) {
  auto action = std::make_shared<act::action_t>();
  action->motion_id = attack_motion;
  action->result = 2;
  action->direction = full_east;
  action->user.unit = full_lancer;
  action->user.facing = full_east;
  action->user.area_before = action->user.area_after = full_cell(user);
  action->user_area = action->user.area_before;
  act::subject_t walker;
  walker.unit = full_walker;
  walker.display = 0x02;  // an ally: its own line, no script hook
  walker.area_before = walker.area_after = full_cell(target);
  walker.result = 2;
  walker.doa = act::doa_felled;
  act::accumulate_hp_ex(walker, 40.0, 0.0, 40.0, -40.0, 0);
  action->subjects.push_back(std::move(walker));
  action->fall_record = std::make_unique<act::fall_record_t>();
  action->fall_record->centre = {static_cast<float>(target.x), static_cast<float>(target.y)};
  action->fall_record->entries.emplace_back(dropped_item, landing, 1, 0, std::weak_ptr<void>(dropped), nullptr);
  return action;
}

// The HUD as the battle sets it up: the party member's panel, MP, TP and the floor, a caption.
void set_up_full_hud(ui::interface_t& facade, tovrane::core::core_t& core) {
  ui::cockpit_t& cockpit = *ui::hud_cockpit(facade);
  cockpit.set_up_drawers(2, 7, {500.0, 3, 40}, {500.0, 5, 100}, 3);
  auto caption_keeper = std::make_shared<int>(0);
  core.keep_list().push_back(caption_keeper);
  facade.root()->push(facade.caption(tovrane::to_basic_string_t(u"Attack"), caption_keeper, false));
}

// The item's figure appears where the walker stood and lets its flight go; later the notice
// and the operation guide open.
void push_full_closing(ui::interface_t& facade, tovrane::core::core_t& core, const tovrane::horizontal_t<int> target,
                       std::shared_ptr<int> dropped) {
  ui::implement_t& impl = *facade.impl;
  auto item = std::make_shared<ui::unit_actor_init_t>(dropped_item, item_look, 0, target.x, target.y, 100.0, true);
  facade.root()
      ->push(facade.wait_time(item_drop_time))
      ->push(facade.add_actor(item))
      ->push(ui::release_at(impl, std::move(dropped)));
  facade.root()->push(facade.wait_time(closing_time))->push(std::make_shared<ui::callback_t>(impl, [&core, &facade] {
    ui::show_notice(core, tovrane::to_basic_string_t(u"The walker dropped an item."), {});
    ui::hud_cockpit(facade)->open_operation_guide({});
  }));
}

}  // namespace

// The lancer (unit 1) two cells west of the largest room's middle walks to the middle and
// attacks the walker (unit 2) east of it with the game's attack motion; the walker's item
// (unit 9) lands one cell south of it.
double play_act_full(rig_t& rig) {
  D3DXVECTOR3 middle;
  if (!look_at_largest_room(rig, middle)) return -1.0;
  const tovrane::h_rect_t<int>& room = *largest_room(rig);
  const auto [x, y] = middle_cell(room);
  const tovrane::horizontal_t<int> start{std::max(room.left, x - 2), y};
  const tovrane::horizontal_t<int> stand{x, y};
  const tovrane::horizontal_t<int> target{std::min(room.right - 1, x + 1), y};
  const tovrane::horizontal_t<int> landing{target.x, std::min(room.bottom - 1, y + 1)};
  ui::interface_t& facade = rig.make_interface();
  ui::implement_t& impl = *facade.impl;
  add_play_actor(impl, 1, 1, start.x, start.y, full_east);
  add_play_actor(impl, 2, 2, target.x, target.y, full_west);
  auto light = std::make_shared<int>(0);
  impl.light(light, room_light(middle), 0.0, 0.0);
  rig.core().keep_list().push_back(light);
  set_up_full_hud(facade, rig.core());
  act::test::reset_motions();  // the game's own motions
  global_xorshift128() = {1u, 2u, 3u, 4u};  // the item's arc is drawn alike in every run
  act::move_pace() = 0;

  auto dropped = std::make_shared<int>(0);
  std::vector<std::shared_ptr<act::order_t>> walk;
  for (std::int32_t step = start.x + 1; step <= stand.x; ++step) walk.push_back(full_walk_step({step, y}));
  act::play_orders(facade, walk);
  // The attack is the next step's list, played once the walk has ended.
  std::shared_ptr<act::order_t> attack = full_attack(stand, target, landing, dropped);
  facade.root()->push(facade.wait_time(attack_time))->push(std::make_shared<ui::callback_t>(impl, [&facade, attack] {
    act::play_orders(facade, {attack});
  }));
  facade.root()
      ->push(facade.wait_time(log_time))
      ->push(facade.log(0, 0, tovrane::to_basic_string_t(u"The lancer strikes the walker for 40.")));
  push_full_closing(facade, rig.core(), target, std::move(dropped));
  return full_play_length;
}

}  // namespace presentation_rig
