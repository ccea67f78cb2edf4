// The data bridge: the one interface through which every item, status, skill and party menu
// reads and changes game data, in the camp (`camp_io_t`) and inside a dungeon (`battle::io_t`).
// The menus hold it through a shared pointer and call it on the main thread. Refusals are
// results (-1, false, an empty record or token), never exceptions; the state is then unchanged.
//
// Operations that produce a record write into the caller's storage and return it. The virtual
// functions are declared in their table order (0 the destructor, 1-83 below); `data::io_t`
// adds 84-88.
#pragma once

#include <cstdint>
#include <vector>

#include "data/bridge/io_records.h"
#include "data/info/skill_records.h"

namespace tovrane::core {
// Only a pointer to this class passes through slot 8, so the bare declaration is enough here; code
// that calls into the result has to include the full definition.
class has_3d_t;
}
namespace tovrane::Interface {
class implement_t;
}

namespace tovrane::camp {

// The order of declaration is part of the contract. A virtual function inserted, removed or moved
// here shifts every slot number after it, including 84-88 that `data::io_t` appends. Slots with a
// body are defaults an implementation may keep; those marked `= 0` must be supplied before an
// object can be created.
class io_t {
 public:
  // What the acting operations answer.
  enum result_id : std::int32_t {
    // The results are no success flag: -1 converts to true just as 1 does, so a caller has to
    // compare with `refused` instead of testing the value as a boolean.
    refused = -1,  // nothing changed
    used = 1,      // an item unit was used, or an equip finished without further effect
    done = 2,
    // The index passed in may now name no record or a different one, so it has to be looked up
    // again before it is used in another call.
    used_up = 4,   // done, and the item record was used up and removed
    swapped = 5,   // a swap between the bag and the floor
    // The action's effects may still be to come when the call returns, so data read straight
    // afterwards can show the old state.
    started = 6,   // an action was started in the running battle
  };
  // What `consume_item` and `refine_item` answer: the result and the units used or added.
  struct item_change_t {
    // A new record already reads as a refusal with nothing counted, so an early return needs no
    // extra assignment. The enumerators convert to this plain integer implicitly; going back to
    // `result_id` takes a cast.
    std::int32_t result = refused;
    std::int32_t count = 0;
  };

  using item_t = data::item_t;
  using container_t = data::item_container_handle;
  using skill_t = info::skillinf_t;
  // A trap or other floor object, by its master record.
  using trap_t = info::unitinf_t;

  virtual ~io_t() = default;                                                           // 0
  virtual bool in_dungeon() = 0;                                                       // 1
  virtual underfoot_t* objects_underfoot(underfoot_t* out) = 0;                        // 2
  virtual bool stats_visible() = 0;                                                    // 3
  virtual bool player_passive_flag() { return false; }                                 // 4
  virtual bool floor_flag() { return false; }                                          // 5
  // Unlike the flags beside it, this one defaults to true: an implementation that has to block
  // saving must override it.
  virtual bool can_save() { return true; }                                             // 6
  virtual std::int32_t floor_value() { return 0; }                                     // 7
  // The default is null, as in slot 9, so a caller has to test the pointer before using it.
  virtual core::has_3d_t* scene_3d() { return nullptr; }                               // 8
  virtual Interface::implement_t* interface() { return nullptr; }                      // 9
  // The default empties the caller's token. If `out` held the last copy of an earlier token, that
  // effect ends during this call.
  virtual token_t* squeeze_youkai(token_t* out);                                       // 10
  virtual float menu_scale() { return 1.0f; }                                          // 11
  // These are doubles, while the gauges of slots 13 and 14 are integers, so code that shows or
  // compares both kinds has to decide on the rounding itself.
  virtual hp_pair_t* player_hp(hp_pair_t* out) = 0;                                    // 12
  virtual gauge_pair_t* player_mp(gauge_pair_t* out) = 0;                              // 13
  virtual gauge_pair_t* player_tp(gauge_pair_t* out) = 0;                              // 14
  virtual level_info_t* player_level_info(level_info_t* out) = 0;                      // 15
  virtual status_t* active_status(status_t* out) = 0;                                  // 16
  virtual equip_preview_t* equip_preview(equip_preview_t* out, std::int32_t character, const item_t* item,
                                         bool equip, std::int32_t colour) = 0;        // 17
  // Slots 19 and 20 reach this one through the table, so an override changes all three previews.
  // It has to accept a null item, because slot 20 passes null, true and 0.
  virtual equip_preview_t* equip_preview_active(equip_preview_t* out, const item_t* item, bool equip,
                                                std::int32_t colour) = 0;             // 18
  virtual equip_preview_t* equip_preview_item(equip_preview_t* out, const item_t* item, bool equip,
                                              std::int32_t colour);                   // 19
  virtual equip_preview_t* status_preview(equip_preview_t* out);                       // 20
  virtual std::vector<std::int32_t>* valets_on_floor(std::vector<std::int32_t>* out) = 0;  // 21
  virtual std::int32_t valet_count_on_floor() = 0;                                     // 22
  virtual std::vector<valet_entry_t>* valet_entries(std::vector<valet_entry_t>* out) = 0;  // 23
  virtual bool valet_on_floor(std::int32_t valet_id) = 0;                              // 24
  virtual bool post_caption(const wstring_t& text, const token_t& owner, bool clear) = 0;  // 25
  virtual void on_items_changed() {}                                                   // 26
  virtual std::vector<skill_row_t>* active_skills(std::vector<skill_row_t>* out) = 0;  // 27
  // `devil_row_t` and `skill_row_t` are aliases of one type, so the compiler accepts a list from
  // slot 27 where one from here is meant.
  virtual std::vector<devil_row_t>* devil_rows(std::vector<devil_row_t>* out) = 0;     // 28
  // The overlay lasts only as long as a copy of the token, so the caller has to hold on to `out`
  // for as long as it should be visible.
  virtual token_t* player_overlay(token_t* out) = 0;                                   // 29
  virtual overlay_t* skill_range_overlay(overlay_t* out, const skill_t* skill) = 0;    // 30
  virtual overlay_t* item_range_overlay(overlay_t* out, const skill_t* skill, const item_t* item) = 0;  // 31
  virtual wstring_t* skill_text(wstring_t* out, std::int32_t skill_id, const skill_t* skill) = 0;      // 32
  virtual bool devil_usable(const skill_t* skill) = 0;                                 // 33
  // The pointer is taken by value and shares one input record with the caller: when a consumer
  // clears `available`, the menu sees it cleared too, and the record stays alive while either side
  // keeps a copy.
  virtual result_id act_devil(const skill_t* skill, completion_ptr completion) = 0;    // 34
  virtual wstring_t* devil_text(wstring_t* out, const skill_t* skill) = 0;             // 35
  virtual bool skill_usable(const skill_t* skill) = 0;                                 // 36
  virtual result_id act_summon(const skill_t* skill, std::int32_t value, completion_ptr completion) = 0;  // 37
  virtual result_id act_food2sweets(const skill_t* skill, std::int32_t bag_index,
                                    completion_ptr completion) = 0;                   // 38
  virtual result_id act_skill(const skill_t* skill, completion_ptr completion) = 0;    // 39
  // The record is changed in place. Passing a copy would leave the stored item as it was.
  virtual void appraise_item(item_t* item) = 0;                                        // 40
  virtual bool can_add_item(const item_t* item) = 0;                                   // 41
  // The source record is const, so adding takes no units away from it; a caller that means to
  // transfer them has to remove them separately, for example through slot 44.
  virtual result_id add_item(const item_t* item) = 0;                                  // 42
  virtual bool is_item_free(container_t container, std::int32_t index) = 0;            // 43
  // `count` is unsigned, so a negative number does not mean giving units back: -1 arrives as
  // 4294967295. How many units really went is read from the count in `out`.
  virtual item_change_t* consume_item(item_change_t* out, container_t container, std::int32_t index,
                                      std::uint32_t count) = 0;                       // 44
  virtual bool can_refine_item(container_t container, std::int32_t index, std::int32_t delta) = 0;  // 45
  // `delta` is signed, unlike the count of slot 44, so a step downwards can be expressed as well.
  virtual item_change_t* refine_item(item_change_t* out, container_t container, std::int32_t index,
                                     std::int32_t delta) = 0;                         // 46
  virtual bool can_move_item(container_t target, container_t source, std::int32_t index) = 0;         // 47
  // The target comes before the source and both have the same type, so swapped arguments still
  // compile and ask for the opposite move.
  virtual bool move_item(container_t target, container_t source, std::int32_t index, bool all) = 0;  // 48
  virtual bool player_alive() = 0;                                                     // 49
  virtual bool can_summon_valet(std::int32_t valet_id) = 0;                            // 50
  virtual token_t* unit_cells_scope(token_t* out) = 0;                                 // 51
  virtual bool throw_is_clear(std::int32_t bag_index, std::int32_t throw_mode) = 0;    // 52
  virtual bool throw_has_target(std::int32_t bag_index, std::int32_t throw_mode) = 0;  // 53
  virtual bool can_use_item(std::int32_t bag_index) = 0;                               // 54
  // The default turns slot 54 into 1 or 0, so overriding that slot alone keeps the two in
  // agreement. An override of this one has to keep them consistent itself.
  virtual std::int32_t usable_state(std::int32_t bag_index);                           // 55
  virtual bool can_throw_item(std::int32_t bag_index, bool strict) = 0;                // 56
  virtual bool can_place_item(std::int32_t bag_index) = 0;                             // 57
  virtual bool can_equip_at(std::int32_t bag_index, bool tolerate) = 0;                // 58
  // The index comes by reference and may be a temporary that dies after the call, so an
  // implementation has to copy the number if it needs it later.
  virtual bool can_equip(const std::int32_t& bag_index, bool tolerate) = 0;            // 59
  virtual bool can_unequip(const std::int32_t& bag_index, bool tolerate) = 0;          // 60
  virtual result_id use_item(std::int32_t bag_index, completion_ptr completion, item_t* target_a,
                             item_t* target_b) = 0;                                   // 61
  virtual result_id throw_item(std::int32_t bag_index, completion_ptr completion, std::int32_t throw_mode) = 0;  // 62
  virtual result_id use_item_aimed(std::int32_t bag_index, std::int32_t value, completion_ptr completion) = 0;  // 63
  virtual result_id put_item(std::int32_t bag_index, bool* out_flag) = 0;              // 64
  virtual result_id equip_item(const std::int32_t& bag_index, completion_ptr completion) = 0;  // 65
  virtual result_id unequip_item(const std::int32_t& bag_index) = 0;                   // 66
  // From here on an item underfoot is named by its record, not by a bag index as in slots 52-66.
  // Slot 2 hands out copies in a vector, so a pointer into it is valid only until that vector
  // changes or is destroyed.
  virtual bool can_use_underfoot_item(const item_t* item) = 0;                         // 67
  virtual bool can_throw_underfoot_item(const item_t* item) = 0;                       // 68
  virtual bool can_equip_underfoot_item(const item_t* item) = 0;                       // 69
  virtual bool can_pick_up_item(const item_t* item) = 0;                               // 70
  // A swap has two sides: this test judges the bag record and slot 72 the one on the floor, while
  // slot 79 takes both.
  virtual bool can_swap_from_bag(std::int32_t bag_index) = 0;                          // 71
  virtual bool can_swap_underfoot_item(const item_t* item) = 0;                        // 72
  virtual bool can_handle_trap(const trap_t* trap) = 0;                                // 73
  virtual result_id use_underfoot_item(const item_t* item, completion_ptr completion, item_t* target_a,
                                       item_t* target_b) = 0;                         // 74
  // The `ignored` parameter belongs to the signature, here and in slots 77 and 83: an override
  // without it would not match this slot.
  virtual result_id throw_underfoot_item(const item_t* item, std::int32_t ignored, completion_ptr completion,
                                         std::int32_t throw_mode) = 0;                // 75
  virtual result_id use_underfoot_item_aimed(const item_t* item, std::int32_t value,
                                             completion_ptr completion) = 0;          // 76
  virtual result_id equip_underfoot_item(const item_t* item, std::int32_t ignored,
                                         completion_ptr completion) = 0;              // 77
  virtual result_id pick_up_underfoot_item(const item_t* item, bool* out_flag) = 0;    // 78
  virtual result_id swap_item(const item_t* item, bool* out_flag, std::int32_t bag_index) = 0;  // 79
  virtual result_id handle_trap(const trap_t* trap) = 0;                               // 80
  virtual void show_notice(const wstring_t& text, std::int32_t notice_argument) = 0;   // 81
  virtual void write_log(const wstring_t& text) = 0;                                   // 82
  virtual result_id open_operation_guide(completion_ptr completion, std::int32_t ignored) = 0;  // 83

 protected:
  io_t() = default;
  io_t(const io_t&) = default;
  // Copying is protected so that nobody can assign one implementation to another through this
  // interface, which would copy only the base part. Derived classes can still copy themselves.
  io_t& operator=(const io_t&) = default;
};

}  // namespace tovrane::camp
