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
  std::vector<camp::skill_row_t>* active_skills(std::vector<camp::skill_row_t>* out) override;   // 27
  std::vector<camp::devil_row_t>* devil_rows(std::vector<camp::devil_row_t>* out) override;      // 28
  token_t* player_overlay(token_t* out) override;                                                // 29
  overlay_t* skill_range_overlay(overlay_t* out, const skill_t* skill) override;                 // 30
  overlay_t* item_range_overlay(overlay_t* out, const skill_t* skill, const item_t* item) override;  // 31
  wstring_t* skill_text(wstring_t* out, std::int32_t skill_id, const skill_t* skill) override;    // 32
  bool devil_usable(const skill_t*) override { return false; }                                  // 33
  result_id act_devil(const skill_t*, camp::completion_ptr) override { return refused; }        // 34
  wstring_t* devil_text(wstring_t* out, const skill_t* skill) override;                          // 35
  bool skill_usable(const skill_t*) override { return false; }                                  // 36
  result_id act_summon(const skill_t*, std::int32_t, camp::completion_ptr) override { return refused; }  // 37
  result_id act_food2sweets(const skill_t*, std::int32_t, camp::completion_ptr) override { return refused; }  // 38
  result_id act_skill(const skill_t*, camp::completion_ptr) override { return refused; }        // 39
  void appraise_item(item_t* item) override;                                                     // 40
  bool player_alive() override { return false; }                                                // 49
  bool can_summon_valet(std::int32_t) override { return false; }                                // 50
  token_t* unit_cells_scope(token_t* out) override;                                              // 51
  bool throw_is_clear(std::int32_t, std::int32_t) override { return false; }                    // 52
  bool throw_has_target(std::int32_t, std::int32_t) override { return false; }                  // 53
  bool can_use_item(std::int32_t) override { return false; }                                    // 54
  bool can_throw_item(std::int32_t, bool) override { return false; }                            // 56
  bool can_place_item(std::int32_t) override { return false; }                                  // 57
  result_id use_item(std::int32_t, camp::completion_ptr, item_t*, item_t*) override { return refused; }  // 61
  result_id throw_item(std::int32_t, camp::completion_ptr, std::int32_t) override { return refused; }    // 62
  result_id use_item_aimed(std::int32_t, std::int32_t, camp::completion_ptr) override { return refused; }  // 63
  result_id put_item(std::int32_t, bool*) override { return refused; }                          // 64
  result_id equip_item(const std::int32_t&, camp::completion_ptr) override { return refused; }  // 65
  result_id unequip_item(const std::int32_t&) override { return refused; }                      // 66
  bool can_use_underfoot_item(const item_t*) override { return false; }                         // 67
  bool can_throw_underfoot_item(const item_t*) override { return false; }                       // 68
  bool can_equip_underfoot_item(const item_t*) override { return false; }                       // 69
  bool can_pick_up_item(const item_t*) override { return false; }                               // 70
  bool can_swap_from_bag(std::int32_t) override { return false; }                               // 71
  bool can_swap_underfoot_item(const item_t*) override { return false; }                        // 72
  bool can_handle_trap(const trap_t*) override { return false; }                                // 73
  result_id use_underfoot_item(const item_t*, camp::completion_ptr, item_t*, item_t*) override { return refused; }  // 74
  result_id throw_underfoot_item(const item_t*, std::int32_t, camp::completion_ptr, std::int32_t) override {
    return refused;
  }                                                                                               // 75
  result_id use_underfoot_item_aimed(const item_t*, std::int32_t, camp::completion_ptr) override { return refused; }  // 76
  result_id equip_underfoot_item(const item_t*, std::int32_t, camp::completion_ptr) override { return refused; }      // 77
  result_id pick_up_underfoot_item(const item_t*, bool*) override { return refused; }           // 78
  result_id swap_item(const item_t*, bool*, std::int32_t) override { return refused; }          // 79
  result_id handle_trap(const trap_t*) override { return refused; }                             // 80
  void show_notice(const wstring_t&, std::int32_t) override {}                                  // 81
  void write_log(const wstring_t&) override {}                                                  // 82
  result_id open_operation_guide(camp::completion_ptr, std::int32_t) override { return refused; }  // 83
  status_t* status_of(status_t* out, std::int32_t character) override;                           // 84
  status_t* passives_of(status_t* out, std::int32_t character, const status_t& base) override;   // 85
  status_t* passives_of_active(status_t* out, const status_t& base) override;                    // 86
  bool player_lock_immune() override;                                                            // 87
  bool equip_lock_immune(const std::int32_t& bag_index) override;                                // 88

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
};

// A bridge of the running battle, or null outside a battle (no running battle, or its main
// object has gone). Every bridge made adds 1 to the battle's sequence number.
std::shared_ptr<io_t> make_io();

}  // namespace tovrane::battle
