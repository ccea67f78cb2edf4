// The data bridge while a battle runs on a dungeon floor: questions are answered from the live
// units of the running battle, falling back to the stored game data without a player unit. The
// camp menus opened from the battle, the shortcut menu and the status panels get one from
// `make_io`; the battle logic makes a short-lived one when it needs a single answer.
//
// A bridge holds plain pointers to the battle's system and main object and never outlives
// them: the menus that share it close before their battle ends. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/system/main.h"
#include "battle/system/system.h"
#include "data/bridge/data_io.h"

namespace tovrane::battle {

namespace unit {
class lower_t;
class litem_t;
class unit_t;
}

class io_t : public data::io_t {
 public:
  using token_t = camp::token_t;
  using overlay_t = camp::overlay_t;
  using status_t = camp::status_t;

  // A caption posted through the bridge: its text and the caption's owner.
  struct caption_t {
    wstring_t text;
    std::weak_ptr<void const> owner;
  };

  io_t(system_t* system, main_t* main) : system(system), main(main) {}
  ~io_t() override;                                                                              // 0

  bool in_dungeon() override { return true; }                                                   // 1
  camp::underfoot_t* objects_underfoot(camp::underfoot_t* out) override;                        // 2
  bool stats_visible() override;                                                                 // 3
  bool player_passive_flag() override;                                                           // 4
  bool floor_flag() override;                                                                    // 5
  bool can_save() override;                                                                      // 6
  std::int32_t floor_value() override;                                                           // 7
  core::has_3d_t* scene_3d() override;                                                           // 8
  Interface::implement_t* interface() override;                                                  // 9
  token_t* squeeze_youkai(token_t* out) override;                                                // 10
  camp::hp_pair_t* player_hp(camp::hp_pair_t* out) override;                                     // 12
  camp::gauge_pair_t* player_mp(camp::gauge_pair_t* out) override;                               // 13
  camp::gauge_pair_t* player_tp(camp::gauge_pair_t* out) override;                               // 14
  status_t* active_status(status_t* out) override;                                               // 16
  std::vector<std::int32_t>* valets_on_floor(std::vector<std::int32_t>* out) override;           // 21
  std::int32_t valet_count_on_floor() override;                                                  // 22
  std::vector<camp::valet_entry_t>* valet_entries(std::vector<camp::valet_entry_t>* out) override;  // 23
  bool valet_on_floor(std::int32_t valet_id) override;                                           // 24
  bool post_caption(const wstring_t& text, const token_t& owner, bool clear) override;           // 25
  void on_items_changed() override;                                                              // 26
  std::vector<camp::skill_row_t>* active_skills(std::vector<camp::skill_row_t>* out) override;   // 27
  std::vector<camp::devil_row_t>* devil_rows(std::vector<camp::devil_row_t>* out) override;      // 28
  token_t* player_overlay(token_t* out) override;                                                // 29
  overlay_t* skill_range_overlay(overlay_t* out, const skill_t* skill) override;                 // 30
  overlay_t* item_range_overlay(overlay_t* out, const skill_t* skill, const item_t* item) override;  // 31
  wstring_t* skill_text(wstring_t* out, std::int32_t skill_id, const skill_t* skill) override;    // 32
  bool devil_usable(const skill_t* skill) override;                                              // 33
  result_id act_devil(const skill_t* skill, camp::completion_ptr completion) override;           // 34
  wstring_t* devil_text(wstring_t* out, const skill_t* skill) override;                          // 35
  bool skill_usable(const skill_t* skill) override;                                              // 36
  result_id act_summon(const skill_t* skill, std::int32_t value, camp::completion_ptr completion) override;  // 37
  result_id act_food2sweets(const skill_t* skill, std::int32_t bag_index,
                            camp::completion_ptr completion) override;                           // 38
  result_id act_skill(const skill_t* skill, camp::completion_ptr completion) override;           // 39
  void appraise_item(item_t* item) override;                                                     // 40
  bool player_alive() override;                                                                  // 49
  bool can_summon_valet(std::int32_t valet_id) override;                                         // 50
  token_t* unit_cells_scope(token_t* out) override;                                              // 51
  bool throw_is_clear(std::int32_t bag_index, std::int32_t throw_mode) override;                 // 52
  bool throw_has_target(std::int32_t bag_index, std::int32_t throw_mode) override;               // 53
  bool can_use_item(std::int32_t bag_index) override;                                            // 54
  std::int32_t usable_state(std::int32_t bag_index) override;                                    // 55
  bool can_throw_item(std::int32_t bag_index, bool strict) override;                             // 56
  bool can_place_item(std::int32_t bag_index) override;                                          // 57
  result_id use_item(std::int32_t bag_index, camp::completion_ptr completion, item_t* target_a,
                     item_t* target_b) override;                                                 // 61
  result_id throw_item(std::int32_t bag_index, camp::completion_ptr completion, std::int32_t throw_mode) override;  // 62
  result_id use_item_aimed(std::int32_t bag_index, std::int32_t value, camp::completion_ptr completion) override;  // 63
  result_id put_item(std::int32_t bag_index, bool* out_flag) override;                           // 64
  result_id equip_item(const std::int32_t& bag_index, camp::completion_ptr completion) override; // 65
  result_id unequip_item(const std::int32_t& bag_index) override;                                // 66
  bool can_use_underfoot_item(const item_t* item) override;                                      // 67
  bool can_throw_underfoot_item(const item_t* item) override;                                    // 68
  bool can_equip_underfoot_item(const item_t* item) override;                                    // 69
  bool can_pick_up_item(const item_t* item) override;                                            // 70
  bool can_swap_from_bag(std::int32_t bag_index) override;                                       // 71
  bool can_swap_underfoot_item(const item_t* item) override;                                     // 72
  bool can_handle_trap(const trap_t* trap) override;                                             // 73
  result_id use_underfoot_item(const item_t* item, camp::completion_ptr completion, item_t* target_a,
                               item_t* target_b) override;                                       // 74
  result_id throw_underfoot_item(const item_t* item, std::int32_t ignored, camp::completion_ptr completion,
                                 std::int32_t throw_mode) override;                              // 75
  result_id use_underfoot_item_aimed(const item_t* item, std::int32_t value,
                                     camp::completion_ptr completion) override;                  // 76
  result_id equip_underfoot_item(const item_t* item, std::int32_t ignored,
                                 camp::completion_ptr completion) override;                      // 77
  result_id pick_up_underfoot_item(const item_t* item, bool* out_flag) override;                 // 78
  result_id swap_item(const item_t* item, bool* out_flag, std::int32_t bag_index) override;      // 79
  result_id handle_trap(const trap_t* trap) override;                                            // 80
  void show_notice(const wstring_t& text, std::int32_t notice_argument) override;                // 81
  void write_log(const wstring_t& text) override;                                                // 82
  result_id open_operation_guide(camp::completion_ptr completion, std::int32_t ignored) override; // 83
  status_t* status_of(status_t* out, std::int32_t character) override;                           // 84
  status_t* passives_of(status_t* out, std::int32_t character, const status_t& base) override;   // 85
  status_t* passives_of_active(status_t* out, const status_t& base) override;                    // 86
  bool player_lock_immune() override;                                                            // 87
  bool equip_lock_immune(const std::int32_t& bag_index) override;                                // 88

  // The item-use choice for the bag record at the index: its wearer (the player for a record
  // nobody wears) uses it with the record's own skill when that skill is usable now.
  bool choose_item_use(std::int32_t bag_index, item_use_choice_t& choice);

  // The first item on the player's cells identical to `item`, else the first of the same kind;
  // null without one or without a player.
  std::shared_ptr<unit::lower_t> find_underfoot_item(const item_t& item);
  // The first trap on the player's cells made from the master record; null without one.
  std::shared_ptr<unit::lower_t> find_underfoot_trap(const trap_t* trap);

  system_t* system = nullptr;  // the running battle's; not owned
  main_t* main = nullptr;      // the running battle's; not owned
  std::weak_ptr<void const> radar_cache;  // the last radar token handed out
  std::vector<caption_t> captions;

 private:
  // The floor objects on the player's cells in the cell index's order; empty without a player.
  std::vector<std::shared_ptr<unit::lower_t>> underfoot_objects();

  // ---- Shared steps of the acting slots ----
  // The action starts now (the running battle's start) or aimed (its order step); 6.
  result_id start_now(unit::unit_t& player, camp::completion_ptr& completion, logic::action_context_t& context);
  result_id start_aimed(unit::unit_t& player, camp::completion_ptr& completion, logic::action_context_t& context);
  // The player's turn orders built again and its HP figures pushed onto the HUD.
  void refresh_figures(unit::unit_t& player);
  // A battle-log line on the HUD chain with the current sequence number.
  void log_line(const std::u16string& text, std::uint32_t style);
  // The item use with its targets (slots 61 and 74).
  result_id start_item_use(unit::unit_t& player, const item_t& item, logic::action_context_t& context,
                           camp::completion_ptr& completion, const item_t* target_a, const item_t* target_b);
  // One unit of the bag record laid at the player's cell for a throw: the new floor item, or null.
  std::shared_ptr<unit::litem_t> prepare_throw(std::int32_t bag_index, std::int32_t throw_mode,
                                               const skill_t*& command, const skill_t*& effect);
  // The equip log lines of slots 65 and 77.
  void write_equip_lines(const item_t& item, std::int32_t message_before);
  result_id finish_equip(std::int32_t equip_result, camp::completion_ptr& completion, std::int32_t item_id);
  std::int32_t equip_passive_message();
  void identify_bag_by_passive(unit::unit_t& player);
  // Takes the item underfoot into the bag (slots 77-79): 2, or -1 when nothing was taken.
  struct taken_t {
    result_id result = refused;
    std::int32_t equip_result = 0;
    horizontal_t<int> cell{};
    std::int32_t bag_index = -1;
  };
  taken_t take_underfoot_item(const item_t& item, bool equip, bool drop_lines);
};

// Slot 56 (strict) through a bridge made for the one question.
bool run_io_once(system_t& system, std::int32_t bag_index);

// A bridge of the running battle, or null outside a battle (no running battle, or its main
// object has gone). Every bridge made adds 1 to the battle's sequence number.
std::shared_ptr<io_t> make_io();

}  // namespace tovrane::battle
