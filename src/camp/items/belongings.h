// The belongings list and the item action menu: the list of every carried item (one
// `belongings_menu_t::data_t` row per record, driven by `belongings_menu_t::plugin_t`), and the
// small command list that deciding a row opens beside it: use or equip or unequip, in the
// dungeon the throws and putting down, outside it back. Every act goes to the data bridge.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "camp/lists/item_rows.h"
#include "camp/lists/packed_plugins.h"
#include "camp/lists/submenus.h"

namespace tovrane::camp {

class belongings_menu_t : public itemlike_submenu_ex {
 public:
  // The list over the belongings opened by the facility's command `command` (34 or 35).
  class plugin_t : public belongings_plugin_t {
   public:
    plugin_t(system_t& system, text_id command) : belongings_plugin_t(system), command(command) {}
    // "text n/capacity" with the text of the command.
    wstring_t title() override { return count_title(command); }
    bool has_close_command() override { return true; }
    std::unique_ptr<itemlike_data_t> make_row(const data::item_t& record, std::int32_t index) override;

    text_id command;
  };

  // A carried item; deciding it opens the action menu beside the row.
  class data_t : public belongings_item_data_t {
   public:
    data_t(system_t& system, const data::item_t& record, std::int32_t index)
        : belongings_item_data_t(system, record, data::item_box::belongings, index) {}
    io_t::result_id decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& state,
                           bool by_pointer) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
  };

  static constexpr std::int32_t kInputPriority = 25;
  static constexpr std::int32_t kEntryPitch = 24;
  static constexpr std::int32_t kLastPagePlace = 14;

  // `anchor`: the screen position of the decided row; `page_place`: its place on the visible
  // page (0 the top row).
  belongings_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path,
                    std::shared_ptr<const data_t> row, menu_point_t anchor, std::int32_t page_place);

  void build() override;
  void describe(menu2::CMenu2Item* item, panel_list_t& panels) override;
  io_t::result_id execute(text_id id, const inputter::state_t& state, std::int32_t extra) override;
  // Entries that depend on the active character are built again; otherwise the current entry
  // is described again.
  void on_switch(std::int32_t player) override;

  // Where the action list of `entries` entries opens for a row at `anchor` and `page_place`.
  static menu_point_t placement(menu_point_t anchor, std::int32_t page_place, std::size_t entries);

  std::shared_ptr<const data_t> row;
  menu_point_t anchor;
  std::int32_t page_place;
  std::vector<std::pair<text_id, bool>> entries;
  // Character id -> true for the equip entry, false for the unequip entry.
  std::unordered_map<std::int32_t, bool> equip_preview;
  std::uint8_t player_independent = 1;

 private:
  void make_entries();
  std::int32_t index() const { return row->index; }
};

// Where a menu opened for a list's current row goes: the list's right edge overlapped, the
// row's top.
menu_point_t decided_row_anchor(list_widget_t& list);

}  // namespace tovrane::camp
