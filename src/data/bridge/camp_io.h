// The data bridge while no battle runs: in the camp and in every facility a script opens
// outside a dungeon. Values come from the stored game data, items follow the camp's use and
// equip rules, and everything that needs live units answers its empty form or -1.
//
// The camp library fills two hooks at start-up: the maker of the 3D holder and the caption
// panel. Until then `scene_3d` answers null and `post_caption` false. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/node/draw_node.h"
#include "core/scene3d/has_3d.h"
#include "data/bridge/data_io.h"

namespace tovrane::camp {

// The camp system; it links itself into the bridge when it starts and outlives that link.
class system_t;

class camp_io_t : public data::io_t {
 public:
  // The camp's 3D part and its draw node, made by the camp library.
  class holder3d_t : public core::has_3d_t, public draw::node_t {
   public:
    virtual ~holder3d_t() = default;
  };

  // Null until the camp system links itself in; the system outlives the link.
  system_t* system = nullptr;
  // Made on the first `scene_3d` after the system linked in.
  std::shared_ptr<holder3d_t> holder;

  camp_io_t() = default;
  ~camp_io_t() override;                                                                      // 0

  bool in_dungeon() override { return false; }                                               // 1
  underfoot_t* objects_underfoot(underfoot_t* out) override;                                  // 2
  bool stats_visible() override { return true; }                                             // 3
  core::has_3d_t* scene_3d() override;                                                        // 8
  float menu_scale() override;                                                                // 11
  hp_pair_t* player_hp(hp_pair_t* out) override;                                              // 12
  gauge_pair_t* player_mp(gauge_pair_t* out) override;                                        // 13
  gauge_pair_t* player_tp(gauge_pair_t* out) override;                                        // 14
  status_t* active_status(status_t* out) override;                                            // 16
  std::vector<std::int32_t>* valets_on_floor(std::vector<std::int32_t>* out) override;        // 21
  std::int32_t valet_count_on_floor() override { return 0; }                                 // 22
  std::vector<valet_entry_t>* valet_entries(std::vector<valet_entry_t>* out) override;        // 23
  bool valet_on_floor(std::int32_t) override { return false; }                               // 24
  bool post_caption(const wstring_t& text, const token_t& owner, bool clear) override;        // 25
  std::vector<skill_row_t>* active_skills(std::vector<skill_row_t>* out) override;            // 27
  std::vector<devil_row_t>* devil_rows(std::vector<devil_row_t>* out) override;               // 28
  token_t* player_overlay(token_t* out) override;                                             // 29
  overlay_t* skill_range_overlay(overlay_t* out, const skill_t* skill) override;              // 30
  overlay_t* item_range_overlay(overlay_t* out, const skill_t* skill, const item_t* item) override;  // 31
  wstring_t* skill_text(wstring_t* out, std::int32_t skill_id, const skill_t* skill) override;       // 32
  bool devil_usable(const skill_t*) override { return false; }                               // 33
  result_id act_devil(const skill_t*, completion_ptr) override { return refused; }           // 34
  wstring_t* devil_text(wstring_t* out, const skill_t* skill) override;                       // 35
  bool skill_usable(const skill_t*) override { return false; }                               // 36
  result_id act_summon(const skill_t*, std::int32_t, completion_ptr) override { return refused; }       // 37
  result_id act_food2sweets(const skill_t*, std::int32_t, completion_ptr) override { return refused; }  // 38
  result_id act_skill(const skill_t*, completion_ptr) override { return refused; }           // 39
  void appraise_item(item_t*) override {}                                                    // 40
  bool player_alive() override { return false; }                                             // 49
  bool can_summon_valet(std::int32_t) override { return false; }                             // 50
  token_t* unit_cells_scope(token_t* out) override;                                           // 51
  bool throw_is_clear(std::int32_t, std::int32_t) override { return false; }                 // 52
  bool throw_has_target(std::int32_t, std::int32_t) override { return false; }               // 53
  bool can_use_item(std::int32_t bag_index) override;                                         // 54
  bool can_throw_item(std::int32_t, bool) override { return false; }                         // 56
  bool can_place_item(std::int32_t) override { return false; }                               // 57
  result_id use_item(std::int32_t bag_index, completion_ptr completion, item_t* target_a,
                     item_t* target_b) override;                                              // 61
  result_id throw_item(std::int32_t, completion_ptr, std::int32_t) override { return refused; }       // 62
  result_id use_item_aimed(std::int32_t, std::int32_t, completion_ptr) override { return refused; }   // 63
  result_id put_item(std::int32_t, bool*) override { return refused; }                       // 64
  result_id equip_item(const std::int32_t& bag_index, completion_ptr completion) override;    // 65
  result_id unequip_item(const std::int32_t& bag_index) override;                             // 66
  bool can_use_underfoot_item(const item_t*) override { return false; }                      // 67
  bool can_throw_underfoot_item(const item_t*) override { return false; }                    // 68
  bool can_equip_underfoot_item(const item_t*) override { return false; }                    // 69
  bool can_pick_up_item(const item_t*) override { return false; }                            // 70
  bool can_swap_from_bag(std::int32_t) override { return false; }                            // 71
  bool can_swap_underfoot_item(const item_t*) override { return false; }                     // 72
  bool can_handle_trap(const trap_t*) override { return false; }                             // 73
  result_id use_underfoot_item(const item_t*, completion_ptr, item_t*, item_t*) override { return refused; }  // 74
  result_id throw_underfoot_item(const item_t*, std::int32_t, completion_ptr, std::int32_t) override {
    return refused;
  }                                                                                            // 75
  result_id use_underfoot_item_aimed(const item_t*, std::int32_t, completion_ptr) override { return refused; }  // 76
  result_id equip_underfoot_item(const item_t*, std::int32_t, completion_ptr) override { return refused; }      // 77
  result_id pick_up_underfoot_item(const item_t*, bool*) override { return refused; }        // 78
  result_id swap_item(const item_t*, bool*, std::int32_t) override { return refused; }       // 79
  result_id handle_trap(const trap_t*) override { return refused; }                          // 80
  void show_notice(const wstring_t&, std::int32_t) override {}                               // 81
  void write_log(const wstring_t&) override {}                                               // 82
  result_id open_operation_guide(completion_ptr, std::int32_t) override { return refused; }  // 83
  status_t* status_of(status_t* out, std::int32_t character) override;                        // 84
  status_t* passives_of(status_t* out, std::int32_t character, const status_t& base) override;  // 85
  status_t* passives_of_active(status_t* out, const status_t& base) override;                 // 86
  bool player_lock_immune() override { return true; }                                        // 87
  bool equip_lock_immune(const std::int32_t&) override { return true; }                      // 88
};

// Makes the camp's 3D holder for a camp system (the camp library installs it; empty: none).
using holder3d_maker = std::function<std::shared_ptr<camp_io_t::holder3d_t>(system_t&)>;
void set_make_camp_io_holder3d(holder3d_maker maker);
// Hands a caption to the camp's caption panel: false when there is none (the camp library
// installs it; empty: never a panel).
using caption_panel_hook =
    std::function<bool(system_t* system, const wstring_t& text, const token_t& owner, bool clear)>;
void set_caption_panel(caption_panel_hook hook);

}  // namespace tovrane::camp
