// The steps the running battle takes after every action of the player: look at what lies under
// the cells the player entered, handle those objects one per step (items are picked up, traps
// and exits triggered), end the player's turn (the computer-controlled units catch up, the turn
// starts anew) and finish (save marked due, markers refreshed).
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/system/turn_log.h"
#include "battle/bridge/log_batch.h"
#include "battle/turn/lowers.h"
#include "battle/turn/phase_watch.h"
#include "battle/unit/lower.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit.h"
#include "core/input/held_keys.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/value_stores.h"
#include "data/text/bt_text.h"

namespace tovrane::battle {

namespace {

constexpr std::uint32_t kSkipNextLookVariable = 40;  // set: the next cell change adds nothing
constexpr std::uint8_t kIgnoredByStep = 0x08;        // record byte 71
constexpr std::int32_t kKeepsCounterPassive = 0x1c;
constexpr std::int32_t kLostTurnText = 0x82;
constexpr std::int32_t kCannotMoveText = 0x81;
enum : std::int32_t { kTrapKind = 3, kPitKind = 4, kSnareKind = 5 };
// collect_lowers reaches the next phase by adding one, so these values must stay consecutive and
// in running order.
enum : std::int32_t { kCollect = 0, kHandle = 1, kEndTurn = 2, kFinish = 3, kDone = 4 };

std::array<std::int32_t, 2> turn_counters(const system_t& system) {
  return {system.pc, system.en};
}

bool busy(const system_t& system) { return system.lists != nullptr && system.lists->is_busy(); }

std::function<void(std::int32_t)>& phase_watcher() {
  static std::function<void(std::int32_t)> watcher;
  return watcher;
}

// The turn log's units: "pc en: player cell, facing, HP, TP; each enemy id cell HP", HP rounded
// down to whole points, TP as the gauge shows it (a full store reads as the maximum).
std::string turn_log_units(system_t& system) {
  std::ostringstream line;
  line << system.pc << ' ' << system.en << ':';
  if (const std::shared_ptr<unit::unit_t> player = system.player()) {
    line << " player " << player->area().left << ',' << player->area().top << " facing " << player->dir << " hp "
         << static_cast<std::int64_t>(std::floor(player->hp_now())) << " tp "
         << std::min(unit::player_tp(), unit::player_tp_max());
  } else {
    line << " no player";
  }
  for (const auto& [id, unit] : system.units) {
    if (!unit || (unit->type & unit::type_bits::enemy_mask) == 0 || unit->info == nullptr) continue;
    line << "; " << unit->info->id() << ' ' << unit->area().left << ',' << unit->area().top << " hp "
         << static_cast<std::int64_t>(std::floor(unit->hp_now()));
  }
  return line.str();
}

void refresh_markers(const system_t& system) {
  if (system.presentation == nullptr) return;
  const std::uint32_t info = data::floor_state(data::battle_state()).floor_info;
  system.presentation->refresh_unit_markers(((info >> 8) & 1u) != 0);
}

// How far the object lies from the point; NaN when either is unset.
double distance_to(const unit::lower_t& object, const stratum::grid_fpoint centre) {
  const stratum::grid_fpoint at = stratum::grid_point_to_float(object.top_left());
  const double dx = static_cast<double>(at.x) - centre.x;
  const double dy = static_cast<double>(at.y) - centre.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Farther first; an unknown distance after every known one.
bool farther(const double a, const double b) {
  // Answering false whenever a is NaN keeps the ordering strict, as the sort requires: two unknown
  // distances count as equal. Distances 1, NaN, 3 come out as 3, 1, NaN.
  if (std::isnan(a)) return false;
  return std::isnan(b) || a > b;
}

// Collect: the objects under the cells the player entered.
void collect(main_t& main) {
  system_t& system = *main.system;
  refresh_markers(system);
  const std::shared_ptr<unit::unit_t> player = system.player();
  if (!player) {
    main.lower_cells.clear();
    return;
  }
  const h_rect_t<int> area = player->area();
  const std::int32_t cell = stratum::grid_index({area.left, area.top});
  if (cell != system.last_step_cell) {
    // Stored before the skip variable is read, so a skipped change is used up: another look on the
    // same cell adds nothing either.
    system.last_step_cell = cell;
    if (data::get_signed(kSkipNextLookVariable) != 0) {
      data::set_ivalue(kSkipNextLookVariable, 0);
    } else {
      std::erase_if(main.lower_cells, [&](const main_t::lower_cell_t& entry) { return entry.area == area; });
      main.add_lower_cell(area, true);
    }
  }
  struct found_t {
    main_t::lowers_t::source_t source;
    double distance = 0.0;
  };
  std::vector<found_t> found;
  const stratum::grid_fpoint centre = stratum::grid_rect_center(area);
  for (const main_t::lower_cell_t& entry : main.lower_cells) {
    for (std::shared_ptr<unit::lower_t>& object : system.cells.distinct_in_rect(entry.area)) {
      const double distance = distance_to(*object, centre);
      found.push_back({{std::move(object), entry.stepped}, distance});
    }
  }
  main.lower_cells.clear();
  if (found.empty()) return;
  std::stable_sort(found.begin(), found.end(),
                   [](const found_t& a, const found_t& b) { return farther(a.distance, b.distance); });
  std::vector<main_t::lowers_t::source_t> sources;
  for (found_t& one : found) {
    if (sources.empty() || !(sources.back() == one.source)) sources.push_back(std::move(one.source));
  }
  main.lowers = std::make_shared<main_t::lowers_t>(sources);
  // An empty list becomes null because phase_step_needed and the end-turn phase test only the
  // pointer.
  if (main.lowers->empty()) main.lowers.reset();
}

// Handle: one object per step, with its log lines.
void handle_one(main_t& main, bool& armed) {
  if (!main.lowers) return;
  system_t& system = *main.system;
  const std::shared_ptr<unit::unit_t> player = system.player();
  if (!player) {
    main.lowers.reset();
    return;
  }
  while (!main.lowers->empty()) {
    const main_t::lowers_t::entry_t entry = main.lowers->take_front();
    const std::shared_ptr<unit::lower_t> object = entry.object.lock();
    // A vanished object ends this step with the advance still armed, so the phase leaves kHandle
    // even if other objects remain in the list.
    if (!object) break;
    if (object->info != nullptr && (object->info->bytes[71] & kIgnoredByStep) != 0) continue;
    const std::int32_t kind = lower_kind(*object);
    auto* const trap = dynamic_cast<unit::ltrap_t*>(object.get());
    // While time is stopped, traps other than kind 3 are passed over without a message or a step
    // of their own; items are unaffected by this check.
    if (trap != nullptr && system.time_stopped() && kind != kTrapKind) continue;

    armed = false;
    main_t::log_batch_t batch(system);
    batch.add_lower_message(*object);
    main_t::floor_step_result_t result;
    if (auto* const item = dynamic_cast<unit::litem_t*>(object.get())) {
      if (entry.stepped && !input_info::hold_key_down()) result.merge(main.pick_up_item(*item, *player, batch));
    } else if (trap != nullptr && (entry.stepped || kind == kPitKind || kind == kSnareKind)) {
      // Kinds 4 and 5 react even from a cell that was not stepped on, which the last argument
      // reports; other kinds get here only when stepped on.
      result.merge(main.trigger_lower(*trap, *player, batch, !entry.stepped));
    }
    chain_t chain = result.chain;
    if (!chain && system.presentation != nullptr) chain = system.presentation->root_chain();
    batch.flush(chain);
    batch.finish(chain);
    if (result.restart) {
      // With the advance disarmed the phase stays at kCollect, so the next step looks anew and
      // builds its own list in place of the objects dropped here.
      main.lowers->clear();
      main.phase = kCollect;
    }
    break;
  }
  if (main.lowers && main.lowers->empty()) main.lowers.reset();
}

void finish(main_t& main) {
  data::set_ivalue(kSkipNextLookVariable, 0);
  if (main.system->lists != nullptr) main.system->lists->auto_save(false, true, false);
  refresh_markers(*main.system);
  // Objects a vanished one kept from being handled wait for no later step: the next look
  // underfoot replaces them, and kept they would ask for steps that do nothing.
  main.lowers.reset();
}

// The player's turn-end messages: 0x82 for incapacity 3, 0x81 for 4, both for 5.
void write_incapacity_lines(system_t& system, unit::unit_t& player, const std::int32_t incapacity) {
  if (system.presentation == nullptr) return;
  std::vector<std::int32_t> messages;
  if (incapacity == 3 || incapacity == 5) messages.push_back(kLostTurnText);
  if (incapacity == 4 || incapacity == 5) messages.push_back(kCannotMoveText);
  for (const std::int32_t message : messages) {
    const std::int32_t count = bt_text_line_count(2, message);
    // Stays true until a line has been logged, so empty leading lines do not use up the mark.
    bool first = true;
    for (std::int32_t line = 0; line < count; ++line) {
      bt_message_t text = expand_bt_text_tags(message, line);
      if (text.text.empty()) continue;
      unit::append_unit_name(text, player);
      system.presentation->log_line(system.order_sequence, text.text, first);
      first = false;
    }
  }
}

}  // namespace

// Folds a later outcome into this one: flags once set stay set, while index, popup and chain are
// overwritten only when the other result carries one. A bag index of -1, an expired popup or an
// empty chain leaves the earlier value alone.
void main_t::floor_step_result_t::merge(const floor_step_result_t& other) {
  marked = marked || other.marked;
  restart = restart || other.restart;
  if (other.bag_index != -1) bag_index = other.bag_index;
  if (!other.popup.expired()) popup = other.popup;
  if (other.chain) chain = other.chain;
}

// Waiting objects ask for a step at once; otherwise the counters must differ from the pair last
// acknowledged in end_turn_step and the lists must be idle. With 5/5 acknowledged, 6/5 asks for a
// step and 5/5 does not.
bool main_t::phase_step_needed() {
  return lowers != nullptr || (turn_pair.get() != turn_counters(*system) && !busy(*system));
}

void test::watch_phases(std::function<void(std::int32_t)> watcher) { phase_watcher() = std::move(watcher); }

// Runs one step of the current phase, then moves to the next unless handle_one disarmed the move.
// At kDone no phase work runs and the phase stays at 4.
void main_t::collect_lowers() {
  if (phase_watcher()) phase_watcher()(phase);
  ++system->order_sequence;
  system->after_action_mark = 1;
  bool armed = phase < kDone;
  try {
    switch (phase) {
      case kCollect:
        collect(*this);
        break;
      case kHandle:
        handle_one(*this, armed);
        break;
      case kEndTurn:
        end_turn_step();
        // If work is still open, finishing waits for the kFinish step. Otherwise it happens within
        // this step: the phase goes from 2 to 3, finish runs, and the increment at the end makes
        // it 4.
        if (lowers || (turn_pair.get() != turn_counters(*system) && !busy(*system))) break;
        phase = std::min(phase + 1, static_cast<std::int32_t>(kDone));
        finish(*this);
        break;
      case kFinish:
        finish(*this);
        break;
      default:
        break;
    }
  } catch (...) {
    // A failing step still advances, so the next call does not repeat it; a failure after
    // handle_one disarmed the move leaves the phase where it is.
    if (armed) ++phase;
    throw;
  }
  if (armed) ++phase;
}

void main_t::end_turn_step() {
  const std::shared_ptr<unit::unit_t> player = system->player();
  const bool flagged = player && system->logic != nullptr && system->logic->player_is_flagged(*player);
  // While en lags behind pc, the pair is left unacknowledged, so phase_step_needed asks again once
  // the lists are idle.
  if (system->en < system->pc) {
    if (player && system->lists != nullptr) system->lists->begin_turn_end_step(*player, flagged, true);
    return;
  }
  turn_pair.set(turn_counters(*system));
  if (turn_log_wanted()) write_turn_log(turn_log_units(*system));
  if (system->presentation != nullptr) {
    system->presentation->age_residues();
    if (system->logic != nullptr) {
      const logic::act_orders_t orders = system->logic->turn_start_orders();
      if (!orders.empty()) system->presentation->play_orders(orders);
    }
  }
  if (!player || system->logic == nullptr) return;
  const std::int32_t incapacity = system->logic->incapacity_code(*player);
  std::int32_t counter = system->logic->controller_counter(*player);
  // A non-zero counter outlives the turn start only with passive 0x1c; without it the local copy
  // is zeroed too, since the conditions below go by it.
  if (counter != 0 && !player->has_passive(kKeepsCounterPassive)) {
    system->logic->clear_controller_counter(*player);
    counter = 0;
  }
  if (counter != 0 || player->passive_pair_28() == 0) write_incapacity_lines(*system, *player, incapacity);
  // With incapacity 0, a further turn-end step needs a kept counter and an unflagged player: a
  // kept counter of 2 goes on when unflagged and stops here when flagged. A non-zero incapacity
  // goes on regardless of both.
  if (incapacity == 0 && (counter == 0 || flagged)) return;
  if (system->lists != nullptr) system->lists->begin_turn_end_step(*player, flagged, false);
}

}  // namespace tovrane::battle
