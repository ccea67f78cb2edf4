// The waiting state of the running battle (it opens when the player may give a command) and the
// events that end a battle: the defeat message once the player is gone, and the win event once no
// marked unit is left.
#include <memory>
#include <string>
#include <vector>

#include "battle/system/floor_keys.h"
#include "battle/system/main.h"
#include "battle/system/system.h"
#include "battle/turn/turn_keys.h"
#include "battle/unit/unit.h"
#include "core/input/input_cursor.h"
#include "core/sound/sound_player.h"
#include "data/info/unit_records.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/floor_voices.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"
#include "data/text/bt_text.h"
#include "gui/menu2/widgets/pointer_tracking.h"
#include "tlib/text/string_format.h"

namespace tovrane::battle {

namespace {

// Battle texts of category 0: the defeat message (the active character's name inserted) and its
// title.
constexpr std::int32_t defeat_text = 27, defeat_title_text = 28;
// The signed variable holding the active character's id (its name is a category-1 text).
constexpr std::uint32_t active_character_variable = 0;
constexpr double finish_delay = 2.0;  // seconds between the win event and the end of a battle finished at once
constexpr std::uint8_t speaks_flag = 0x20;  // byte 70 of a unit record: the unit has voice lines
constexpr std::uint32_t entry_line = 1;     // the voice kind of a unit's entry line

std::u16string text_of(const wstring_t& text) { return std::u16string(text.c_str(), static_cast<std::size_t>(text.length())); }

std::u16string defeat_message() {
  const wstring_t& format = bt_text_wide(find_bt_text(0, defeat_text));
  if (format.empty()) return {};
  const wstring_t& name = bt_text_wide(find_bt_text(1, data::get_signed(active_character_variable)));
  return text_of(format_text(format.c_str(), "W", name.c_str()));
}

// The entry lines of the units whose type has a bit of `type_mask` and whose record speaks.
std::vector<sound::voice_t> entry_lines(const system_t& system, const std::uint32_t type_mask) {
  std::vector<sound::voice_t> lines;
  for (const auto& [id, unit] : system.units) {
    if (!unit || (unit->type & type_mask) == 0 || unit->info == nullptr) continue;
    if ((unit->info->flags3() & speaks_flag) != 0)
      lines.push_back({entry_line, 0, static_cast<std::uint32_t>(unit->info->id())});
  }
  return lines;
}

// Once per floor, when the player may first act: on a boss floor not heard before, one of the
// bosses speaks; otherwise, while the party's entry line is due, one of the party.
void play_floor_start_voice(system_t& system) {
  if (!system.floor_voice_pending) return;
  system.floor_voice_pending = false;
  data::floor_state_holder& holder = data::battle_state();
  const data::floor_state_t& state = data::floor_state(holder);
  std::vector<sound::voice_t> lines;
  if (system.floor_mode.floor_type() == floor_boss && data::voiced_boss_floor(state) != system.floor_mode.serial) {
    data::voiced_boss_floor(data::floor_state_for_change(holder)) = system.floor_mode.serial;
    lines = entry_lines(system, unit::type_bits::leader);
  } else if (data::party_entry_voice_due(state)) {
    data::party_entry_voice_due(data::floor_state_for_change(holder)) = 0;
    lines = entry_lines(system, unit::type_bits::ally_mask);
  }
  // The sound player picks one line by its speakers' priorities.
  if (!lines.empty()) sound::play_voice(lines, 1.0f, 0.0f);
}

}  // namespace

void main_t::update_waiting(const bool fresh) {
  const bool ready = fresh_input_ready(fresh);
  bool waiting = ready && system->has_player();
  // A pointer gesture a menu left behind is forgotten first; the waiting state opens a call later.
  menu2::pointer_tracking_t& tracking = menu2::menu_pointer_tracking();
  if (waiting && !input_open && tracking.active && tracking.focus >= 0) {
    tracking.forget();
    waiting = false;
  }
  if (ready != turn_ready) {
    turn_ready = ready;
    // The log window compares the wheel against the counter of the moment the window opened.
    if (ready) wheel_counter = static_cast<std::int32_t>(system->input_cursor().wheel_total);
  }
  if (waiting != input_open) {
    input_open = waiting;
    if (waiting) {
      last_move_time = 0.0;
      turn_key = {};
      pending_click.reset();
      hover.cell.x = stratum::grid_none;  // the next picked cell counts as new
      if (keys != nullptr) keys->require_release();
      if (keys == nullptr || !keys->mouse_held(mouse_left)) input_mode = 0;
      play_floor_start_voice(*system);
    }
  }
  no_result = data::latest_result().result == -1;
}

void main_t::show_win_event(const bool fresh) {
  const bool was_waiting = input_open;
  update_waiting(fresh);
  presentation_services_t* const shown = system->presentation;
  const std::weak_ptr<main_t> weak = self;
  const auto end_battle = [weak] {
    if (const std::shared_ptr<main_t> alive = weak.lock()) alive->end();
  };
  bool end_now = false;

  if (defeat_message_pending && turn_ready && !input_open && !system->has_player()) {
    defeat_message_pending = false;
    if (shown == nullptr) {
      end_now = true;
    } else if (system->finish_asap) {
      shown->push(shown->join_after_tails(), shown->callback(end_battle));
    } else {
      const std::u16string title = text_of(bt_text_wide(find_bt_text(0, defeat_title_text)));
      const std::weak_ptr<void const> window =
          shown->open_message_window(shown->join_after_tails(), title, defeat_message(), end_battle);
      if (window.expired()) {
        // No window to wait for: a battle without a player never waits for input.
        shown->push(shown->join_after_tails(), shown->callback(end_battle));
      } else {
        system->add_waiting(std::const_pointer_cast<void>(window.lock()));
        watch_list.push_back(window);
      }
    }
    if (shown != nullptr) shown->rebuild_radar(shown->radar_mode());
    update_waiting(fresh);
  }

  if (system->general_b != 0 && input_open && (!was_waiting || system->general_b > 1)) {
    bool marked = false;
    for (const auto& [id, unit] : system->units) {
      // The foe byte: ordinary, boss or special enemy.
      if (unit && (unit->type & unit::type_bits::enemy_mask) != 0) {
        marked = true;
        break;
      }
    }
    if (marked) {
      system->general_b = 1;
    } else {
      system->general_b = 0;
      if (shown != nullptr) {
        const bool finish = system->finish_asap;
        chain_t chain = shown->push(shown->join_after_tails(), shown->wait_time(finish ? finish_delay : 0.0));
        shown->push(chain, shown->named_entry(u"win_event", finish ? std::function<void()>(end_battle) : nullptr));
      }
      update_waiting(fresh);
    }
  }
  if (end_now) end();
}

}  // namespace tovrane::battle
