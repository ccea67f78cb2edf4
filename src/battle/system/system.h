// The battle system as the units see it: the object-id counter, the floor seed and floor, the
// units by id with the player, the ally registry, the flag record, the cell index of floor
// objects, the floor tier, flags and sight, the undying flag, the battle's generator, and the
// services the units call in the battle logic, presentation and unit factories.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "battle/logic/records/follow_up_queue.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/records/reaction_entry.h"
#include "battle/system/ally_order_key.h"
#include "battle/system/battle_flags.h"
#include "battle/system/distributer.h"
#include "battle/system/services.h"
#include "battle/system/cell_index.h"
#include "battle/system/battle_queue.h"
#include "battle/system/floor_keys.h"
#include "battle/system/floor_marker.h"
#include "battle/system/floor_weather.h"
#include "battle/stratum/floor.h"
#include "core/scene/core.h"
#include "core/scene/has_adv.h"
#include "core/scene3d/has_3d.h"
#include "data/info/floor_records.h"
#include "data/info/unit_records.h"
#include "data/random/xorshift.h"
#include "tlib/tagged/tagged_value.h"
#include "tlib/tagged/tagged_writer.h"

namespace tovrane::battle::logic {
class trap_factory_t;
}

namespace tovrane::battle::unit {
class object_t;
class unit_t;
class npc_unit_t;
class player_unit_t;
class valet_unit_t;
class lower_t;
class litem_t;
class ltrap_t;
struct creation_record_t;
struct visual_t;
struct skill_slots_t;
// What a unit's end-of-turn condition advance changed; the advance itself emits nothing.
struct advance_conditions_result_t {
  virtual ~advance_conditions_result_t() = default;
  bool changed = false;                      // a condition entry was removed
  std::vector<std::int32_t> ids_before;      // the ids before the first removal, ascending, each once
  std::vector<std::int32_t> expired_linked;  // party-linked conditions that ran out on the player
};
// The player's form: the timed floor bits and the traps that aged with the turn.
struct advance_conditions_result_ex : advance_conditions_result_t {
  bool timed_bits_expired = false;
  std::uint32_t bits_before = 0;  // every timed mask as it stood just before the first one ran out
  bool trap_expired = false;
  std::vector<std::shared_ptr<ltrap_t>> expired_traps;  // in floor-object order
  std::vector<std::shared_ptr<ltrap_t>> ticking_traps;  // life went down and is still above 0
};
}  // namespace tovrane::battle::unit

namespace tovrane::Interface {
class implement_t;
struct interface_t;
struct unit_actor_init_t;
}  // namespace tovrane::Interface

namespace tovrane::driver {
class has_push_t;
class node_t;
}

namespace tovrane::stratum {
class stage_scene_t;
}

namespace tovrane::battle::act {
class act_batch_t;
}

namespace tovrane::battle {

class main_t;

// The controllers a backup's "pc" and "ai" give.
struct unit_controllers_t {
  std::shared_ptr<logic::log_t> log;
  std::shared_ptr<logic::ai_t> ai;
  std::shared_ptr<logic::pc_t> pc;
};

// Calls from the units into the battle logic, presentation and unit factories.
class unit_services_t {
 public:
  virtual ~unit_services_t() = default;
  virtual bool is_cell_placeable(std::int32_t master_id, std::int32_t size, std::int32_t x, std::int32_t z) = 0;
  // The controllers from a backup's "pc" and "ai" members (each may be null).
  virtual unit_controllers_t make_unit_log(const value_node* pc, const value_node* ai) = 0;
  virtual void write_pc(const logic::pc_t& pc, value_writer& array) = 0;
  virtual void write_ai(const logic::ai_t& ai, value_writer& array) = 0;
  // The unit's plain controller record, made on first use.
  virtual std::shared_ptr<logic::log_t> get_unit_log(unit::unit_t& unit) = 0;
  virtual std::int32_t skill_list_summary(const unit::unit_t& unit, const unit::skill_slots_t& slots) = 0;
  // The turn's condition advance of a unit and of the player: the battle logic's bodies
  // (battle/logic/turn_end/condition_advance.cpp).
  virtual void advance_unit_conditions(unit::unit_t& unit, unit::advance_conditions_result_t& result);
  // Hands the object's visual state, when it has one, to the actor of its id.
  // These four have the battle's own bodies (battle/joining/unit_services.cpp): the controller
  // services' hand-over and the unit factories.
  virtual void apply_visual_to_actor(unit::object_t& object);
  virtual std::shared_ptr<unit::unit_t> make_player_unit(const unit::creation_record_t& record);
  // An ally from its place in the ally registry, its flag and its extra value.
  virtual std::shared_ptr<unit::unit_t> make_valet_unit(const unit::creation_record_t& record, std::uint32_t order,
                                                        bool flag, std::int32_t extra);
  // An enemy restored from its stored record bytes.
  virtual std::shared_ptr<unit::unit_t> make_enemy_unit(const unit::creation_record_t& record,
                                                        std::span<const std::uint8_t> npc);

  // The player's actor updated: its controller's extra visual state first, then its own.
  virtual void update_player_actor(unit::player_unit_t& player) = 0;
  virtual void advance_player_conditions(unit::player_unit_t& player, unit::advance_conditions_result_ex& result);
  // The unit's computer controller, made on first use.
  virtual std::shared_ptr<logic::ai_t> get_ai(unit::npc_unit_t& unit) = 0;
  // The cells of the controller's current plan, in plan order; (0x80000000, 0x80000000) for a
  // planned index outside the grid.
  virtual std::vector<horizontal_t<int>> planned_cells(const unit::npc_unit_t& unit) = 0;
  // The show-and-hide decision of an ally or enemy: 1 hide, 2 show, anything else nothing.
  virtual std::int32_t decide_turn(unit::npc_unit_t& unit, bool flag) = 0;
  virtual double valet_action_weight(const unit::valet_unit_t& valet) = 0;
  virtual void push_hide_orders(unit::npc_unit_t& unit, logic::order_list_t& orders,
                                logic::turn_context_t& context) = 0;
  virtual void push_show_orders(unit::npc_unit_t& unit, logic::order_list_t& orders, std::int32_t arg,
                                logic::turn_context_t& context) = 0;
  virtual void push_hide_suborders(unit::npc_unit_t& unit, logic::suborder_list_t& suborders) = 0;
  virtual void push_show_suborders(unit::npc_unit_t& unit, logic::suborder_list_t& suborders) = 0;
  // Discards draws of the generators of the unit's computer controller (a leading enemy's reseed).
  virtual void reseed_controller(unit::npc_unit_t& unit) = 0;
};

// Bit 2 of the floor flags' second byte: the player gets condition 0x2400001E.
inline constexpr std::uint32_t floor_flag_player_condition = 0x0400u;

// The parameters the floor set-up stores with the current floor.
struct floor_params_t {
  std::int32_t floor_id = 0;
  std::array<std::int32_t, 2> levels{};
  std::int32_t extra = 0;
  std::uint8_t flag = 0;    // the floor flag the data bridge answers
  std::uint8_t marker = 0;  // 1 once set up
  const info::floorinf_t* record = nullptr;  // the current floor record, or null
};

// The passive kind whose entries change the chance that a floor trap fires.
inline constexpr std::int32_t trap_rate_kind = 13;
// Adds count x rate (the passive's float at 32) of the unit's kind-13 entries to the total.
void sum_condition_rates(unit::unit_t& unit, double& total);

// The reference floors of the current floor's items, traps, rewards and drops, each looked up on
// first use (a looked-up floor may be none) and forgotten by every floor load and restore.
struct reference_floors_t {
  std::optional<const info::floorinf_t*> item, trap, reward, drop;
  void clear() { *this = {}; }
};

// A player action run later by the running battle: a skill or item id and the two values its
// action context takes.
struct player_action_t {
  std::int32_t id = 0;
  std::array<std::int32_t, 2> values{};
};

// A unit id hashed as its four bytes with FNV-1a.
struct unit_id_hash_t {
  std::size_t operator()(const std::int32_t id) const noexcept {
    std::uint32_t hash = 2166136261u;
    for (int shift = 0; shift < 32; shift += 8) hash = (hash ^ ((static_cast<std::uint32_t>(id) >> shift) & 0xffu)) * 16777619u;
    return hash;
  }
};

// The dungeon mode of a dungeon's floor code: 1 for 0x25100008 or 0x25100009, 3 for 0x2510000A,
// else 0.
std::int32_t dungeon_mode_of(std::int32_t floor_code);

// Where a new unit or floor object goes: its top-left cell (`unset_coordinate` while none is
// chosen) and its facing (8 and above: none chosen yet).
struct cell_choice_t {
  static constexpr std::int32_t unset_coordinate = static_cast<std::int32_t>(0x80000000u);
  std::int32_t x = unset_coordinate, y = unset_coordinate;
  std::int32_t direction = 8;
  bool is_set() const { return x != unset_coordinate && y != unset_coordinate; }
};

// The search of `system_t::collect_free_cells`: keep `player_distance` cells away from the
// player, keep out of the player's room, passage cells only, room cells only, and a rectangle
// left out.
struct free_cell_request_t {
  std::int32_t player_distance = 0;
  bool avoid_player_room = false;
  bool passages_only = false;
  bool rooms_only = false;
  std::optional<h_rect_t<int>> excluded;
};

// What `system_t::find_floor_exit` looks for, and what it found: the chosen exit trap (null when
// none), the kind (4 for an exit, else the criteria's), its exit type, and the criteria's value
// and flag.
struct floor_exit_criteria_t {
  std::int32_t kind = -1;
  std::int32_t type = 0;
  std::int32_t value = 0;
  bool flag = false;
};
struct floor_exit_t {
  std::shared_ptr<unit::lower_t> trap;
  std::int32_t kind = -1;
  std::int32_t type = 0;
  std::int32_t value = 0;
  bool flag = false;
};

// The scene core of one dungeon visit. Made only through `make_battle_system` (a visit) or
// `test::make_bare_system` (the core and its parts without the visit's set-up); owned by the
// "Battle" process.
class system_t : public core::stepping::core_t, public core::has_3d_t, public core::has_adv_t {
 public:
  // The weighted choice of spawned races, made with the floor seed and index 1.
  using race_distributer_t = hitcheck_distributer_t<gameid::RACE_ID>;

  // The core, its 3D part and an empty script part, without the visit's set-up.
  explicit system_t(const std::weak_ptr<system_t>& self);
  // A visit's system: the core and its parts, the difficulty, the floor seed and the generators
  // drawn from it, the floor conditions, the presentation facade and the game data a visit
  // starts from.
  system_t(const std::weak_ptr<system_t>& self, bool hud_suppressed, bool mp_popup);
  ~system_t() override;

  // 5.0 while "BtlSkipEnable" is on or the running battle works through a turn; 1.0 while it
  // may take input.
  double fast_forward_rate() const override;
  // Hands the loaded textures to the next battle: with a Lua state they stay referenced by the
  // global "btl_backuped_resource" until it is cleared or replaced.
  void backup_resources();
  // Drops the pending tails whose chain has finished and the expired waiting tokens.
  void prune_presentation_waits();
  // The running battle's start hook: drops `wait_token` (the running battle completes it).
  void on_initialized();
  // The floor's start hooks (battle/turn/floor_start.cpp): the difficulty's reveal flags become
  // the floor state's reveal byte (its two one-floor bytes cleared), then the item passives and
  // the reveal run.
  void on_floor_initialized();
  // The player's kind-110 passives on the belongings: each item of a passive's source id turns
  // into its target by the chance of its charge (on `rng_item`; a log line 214 for a known kind,
  // "ef098" at the first), then every item of the source id charges by the amount up to the
  // maximum, at least 1. Nothing while bit 10 of the floor state's floor word is set.
  void floor_item_passives();
  // What the reveal byte shows: bit 0 the whole radar; bit 2 the type-3 objects, bit 3 the items,
  // bit 1 the enemies on the grid that act and hold no passive 85, marked by one marker update.
  void floor_reveal();
  // Seeds the battle's generators from `floor_seed`.
  void seed_generators();

  // The battle's section of a save (battle/visit/battle_section.cpp). Writes the section's keys
  // into an open object stream; true.
  bool write_section(value_writer& writer);
  // Rebuilds the battle from a section `write_section` wrote, on a new system: every element is
  // read by position, a missing or unreadable one taking its default; true.
  bool restore_data(const value_node& section);
  // The "marker" bytes: the active valets' unit ids as the battle's first section write (or the
  // restore) captured them; every later write repeats them.
  std::optional<std::vector<std::uint8_t>> saved_marker;

  // Floor loading (battle/system/floor_loading.cpp). Each builds the floor once into the empty
  // floor holder and loads its stage; false when no floor was built.
  // The current floor from signed variables 6, 7 and 18: its keys, the race preload flag, the
  // weather and the build its floor type chooses; false without a floor record.
  bool load_stratum(bool flag);
  // A floor from a layout key: rooms and passages (mode 0), one open field of the room table's
  // fixed size (1) or of a random size (2). An empty stage name is none.
  bool load_raw_stratum(std::int32_t mode, std::int32_t key, std::string_view stage_name, std::int32_t variant,
                        bool flag);
  // One open field of `width` x `height` cells.
  bool load_sized_stratum(std::int32_t width, std::int32_t height, std::string_view stage_name, std::int32_t variant,
                          bool flag);
  // The floor a save's raw-stratum record names, built the way its floor type builds it; false
  // for a record of neither kind or when no floor was built.
  bool load_saved_stratum(const raw_stratum_t& record);
  // The 3D stage of the built floor, through the 3D part's field loader; true.
  bool load_stage(std::string_view stage_name, std::int32_t variant, bool flag);

  // The difficulty row of the visit (the built-in row for a bare system).
  const info::difficultyinf_t* difficulty = nullptr;
  floor_keys_t floor_mode;
  // The loaded floor's record, replaced whole by every floor load; a restore rebuilds the floor
  // from it.
  std::unique_ptr<raw_stratum_t> raw_stratum;
  // Made by a restore: the valets that were active when the battle was first saved.
  std::unique_ptr<std::set<std::int32_t>> restored_set;
  // The presentation of every race the race distributer may pick is still to be preloaded (set
  // by a floor load unless the layout key's bit 29 says not to, and by a restore).
  bool distributer_pending = false;
  std::unique_ptr<floor_weather_t> floor_weather;  // replaced by every floor load and restore
  // The loaded stage's models, kept while the floor is shown.
  std::shared_ptr<stratum::stage_scene_t> stage_scene;
  std::unique_ptr<race_distributer_t> race_distributer;  // the enemies' races, made on first use
  // The cells of blocking units and of barriers, ascending; built on demand and dropped when a
  // unit or floor object that counts for them joins.
  std::optional<std::vector<std::int32_t>> blocking_cells, barrier_cells;
  // The miasma's stages by elapsed turns.
  static constexpr std::uint32_t no_miasma_threshold = 0x7fffffffu;
  std::uint32_t miasma_passed = 0;     // elapsed turns when the last stage was entered
  std::uint32_t miasma_next = 0;       // the next threshold; 0 not computed, `no_miasma_threshold` none
  std::int32_t miasma_next_stage = 0;  // the stage reached at `miasma_next`
  std::int32_t miasma_stage = -1;      // the current stage; -1 none
  bool miasma_last = false;            // the last stage is reached
  std::set<std::int32_t> lyki;    // boss groups whose defeat the TP gain already counted
  std::set<std::int32_t> lyriki;  // boss groups that already gave a youriki drop
  std::int32_t floor_stage_rank = 0;  // the floor's stage rank; 0 until first asked for
  std::int32_t rule_value = 0;  // the rule record's value: not 0 marks the player's defeat record
  reference_floors_t reference_floors;
  // The battle's generators, seeded from `floor_seed` by a visit's construction.
  Xorshift::xorshift_t<64> rng_locate, rng_trap, rng_reloc, rng_item;
  std::array<Xorshift::xorshift_t<64>, 4> rng_acq;
  Xorshift::xorshift_t<64> rng_bomb;
  // While these live, the core counts as busy: the floor's set-up and the visit's start.
  std::shared_ptr<int> wait_token;
  std::shared_ptr<int> start_wait_token;
  bool hud_suppressed = false;  // the visit runs without the HUD set-up
  bool hud_pending = false;     // the HUD set-up is still to run
  bool mp_popup = false;        // the MP gain of the visit's entry is still to be shown
  // The (player, enemy) turn pair the running battle last acknowledged.
  std::uint32_t turn_a = 0, turn_b = 0;
  std::uint32_t ex = 0;  // extra turns
  std::uint32_t tw = 0;  // the `ex` value from which the turn limit counts
  // The turn ends the next turn step owes each side (raised at battle start, by each new turn
  // cycle and by an extra-action grant; lowered by the first side phase of the side that runs).
  bool ally_phase_due = true, enemy_phase_due = true;
  bool turn_flag3 = false;
  std::uint32_t general_a = 0xffffffffu;  // the player's start cell
  std::int32_t general_b = 0;             // the running battle's win-check counter
  std::int32_t hunger_counter = 0;
  // Raised by every capture that adds a valet (the deviltry arts the party unlocks may change).
  std::uint32_t valet_revision = 0;
  bool zako_reserved = false;
  std::int32_t mutant_reserved = 0;
  bool general_flag2 = false;
  bool floor_voice_pending = true;
  std::array<bool, 6> drop_switches{true, true, true, true, true, true};
  bool finish_asap = false;
  bool save_disabled = false;  // no automatic or dungeon save is made while set
  std::uint32_t ex_mark = 0;
  std::int32_t condition_mark = 0;
  double condition_timer = 0.0;
  bool en_is_first = true;
  bool view_changed = false;
  // The presentation facade of a visit (none for a bare system), with the queue and auxiliary
  // record it is made with.
  std::unique_ptr<Interface::interface_t> interface;
  battle_queue_t queue;
  presentation_aux_t aux;

  std::uint32_t shared_counter = 0;  // the id counter of units and floor objects; a visit starts at 1
  std::array<std::uint32_t, 4> floor_seed{};
  stratum::floor_holder_t floor;
  std::map<std::int32_t, std::shared_ptr<unit::unit_t>> units;
  std::int32_t units_version = 0;  // raised by every insertion through `versioned_set_insert`
  // Units, by id, that wait for the battle's opening before they show or hide.
  std::set<std::int32_t> deferred_units;
  void defer_unit(std::int32_t unit_id, bool deferred) {
    if (deferred) {
      deferred_units.insert(unit_id);
    } else {
      deferred_units.erase(unit_id);
    }
  }
  // The exclamation over enemies that come into view ("BtlExclamation"): the enemies whose
  // figures are hidden, those seen anew, and the shared token whose discard ends the exclamation
  // (the battle keeps it only weakly; the view batch that shows it holds it).
  std::set<std::int32_t> hidden_enemies;
  std::set<std::int32_t> newly_seen_enemies;
  std::weak_ptr<std::int32_t> exclamation_token;
  std::unique_ptr<battle_flags_t> flags;  // made from the difficulty when the battle starts
  unit::cell_index cells;  // the floor objects by cell
  // Takes the floor object of this id off the floor, the others keeping their order, and raises
  // the list's change counter; false when no object had the id.
  bool remove_floor_object(std::int32_t id);
  // The floor-object list's change counter: raised by every addition, removal and move.
  std::uint32_t floor_object_changes() const { return cells.generation(); }
  std::int32_t floor_tier = 0;
  std::uint32_t floor_flags = 0;   // see `floor_flag_player_condition`
  std::int32_t floor_sight = 0;    // the sight value of the current floor's settings
  bool undying = false;            // while set, stored HP never drops below 1
  Xorshift::xorshift_t<64> generator;  // the battle's draws (the carried-item roll)
  unit_services_t* services = nullptr;  // not owned; outlives the system
  // Calls of the data bridge and the turn operations (not owned; null: answered as without a
  // player).
  presentation_services_t* presentation = nullptr;
  logic_services_t* logic = nullptr;
  system_services_t* lists = nullptr;
  Interface::implement_t* implement = nullptr;  // the presentation's implementation object
  std::weak_ptr<main_t> main;                   // the running battle's main object
  bool permanent_fast_forward = false;          // the battle always plays at the fast rate
  // The battle's sequence number: 1 once the battle is built; every bridge made adds 1.
  std::uint64_t order_sequence = 0;
  floor_params_t floor_params;
  bool no_save = false;  // saving is refused unless the save override is on

  // The player's turn.
  std::shared_ptr<int> walk_token;     // made on the first walk; the presentation holds it while a walk shows
  // The cells a dash passed through, each with its mark byte.
  struct passed_area_t {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t end_x = 0;
    std::int32_t end_y = 0;
    std::uint8_t mark = 0;
  };
  std::vector<passed_area_t> passed_areas;
  // A retreat's hold tokens: each lives until the retreat's presentation lets it go.
  std::vector<std::weak_ptr<std::int32_t>> retreat_tokens;
  std::int32_t pc = 0;  // player turns (the enemies' count is `en`); a visit starts at 1
  // Follow-up skills earlier actions queued for the player, with their save flag.
  struct queued_action_t {
    const info::skillinf_t* record = nullptr;
    bool save = false;
  };
  std::deque<queued_action_t> queued_actions;
  // The handover heap: skills the follow-up effects requested for the player, the smallest
  // priority first, with the heap's comparator.
  logic::follow_up_queue_t follow_up_queue;
  // The floor pick as a click record, asked last by the turn's facing (any direction counts).
  // No step of the battle fills it: it stays none unless a test sets it.
  camp::click_record_t floor_pick;

  // After an action.
  std::int32_t en = 0;  // turns the computer-controlled units took; a visit starts at 1
  std::int32_t last_step_cell = -1;   // the player's cell at the last look underfoot; -1 none
  std::uint8_t after_action_mark = 0;  // set by every after-action step
  std::vector<chain_t> pending_tails;  // tails of log lines still being shown
  std::vector<std::weak_ptr<void const>> waiting_tokens;  // the battle waits while one lives
  // `spawn_floor_objects` requests: new floor objects to place and the value handed with them.
  struct floor_object_spawn_t {
    std::int32_t count = 0;
    std::shared_ptr<std::int32_t> result;
  };
  // The periodic drop (`battle/joining/initial_items.cpp`): up to `count` items placed as the
  // floor's starting items are, their figures shown once `result` is let go; every request is
  // noted in `floor_object_spawns`.
  void spawn_floor_objects(std::int32_t count, const std::shared_ptr<std::int32_t>& result);
  std::vector<floor_object_spawn_t> floor_object_spawns;
  // The time-stop record of the floor-wide effects (`flags`); time stands still while it exists.
  const time_stop_state_t* time_stop() const { return flags ? flags->time_stop.get() : nullptr; }
  bool time_stopped() const { return time_stop() != nullptr; }
  // The floor is alerted while the alert record exists.
  bool alerted() const { return flags != nullptr && flags->alert != nullptr; }
  // The sacrifice effect sets it to -1 and a backup restore puts back what was saved; 0 otherwise.
  std::int32_t sacrifice_mark = 0;
  // The presentation's camera test of a world point (false without a presentation).
  bool is_on_screen(const D3DXVECTOR3& point) const { return presentation != nullptr && presentation->is_on_screen(point); }

  // Kept by the battle logic: unit ids its turn code queues for the phase driver (none while
  // no queue is made), and the `en` and the acting unit's value the action resolver notes.
  std::unique_ptr<std::deque<std::int32_t>> hi;
  std::int32_t resolver_en = 0, resolver_value = 0;
  // The answers hits started (counters, on-hit reactions, retaliations, help), queued by the
  // resolver and taken by the NPC phase in order.
  logic::reaction_queue_t reaction_queue;
  bool spawn_switch = false;  // the turn step's spawn check runs while it is on
  // The attack the computer-controlled units last came to help against {`en`, attacker id}.
  logic::help_memo_t last_attack_memo;
  // A discard object held for the next action's act order.
  std::shared_ptr<void> pending_discard;
  bool foe_defeated = false;  // a foe fell or left the floor during this battle
  // How the battle's effects lay traps (the joining library's factory); none: no trap is laid.
  std::shared_ptr<logic::trap_factory_t> trap_factory;

  // The running battle's two queues of scheduled player actions, run before the player's turn
  // and after the win event (the requested actions' heap is `follow_up_queue`, above).
  std::deque<player_action_t> first_actions, second_actions;
  // Units reported this turn (the exclamation state is with the units' view, above).
  std::set<std::int32_t> reported_units;
  // The command token: a presentation callback keeps it while a command plays.
  std::shared_ptr<int> input_wait;
  // The units that act freely at the next chance, by id (held weakly).
  std::unordered_map<std::int32_t, std::weak_ptr<unit::unit_t>, unit_id_hash_t> object_lookup{8};
  // Enters the unit in `object_lookup` (add) or takes it out.
  void set_free_actor(unit::unit_t& unit, bool add);
  // The live free actors take their turns (mode 0) and their orders play as one batch;
  // `object_lookup` is emptied first (`battle/turn/turn_input.cpp`).
  void run_free_actors();
  std::shared_ptr<void> look_light;  // the boss camera's light while the camera looks at a boss
  // Computed once by the initial placement of the stops; NaN until then.
  double stop_multiplier = std::numeric_limits<double>::quiet_NaN();
  // The longest "DEAD" motion of the watched units that joined or were restored; NaN until set.
  double spare_time = std::numeric_limits<double>::quiet_NaN();

  // The watched units (bit 1 of the kind byte) that joined the floor or were restored, held
  // weakly; gone ones are skipped.
  std::vector<std::weak_ptr<unit::unit_t>> guarded_units;
  // While not 0 the party side may not act (the action block code answers 6 for it).
  std::int32_t action_block_state = 0;

  // The first unit in key order created from the master record with this id, or null.
  std::shared_ptr<unit::unit_t> unit_by_master(std::int32_t master_id) const;

  // The player unit: the cached one while it lives, else the first unit with type bit 0.
  std::shared_ptr<unit::unit_t> player();
  // Whether a player unit exists.
  bool has_player() { return player() != nullptr; }
  // The gains of the turn as pop-ups (battle/system/gain_popups.cpp): the capture and kotodama
  // lists drained into named entries of the presentation (each gain once per batch), which keep
  // the running battle busy until they played; true when entries were queued.
  bool show_capture_popups();
  bool show_kotodama_popups();
  // One pop-up each: a captured valet at a cell index, a kotodama at a position, youkon at a cell
  // index (a cell beyond the grid pops at (0x80000000, 0x80000000)).
  void capture_popup_step(std::int32_t valet_id, std::int32_t cell);
  void kotodama_popup_step(std::int32_t kotodama_id, const horizontal_t<int>& position);
  void youkon_popup_step(std::int32_t cell, std::int32_t amount);
  // The scripts' pop-ups on the main chain at a position: a kotodama's picture by its text id and
  // youkon's; with `log` (and a text id, an amount above 0) a wait, then the log line (battle
  // text 211 with the kotodama's text; 212 for one youkon, else 213 with the amount).
  void popup_kotodama(std::int32_t text_id, bool log, const horizontal_t<int>& position);
  void popup_youkon(std::int32_t amount, bool log, const horizontal_t<int>& position);
  // A log line (battle text 240) naming each valet the valet table gained since the present list
  // was made; the list is made again.
  void announce_added_summons();
  // Makes `unit` the cached player (a placement's new player).
  void cache_player(const std::shared_ptr<unit::unit_t>& unit) { player_ = unit; }
  // Pushes after `after` the unit's appear command in mode 2 (from its present cell and facing)
  // when the facade presents this battle, and answers the node its appearance goes on from; for
  // another presentation it pushes nothing and answers `after`.
  std::shared_ptr<driver::has_push_t> add_unit_actor(Interface::interface_t& iface,
                                                     std::shared_ptr<driver::has_push_t> after, unit::unit_t& unit);
  // ---- Actors of units and floor objects, and the things that join the floor (battle/joining/) ----
  using node_ptr = std::shared_ptr<driver::node_t>;
  // What the presentation makes the actor of a unit or floor object from.
  std::shared_ptr<const Interface::unit_actor_init_t> make_unit_actor_init(unit::unit_t& unit);
  std::shared_ptr<const Interface::unit_actor_init_t> make_lower_actor_init(const unit::lower_t& object);
  // The appear command with the dressing chained after it (mode 0 at set-up, 2 in battle); a
  // zero wait when the presentation makes no actor; null without a presentation.
  node_ptr make_unit_actor(unit::unit_t& unit, std::int32_t mode);
  node_ptr make_lower_actor(unit::lower_t& object, std::int32_t mode);
  // Chain after `chain` the commands that show the unit's or object's state on its new actor.
  void dress_unit_actor(const node_ptr& chain, unit::unit_t& unit, std::int32_t mode);
  void dress_lower_actor(const node_ptr& chain, unit::lower_t& object, std::int32_t mode);
  // The actor wrappers: during the set-up the appear command goes onto the set-up chain (shown
  // with the floor); after it onto the main chain when immediate, else after every running
  // chain. Each answers the pushed node (null without a presentation).
  node_ptr add_player_actor(unit::unit_t& unit);
  node_ptr add_enemy_actor(unit::unit_t& unit, bool immediate);
  node_ptr add_lower_actor(unit::lower_t& object, bool immediate);
  node_ptr add_litem_actor(unit::litem_t& item);
  // The appearance token's commands after `chain`: the actor faded while the token lives, then
  // the token attached to the actor; the tail.
  node_ptr push_appearance_token(const node_ptr& chain, std::int32_t id, const std::weak_ptr<void const>& token,
                                 bool fade_flag);
  // A show-actor command for the unit; the tail.
  node_ptr show_unit_actor(const node_ptr& chain, unit::unit_t& unit);
  // For an act order: the unit's actor as made in battle (mode 2), pushed after `out` (the
  // order's chain) and made the unit's last node in `batch`; `out` answers the pushed command
  // and stays as it was when none is made.
  void appear_for_order(act::act_batch_t& batch, std::shared_ptr<driver::has_push_t>& out, unit::unit_t& unit);
  // The HP gauge of an enemy carried over from the previous floor: the HP the carried-enemy
  // table keeps for it (its own HP when the table has none); the tail.
  node_ptr carried_enemy_gauge(unit::unit_t& enemy, const node_ptr& chain);

  // A unit or floor object that joined, with the chain its presentation goes on from.
  struct joined_t {
    std::shared_ptr<unit::object_t> object;
    node_ptr chain;
  };
  struct summon_request_t {
    const info::unitinf_t* record = nullptr;
    horizontal_t<int> position{};
    std::int32_t direction = 0;
    std::int32_t level_mode = 0;  // 1: the difficulty's level offset for the floor level is added
    std::int32_t level = static_cast<std::int32_t>(0x80000000u);  // 0x80000000: the floor level
    bool second_table = false;
    bool mutant = false;
    bool no_actor = false;
    std::weak_ptr<void const> token;  // the appearance token; may be empty
    bool fade_flag = false;
    std::int32_t extra = 0;
  };
  // An enemy-side unit; empty when none could be made (nothing is left behind).
  joined_t add_summoned_unit(const summon_request_t& request);
  // A trap or another floor object (item kinds are refused); `hidden` other than 0 sets whether a
  // concealing trap starts concealed.
  joined_t add_floor_object(const info::unitinf_t* record, horizontal_t<int> position, std::int32_t level,
                            std::int32_t hidden, const std::weak_ptr<void const>& token, bool immediate);
  // An item lying on the floor; modes 0, 2, 3, 4 (and 5 while the item states no identification)
  // let the floor's knowledge identify it.
  joined_t add_select_item(const info::unitinf_t* record, horizontal_t<int> position, std::int32_t mode,
                           const data::item_t& item, const std::weak_ptr<void const>& token);
  // The race distributer of the current floor, made and filled on first use.
  race_distributer_t& make_race_distributer();

  // ---- The floor's starting population and the enemies that join in battle ----
  // (reference floors: battle/system/reference_floors.cpp; the rest: battle/joining/initial_*.cpp
  // and any_unit.cpp.)
  // The floor record `offset` serials away within the current dungeon: the existing one nearest
  // that serial on the way back to the current floor; the current record (maybe none) when none.
  const info::floorinf_t* reference_floor(std::int32_t offset) const;
  // The style column of the current floor's record (1-3 for the dungeons 0x25100008-0x2510000A).
  std::int32_t style_column() const;
  // The reference floors of the items, traps, rewards and drops, each looked up once per floor.
  const info::floorinf_t* item_reference_floor();
  const info::floorinf_t* trap_reference_floor();
  const info::floorinf_t* reward_reference_floor();
  const info::floorinf_t* drop_reference_floor();

  // The enemies of the floor's start: `count` of them (0x80000000: the floor's own count), kind 1
  // making the first a mutant and kind 2 perhaps all; false when none was placed.
  bool add_initial_enemies(std::int32_t kind, std::int32_t count);
  // An enemy that joins in battle; empty when none was made.
  struct spawn_request_t {
    horizontal_t<int> position{cell_choice_t::unset_coordinate, cell_choice_t::unset_coordinate};
    std::int32_t search_mode = 4;
    std::function<std::int32_t()> race_draw;       // the race; 0 for none
    std::function<bool()> mutant_draw;
    std::optional<std::vector<std::int32_t>>* candidates = nullptr;  // shared by a batch
    double room_balance_chance = 0.75;
  };
  joined_t spawn_enemy(const spawn_request_t& request);
  // Up to `count` enemies near `position` (unset: anywhere), in the order they were made; with
  // `force` the living enemies are not counted against the floor's limit. `unused` is kept for
  // the callers' argument lists.
  void spawn_enemies(std::vector<std::shared_ptr<unit::unit_t>>& out, horizontal_t<int> position,
                     std::int32_t search_mode, std::int32_t count, std::int32_t unused, bool force,
                     float mutant_chance);
  // The stops of the floor's start, two passes (rooms, then passages); false when none was placed.
  bool add_initial_stops();
  // The special stops: `weights` by unit id, placed on `density` percent of the free room cells.
  void add_initial_stops_sp(std::int32_t density, const std::map<std::int32_t, double>& weights);
  // The traps of the trap reference floor; false when none was placed.
  bool add_initial_traps_from_floor(bool use_max, bool exclude_kinds);
  // `count` traps drawn from the floor's list (and the fixed ones); the number placed.
  std::int32_t add_initial_traps(const info::floorinf_t* record, std::int32_t count, bool exclude_kinds, bool fixed,
                                 bool restrict, const std::weak_ptr<void const>& token);
  // The items of the item reference floor; `exact` takes every category's larger count and each
  // listed item once. False when none was placed.
  bool add_initial_items(bool exact);
  // One unit or floor object of `id` (grid coordinates, 0x80000000: a picked cell); its id, 0 for
  // none.
  std::int32_t add_any_unit(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t direction,
                            std::int32_t level, std::int32_t flags);
  // Keeps the longest "DEAD" motion of the watched units in `spare_time`.
  void note_death_motion(unit::unit_t& unit);

  // ---- The reward of a won fight (battle/joining/rewards.cpp) ----
  // The reward items around (x, y) (0x80000000: from the first room's rectangle) facing
  // `direction` (outside 0-7: 4), the special items a gate of at least the float epsilon lets
  // through, then the drop of the defeated unit (0: none): its kotodama level (1 or 2), minus its
  // youkon amount, or 0. `rng_item` and `rng_acq` are as they were afterwards.
  std::int32_t add_reward_item(std::int32_t x, std::int32_t y, std::int32_t direction, float special_gate,
                               std::int32_t defeated_id, bool restricted);
  // The item put down at the first free cell of the ring around the position, then presented;
  // false when no cell takes it.
  bool place_reward(const data::item_t& item, horizontal_t<int> position, std::int32_t direction);
  // The difficulty's special reward items of the style column: its whole part placed, its rest a
  // chance of one more (a step of `rng_item` spent when there is no rest).
  void place_special_rewards(float special_gate, horizontal_t<int> position, std::int32_t direction);
  // A reward item just put down (its actor made on `chain`): its kind marked, its appends rolled
  // on the current floor, its actor dropped into place and named once the running chains end.
  bool present_reward(unit::litem_t& item, const node_ptr& chain);
  // The object's actor drops into place: lifted to height 2 on `chain`; the main chain waits for
  // that and for `watched` to go, then `seconds`, then the actor subsides.
  void discard_actor(const node_ptr& chain, unit::object_t& object, const std::weak_ptr<void const>& watched,
                     double seconds);

  // ---- The player and the party on the floor (battle/party/) ----
  // What `set_player` made: the player, each placed ally with the chain recorded for it (empty
  // here), and the player's chain; members go in reverse order.
  struct player_result_t {
    bool success = false;
    std::shared_ptr<unit::unit_t> player;
    std::map<std::shared_ptr<unit::unit_t>, node_ptr> allies;
    node_ptr chain;
  };
  // Puts the player character `player_id` on the floor (a coordinate 0x80000000 takes a room's
  // centre, a direction -1 faces 4), then every active ally beside it; the first success sets up
  // the HUD.
  player_result_t set_player(std::int32_t player_id, horizontal_t<int> position, std::int32_t direction, bool flag);
  // The new player unit (null on failure) and its actor's chain. Modes 0 and 2 may speak the
  // entry line; modes 0 and 1 (a change of character in battle) gate the main chain.
  struct placed_player_t {
    std::shared_ptr<unit::unit_t> unit;
    node_ptr chain;
  };
  placed_player_t place_player(std::int32_t player_id, horizontal_t<int> position, std::int32_t direction,
                               std::int32_t mode);
  // An ally that joins beside `reference` (the player's cell when none) or on `target`.
  struct ally_request_t {
    std::int32_t valet_id = 0;
    std::uint32_t order = 0;
    bool keep_direction = false;
    std::weak_ptr<void const> appearance_token;
    std::optional<horizontal_t<int>> reference;
    std::shared_ptr<void const> cockpit_token;
    std::optional<horizontal_t<int>> target;
    bool skip_refresh = false;
    bool alive_only = false;
    std::int32_t extra = 0;  // the value the ally unit keeps (`valet_unit_t::extra`)
  };
  // The ally unit, or null when it may not join or finds no cell.
  std::shared_ptr<unit::unit_t> add_ally(const ally_request_t& request);
  // The unit's floor-entry conditions; with `reset` the party's entry conditions of signed
  // variable 22 are given once.
  void apply_entry_conditions(unit::unit_t& unit, const node_ptr& chain, bool reset);
  // The entry conditions of the player and of every live ally, then the stale ally-map entries
  // of the player status reset.
  void finish_party(const node_ptr& chain, const std::map<std::shared_ptr<unit::unit_t>, node_ptr>& placed);

  // ---- The HUD set-up and the turn limit (battle/party/) ----
  // Builds the cockpit for the player (once per system: callers clear `hud_pending` first).
  void setup_hud(unit::unit_t& player);
  // The player's starting DP gauge and the ally column's relocation after `chain`.
  void show_start_gauges(const node_ptr& chain);
  // The turn-limit test: enters the miasma stage the elapsed turns reach (silent: a restore,
  // without log lines and with the overlay at once).
  void check_turn_limit(bool silent);
  struct turn_limit_test_t {
    std::uint32_t elapsed = 0;
    bool silent = false;
    std::int32_t count = 0;
  };
  void apply_turn_limit_stage(const turn_limit_test_t& test, std::int32_t stage);

  // The unit of that id, or null.
  std::shared_ptr<unit::unit_t> unit_by_id(std::int32_t id) const;
  // The cells of every unit with at least 1 HP, in unit order. A collection started while one
  // runs (a unit asking again while it is read) answers no cells.
  std::deque<horizontal_t<int>> collect_unit_cells();
  // The grid indices of the floor's open cells in index order: passages and rooms for kind 0,
  // else the cells of that kind (2 passage, 3 room); the cells inside `outside` are left out.
  std::vector<std::int32_t> floor_cells(std::int32_t kind, const std::optional<h_rect_t<int>>& outside = std::nullopt) const;

  // The ally registry: allies by their order key, held weakly, with the look-ups by unit id and
  // valet id that registration fills. Walks and changes count their nesting; only the outermost
  // walk removes entries whose ally is gone.
  std::map<ally_order_key_t, std::weak_ptr<unit::unit_t>> allies;
  std::map<std::int32_t, ally_order_key_t> order_by_id;
  std::map<std::int32_t, std::weak_ptr<unit::unit_t>> ally_by_id, ally_by_valet;
  std::uint32_t ally_generation = 0;  // bumped when an ally joins or its HP crosses 1
  // Enters the ally under `order` as it is (no collision rule, its own key unchanged).
  void add_ally(ally_order_key_t order, const std::shared_ptr<unit::unit_t>& ally);
  // Registers the ally under its own key; a key already taken gives it the key after the largest
  // one, stored on the ally.
  void register_unit(const std::shared_ptr<unit::unit_t>& ally);
  // `register_unit`, then `normalize_ally_order`.
  void register_ally(const std::shared_ptr<unit::unit_t>& ally);
  // When the live allies' own keys are out of registry order: sorts them by those keys (stable)
  // and renumbers every key not above its predecessor's to the one after it, then rebuilds the
  // registry and the order look-up.
  void normalize_ally_order();
  // Registers a batch (the restore): those already registered are dropped, the rest sorted by
  // their keys and numbered on after the largest key, then the order is normalized.
  void register_allies(const std::vector<std::shared_ptr<unit::unit_t>>& batch);
  // The first ally, skipping those below 1 HP when asked.
  std::shared_ptr<unit::unit_t> first_ally(bool live_only);
  // The nearest earlier ally (live when asked), else the player when it exists (with at least 1
  // HP when asked), else null. The ally is found by `order`, else by a search for it.
  std::shared_ptr<unit::unit_t> previous_ally(const unit::unit_t& ally, ally_order_key_t order, bool player_live_only,
                                              bool ally_live_only);
  // The nearest later ally (live when asked), else null.
  std::shared_ptr<unit::unit_t> next_ally(const unit::unit_t& ally, ally_order_key_t order, bool live_only);
  // Every ally that still exists, in registry order. `visit` may walk the registry again.
  void for_each_ally(const std::function<void(const std::shared_ptr<unit::unit_t>&)>& visit);
  // Every ally that still exists, in registry order.
  std::vector<std::shared_ptr<unit::unit_t>> collect_registry_units();
  // Adds count x rate (the passive's float at 32) of the kind-13 entries of every ally with at
  // least 1 HP; allies that are gone leave the registry.
  void sum_ally_condition_rates(double& total);
  // Walks the entries after `key` (from it with `include_key`; before it, backwards) until `stop`
  // holds for a live ally, and answers that ally. Each step looks the next entry up by key again,
  // so a visit may add entries or walk again; only the outermost walk erases entries whose ally
  // is gone, nested walks skip them. The nesting depth is restored on every exit.
  std::shared_ptr<unit::unit_t> walk_allies(ally_order_key_t key, bool forward, bool include_key,
                                            const std::function<bool(const std::shared_ptr<unit::unit_t>&)>& stop);
  // The number of ally walks in progress (0 while none runs).
  std::int32_t ally_walk_depth() const { return ally_walks_; }

  // The player as its own class: the cached player when it is one, else the first unit in id
  // order with type bit 0, null when that unit is not a player unit. (`player()` answers any unit
  // with the bit.)
  std::shared_ptr<unit::player_unit_t> player_unit();
  std::int32_t player_id();  // 0 without a player
  // The registered ally of that valet id while its unit exists (and is alive, when asked).
  std::shared_ptr<unit::unit_t> find_ally(std::int32_t valet_id, bool alive_only);
  bool ally_exists(std::int32_t valet_id, bool alive_only) { return find_ally(valet_id, alive_only) != nullptr; }
  // The allies in marching order, without the dead ones (when asked) and those holding passive 131.
  std::vector<std::shared_ptr<unit::unit_t>> allies_present(bool alive_only);
  std::shared_ptr<unit::unit_t> last_living_ally();
  // {-1, 0} for the player, the registered key for a unit of the player's side, else {0x7FFFFFFF, 0}.
  ally_order_key_t order_key_of(const unit::unit_t& unit);
  std::int32_t living_ally_count();
  bool any_ally(bool alive_only) { return first_ally(alive_only) != nullptr; }
  // {player, unit record} when an ally of that valet id may join: none is registered, a player
  // exists and the id has a unit record; else empty.
  struct ally_join_t {
    std::shared_ptr<unit::unit_t> player;
    const info::unitinf_t* record = nullptr;
  };
  ally_join_t ally_join_check(std::int32_t valet_id, bool alive_only);
  bool can_add_ally(std::int32_t valet_id, bool alive_only) { return ally_join_check(valet_id, alive_only).record != nullptr; }

  // Whether a watched unit lives (walked from the back; gone or fallen ones met first leave).
  bool any_guarded_unit_alive();
  // A TP amount: `value`, times battle-config entry 52 while a watched unit lives, times the
  // miasma stage's entry (56 + 3 x stage) while a stage is current, times the difficulty's TP
  // factor, rounded half up.
  std::int32_t tp_amount(std::int32_t value, bool watched);
  // The amount of battle-config entry `id` (49 and 50 never count a watched unit).
  std::int32_t tp_amount_for(std::int32_t id);
  std::int32_t tp_amount_unit();
  // The present valets' ids (ascending), the same list while the valet table does not change.
  std::shared_ptr<const std::vector<std::int32_t>> valet_units();
  // The floor's stage rank (at least 1), asked of the script once per system; without a floor
  // record 1, not kept.
  std::int32_t stage_rank();
  const info::floorinf_t* floor_record() const { return floor_mode.record; }
  // The floor record whose bytes 84 and 85 size a fall's rewards: the reward reference floor.
  const info::floorinf_t* stage_rank_record();
  // The valet unit of that kind on the floor, or none (also none below 1.0 HP with `living_only`).
  std::shared_ptr<unit::unit_t> valet_unit_on_floor(std::int32_t valet_kind, bool living_only);
  // The chain's units bound to the DP gauge: alive (HP at least 1), made from a kind whose master
  // record has bit 2 of byte 73, or holding passive 134; in chain order.
  std::vector<std::shared_ptr<unit::unit_t>> dp_bound_units();
  // The youriki grade a fall gives a valet kind: 0 for kind 0, a kind without a master record, a
  // DP-bound kind or one whose youriki is at the maximum; else 2 for the boss class (a special
  // mark, a mutant, the first living boss of its group in `lyriki`) and 1 otherwise, each behind
  // its switch and the drop reference floor's chance (`second`: the second column) on the floor
  // state's drop stream.
  std::int32_t youriki_drop(std::int32_t valet_kind, const unit::unit_t* fallen, bool second);
  // The kotodama text a fall of the unit kind hands out (the group's opened kotodama, for an
  // ordinary foe after the chance of entry 43 on the floor state's drop stream), or 0.
  std::int32_t kotodama_drop(std::int32_t kind_id, bool boss);
  // The youkon grade of a fall: 0 none, 1 ordinary, 2 boss, behind the youkon limit, the switch,
  // the reward reference floor and its chance (`second`: the second column) on the floor state's
  // youkon stream.
  std::int32_t youkon_drop(bool boss, bool second);
  // The youkon a grade gives: 0 for grade 0, 1 without a reward reference floor, else its byte
  // 84 (grade 1) or 85 (grade 2).
  std::int32_t youkon_amount(std::int32_t grade);
  // Whether the unit counts as the first living boss of its group; its group enters `groups`
  // when it does (`lyki` for the DP of a defeat, `lyriki` for the youriki).
  bool first_living_boss(std::set<std::int32_t>& groups, const unit::unit_t& unit);

  // Candidate cells for a new unit or floor object, occupied cells first, each group shuffled
  // with a copy of `rng_locate` taken before it steps once; empty when fewer than 10 remain.
  std::vector<std::int32_t> collect_free_cells(const free_cell_request_t& request);
  // Chooses the cell of a thing of the record from the candidates (from the back), preferring the
  // least filled room when the room-balance chance passes; a set position answers true untested.
  bool pick_cell(const info::unitinf_t& record, cell_choice_t& choice, std::span<const std::int32_t> candidates,
                 double room_balance_chance);
  // The cells of the units whose record blocks (byte 70 bit 1), ascending; built on first use.
  const std::vector<std::int32_t>& blocking_unit_cells();
  // Whether a cell of the rectangle holds a barrier (records 1015 and 1016).
  bool rect_has_barrier(const h_rect_t<int>& rect);
  // The floor's exit among the traps whose record has 2 at byte 20, by exit type: 0x80000001
  // unless a 0x80000002 was taken, 0x80000002 over an earlier one, 0x80000003, 0x80000005 and
  // 0x80000007 at once.
  floor_exit_t find_floor_exit(const floor_exit_criteria_t& criteria = {});
  // `collect_free_cells` over the rooms, then `pick_cell`.
  bool find_cell_for_unit(const info::unitinf_t& record, cell_choice_t& choice, std::int32_t player_distance,
                          bool avoid_player_room, double room_balance_chance);

  // The unit chain (the ally registry in key order, the valets that follow the player): the
  // top-left cells of the units that still exist, in chain order.
  std::vector<horizontal_t<int>> chain_cells();
  // The chain's living units (HP at least 1) that hold no entry of the passive kind.
  std::vector<std::shared_ptr<unit::unit_t>> chain_units_without(std::int32_t passive_kind);
  // The number of the chain's living units (HP at least 1).
  std::size_t chain_living_count();
  // The presentation hides the unit's actor at once, tied to `counter`; refreshes its HP display.
  void hide_actor_now(const unit::unit_t& unit, const std::shared_ptr<std::int32_t>& counter);
  void refresh_hp_display(const unit::unit_t& unit);
  // Whether a presentation node the battle waits for is still alive; false without a presentation.
  bool pending_nodes_alive() const { return presentation != nullptr && presentation->pending_nodes_alive(); }

 private:
  ally_order_key_t ally_key(const unit::unit_t& ally, ally_order_key_t order) const;
  void note_ally(const ally_order_key_t& key, const std::shared_ptr<unit::unit_t>& ally);
  struct tp_stage_rate_t {
    std::int32_t stage = -1;
    double rate = 1.0;
  };
  tp_stage_rate_t tp_stage_rate_;
  std::uint32_t valet_cache_stamp = 0;
  std::shared_ptr<const std::vector<std::int32_t>> valet_cache;
  std::weak_ptr<unit::unit_t> player_;
  std::int32_t ally_walks_ = 0;
  std::int32_t cell_collections_ = 0;
};

// Makes a visit's system under pre-shared ownership: the owner exists before the constructor
// runs, a constructor that throws frees the storage without a destructor, and the system becomes
// the running battle only once it is fully built.
std::shared_ptr<system_t> make_battle_system(bool hud_suppressed, bool mp_popup);

namespace test {
// A system with its core and parts but without a visit's set-up (no Lua state, no facade, not
// the running battle), for tests and tools that fill its members themselves.
std::shared_ptr<system_t> make_bare_system();
// Called by a visit's constructor, with the system's own weak reference, once its core, parts,
// facade and generators are made; a test makes it throw to fail the construction there. Empty
// (the default) calls nothing.
void set_construction_probe(std::function<void(const std::weak_ptr<system_t>&)> probe);
}  // namespace test

}  // namespace tovrane::battle
