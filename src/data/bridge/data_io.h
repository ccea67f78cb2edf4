// The half of the data bridge that is the same in the camp and in a dungeon: every operation
// that only reads or changes the stored game data (the item containers, the player record, the
// signed values) and never touches a running battle. The camp's and the dungeon's bridges
// derive from it; it adds the status slots 84-88, which they answer.
//
// Every change of a container first takes it for change (its stored form goes stale); every
// change of a piece's owner runs `invalidate_passive_caches`. Indexes outside a container are
// refused. Main thread only.
#pragma once

#include <cstdint>

#include "data/bridge/io_interface.h"
#include "data/item/containers/item_equip.h"
#include "data/text/bt_text_markup.h"

namespace tovrane::data {

class io_t : public camp::io_t {
 public:
  using status_t = camp::status_t;

  // The active character: signed value 0, or 0 while the table is empty.
  static std::int32_t active_character();

  camp::level_info_t* player_level_info(camp::level_info_t* out) override;                           // 15
  camp::equip_preview_t* equip_preview(camp::equip_preview_t* out, std::int32_t character, const item_t* item,
                                       bool equip, std::int32_t colour) override;                    // 17
  camp::equip_preview_t* equip_preview_active(camp::equip_preview_t* out, const item_t* item, bool equip,
                                              std::int32_t colour) override;                         // 18
  bool can_add_item(const item_t* item) override;                                                    // 41
  result_id add_item(const item_t* item) override;                                                   // 42
  bool is_item_free(container_t container, std::int32_t index) override;                             // 43
  item_change_t* consume_item(item_change_t* out, container_t container, std::int32_t index,
                              std::uint32_t count) override;                                         // 44
  bool can_refine_item(container_t container, std::int32_t index, std::int32_t delta) override;      // 45
  item_change_t* refine_item(item_change_t* out, container_t container, std::int32_t index,
                             std::int32_t delta) override;                                           // 46
  bool can_move_item(container_t target, container_t source, std::int32_t index) override;           // 47
  bool move_item(container_t target, container_t source, std::int32_t index, bool all) override;     // 48
  bool can_equip_at(std::int32_t bag_index, bool tolerate) override;                                 // 58
  bool can_equip(const std::int32_t& bag_index, bool tolerate) override;                             // 59
  bool can_unequip(const std::int32_t& bag_index, bool tolerate) override;                           // 60

  virtual status_t* status_of(status_t* out, std::int32_t character) = 0;                            // 84
  virtual status_t* passives_of(status_t* out, std::int32_t character, const status_t& base) = 0;    // 85
  virtual status_t* passives_of_active(status_t* out, const status_t& base) = 0;                     // 86
  virtual bool player_lock_immune() = 0;                                                             // 87
  virtual bool equip_lock_immune(const std::int32_t& bag_index) = 0;                                 // 88

 protected:
  io_t() = default;
};

// What a skill's parameters allow at a level: {mode, fixed, three more words, factor}.
struct skill_count_param_t {
  std::int32_t mode = 0;
  std::int32_t fixed = 0;
  std::array<std::int32_t, 3> words{};
  float factor = 0.0f;
};
// Mode 0: `fixed`, at least 1. Mode 1: the ceiling of the level price at `level` times
// `factor`, at least 1. Any other mode: 0.
std::int32_t param_count_at_level(const skill_count_param_t& param, std::int32_t level);

// Fills the message's item tag with the item's short name, " x<count>" after a stack whose
// count is not 1, in the lying-item colour.
bt_message_t& format_item_name_count(bt_message_t& message, const item_t& item);

// Puts the bag record at the index on character 10 (both bridges' `equip_item` use it). In a
// dungeon the record is identified and may lock unless `resist` (slot 88) answers true. The
// container rule's result; -1 for an index outside the bag, nothing changed.
std::int32_t equip_to_character10(std::int32_t bag_index, bool in_dungeon, const item_resist_t& resist);

// The refinement limit: configuration entry 10, default 99.
std::int32_t refine_limit();

}  // namespace tovrane::data
