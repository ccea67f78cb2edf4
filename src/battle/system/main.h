// The running battle's main object: the turn state the battle system keeps while a battle runs
// on a dungeon floor. The data bridge holds a plain pointer to it; the presentation reaches it
// through the battle system's weak reference. The presentation adds the members it reads and
// writes.
//
// The player's turn (`battle/turn/`): once per frame the running battle fills the input
// members, then latches the shortcut, skill-command and wait inputs, decodes a turn command from
// the keys, the pad and the mouse and executes it, uses the latched commands, turns the player
// toward the input and keeps the facing aids on the floor. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "battle/gameid.h"
#include "battle/logic/records/act_orders.h"
#include "battle/logic/records/follow_up.h"
#include "battle/logic/records/logic_types.h"
#include "battle/stratum/grid_types.h"
#include "battle/system/chain.h"
#include "battle/system/floor_pick.h"
#include "core/node/inputter.h"
#include "core/node/suicider.h"
#include "data/bridge/io_records.h"

namespace tovrane::battle {

class system_t;
class turn_keys_t;

namespace unit {
class unit_t;
class lower_t;
class ltrap_t;
class litem_t;
}

// What the presentation reads of a unit: the kind of figure it shows and two status bytes
// (first byte bits 2 and 3, second byte bit 2 select the unit's size factors).
struct unit_record_t {
  gameid::RACE_ID actor_id{};
  std::array<std::uint8_t, 2> status{};
};

class main_t : public suicider::node_t, public suicider::has_on_suicide, public inputter::node_t {
 public:
  // A running battle of the system that is not registered anywhere (tests and tools); `make`
  // makes the one a battle runs.
  explicit main_t(system_t* system);
  ~main_t() override;
  // Makes the running battle of the system: stored weakly in `system.main`, owned by the core's
  // holder list, listed in its input list and life list, with its debug lines; on a monster floor
  // the opening notice blocks the first command.
  static std::shared_ptr<main_t> make(system_t& system);

  void on_suicide(bool /*owner_gone*/) override {}
  // Each core step: the waiting state, the battle end events and the end once a result stands.
  void input(const inputter::state_t& state) override;

  // ---- Readiness ----
  // Whether a command may be taken: while waiting always; else the turn is acknowledged, nothing
  // is busy and the next-command time has passed.
  bool input_ready();
  // The same without the waiting shortcut, for the battle logic; false once the battle ended.
  static bool input_ready_locked(const std::weak_ptr<main_t>& running);
  // The turn is acknowledged, nothing is busy and the next-command time has passed.
  bool ready_now();
  // `fresh`: the core step is fresh and takes input.
  bool fresh_input_ready(bool fresh) { return fresh && ready_now(); }
  // The battle must not take a command: the presentation runs, a blocking entry lives or the
  // script part holds input back.
  bool is_busy();
  // No command before now + `seconds` (the later time wins; NaN changes nothing).
  void delay_input(double seconds);
  // Takes the battle's key configuration off the global key stacks.
  void release_key_stacks();
  // Whether the system's running battle holds a step sequence; false once it ended.
  static bool step_sequence_active(const system_t& system);
  // Ends the running battle (its holder lets it go).
  void end();

  // ---- Waiting state and battle end events (`fresh`: the step is fresh and takes input) ----
  void update_waiting(bool fresh);
  void show_win_event(bool fresh);

  // ---- Pointer picking (`battle/turn/floor_picking.cpp`) ----
  // Refreshes the pick record from the state's cursor and the last 3D view; the pointer's screen
  // point, cell and direction follow it.
  void pick_floor_point(const inputter::state_t& state, unit::unit_t* player);
  // The third debug line: the picked cell and the turn counters.
  void grid_debug_text(std::u16string& out) const;

  // ---- Step runners: each plays the step's orders, records the step kind and boosts the core.
  // The orders replace `orders`. ----
  // One step of the player in the direction (0-8), or in place.
  void step_player(logic::act_orders_t& orders, unit::unit_t& player, bool flagged, camp::completion_t& input,
                   std::int32_t direction);
  // An item act, or a command that acts toward the front: the player stands still ({value, flag}).
  void run_item_step(logic::act_orders_t& orders, unit::unit_t& player, bool flagged, camp::completion_t& input,
                     std::int32_t value, std::uint8_t flag);
  void run_command_step(logic::act_orders_t& orders, unit::unit_t& player, bool flagged, camp::completion_t& input,
                        std::int32_t value, std::uint8_t flag);
  // The player waits in place (its wait skill when it has one).
  void run_turn_step(logic::act_orders_t& orders, unit::unit_t& player, bool flagged, camp::completion_t& input);
  // The player's action.
  void run_action_step(logic::act_orders_t& orders, unit::unit_t& player, bool flagged, camp::completion_t& input,
                       logic::action_context_t& context);
  // The others act without a decision of the player (`resume`: the player's turn count stays);
  // the input stays available and the core's next frame passes no time.
  void run_quiet_step(logic::act_orders_t& orders, unit::unit_t& player, bool flagged, bool resume);
  // The same three with orders of their own, released once the step returns or throws.
  void turn_step(unit::unit_t& player, bool flagged, camp::completion_t& input);
  void action_step(unit::unit_t& player, bool flagged, camp::completion_t& input, logic::action_context_t& context);
  void quiet_step(unit::unit_t& player, bool flagged, bool resume);

  main_t(const main_t&) = delete;
  main_t& operator=(const main_t&) = delete;

  // The record of a unit, or null for a unit without one.
  const unit_record_t* unit_record(const gameid::UNIT_ID unit) const {
    const auto found = unit_records.find(unit);
    return found != unit_records.end() ? &found->second : nullptr;
  }

  // An input the turn takes later, within the latch lifetime.
  struct latched_input_t {
    std::int32_t code = 0;
    bool repeat = false;
    double time = 0.0;
  };
  // What the player does this turn: kind 0 none, 1 walk in direction `value`, 2 attack (direction
  // `value`, -1 the current facing), 3 wait one turn.
  struct turn_command_t {
    std::int32_t kind = 0;
    std::int32_t value = -1;
    bool from_pointer = false;
  };
  // A new facing from the input: a direction, or -1 for none.
  struct turn_direction_t {
    std::int32_t direction = -1;
    bool from_pointer = false;
  };
  // The presentation's pointer record on the floor: the direction it points to from the player
  // (-1 none), its kind (0 none; from the direction input its event: 2 a first press, 1 a
  // repeat, -1 held), a value (the input's angle) and a time (its next repeat).
  struct pointer_record_t {
    std::int32_t direction = -1;
    std::int32_t kind = 0;
    float value = 0.0f;
    double time = 0.0;
    camp::click_record_t click() const { return {direction, kind}; }
  };
  // The mouse pointer over the floor, refreshed each frame by the running battle.
  struct pointer_t {
    float x = 0.0f, y = 0.0f;                // screen position
    float previous_x = 0.0f, previous_y = 0.0f;
    float direction = -1.0f;                 // direction index under the pointer; -1 or NaN none
    bool clicked = false;                    // set by a click
    bool cursor_moved = false;               // the cursor reported movement this frame
    horizontal_t<int> cell{stratum::grid_none, stratum::grid_none};  // the grid point under it
  };
  // The per-frame view on the process-wide held-pointer record.
  struct pointer_hold_t {
    bool valid = false;
    pointer_record_t record;
  };
  // The marker of the attack range while an enemy stands in front of the player.
  struct front_marker_t {
    double deadline = 0.0;  // 0 not armed; the largest double once built
    std::int32_t facing = none_facing;
    std::shared_ptr<void const> marker;
  };
  // The arrows shown while the turn-in-place command is held: the grid root and the direction.
  struct facing_overlay_t {
    std::shared_ptr<void const> root;
    std::shared_ptr<void const> direction;
  };
  struct click_latch_t {
    double time = 0.0;
    std::int32_t cell = -1;  // cell index, -1 none
  };
  struct key_pair_t {
    bool held = false;
    bool pressed = false;
  };
  static constexpr std::int32_t none_facing = std::numeric_limits<std::int32_t>::min();
  // Turn command kinds.
  enum : std::int32_t { command_none = 0, command_walk = 1, command_attack = 2, command_wait = 3 };
  // How long a latched key or a clicked cell waits to be taken, in seconds.
  static constexpr double latch_lifetime = 0.3;

  system_t* system = nullptr;  // the battle this object runs; outlives it
  // What the presentation reads of each unit; none for a unit without a record.
  std::map<gameid::UNIT_ID, unit_record_t> unit_records;

  // ---- Input state of the player's turn ----
  turn_keys_t* keys = nullptr;  // the key configuration by role; not owned
  std::vector<std::weak_ptr<void const>> watch_list;  // input waits while one lives
  bool turn_ready = false;  // the running battle sets both each frame
  bool input_open = false;
  // What the last turn was: 0 idle, 1 walk, 2 attack, 3 wait, 4 another action, 5 the others
  // caught up. A held left button repeats walks (0, 1, 5) and attacks (2), the right waits (0, 3).
  std::int32_t input_mode = 0;
  std::int32_t phase = 0;  // the after-action phase; 0 when an action starts
  std::uint8_t action_flag = 0;
  bool consumed_by_action = false;
  latched_input_t shortcut_latch;  // codes 1-10
  latched_input_t skill_latch;     // codes 0x10000050-0x10000052
  latched_input_t wait_latch;
  std::unique_ptr<logic::follow_up_t> follow_up;
  // The menu action's deferred record: while it is held a turn step runs no unit.
  std::shared_ptr<void> deferred_action;

  double last_move_time = 0.0;  // the last walk or facing change
  std::optional<pointer_record_t> pending_click;
  pointer_record_t pointer_record;  // the presentation's current pointer record
  pointer_t pointer;
  bool aiming = false;
  h_rect_t<int> aim_rect = stratum::unset_rect;
  std::vector<std::shared_ptr<void const>> aim_handles;
  horizontal_t<int> pointer_cell{stratum::grid_none, stratum::grid_none};
  bool pointer_gives_no_direction = true;
  std::array<float, 2> last_pointer_pos{};
  std::vector<float> pointer_path;  // the pending pointer path; freed by a turn
  bool turn_in_place_held = false;
  key_pair_t turn_key;  // the turn-to-target command
  bool diagonal_only = false;
  std::unique_ptr<facing_overlay_t> facing_overlay;
  front_marker_t front_marker;
  click_latch_t click_latch;

  // ---- The running battle's own state ----
  // The highlight of the unit under the pointer.
  struct hover_record_t {
    bool active = false;
    std::vector<std::shared_ptr<void const>> markers;
    horizontal_t<int> cell{stratum::grid_none, stratum::grid_none};  // the picked cell
    h_rect_t<int> area = stratum::unset_rect;                      // the highlighted rectangle
    bool player = false;                                           // the player's own rectangle
  };
  // A multi-step move under way: the steps left, a flag, the player's cell when stored and the
  // cells other units move to, by unit id.
  struct step_sequence_t {
    std::int32_t remaining = 0;
    bool flag = false;
    horizontal_t<int> player_cell{stratum::grid_none, stratum::grid_none};
    std::map<std::int32_t, horizontal_t<int>> unit_moves;
  };
  // The key stacks' registrations: held key, menu cursor, pad cursor (0 not registered).
  enum : std::size_t { held_key_stack = 0, menu_cursor_stack = 1, pad_cursor_stack = 2 };

  latched_input_t menu_latch;
  bool latched = false;          // one of the latches is filled
  bool log_armed = false;        // the next log-window request scrolls by -1
  bool no_result = true;         // no battle result is recorded
  bool defeat_message_pending = true;  // the message shown once the player is gone is still due
  std::int32_t wheel_counter = 0;      // the cursor's wheel counter when the ready window opened
  bool menu_button_armed = false;      // the right button went down over the screen
  hover_record_t hover;
  std::shared_ptr<void const> diagonal_guide;  // the oblique grid shown while diagonal_only holds
  bool window_opened = false;  // a window opened by input: a held key must be released first
  double next_command_time = 0.0;  // no command before this time
  std::array<std::int32_t, 3> key_ids{};
  std::unique_ptr<step_sequence_t> step_sequence;
  std::vector<std::shared_ptr<void>> debug_lines;  // the debug overlay's lines while held
  std::weak_ptr<main_t> self;  // set by `make`
  floor_pick_t pick;           // where the pointer meets the floor
  std::uint32_t cursor_mark = 0;  // the cursor's refresh count at its last position update

  // ---- The input handler (`battle/turn/turn_input.cpp`) ----
  // Once per core step: the key stacks, the input buffer, the work before the player, the
  // pop-ups and the waiting state, then one command.
  void on_input(const inputter::state_t& state);
  // The menu request: polling reads Escape, a right click over the screen and the menu binding
  // and fills the menu latch; taking reads the latch while the player may act.
  latched_input_t read_menu_request(const inputter::state_t& state, camp::completion_t& input, bool poll);
  // The highlight of the unit under the picked cell.
  void update_hover_target();
  // The debug console: command words typed at the end of the typed-text history (the debug ones
  // while the Applications key is down); true when a command took the step
  // (`battle/turn/debug_console.cpp`).
  bool debug_console(const inputter::state_t& state);
  // One line describing the current floor to the log stream, after the prefix and a TAB when
  // the prefix is not empty.
  void debug_log_floor(std::string_view prefix) const;
  // The floor dump of the console's "log" (`battle/turn/debug_dump.cpp`).
  void write_debug_dump() const;

  // ---- Turn operations ----
  // Polling (true) stores a newly reported code with the time; consuming (false) takes a code
  // latched at most 0.3 s ago, only while the player may act, and clears the latch.
  latched_input_t read_shortcut_input(camp::completion_t& input, bool poll);
  latched_input_t read_skill_command_input(camp::completion_t& input, bool poll);
  // Latches the wait command on its press.
  void latch_wait_command();
  bool perform_move_command(camp::completion_t& input, const turn_command_t& command);
  bool use_command_skill(camp::completion_t& input, std::int32_t skill_id);
  void start_action(unit::unit_t& actor, camp::completion_t& input, logic::action_context_t& context);
  void run_queued_actions(unit::unit_t& player, camp::completion_t& input);
  // Opens the shortcut facility for a consumed shortcut code 1-10; false when it did not open.
  bool use_shortcut(camp::completion_t& input, std::int32_t code);
  void end_input(camp::completion_t& input, bool play_sound);
  bool wait_for_popup(const std::weak_ptr<void const>& popup, bool play_sound);
  bool wait_for_menu(camp::completion_t& input, const std::weak_ptr<void const>& menu);
  void open_operation_guide(camp::completion_t& input);
  // Opens the camp menus over the dungeon with a bridge of their own; the battle waits for them.
  void open_camp(camp::completion_t& input);
  bool popup_youkon();

  // ---- Turn input decoding and facing aids ----
  // The direction input of the step (the input cursor's keys, which the battle's cursor keys
  // replace while it runs, or its stick) becomes the pointer record the held pointer walks by
  // and the click record the turn-only facing reads; nothing while the keyboard is taken.
  void read_direction_input(const inputter::state_t& state, camp::completion_t& input);
  turn_command_t read_move_input(camp::completion_t& input);
  turn_direction_t read_turn_direction(camp::completion_t& input);
  std::int32_t click_direction(const camp::click_record_t& record, bool accept_any);
  void turn_player(std::int32_t direction, bool reset);
  void update_pointer_overlay();
  void update_facing_overlay();
  void refresh_facing_overlay();
  void update_front_marker(front_marker_t& marker, bool busy);

  // ---- After an action: the objects underfoot and the end of the turn ----
  // A rectangle whose floor objects the next look underfoot examines; `stepped`: the player
  // stepped there.
  struct lower_cell_t {
    h_rect_t<int> area{};
    bool stepped = false;
    bool operator==(const lower_cell_t&) const = default;
  };
  class lowers_t;     // battle/turn/lowers.h
  class log_batch_t;  // battle/bridge/log_batch.h
  // What handling one floor object gave.
  struct floor_step_result_t {
    bool marked = false;   // a handler's mark; the phases do not read it
    bool restart = false;  // the after-action phases start again from the look underfoot
    std::int32_t bag_index = -1;  // where a picked-up item went; -1 none
    std::weak_ptr<void const> popup;  // a question the object opened
    chain_t chain;  // where the object's log lines follow; none: the root chain
    // Takes over what the other result set.
    void merge(const floor_step_result_t& other);
  };
  // The arguments of leaving the floor once the player said yes.
  struct leave_floor_t {
    main_t* battle = nullptr;
    std::int32_t exit_number = 0;
    bool animate = false;
    std::int32_t actor = 0;  // the unit whose actor plays the leaving animation; 0 none
    void operator()(const chain_t& chain) const;
  };
  // Shows something on a chain for a pop-up while it lives.
  using presenter_t = std::function<void(const chain_t&, const std::weak_ptr<void const>&)>;

  std::shared_ptr<lowers_t> lowers;  // the objects still to handle, or none
  std::vector<lower_cell_t> lower_cells;
  // The {player, enemy} turn counters the player's turn was last acknowledged for, kept in the
  // system's `turn_a` and `turn_b`.
  class turn_pair_t {
   public:
    turn_pair_t() = default;
    turn_pair_t(std::uint32_t& a, std::uint32_t& b) : a_(&a), b_(&b) {}
    std::array<std::int32_t, 2> get() const {
      if (!a_) return {};
      return {static_cast<std::int32_t>(*a_), static_cast<std::int32_t>(*b_)};
    }
    void set(const std::array<std::int32_t, 2>& pair) {
      if (!a_) return;
      *a_ = static_cast<std::uint32_t>(pair[0]);
      *b_ = static_cast<std::uint32_t>(pair[1]);
    }

   private:
    std::uint32_t* a_ = nullptr;
    std::uint32_t* b_ = nullptr;
  };
  turn_pair_t turn_pair;

  void add_lower_cell(const h_rect_t<int>& area, bool stepped) { lower_cells.push_back({area, stepped}); }
  // Whether the running battle must step the after-action phases (the turn begin): objects are
  // pending, or the turn counters moved while nothing is being shown.
  bool phase_step_needed();
  // One after-action step.
  void collect_lowers();
  void end_turn_step();
  floor_step_result_t pick_up_item(unit::litem_t& item, unit::unit_t& player, log_batch_t& batch);
  floor_step_result_t trigger_lower(unit::ltrap_t& trap, unit::unit_t& player, log_batch_t& batch, bool indirect);
  std::int32_t run_lower_skill(unit::ltrap_t& trap, unit::unit_t& player, log_batch_t& batch, bool fired);
  std::weak_ptr<void const> ask_lower_question(const chain_t& chain, unit::ltrap_t& trap, unit::unit_t& player,
                                               log_batch_t& batch);
  std::weak_ptr<void const> ask_with_log(const chain_t& chain, const std::u16string& title, const std::u16string& body,
                                         std::function<void(const chain_t&)> continuation, presenter_t presenter);

  // Whether the player may act on this input: the turn is ready, input open, the input available.
  bool may_act(const camp::completion_t& input) const { return turn_ready && input_open && input.available; }

 private:
  pointer_hold_t build_pointer_hold(double now, double frame_time, bool valid);
  void rearm_pointer_hold(double now, double frame_time);
  void arm_pointer_walk(double now, double frame_time);
  bool step_allowed(std::int32_t direction) const;
  // A unit the pointer can attack on the cell next to the player in the direction, or null.
  std::shared_ptr<unit::unit_t> pointer_target_next_to(unit::unit_t& player, std::int32_t direction);
  void forget_pointer();  // cursor reset, no pointer cell
  std::int32_t direction_toward_target(unit::unit_t& player);
};

}  // namespace tovrane::battle
