// The running battle's object: its making and registration with the battle's core, its end and
// destruction, and the tests of whether a command may be taken.
#include <cmath>
#include <memory>

#include "app/process/process.h"
#include "battle/stratum/grid_types.h"
#include "battle/system/floor_pick.h"
#include "battle/system/main.h"
#include "battle/system/system.h"
#include "core/debugdraw/debug_overlay.h"
#include "core/input/held_keys.h"
#include "data/state/tables/game_tables.h"
#include "data/text/bt_text_markup.h"
#include "tlib/sys/clock.h"
#include "tlib/text/basic_string.h"

namespace tovrane::battle {

namespace {

// The opening notice of a monster floor (battle text 6).
constexpr std::int32_t monster_floor_text = 6;

}  // namespace

// A null system is accepted: the turn pair is then default-made, and the tests below that read the
// system check it for null first.
main_t::main_t(system_t* const system)
    : system(system), turn_pair(system != nullptr ? turn_pair_t(system->turn_a, system->turn_b) : turn_pair_t()) {}

main_t::~main_t() {
  release_key_stacks();
  step_sequence.reset();
  lower_cells.clear();
  diagonal_guide.reset();
  facing_overlay.reset();
  hover.markers.clear();
  pending_click.reset();
  watch_list.clear();
  debug_lines.clear();  // unregisters the debug lines
  self.reset();
}

// Builds the battle under shared ownership, since `self`, the system's lists and `system.main` all
// refer to that one control block; `end` and the static tests later lock these references.
std::shared_ptr<main_t> main_t::make(system_t& system) {
  auto running = std::make_shared<main_t>(&system);
  running->self = running;
  // The aliasing constructor shares ownership with `running` while pointing at its `node_t` base,
  // so the list entry and the battle count as one object.
  system.input_list().add(std::shared_ptr<inputter::node_t>(running, static_cast<inputter::node_t*>(running.get())));
  suicider::adopt(system.holder_list(), running);
  // Only expired entries at the back are dropped; one lying before a live entry stays.
  auto& life = system.life_list().entries;
  while (!life.empty() && life.back().expired()) life.pop_back();
  life.push_back(running);
  // The screen and world line, the grid line, the grid and turn line.
  if (const std::shared_ptr<debugdraw::debug_t>& overlay = system.debug_overlay()) {
    // The lines live in `debug_lines`, which the destructor clears first.
    main_t* const battle = running.get();
    const auto write = [](wstring_t& out, const std::u16string& text) { out = to_basic_string_t(text); };
    // The callback captures the plain pointer, so a registered line does not itself keep the
    // battle alive.
    running->debug_lines.push_back(overlay->raw_push([battle, write](wstring_t& out) {
      write(out, pick_screen_text(battle->pick));
    }));
    running->debug_lines.push_back(overlay->raw_push([battle, write](wstring_t& out) {
      write(out, pick_grid_text(battle->pick, stratum::grid_width, stratum::grid_height));
    }));
    running->debug_lines.push_back(overlay->raw_push([battle, write](wstring_t& out) {
      std::u16string text;
      battle->grid_debug_text(text);
      write(out, text);
    }));
  }
  system.main = running;

  // The notice's reference goes into `watch_list`, so `is_busy` answers true and commands wait
  // until the notice has closed.
  if (system.floor_mode.floor_type() == floor_monster && system.presentation != nullptr) {
    const std::u16string text = expand_bt_text_tags(monster_floor_text, 0).text;
    if (!text.empty()) {
      system.presentation->log_line(system.order_sequence, text, true);
      running->watch_list.push_back(system.presentation->show_notice(text, 0));
    }
  }
  return running;
}

void main_t::end() {
  // Kept alive until this call returns: the holder's reference may be the last one.
  const std::shared_ptr<main_t> keep = self.lock();
  suicide();
}

void main_t::input(const inputter::state_t& state) { on_input(state); }

void main_t::grid_debug_text(std::u16string& out) const {
  turn_counters_t turn;
  if (system != nullptr) turn = {system->en, system->pc, system->ex, system->tw};
  out += pick_cell_text(pick, stratum::grid_width, stratum::grid_height, turn);
}

// Asking can change state: expired watches are trimmed from the back and `wait` may be cleared.
// After trimming, a non-empty list ends in a live entry, so {expired, live} still counts as busy,
// and both go once the second expires.
bool main_t::is_busy() {
  while (!watch_list.empty() && watch_list.back().expired()) watch_list.pop_back();
  if (system == nullptr) return !watch_list.empty();
  if (system->presentation != nullptr && !system->presentation->idle()) return true;
  if (!watch_list.empty()) return true;
  if (system->count != 0) return true;
  // The wait ends when the system's own process is on top of the process stack again; until then
  // the battle stays busy.
  if (system->wait) {
    const std::vector<CProcess*>& stack = ProcessStack();
    if (!stack.empty() && stack.back() == system->process) {
      system->wait = false;
      return false;
    }
    return true;
  }
  return false;
}

// The turn pair is compared first, so `is_busy` with its side effects runs only when the pair
// equals {pc, en}. The time must be strictly past `next_command_time`.
bool main_t::ready_now() {
  if (system == nullptr) return false;
  return turn_pair.get() == std::array<std::int32_t, 2>{system->pc, system->en} && !is_busy() &&
         GetHighResolutionTime() > next_command_time;
}

bool main_t::input_ready() { return input_open || ready_now(); }

// The locked copy keeps the battle alive during the test; an expired reference answers false.
bool main_t::input_ready_locked(const std::weak_ptr<main_t>& running) {
  const std::shared_ptr<main_t> alive = running.lock();
  return alive && alive->ready_now();
}

bool main_t::step_sequence_active(const system_t& system) {
  const std::shared_ptr<main_t> alive = system.main.lock();
  return alive && alive->step_sequence != nullptr;
}

// The delay can only be lengthened: with the limit at 10.0 and the clock at 9.0, 0.5 seconds
// leaves 10.0, while 2 seconds moves it to 11.0. A NaN limit is replaced, since no time compares
// greater than it and `ready_now` would stay false.
void main_t::delay_input(const double seconds) {
  if (std::isnan(seconds)) return;
  const double until = GetHighResolutionTime() + seconds;
  if (std::isnan(next_command_time) || until > next_command_time) next_command_time = until;
}

// An id of 0 means no entry on that stack. Zeroing the ids at the end makes a repeated call do
// nothing.
void main_t::release_key_stacks() {
  if (key_ids[held_key_stack] != 0) input_info::erase_key_entry(input_info::held_key_stack(), key_ids[held_key_stack]);
  if (key_ids[menu_cursor_stack] != 0)
    input_info::erase_key_entry(input_info::menu_cursor_key_stack(), key_ids[menu_cursor_stack]);
  if (key_ids[pad_cursor_stack] != 0)
    input_info::erase_key_entry(input_info::pad_cursor_key_stack(), key_ids[pad_cursor_stack]);
  key_ids = {};
}

}  // namespace tovrane::battle
