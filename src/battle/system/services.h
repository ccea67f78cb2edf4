// The interfaces through which the data bridge and the turn operations reach the parts of the
// battle above the floor model: the presentation (scene, HUD, actors), the battle logic (ranges,
// effects) and the battle system's own lists. The battle system sets them on `system_t`; a null
// interface answers as without a player. Tests use recording doubles.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/logic/records/act_orders.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/draws/draws.h"
#include "battle/system/chain.h"
#include "battle/stratum/grid_types.h"
#include "data/bridge/io_records.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/item/record/item_record.h"
#include "data/passive/passive_queries.h"
#include "data/progress/skill_lists.h"
#include "platform/d3dx/d3dx9_math_types.h"

namespace tovrane::core {
class has_3d_t;
}

namespace tovrane::battle::unit {
class unit_t;
struct attack_summary_t;
struct visual_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle {

class io_t;
namespace unit {
class lower_t;
class litem_t;
}
using cell_list = std::vector<horizontal_t<int>>;

// Cells in row order (y, then x): the order of every cell set the range overlays keep.
struct cell_order {
  bool operator()(const horizontal_t<int>& a, const horizontal_t<int>& b) const {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  }
};
using cell_set = std::set<horizontal_t<int>, cell_order>;

// One way an action could go: the cells it covers and the units it reaches.
struct target_candidate_t {
  cell_list cells;
  std::vector<std::shared_ptr<unit::unit_t>> units;
};

// What a range evaluation offers; `single`: only one candidate is to be chosen.
struct target_evaluation_t {
  std::vector<target_candidate_t> candidates;
  bool single = false;
};

// What an item use is built from: the unit that uses it, the floor item it lies as (empty for a
// bag record), its use record and item record, and the handle the item's flight keeps.
struct item_use_choice_t {
  std::shared_ptr<unit::unit_t> user;
  std::weak_ptr<unit::litem_t> item_object;
  const info::skillinf_t* skill = nullptr;
  const info::skillinf_t* item_skill = nullptr;
  std::shared_ptr<void> item_handle;
};

// What a target evaluation evaluates: a skill record, with the player's attack standing for its
// range when `attack` is set (the attack's reach and kind-86 entries as the range request).
struct target_query_t {
  const unit::attack_summary_t* attack = nullptr;
  const info::skillinf_t* skill = nullptr;
  std::int32_t facing = 0;
  bool flag = false;  // bit 6 of the skill's byte 84
  logic::skill_rng_t seed;
};

// The parts of a unit's figures `show_unit_figures` shows again: the HP (figures, footer and
// gauge), the MP, TP and DP gauges.
namespace figure_parts {
inline constexpr std::uint32_t hp = 1;
inline constexpr std::uint32_t mp = 2;
inline constexpr std::uint32_t tp = 4;
inline constexpr std::uint32_t dp = 8;
}  // namespace figure_parts

// The presentation's operations the bridge uses (scene, HUD and actors).
class presentation_services_t {
 public:
  virtual ~presentation_services_t() = default;
  // The 3D holder menus draw over.
  virtual core::has_3d_t* scene_3d() = 0;
  // The HUD radar widget's display mode; 1 when the HUD has no radar widget.
  virtual std::int32_t radar_mode() = 0;
  // The HUD's shared squeeze counter, made when none lives (making it squeezes the youkai panel).
  virtual std::shared_ptr<int> shared_counter_setup() = 0;
  virtual void rebuild_radar(std::int32_t mode) = 0;
  // Whether the unit's actor exists and is fading out.
  virtual bool is_actor_fading(std::int32_t unit_id) = 0;
  // Appends a copy of the visual state to the pending visual states of the unit's actor; false
  // (and nothing appended) when the unit has no actor, as for a presentation without actors.
  virtual bool append_actor_visual(std::int32_t /*unit_id*/, const std::shared_ptr<const unit::visual_t>& /*visual*/) {
    return false;
  }
  // Whether a presentation node the battle waits for is still alive.
  virtual bool pending_nodes_alive() { return false; }
  // Whether the world point, projected with the current camera, lies inside the visible screen
  // rectangle (left and top inclusive, right and bottom exclusive); false without a camera.
  virtual bool is_on_screen(const D3DXVECTOR3& /*point*/) { return false; }
  // Hides the unit's actor at once, tied to the shared counter (nothing without actors).
  virtual void hide_actor_now(std::int32_t /*unit_id*/, const std::shared_ptr<void>& /*counter*/) {}
  // Shows the unit's current HP, maximum HP and pinch flag (nothing without actors).
  virtual void refresh_hp_display(std::int32_t /*unit_id*/, double /*hp*/, double /*max_hp*/, bool /*pinch*/) {}
  // A throw arrow between two world points, kept alive by the token.
  virtual std::shared_ptr<void const> make_arrow(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float width,
                                                 float arc, float size) = 0;

  // ---- The player's turn ----
  // Starts a chain on the presentation's root with a zero wait that holds the token until the
  // entries queued after it are shown.
  virtual void root(std::shared_ptr<void const> token) = 0;
  // Pushes onto the root chain a callback that keeps the token while the walk is shown.
  virtual void keep_token(std::shared_ptr<void const> token) = 0;
  // Turns the unit's actor to the facing.
  virtual void turn_actor(std::int32_t unit_id, std::int32_t facing) = 0;
  // Appends to the current chain an entry whose action runs when the entry is shown.
  virtual void queue_entry(const std::u16string& name, std::function<void()> action) = 0;
  // One line of the battle log, with the action's sequence number.
  virtual void log_line(std::uint64_t sequence, const std::u16string& text, bool first_line) = 0;
  // A pop-up over the cell (an index x + y * width), -1 for none.
  virtual void popup_at(std::int32_t cell) = 0;
  // A notice box; the reference expires when it closes (at once when it could not open).
  virtual std::weak_ptr<void const> show_notice(const std::u16string& text, std::int32_t argument) = 0;
  // The HUD's operation guide; expired when it did not open.
  virtual std::weak_ptr<void const> open_operation_guide() = 0;
  // Shows an overlay token on the floor.
  virtual void show_overlay(const std::shared_ptr<void const>& overlay) = 0;
  // Plays the orders as one act batch; the batch's tail, where later commands follow it.
  virtual chain_t play_orders(const logic::act_orders_t& orders) = 0;

  // ---- After an action ----
  // The markers over the units drawn again; `flag` is the floor's marker switch.
  virtual void refresh_unit_markers(bool flag) = 0;
  // The root chain, the second chain, and a join that starts once every running tail finished.
  virtual chain_t root_chain() = 0;
  virtual chain_t second_chain() = 0;
  virtual chain_t join_after_tails() = 0;
  // Appends the command to the chain; the new tail.
  virtual chain_t push(const chain_t& chain, command_t command) = 0;
  // Command makers.
  virtual command_t wait_time(double seconds) = 0;
  virtual command_t release_at(std::shared_ptr<void const> token) = 0;  // drops the token when reached
  virtual command_t wait_watch(std::weak_ptr<void const> token) = 0;    // waits while the token lives
  virtual command_t erase_actor(std::int32_t object_id) = 0;
  virtual command_t se(const std::u16string& name, float volume) = 0;
  virtual command_t log_command(std::uint64_t sequence, const std::u16string& text, bool first_line) = 0;
  virtual command_t voice(std::int32_t unit_id, std::int32_t kind) = 0;
  virtual command_t effect_at(std::int32_t effect_id, const h_rect_t<int>& area) = 0;
  virtual command_t fade_in(std::int32_t object_id) = 0;
  virtual command_t end_regard() = 0;  // the camera stops following its unit
  virtual command_t drop(std::int32_t unit_id, double seconds, const std::u16string& sound) = 0;
  // The actor's animation, shown while the watched reference lives.
  virtual command_t animate_and_watch(std::int32_t unit_id, std::int32_t animation,
                                      std::weak_ptr<void const> watched) = 0;
  // The act orders of an effect shown on the unit (acting and target).
  virtual logic::act_orders_t effect_action(unit::unit_t& unit, std::int32_t effect_id) = 0;
  // One battle-log line as an act order.
  virtual std::shared_ptr<act::order_t> make_log_order(std::uint64_t sequence, const std::u16string& text,
                                                        bool first_line) = 0;
  // Every residue record one turn older; those of age 3 are gone.
  virtual void age_residues() = 0;
  // A yes/no query; `yes` runs on the yes answer. Expired when it did not open.
  virtual std::weak_ptr<void const> show_query(const std::u16string& title, const std::u16string& body,
                                               std::function<void()> yes) = 0;
  // The HUD's message window; closing it runs the continuation with the root chain. Expired when
  // it did not open.
  virtual std::weak_ptr<void const> open_log_window(std::function<void(const chain_t&)> continuation) = 0;

  // ---- The data bridge's actions ----
  // The HUD's chain; the chain of the act batch being shown, else the root chain.
  virtual chain_t hud_chain() = 0;
  virtual chain_t running_chain() = 0;
  // The cockpit's HP figures updated.
  virtual command_t hp_figures(double maximum, double current) = 0;
  // One battle-log line with its style word (colour bits 0x38 or 7, 0xC0, 0x100 unequip).
  virtual command_t log_callback(std::uint64_t sequence, const std::u16string& text, std::uint32_t style) = 0;
  // An effect at a floor position for the unit.
  virtual command_t effect(std::int32_t effect_id, const horizontal_t<int>& position, std::int32_t unit_id) = 0;
  // The object's actor faded toward the target (-1: in).
  virtual command_t fade_actor(std::int32_t object_id, std::int32_t target) = 0;
  // The HUD's scope panel shows the floor name and the caption while the owner lives.
  virtual command_t scope_setup(const std::u16string& floor_name, const std::u16string& caption,
                                std::weak_ptr<void const> owner) = 0;
  // The HUD's caption holder takes the floor caption directly.
  virtual void push_floor_caption(const std::u16string& caption) = 0;

  // ---- The running battle ----
  // Whether no command chain of the presentation runs.
  virtual bool idle() = 0;
  // Advances the presentation once with no time passing; true while it is not idle.
  virtual bool step_zero() = 0;
  // On the root chain, the camera follows the player's actor; the 3D part's camera is brought up
  // to date at once.
  virtual void focus_player_camera() = 0;
  // The valet marks over the actors, from the valets active when the battle was saved and the
  // floor's flag.
  virtual void refresh_valet_marks(const std::set<std::int32_t>& restored, bool flag) = 0;
  // Commands: a call when the chain reaches it; the named entry of the presentation's event queue
  // ("win_event", "capture", "kotodama"), whose completion runs the call; pop-ups at a position
  // ((0x80000000, 0x80000000) for none): a unit's small figure (a capture), a gain's pictures by
  // its item word (a kotodama), the plain pop-up (youkon).
  virtual command_t callback(std::function<void()> call) = 0;
  virtual command_t named_entry(const std::u16string& name, std::function<void()> completion) = 0;
  virtual command_t popup_unit(std::int32_t unit_id, const horizontal_t<int>& position) = 0;
  virtual command_t popup_gain(std::uint32_t item_word, const horizontal_t<int>& position) = 0;
  virtual command_t popup(const horizontal_t<int>& position) = 0;
  // The markers of the units selected and every marker refreshed.
  virtual command_t update_markers(const std::set<std::int32_t>& units) = 0;
  // The battle's message window on the chain; closing it runs `on_close`. Expired when it did not
  // open.
  virtual std::weak_ptr<void const> open_message_window(const chain_t& chain, const std::u16string& title,
                                                        const std::u16string& text, std::function<void()> on_close) = 0;

  // ---- The input handler (nothing without a HUD or actors) ----
  // On the root chain, the cockpit's exclamation over the rectangle.
  virtual void exclamation_at(const h_rect_t<int>& /*area*/) {}
  // The unit's actor shows its conditions again.
  virtual void refresh_conditions(std::int32_t /*unit_id*/) {}
  // The log window scrolled by the amount (negative: back); expired when it did not open.
  virtual std::weak_ptr<void const> open_log_history(std::int32_t /*scroll*/) { return {}; }

  // ---- The debug console (nothing without a HUD or actors) ----
  // On the root chain: the markers take the radar mask as their mode, then every marker is
  // refreshed with the floor's reveal flag.
  virtual void show_radar_layers(std::uint32_t /*mask*/, bool /*reveal*/) {}
  // The unit's figures shown again from its current values: the parts named by `figure_parts`.
  virtual void show_unit_figures(std::int32_t /*unit_id*/, std::uint32_t /*parts*/) {}
  // A valet's gauge in the ally column (the valet off the floor too).
  virtual void show_valet_gauge(std::int32_t /*valet_id*/, double /*hp*/, double /*max_hp*/) {}
  // The level display: the player's level, or a valet's level-up mark.
  virtual void show_level(std::int32_t /*unit_id*/, std::int32_t /*level*/) {}
  // The battle log's history as text, a line per entry ("<sequence>: <plain text>\r\n").
  virtual void write_log_history(std::u16string& /*out*/) {}
};

// The battle logic's range operations.
class logic_services_t {
 public:
  virtual ~logic_services_t() = default;
  // The targets of the player's attack or of a skill from the unit's position.
  virtual target_evaluation_t evaluate_targets(unit::unit_t& unit, const target_query_t& query) = 0;
  // Where a throw from the unit's position in the facing would land.
  virtual target_evaluation_t evaluate_throw_reach(unit::unit_t& unit, std::int32_t facing,
                                                   const info::skillinf_t* effect) = 0;
  // Whether the target lies within the unit's view from the room (-1 a passage) with the sight.
  virtual bool is_in_view(unit::unit_t& unit, std::int32_t room, std::int32_t sight_value, bool sight_flag,
                          const unit::unit_t& target) = 0;
  // The extra cells an effect of type 55 adds; false when it adds none.
  virtual bool extra_cells_of_skill(const info::skillinf_t& skill, cell_set& out) = 0;

  // ---- The player's turn ----
  // Whether the unit can walk: not object-like, no incapacity, no blocking passive-25 entry,
  // performs no hold and is not held.
  virtual bool passive_query_test(unit::unit_t& unit) = 0;
  // Whether the unit may act at all.
  virtual bool passive_query_lambda(unit::unit_t& unit) = 0;
  // Refreshes the player controller's flag: it stays set only while the player holds passive 27.
  virtual bool player_is_flagged(unit::unit_t& player) = 0;
  // 0 when the unit is not incapacitated.
  virtual std::int32_t incapacity_code(unit::unit_t& unit) = 0;
  virtual void reset_turn_tracking(unit::unit_t& unit) = 0;
  // Resolves the context at once.
  virtual logic::resolution_t resolve_action_now(unit::unit_t& unit, logic::action_context_t& context) = 0;
  // Resolves a queued follow-up skill at once.
  virtual logic::act_orders_t resolve_queued_action_now(unit::unit_t& unit, logic::action_context_t& context) = 0;
  // The orders of the unit's action.
  virtual logic::act_orders_t action_order_step(unit::unit_t& unit, logic::action_context_t& context) = 0;
  // The walkable step toward the direction: the direction itself, a sliding one, or -1.
  virtual std::int32_t walk_step_direction(unit::unit_t& unit, std::int32_t direction) = 0;
  // The first unit in the relation on the cells in front of the unit in the direction.
  virtual std::shared_ptr<unit::unit_t> find_unit_in_relation(unit::unit_t& unit, std::int32_t direction,
                                                               std::int32_t relation, bool flag) = 0;
  // The cells the unit's attack reaches toward the facing, with its kind-86 entries.
  virtual cell_list attack_range_cells(unit::unit_t& unit, std::int32_t facing,
                                       const data::passive_counts_t& kind86) = 0;

  // ---- After an action ----
  // Every unit's controller starts a new turn; the player's TP changes as orders.
  virtual logic::act_orders_t turn_start_orders() = 0;
  // The items under the player, who moved during its action, picked up with the orders that show
  // them; true when something else under the player is left for the look underfoot.
  virtual bool pick_up_and_report(logic::act_orders_t& orders, unit::unit_t& player) = 0;
  // A floor object's action with its skill (the turn tracking reset first): its orders and its
  // code (negative: the after-action phases start again).
  struct lower_resolution_t {
    logic::act_orders_t orders;
    std::int32_t code = 0;
  };
  virtual lower_resolution_t resolve_lower_action(unit::lower_t& object, const info::unitinf_t& record,
                                                  const info::skillinf_t& skill, bool fired) = 0;
  // The counter of the unit's controller record.
  virtual std::int32_t controller_counter(unit::unit_t& unit) = 0;
  virtual void clear_controller_counter(unit::unit_t& unit) = 0;

  // ---- The data bridge's actions ----
  // Whether the unit may use the devil skill / the skill now (usability and cost).
  virtual bool devil_skill_usable(unit::unit_t& unit, const info::skillinf_t& skill) = 0;
  virtual bool skill_usable_now(unit::unit_t& unit, const info::skillinf_t& skill) = 0;
  // Whether nothing keeps the unit from throwing (its kind-25 entries).
  virtual bool has_passive25(unit::unit_t& unit) = 0;
  // The gap between the rectangle and the nearest of the cells.
  virtual std::int32_t rect_gap_test(const h_rect_t<int>& area, const cell_list& cells) = 0;
  // A free cell around the position, nearest first from the facing, that takes the item.
  struct free_cell_t {
    horizontal_t<int> cell{};
    bool found = false;
  };
  virtual free_cell_t find_free_cell_ring(const horizontal_t<int>& position, std::int32_t facing,
                                          const data::item_t& item) = 0;
  // The unit's turn orders built again.
  virtual void push_turn_orders(unit::unit_t& unit) = 0;
  // Every unidentified floor item the predicate accepts becomes identified, its label refreshed.
  virtual void identify_floor_items_of_id(const std::function<bool(const data::item_t&)>& accepts) = 0;
  // Registers cells the range logic treats as meddling units (expired registrations pruned
  // first); the registration lasts while the token lives.
  virtual std::shared_ptr<void const> register_meddling_cells(std::deque<horizontal_t<int>> cells) = 0;
  // The suborder hook of an item used on other items (its target mode 1, 3 or 6), given the
  // records it was used on; the resolver runs it once with the use's sub-orders.
  virtual std::function<void(logic::owned_suborders_t&)> item_use_hook(std::int32_t mode,
                                                                       std::vector<data::item_t> targets) = 0;
  // The request of a throw: the floor item, the throw command and the thrown effect.
  virtual logic::action_context_t make_item_use_record(std::shared_ptr<unit::litem_t> floor_item,
                                                       const info::skillinf_t& command,
                                                       const info::skillinf_t& effect) = 0;
};

// The battle system's own lists.
class system_services_t {
 public:
  virtual ~system_services_t() = default;
  // The devil list: {skill row, word, enabled} per deviltry record the allies allow.
  virtual std::vector<data::skill_slot_t> devil_list() = 0;

  // ---- The player's turn: the running battle's steps ----
  virtual void begin_walk_step(unit::unit_t& player, bool flagged, camp::completion_t& input,
                               std::int32_t direction) = 0;
  virtual void begin_attack_step(unit::unit_t& player, bool flagged, camp::completion_t& input,
                                 std::int32_t direction) = 0;
  // The wait: the player's automatic kind-94 skill, else a plain wait.
  virtual void begin_wait_step(unit::unit_t& player, camp::completion_t& input) = 0;
  // A normal action: orders built, played, the input ended.
  virtual void begin_order_step(unit::unit_t& player, bool flagged, camp::completion_t& input,
                                logic::action_context_t& context) = 0;
  // Turn-start notices and the victory check.
  virtual void after_input_check() = 0;
  virtual void auto_save(bool save_now, bool refresh, bool title) = 0;
  // Opens a camp facility over the dungeon; expired when it did not open.
  virtual std::weak_ptr<void const> open_camp_from_dungeon(std::int32_t kind, std::int32_t index,
                                                           std::shared_ptr<io_t> bridge) = 0;
  // The core's waiting queue: the battle's input waits while an entry lives.
  virtual void add_waiting(std::weak_ptr<void const> entry) = 0;
  // Speeds the core up for the time.
  virtual void boost(double seconds) = 0;

  // ---- After an action ----
  // The computer-controlled units act for the rest of the turn (catching up: the enemies were
  // behind); the input mode becomes 5 and the after-action phase 0.
  virtual void begin_turn_end_step(unit::unit_t& player, bool flagged, bool catching_up) = 0;
  // Whether the presentation is still showing something, a watched pop-up lives or a step waits.
  virtual bool is_busy() = 0;
  // The running battle removes itself: the floor ends for the scripts.
  virtual void end_battle() = 0;

  // ---- The data bridge's actions ----
  // A new floor item of the record at the cell (mode 1 a split stack, 6 a placed item); null
  // when the floor does not take it.
  virtual std::shared_ptr<unit::litem_t> add_select_item(const data::item_t& item, const horizontal_t<int>& cell,
                                                         std::int32_t mode) = 0;
  // The object's actor is dropped so that the presentation makes it again.
  virtual void discard_actor(unit::lower_t& object) = 0;
  // The name text of the floor.
  virtual std::u16string floor_name_text(std::int32_t floor_id) = 0;
  // The data bridge's item-use choice for the bag record at the index: whether it can be used
  // now, with `choice` filled (`io_t::choose_item_use` on a bridge of the running battle).
  virtual bool choose_item_use(std::int32_t bag_index, item_use_choice_t& choice) = 0;
  // The rest of the player's turn: the sequence number advances and the computer-controlled
  // units act; `redraw`: the floor is drawn again first.
  virtual void finish_player_turn(unit::unit_t& player, bool flagged, camp::completion_t& input, bool redraw) = 0;
};

}  // namespace tovrane::battle
