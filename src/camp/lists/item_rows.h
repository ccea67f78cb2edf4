// The item row shared by every item list: a copy of one item record with its texts, its mark
// and its description (skill overlays, the level preview of a usable item, the equipment
// comparison on the status panel and the balloon's description), and the row of the packed
// lists that also names the container and index it came from. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "camp/lists/itemlike.h"
#include "data/item/containers/item_tables.h"
#include "data/item/record/item_record.h"

namespace tovrane::camp {

class item_data_t : public itemlike_data_t {
 public:
  // The container a row's record comes from and its index there.
  class holding_t {
   public:
    holding_t(data::item_box container, std::int32_t index) : container(container), index(index) {}
    virtual ~holding_t() = default;

    data::item_box container;
    std::int32_t index;
  };

  // The comparison modes of the description.
  static constexpr std::int32_t kCompare = 1;
  static constexpr std::int32_t kWorn = 2;
  static constexpr std::int32_t kAutomatic = 3;

  item_data_t(system_t& system, const data::item_t& record);

  key_t key() const override;
  wstring_t name() const override;
  wstring_t count_text() const override;
  bool is_marked() const override;
  void describe(panel_list_t& requests, std::int32_t level) const override;

  bool is_equipment() const { return (flags & data::item_equipment) != 0; }
  bool is_identified() const;
  // The record again (the further words are those copied).
  data::item_t record() const;
  // The container part of a row that has one, else null.
  const holding_t* holding() const { return dynamic_cast<const holding_t*>(this); }

  system_t* system;
  std::uint32_t id;
  const info::unitinf_t* master;
  std::uint32_t flags;
  std::int32_t value;  // a plain item's stack count, a piece of equipment's wearer
  std::int32_t level;
  std::uint32_t further[2] = {0, 0};  // equipment only
};

// The item description with comparisons limited to `unit` (0: any) being the active character.
void describe_item(const item_data_t& row, panel_list_t& requests, std::int32_t level, std::int32_t unit);

// A usable item that raises the level of the active character's worn weapon or armour previews
// the raised piece on the status panel (nothing without a status panel or for equipment).
void add_level_preview(system_t& system, const data::item_t& item, panel_list_t& requests);

// A row made from a stored container's record.
class packed_items_item_data_t : public item_data_t {
 public:
  using item_data_t::item_data_t;
};

// The row of the packed lists: the record and the container and index it came from.
class belongings_item_data_t : public packed_items_item_data_t, public item_data_t::holding_t {
 public:
  belongings_item_data_t(system_t& system, const data::item_t& record, data::item_box container, std::int32_t index);

  bool is_choosable() const override { return true; }
  void describe_detail(panel_list_t& requests) const override { describe(requests, kAutomatic); }
  io_t::result_id decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& state,
                         bool by_pointer) const override;
  std::unique_ptr<itemlike_data_t> clone() const override;
};

}  // namespace tovrane::camp
