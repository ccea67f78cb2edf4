// The act orders that bring the battle's figures to the screen: HP, TP, DP and level figures,
// footers, pop-ups, condition icons, auras, faces and passive states (figure_orders.cpp); figures
// that enter, leave, die, change their model, let go of a hug, fade or mirror (life_orders.cpp,
// with the shared death stagings of death_staging.h); speech, sounds, log lines, single effects
// and item pop-ups (message_orders.cpp); objects let go, the scope, markers and the screen
// states (screen_orders.cpp); and the moves (move_orders.cpp). The battle
// logic builds them and fills their fields; playing one only pushes commands.
//
// Orders end in one of two ways: free-running (`work` answers `after` itself, so a following
// serial order of the same unit starts together with its commands) or blocking (`work` answers
// its last pushed command, which later orders wait for). Each class says which.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/act/hp_change.h"
#include "battle/act/order.h"
#include "battle/act/suborder.h"
#include "battle/gameid.h"
#include "battle/presentation/actor/actor.h"
#include "battle/stratum/grid_types.h"
#include "core/sound/voice_table.h"
#include "puppet/face/face_table.h"
#include "tlib/text/basic_string.h"

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::act {

// What a figure's footer shows as text; empty for none.
using footer_value_t = wstring_t;

// `after`, or a wait of `delay` seconds pushed on it when the delay is above 0 (NaN: none).
push_handle_t after_delay(Interface::interface_t& iface, const push_handle_t& after, double delay);

// ---- Figures and gauges (figure_orders.cpp) ----

// A unit's HP change: the cockpit's figures or ally gauge, the footer's HP and, when the shown
// change is not 0, a number over the figure, `delay` seconds after the order's node.
// Free-running: the delay holds up nothing else.
class change_hp_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  hp_ex hp;
  h_rect_t<int> cell{};
  bool player_figures = false;  // the unit whose HP the cockpit's figures show
  bool ally_gauge = false;      // the unit has an ally panel
  bool pop = false;
  double delay = 0.0;
};

// The number of an HP change over a figure (style `damage`), `delay` seconds after the order's
// node. Free-running.
class pop_hp_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  hp_shown_t hp;
  h_rect_t<int> cell{};
  bool damage = false;
  double delay = 0.0;
};

// The party member's TP figures and the unit's low-TP state. Free-running.
class change_tp_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  std::int32_t tp = 0;
  std::int32_t tp_max = 0;
  bool animate = true;
};

// The cockpit's DP value. Free-running.
class change_dp_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  std::int32_t dp = 0;
};

// An ally's turn as its builder records it; it shows nothing and leaves `after` as its end.
class change_valet_turn_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  std::int32_t id = 0;
  std::int32_t counts[3]{};
};

// A level change: the cockpit's level and HP figures (the party member's or an ally's), the
// level pop-up and the footer (blocking); or, for a unit without cockpit figures and a
// `regard_unit`, a staging that turns the camera to it, shows the footer, an optional log line
// and the level effect, and then lets the camera follow `regard_unit` again (blocking);
// otherwise only the footer (free-running). `hold` is given away on the first run and kept
// alive until the staging ends (dropped at once outside it).
class change_lv_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  std::int32_t level = 0;
  double hp_after = 0.0;
  double hp_max = 0.0;
  std::int32_t level_pops = 0;  // a pop-up above 0
  h_rect_t<int> cell{};
  std::int32_t footer_tag = 0;
  bool player_figures = false;
  bool ally_gauge = false;
  bool pop_flag = false;  // the pop-up's sound
  std::int32_t camera_mode = 0;
  gameid::UNIT_ID regard_unit = gameid::UNIT_NONE;  // 0: no staging; -1: a staging without a final regard
  std::int32_t log_text = 0;
  std::int32_t log_arg = 0;
  wstring_t log_words;  // the staging's log line; empty for none
  std::shared_ptr<void> hold;

 private:
  push_handle_t stage(Interface::interface_t& iface, const push_handle_t& after, std::shared_ptr<void> held) const;
  void push_pop_and_footer(Interface::interface_t& iface, driver::has_push_t& node) const;
};

// The footer's text. Free-running.
class footer_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  footer_value_t value;
};

// The unit's flash (single effect 25). Free-running.
class flash_unit_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  gameid::UNIT_ID figure = gameid::UNIT_NONE;
};

// The condition icons and condition auras over the figure. Free-running.
class actor_condition_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  std::vector<std::int32_t> ids;
  std::vector<Interface::aura_request_t> auras;
};

// An aura of the figure switched on or off. Free-running.
class change_aura_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  float value[2] = {1.0f, 1.0f};  // the aura's two parameters
  std::int32_t kind = 0;
  bool on = false;
};

// The puppet's face. Free-running.
class change_face_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  puppet::face_id face = 0;
};

// A passive animation state of the figure. Free-running.
class set_passive_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  std::int32_t code = 0;
  bool on = false;
  bool restart = false;
};

// The footer's text at moment 7 of the action.
class footer_so : public timing_suborder_t<7> {
 public:
  void work(Interface::interface_t& iface, Interface::node_handle_t& at) override;

  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  footer_value_t value;
};

// ---- Figures that come, change, die and go (life_orders.cpp) ----

// A unit entering the floor: its actor made where it enters, facing as it did then (the battle
// unit's cell and facing are swapped in around the making and always restored); with `appear`
// 1 the figure drops in from 10.0 above its cell and lands with effect 41. Nothing when the unit
// is gone. Free-running.
class add_unit_actor_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  std::weak_ptr<unit::unit_t> battle_unit;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t facing = 0;
  std::int32_t appear = 0;
};

// A figure removed: faded out over `fade` seconds first when it is above 0. Free-running.
class del_unit_actor_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  double fade = 0.0;
};

// The dead pose, `delay` seconds after the order's node, held for the actor's life.
// Free-running.
class dead_anime_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  double delay = 0.0;
};

// A unit's death with its script hook (`stage_death`). Free-running.
class dead_to_hide_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  std::int32_t kind_id = 0;  // the unit's kind, the key of its unit record
  h_rect_t<int> cell{};
  bool no_hook = false;
  bool killed = false;
  bool gone = false;
  dead_reason reason = dead_reason_kill;
};

// The end of a death without hook (`stage_death_tail`), `delay` seconds after the order's node.
// Free-running.
class dead_to_hide_like_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  std::int32_t kind_id = 0;
  bool flag = false;  // carried for the battle logic; playback does not read it
  bool gone = false;
  double delay = 0.0;
};

// A figure's departure at moment 7 of the action: staged with the dead pose and the longer
// motion wait, or only faded out and removed.
class dead_to_hide_like_so : public timing_suborder_t<7> {
 public:
  void work(Interface::interface_t& iface, Interface::node_handle_t& at) override;

  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  std::int32_t kind_id = 0;
  bool staged = false;
  bool gone = false;
};

// A unit and the cells it stands on.
struct unit_area_t {
  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  h_rect_t<int> area{};
};

// What the model change hands the actor: the look, its scale and opacity, a flag and the marker.
struct model_change_t {
  std::int32_t presentation_id = 0;
  float scale = 1.0f;
  float opacity = 1.0f;
  bool flag = false;
  std::int32_t marker = 0;
};

// A figure's model changed (a transformation): at once when `immediate` or when the figure is
// fading (unless `force`), else with effects 40 to 43, "sc112" and two waits (practically none
// when `quick`); then the footer's text or its HP. Free-running.
class modify_actor_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  std::int32_t word = 0;  // carried for the battle logic; playback does not read it
  unit_area_t target;
  bool force = false;
  model_change_t model;
  bool immediate = false;
  bool quick = false;
  footer_value_t footer;  // empty: the footer shows the HP
  double hp_after = 0.0;
  double hp_max = 0.0;
  std::int32_t footer_tag = 0;

 private:
  std::shared_ptr<driver::node_t> footer_command(Interface::interface_t& iface) const;
};

// A seized figure let go: put back on its cell, turned and out of the hug. Blocking.
class end_hug_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  horizontal_t<int> position{};
  std::int32_t facing = 8;  // 0 to 7; 8 or more keeps it
};

// A fade request on a figure while its owner lives. Free-running.
class hide_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  std::weak_ptr<void> owner;
  double opacity = 0.0;
  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  std::int32_t priority = 0;
  bool timing = false;
  bool second = false;
};

// A show request on a figure while its owner lives. Free-running.
class show_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  std::weak_ptr<void> owner;
  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  std::int32_t priority = 0;
  bool timing = false;
  bool second = false;
};

// Fade requests on several figures (priority -1); entries whose owner is gone are skipped.
// Free-running.
class hides_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  struct entry_t {
    std::weak_ptr<void> owner;
    double opacity = 0.0;
    gameid::UNIT_ID figure = gameid::UNIT_NONE;
  };
  std::vector<entry_t> entries;
  bool timing = false;
};

// The mirror reflection: inside a batch the next move or action starts without waiting for the
// last ones; then "ef906", effect 46 and half a second. Blocking.
class mirror_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  std::int32_t word = 0;  // carried for the battle logic; playback does not read it
  h_rect_t<int> cell{};
};

// ---- Words, sounds and effects (message_orders.cpp) ----

// The name of a sound as the sound player takes it; empty for an empty name.
std::u16string sound_name_of(const u8string_t& name);

// A speech balloon's line: one voice of the list heard. Free-running.
class speak_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  std::shared_ptr<const std::vector<sound::voice_t>> speech;
};

// A sound at full volume and a voice of a list, each only when given. Free-running.
class se_speak_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  u8string_t sound;  // empty for none
  std::vector<sound::voice_t> voices;
};

// A battle log line, `delay` seconds after the order's node, shown while `subject` is held.
// Free-running.
class log_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  std::int32_t first = 0;
  std::int32_t second = 0;
  wstring_t text;
  std::weak_ptr<const void> subject;
  double delay = 0.0;
};

// A single effect on a unit, `delay` seconds after the order's node. Free-running.
class singly_od : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  std::int32_t effect_id = 0;
  h_rect_t<int> origin{};
  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  h_rect_t<int> target{};
  double delay = 0.0;
};

// An item popping out of a cell: style 2 when burnt, else 1. Free-running.
class pop_item_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  std::int32_t item = 0;     // the item's unit record, whose picture pops up
  horizontal_t<int> cell{};  // where it pops out
  bool burnt = false;
};

// ---- Screen states (screen_orders.cpp) ----

// Lets go of the objects the presentation kept alive when the chain reaches the order's point
// (a copy goes; the order keeps its own). An empty list is skipped. Blocking.
class discard_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  bool ready() const override;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  std::vector<std::shared_ptr<void>> objects;
};

// The same `wait` seconds after the order's node. Blocking.
class waited_discard_t : public discard_t {
 public:
  using discard_t::discard_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  double wait = 0.0;
};

// The scope overlay while `token` lives. Free-running.
class scope_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  std::int32_t size_level = 0;
  std::weak_ptr<void> token;
  bool immediate = false;
};

// The markers of the unit set selected (the others not). Blocking.
class marker_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  std::set<gameid::UNIT_ID> marker;
};

// The presentation's marker-blind switch. Blocking.
class marker_blind_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  bool blind = false;
};

// Every marker refreshed, after the marker mode word when `set_mode`. Blocking.
class upd_marker_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  bool set_mode = false;
  std::int32_t mode = 0;
  bool flag = false;  // known cells kept when the reveal switch goes off
};

// The alert overlay switched. Free-running.
class show_alert_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  bool on = false;
};

// The silence overlay switched. Free-running.
class show_anacoustic_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  bool on = false;
};

// The floor's music back when the stopped time resumes. Free-running.
class restore_time_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;
};

// The HUD loss switched. Free-running.
class show_loss_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  bool on = false;
};

// A darkness request of `mode`; a level of 0 withdraws it. Free-running.
class show_dark_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  float level = 0.0f;
  std::int32_t mode = 0;
};

// ---- Moves (move_orders.cpp) ----

// A figure's run to a neighbouring cell, in step with the move pace.
class move_t : public busiable_t {
 public:
  void run(act_batch_t& batch) override;
  // The step's seconds by the pace rule; a pace setter sets the pace, so this is taken once
  // per step.
  double take_step_time();

  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  horizontal_t<int> target{};  // the cell run to
  std::int32_t direction = 0;  // 0 to 7, 45 degrees apart; odd values are diagonal
  double step_time = std::numeric_limits<double>::quiet_NaN();  // NaN: the pace rule
  bool pace_setter = false;
  std::uint8_t spare = 0;     // carried for the battle logic; playback does not read it
  bool hold_battle = false;   // the battle takes no input until the step has been run
  std::int32_t speed = 0;     // 1 and 2 are faster
  gameid::UNIT_ID regard_unit = gameid::UNIT_NONE;  // the camera follows it from this step on
};

// A figure running on the spot for a moment when it keeps its cell.
class still_t : public busiable_t {
 public:
  void run(act_batch_t& batch) override;

  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  std::int32_t direction = -1;  // -1 keeps the facing
  bool animated = false;
};

// A figure put on a cell at once, on the ground. Free-running.
class imm_move_t : public toppable_t {
 public:
  using toppable_t::toppable_t;
  void work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) override;

  gameid::UNIT_ID figure = gameid::UNIT_NONE;
  horizontal_t<int> position{};
  std::int32_t direction = 8;  // 0 to 7; 8 or more keeps the facing
};

}  // namespace tovrane::battle::act
