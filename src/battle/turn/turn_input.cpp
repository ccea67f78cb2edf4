// The running battle's input handler: once per core step it keeps the battle's keys on the
// global key stacks, buffers input while the battle is busy, runs the work that comes before the
// player, fires the pop-ups and, while the battle waits for the player, turns the input into one
// command.
#include <array>
#include <cmath>
#include <limits>
#include <list>
#include <memory>
#include <vector>

#include "app/process/process.h"
#include "battle/act/unit_helpers.h"
#include "battle/logic/action_context.h"
#include "battle/logic/effect/capture/valet_joins.h"
#include "battle/logic/meddling/unit_finders.h"
#include "battle/logic/placement/unit_traits.h"
#include "battle/logic/view/after_move.h"
#include "battle/logic/view/room_scope.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/overlays/grid_overlays.h"
#include "battle/system/battle_queue.h"
#include "battle/system/main.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/turn/move_rule.h"
#include "battle/turn/turn_keys.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit.h"
#include "core/input/held_keys.h"
#include "core/input/input_cursor.h"
#include "data/info/skill_records.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"
#include "tlib/sys/clock.h"

namespace tovrane::battle {

namespace {

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kF2 = 0x71;
constexpr double kExclamationDelay = 0.7999999999999999;
constexpr double kConditionRefresh = 0.25;
constexpr std::uint32_t kRadarVariable = 5;

bool no_result_yet() { return data::latest_result().result == -1; }

// The keys the battle's stack entries point to while it is registered: the fast-forward key, the
// keyboard's and the pad's cursor keys.
struct registered_keys_t {
  input_info::key_pair_t fast_forward;
  std::array<input_info::cursor_keys_t, 2> cursor{};
};
registered_keys_t& registered_keys() {
  static registered_keys_t keys;
  return keys;
}

// 1: the battle's entries on the three key stacks, kept while its core is on top and running.
void keep_key_stacks(main_t& battle, const inputter::state_t& state) {
  if (!state.on_top || !state.running) {
    battle.release_key_stacks();
    return;
  }
  std::array<std::int32_t, 3>& ids = battle.key_ids;
  if (ids[main_t::held_key_stack] != 0 && ids[main_t::menu_cursor_stack] != 0 && ids[main_t::pad_cursor_stack] != 0) {
    return;
  }
  registered_keys_t& keys = registered_keys();
  if (battle.keys) {
    battle.keys->refresh_marks();
    keys.fast_forward = battle.keys->first_keys();
    keys.cursor = battle.keys->cursor_keys();
  }
  if (ids[main_t::held_key_stack] == 0) {
    ids[main_t::held_key_stack] = input_info::push_key_entry(input_info::held_key_stack(), &keys.fast_forward);
  }
  if (ids[main_t::menu_cursor_stack] == 0) {
    ids[main_t::menu_cursor_stack] = input_info::push_key_entry(input_info::menu_cursor_key_stack(), &keys.cursor[0]);
  }
  if (ids[main_t::pad_cursor_stack] == 0) {
    ids[main_t::pad_cursor_stack] = input_info::push_key_entry(input_info::pad_cursor_key_stack(), &keys.cursor[1]);
  }
}

// Whether input may be buffered: nothing blocks and the script part does not hold input back.
bool can_buffer(main_t& battle) {
  for (const auto& entry : battle.watch_list) {
    if (!entry.expired()) return false;
  }
  system_t& system = *battle.system;
  if (system.count != 0) return false;
  if (system.wait) {
    const std::vector<CProcess*>& stack = ProcessStack();
    if (stack.empty() || stack.back() != system.process) return false;
    system.wait = false;
  }
  return true;
}

void empty_latches(main_t& battle) {
  battle.wait_latch = {};
  battle.click_latch = {};
  battle.menu_latch = {};
  battle.shortcut_latch = {};
  battle.skill_latch = {};
  battle.latched = false;
}

// A polled value is dropped when it repeats a key held from a window that just closed.
bool keep_polled(main_t& battle, const main_t::latched_input_t& polled) {
  if (polled.code == 0) return false;
  if (polled.repeat && battle.window_opened) {
    battle.window_opened = false;
    return false;
  }
  return true;
}

// 2: the input buffer.
void buffer_input(main_t& battle, const inputter::state_t& state, camp::completion_t& input) {
  if (!can_buffer(battle)) {
    if (battle.latched) empty_latches(battle);
    return;
  }
  if (!state.accepts_input) return;
  if (battle.window_opened && !battle.is_busy()) battle.window_opened = false;
  const double now = GetHighResolutionTime();
  if (battle.keys && !battle.keys->keyboard_captured()) {
    const main_t::latched_input_t before = battle.wait_latch;
    battle.latch_wait_command();
    if (battle.wait_latch.time != before.time) battle.latched = true;
  }
  if (battle.keys && battle.pick.on_screen && battle.keys->mouse_held(mouse_left) &&
      (battle.input_mode == main_t::command_wait || battle.keys->mouse_pressed(mouse_left))) {
    const std::int32_t cell = stratum::grid_index(battle.pick.cell);
    if (cell != -1) {
      battle.click_latch = {now, cell};
      battle.latched = true;
    }
  }
  // Each poll fills its own latch; a dropped repeat empties it again.
  const auto poll = [&battle](main_t::latched_input_t& latch, const main_t::latched_input_t& polled) {
    if (polled.code == 0) return;
    if (keep_polled(battle, polled)) {
      battle.latched = true;
    } else {
      latch = {};
    }
  };
  poll(battle.menu_latch, battle.read_menu_request(state, input, true));
  poll(battle.shortcut_latch, battle.read_shortcut_input(input, true));
  poll(battle.skill_latch, battle.read_skill_command_input(input, true));
}

// The scan of the units that act at the turn's start (the show-and-hide registry); true when
// they made orders, which are played after the player's view at its cell is brought up to date.
bool run_turn_start_units(system_t& system) {
  std::list<std::weak_ptr<unit::npc_unit_t>>& list = unit::peeking_units();
  const std::shared_ptr<unit::unit_t> player = system.player();
  if (list.empty() || !player) return false;
  system.en_is_first = false;
  logic::act_orders_t orders;
  logic::turn_context_t context{player.get()};
  // Only the entries listed now: a turn may register units.
  std::size_t listed = list.size();
  for (auto entry = list.begin(); listed > 0 && entry != list.end(); --listed) {
    const std::shared_ptr<unit::npc_unit_t> unit = entry->lock();
    if (!unit) {
      entry = list.erase(entry);
      continue;
    }
    unit->take_turn(orders, true, context);
    ++entry;
  }
  if (orders.empty()) return false;
  if (auto* const controlled = dynamic_cast<unit::player_unit_t*>(player.get())) {
    unit::sight_t view{};
    controlled->sight(view);
    logic::room_scope_orders(orders.entries, *controlled, logic::unit_grid_cell(*controlled), view, true, false);
  }
  if (system.presentation) system.presentation->play_orders(orders);
  return true;
}

// A player action of the first or second queue as a request.
logic::action_context_t player_action_context(const player_action_t& action) {
  logic::action_context_t context(info::skillinf_find(action.id));
  context.value = action.values[0];
  context.subject_id = action.values[1];
  return context;
}

// 3.2: the moves of the step sequence shown, then the player's next step. True: skip.
bool step_sequence_work(main_t& battle, const inputter::state_t& state, camp::completion_t& input) {
  system_t& system = *battle.system;
  main_t::step_sequence_t& sequence = *battle.step_sequence;
  for (const auto& [id, target] : sequence.unit_moves) {
    const std::shared_ptr<unit::unit_t> unit = system.unit_by_id(id);
    if (!unit) continue;
    h_rect_t<int>& area = unit->has_area_t::area;
    const float dx = static_cast<float>(static_cast<std::int64_t>(target.x) - area.left);
    const float dy = static_cast<float>(static_cast<std::int64_t>(target.y) - area.top);
    unit->dir = stratum::float_vector_direction(dx, dy);
    area = {target.x, target.y, target.x + (area.right - area.left), target.y + (area.bottom - area.top)};
    if (system.presentation) system.presentation->turn_actor(unit->id, unit->dir);
  }
  sequence.unit_moves.clear();
  const std::shared_ptr<unit::unit_t> player = system.player();
  if (sequence.remaining > 0 && player) {
    --sequence.remaining;
    const horizontal_t<int> cell{player->area().left, player->area().top};
    if (cell != sequence.player_cell) {
      sequence.player_cell = cell;
      battle.add_lower_cell(player->area(), false);
    }
    battle.last_move_time = GetHighResolutionTime();
    battle.pending_click.reset();
    const bool flagged = system.logic != nullptr && system.logic->player_is_flagged(*player);
    logic::act_orders_t orders;
    battle.step_player(orders, *player, flagged, input, player->dir);
    (void)state;
    return true;
  }
  battle.step_sequence.reset();
  battle.collect_lowers();
  return false;
}

// 3.4: the join request an ally left when it fell, answered and played as one batch.
void join_requested_successor(system_t& system) {
  logic::act_orders_t orders;
  logic::answer_join_request(system, orders.entries);
  if (!orders.empty() && system.presentation) system.presentation->play_orders(orders);
}

// 3: the work that comes before the player; true when a piece of it started (the rest waits for
// the next step).
bool work_before_player(main_t& battle, const inputter::state_t& state, camp::completion_t& input) {
  system_t& system = *battle.system;
  if (!system.queued_actions.empty()) {
    if (battle.is_busy()) return true;
    if (const std::shared_ptr<unit::unit_t> player = system.player()) {
      battle.run_queued_actions(*player, input);
      return true;
    }
    system.queued_actions.clear();
  }
  // 3.1 Requested actions: an empty request or one without a player is dropped, the next tried.
  while (!system.follow_up_queue.empty()) {
    if (battle.is_busy()) return true;
    const std::unique_ptr<logic::queued_follow_up_t> request = system.follow_up_queue.pop();
    const std::shared_ptr<unit::unit_t> player = system.player();
    if (request && request->skill != nullptr && player) {
      logic::action_context_t context(request->skill);
      context.value = request->value;
      battle.start_action(*player, input, context);
      return true;
    }
  }
  // 3.2 The step sequence.
  if (battle.step_sequence) {
    if (battle.is_busy()) return true;
    if (step_sequence_work(battle, state, input)) return true;
  }
  // 3.3 The first action queue.
  while (!system.first_actions.empty()) {
    if (battle.is_busy()) return true;
    const player_action_t action = system.first_actions.front();
    system.first_actions.pop_front();
    const std::shared_ptr<unit::unit_t> player = system.player();
    if (action.id != 0 && player) {
      logic::action_context_t context = player_action_context(action);
      battle.start_action(*player, input, context);
      return true;
    }
  }
  // 3.4 The successor of an ally that fell with a join request joins, shown at once.
  join_requested_successor(system);
  // 3.5 The turn begin.
  if (state.accepts_input) {
    for (int steps = 0; battle.phase_step_needed() && steps < 1000; ++steps) battle.collect_lowers();
  }
  // 3.6 The second action queue, one action between two win checks.
  const bool fresh = state.accepts_input && state.active;
  if (!system.second_actions.empty()) {
    battle.show_win_event(fresh);
    if (battle.fresh_input_ready(fresh)) {
      while (!system.second_actions.empty()) {
        const player_action_t action = system.second_actions.front();
        system.second_actions.pop_front();
        const std::shared_ptr<unit::unit_t> player = system.player();
        if (action.id == 0 || !player) continue;
        logic::action_context_t context = player_action_context(action);
        battle.start_action(*player, input, context);
        battle.show_win_event(fresh);
        break;
      }
    }
  }
  return false;
}

// 4.1: the gain pop-ups, each holding the next back while its token lives.
void show_popups(main_t& battle, const bool fresh) {
  system_t& system = *battle.system;
  if (!fresh || !battle.ready_now()) return;
  const bool go_on = (!system.show_capture_popups() || battle.fresh_input_ready(fresh)) &&
                     (!battle.popup_youkon() || battle.fresh_input_ready(fresh));
  if (go_on && system.show_kotodama_popups()) battle.fresh_input_ready(fresh);
  system.reported_units.clear();
}

// 4.2: the exclamation once the units that saw the player are known; it pops while the player
// stands in a passage.
void show_exclamation(main_t& battle, const bool fresh) {
  system_t& system = *battle.system;
  if (system.newly_seen_enemies.empty() || !system.exclamation_token.expired()) return;
  system.newly_seen_enemies.clear();
  system.reported_units.clear();
  const std::shared_ptr<unit::unit_t> player = system.player();
  const stratum::floor_t* const floor = system.floor.floor.get();
  if (!player || !floor || !stratum::grid_cell_is_passage(*floor, {player->area().left, player->area().top})) return;
  if (system.presentation) system.presentation->exclamation_at(player->area());
  battle.delay_input(kExclamationDelay);
  battle.fresh_input_ready(fresh);
}

// 4.4: the waiting state's turn work.
void waiting_work(main_t& battle, const inputter::state_t& state) {
  system_t& system = *battle.system;
  system.input_wait.reset();
  if (system.ex_mark != system.ex) system.check_turn_limit(false);
  if (system.en_is_first) {
    system.en_is_first = false;
    if (system.en == 1 && system.player()) run_turn_start_units(system);
  }
  if (system.condition_mark == static_cast<std::int32_t>(system.ex)) {
    system.condition_timer += state.accepts_input ? state.frame_time : 0.0;
    if (system.condition_timer > kConditionRefresh) {
      system.condition_timer = -std::numeric_limits<double>::infinity();
      if (system.presentation) {
        for (const auto& [id, unit] : system.units) {
          if (unit && unit->hp_now() >= 1.0 && !act::is_unit_free(*unit)) system.presentation->refresh_conditions(id);
        }
      }
    }
  } else {
    system.condition_mark = static_cast<std::int32_t>(system.ex);
    system.condition_timer = 0.0;
  }
}

// The radar mode one step forward or back; any other mode stays.
std::int32_t step_radar_mode(const std::int32_t mode, const std::int32_t delta) {
  if (mode < 1 || mode > 3) return mode;
  return delta > 0 ? mode % 3 + 1 : (mode + 1) % 3 + 1;
}

// 6.7: the log window, while the ready window is open.
void log_window(main_t& battle, const inputter::state_t& state, camp::completion_t& input) {
  if (!battle.turn_ready || !input.available) return;
  std::int32_t amount = 0;
  if (battle.log_armed) {
    amount = -1;
  } else {
    if (state.cursor != nullptr) {
      const auto wheel = static_cast<std::int32_t>(state.cursor->wheel_total);
      if (wheel != battle.wheel_counter) {
        amount += wheel > battle.wheel_counter ? -1 : 1;
        battle.wheel_counter = wheel;
      }
    }
    if (battle.keys && !battle.keys->keyboard_captured()) {
      if (battle.keys->state(key_role::log_up, device_any).pressed) amount -= 1;
      if (battle.keys->state(key_role::log_down, device_any).pressed) amount += 1;
    }
  }
  if (amount == 0) return;
  battle.menu_button_armed = false;
  battle.log_armed = false;
  if (battle.system->presentation) battle.wait_for_menu(input, battle.system->presentation->open_log_history(amount));
}

// 6.8: the operation guide and the radar mode, while waiting.
void guide_and_radar(main_t& battle, camp::completion_t& input) {
  if (!battle.input_open || !input.available || !no_result_yet() || !battle.keys) return;
  turn_keys_t& keys = *battle.keys;
  if (keys.key_pressed(kF2)) battle.open_operation_guide(input);
  if (!input.available) return;
  std::int32_t delta = keys.mouse_pressed(mouse_middle) ? 1 : 0;
  if (!keys.keyboard_captured()) {
    if (keys.state(key_role::radar_previous, device_any).pressed) --delta;
    if (keys.state(key_role::radar_next, device_any).pressed) ++delta;
  }
  if (delta == 0) return;
  std::int32_t mode = data::get_signed(kRadarVariable);
  if (data::signed_values().size() < 6 || mode == 0) mode = 2;
  const std::int32_t next = step_radar_mode(mode, delta);
  data::set_ivalue(kRadarVariable, next);
  presentation_services_t* const presentation = battle.system->presentation;
  if (presentation == nullptr) return;
  presentation->rebuild_radar(next);
  if (presentation->radar_mode() == mode) return;
  battle.end_input(input, true);
  if (battle.system->lists) battle.system->lists->auto_save(true, true, false);
  battle.window_opened = true;
}

// 6.1: the facing modifier, the turn-only and diagonal flags.
void read_modifiers(main_t& battle) {
  battle.turn_key = {};
  battle.diagonal_only = false;
  if (!battle.keys) {
    battle.turn_in_place_held = false;
    return;
  }
  turn_keys_t& keys = *battle.keys;
  const int device = keys.keyboard_captured() ? device_pad : device_any;
  const key_state_t turn_only = keys.state(key_role::turn_in_place, device);
  battle.turn_in_place_held = turn_only.held || keys.mouse_held(mouse_fourth);
  if (battle.turn_in_place_held) {
    const key_state_t facing = keys.state(key_role::turn_to_target, device);
    const bool fourth_fires = turn_only.held && keys.mouse_pressed(mouse_fourth);
    battle.turn_key = {facing.held, facing.pressed || fourth_fires};
  }
  battle.diagonal_only = keys.state(key_role::diagonal_only, device).held;
}

// 6.10: the oblique grid of the player's cell while the diagonal flag holds.
void keep_diagonal_guide(main_t& battle) {
  system_t& system = *battle.system;
  const std::shared_ptr<unit::unit_t> player = system.player();
  stratum::floor_t* const floor = system.floor.floor.get();
  if (!battle.input_open || !no_result_yet() || !battle.diagonal_only || !player || !floor) {
    battle.diagonal_guide.reset();
    return;
  }
  if (!battle.diagonal_guide) battle.diagonal_guide = stratum::grid_oblique_get(*floor, player->area());
}

// 6: one command.
void take_command(main_t& battle, const inputter::state_t& state, camp::completion_t& input) {
  system_t& system = *battle.system;
  read_modifiers(battle);
  battle.update_hover_target();
  if (battle.input_open && !system.object_lookup.empty()) system.run_free_actors();

  bool executed = false;
  battle.read_direction_input(state, input);
  const main_t::turn_command_t command = battle.read_move_input(input);
  if (command.kind != main_t::command_none) executed = battle.perform_move_command(input, command);
  const main_t::latched_input_t skill = battle.read_skill_command_input(input, false);
  if (skill.code != 0) executed = battle.use_command_skill(input, skill.code) || executed;

  if (save_pending() && battle.input_open && !executed && system.lists) {
    system.lists->auto_save(true, true, false);
    system.shared_state().skip_once = true;  // the time spent saving is not played
    if (presentation_services_t* const presentation = system.presentation) {
      presentation->push(presentation->join_after_tails(), presentation->callback([] {}));
    }
  }
  if (battle.read_menu_request(state, input, false).code != 0) battle.open_camp(input);
  const main_t::latched_input_t shortcut = battle.read_shortcut_input(input, false);
  if (shortcut.code >= 1 && shortcut.code <= 10) {
    battle.menu_button_armed = false;
    battle.use_shortcut(input, shortcut.code);
  }
  log_window(battle, state, input);
  guide_and_radar(battle, input);

  const bool modifier_held = battle.turn_key.held;
  const main_t::turn_direction_t facing = battle.read_turn_direction(input);
  if (facing.direction != -1) {
    const std::shared_ptr<unit::unit_t> player = system.player();
    if (player && player->dir != facing.direction && !modifier_held && battle.turn_in_place_held && battle.keys) {
      battle.keys->require_release();
    }
    battle.turn_player(facing.direction, true);
  }
  battle.update_pointer_overlay();
  keep_diagonal_guide(battle);
  battle.update_facing_overlay();
  battle.update_front_marker(battle.front_marker, executed || !battle.input_open);
}

}  // namespace

void main_t::on_input(const inputter::state_t& state) {
  if (system == nullptr) return;
  // The win event or the result may end the battle; the object stays until this call returns.
  const std::shared_ptr<main_t> keep = self.lock();
  const bool fresh = state.accepts_input && state.active;
  camp::completion_t input{state.frame_time, fresh, {}};

  // A death's chain waits until its queued hook has been taken.
  run_queued_entries(system->queue);
  keep_key_stacks(*this, state);
  buffer_input(*this, state, input);
  // 3.7: units that act at the turn's start end the call once they made orders.
  if (!work_before_player(*this, state, input) && system->turn_flag3) {
    system->turn_flag3 = false;
    if (run_turn_start_units(*system)) return;
  }

  show_popups(*this, fresh);
  show_exclamation(*this, fresh);
  show_win_event(fresh);
  const std::shared_ptr<unit::unit_t> player = system->player();
  pick_floor_point(state, player.get());
  if (input_open) waiting_work(*this, state);

  if (debug_console(state)) return;
  if (input_open && !no_result_yet()) {
    end();
    return;
  }
  take_command(*this, state, input);
}

main_t::latched_input_t main_t::read_menu_request(const inputter::state_t& /*state*/, camp::completion_t& input,
                                                  const bool poll) {
  if (!poll) {
    if (!input_open || !no_result_yet() || !input.available) return {};
    const latched_input_t taken = menu_latch;
    menu_latch = {};
    if (taken.code == 0 || GetHighResolutionTime() - taken.time > latch_lifetime) return {};
    return taken;
  }
  if (!keys) return {};
  bool click = false;
  if (!keys->mouse_held(mouse_right)) {
    click = menu_button_armed && keys->mouse_released(mouse_right) && pick.on_screen;
    menu_button_armed = false;
  } else if (pick.on_screen && keys->mouse_pressed(mouse_right)) {
    menu_button_armed = true;
  }
  const bool keyboard = !keys->keyboard_captured();
  const bool forced = click || (keyboard && keys->key_pressed(kEscape));
  const key_state_t menu = keys->state(key_role::menu, keyboard ? device_any : device_pad);
  const bool request = (menu.pressed || forced) && !turn_in_place_held;
  if (!request) return {};
  latched_input_t polled{1, menu.repeat && !forced, GetHighResolutionTime()};
  menu_latch = polled;
  return polled;
}

void main_t::update_hover_target() {
  if (pick.cell == hover.cell) return;
  hover.cell = pick.cell;
  const std::shared_ptr<unit::unit_t> player = system != nullptr ? system->player() : nullptr;
  hover.markers.clear();
  if (!player) {
    hover.active = false;
    return;
  }
  const h_rect_t<int> area = player->area();
  const bool on_player = pick.cell.x >= area.left && pick.cell.x < area.right && pick.cell.y >= area.top &&
                         pick.cell.y < area.bottom;
  if (on_player) {
    hover = {true, {}, pick.cell, area, true};
    return;
  }
  const logic::seen_unit_t seen = logic::seen_unit_at(*player, pick.cell, move_rule_of_unit(*player));
  hover.active = seen.unit != nullptr && !logic::is_hidden_unit(*seen.unit);
  if (!hover.active) return;
  hover.area = seen.area;
  hover.player = false;
}

void system_t::set_free_actor(unit::unit_t& unit, const bool add) {
  if (add) {
    object_lookup.max_load_factor(1.0f);
    object_lookup[unit.id] = std::static_pointer_cast<unit::unit_t>(unit.shared_from_this());
  } else {
    object_lookup.erase(unit.id);
  }
}

void system_t::run_free_actors() {
  std::vector<std::shared_ptr<unit::unit_t>> actors;
  for (const auto& [id, unit] : object_lookup) {
    if (std::shared_ptr<unit::unit_t> alive = unit.lock()) actors.push_back(std::move(alive));
  }
  object_lookup.clear();
  logic::act_orders_t orders;
  logic::turn_context_t context{player().get()};
  for (const std::shared_ptr<unit::unit_t>& actor : actors) {
    if (auto* const npc = dynamic_cast<unit::npc_unit_t*>(actor.get())) npc->take_turn(orders, false, context);
  }
  if (!orders.empty() && presentation) presentation->play_orders(orders);
}

}  // namespace tovrane::battle
