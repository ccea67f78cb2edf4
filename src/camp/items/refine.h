// The refinery's list: the belongings, of which a weapon can have its level raised for money.
// Deciding a row opens the steps list beside it, one entry per number of steps the player can pay
// for; deciding a number raises the level through the data bridge, takes the money through the
// facility's amount panel and flashes the screen. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "camp/lists/item_rows.h"
#include "camp/lists/packed_plugins.h"
#include "camp/lists/submenus.h"

namespace tovrane::camp {

class money_viewer_t;

// Set when the newest steps list filled its steps; cleared when one starts to build.
bool& refine_steps_filled();

// The steps from `level` with the level price table `prices`: number of steps k -> the total price
// of k steps, negative. Steps go up to the table's last level; with `funds` they stop before the
// first total above them. A step from a negative level costs entry 0, or entry 1 when entry 0 is 0
// and the table has more.
std::map<std::int32_t, std::int64_t> refine_step_options(std::int32_t level, const std::vector<std::int32_t>& prices,
                                                          std::optional<std::int64_t> funds);

// The steps list of a decided row.
class refine_menu_t : public itemlike_submenu_t {
 public:
  class plugin_t : public belongings_plugin_t {
   public:
    // `highlight`: the status panel's highlight kept while the list is open, or null.
    plugin_t(system_t& system, std::shared_ptr<void> highlight)
        : belongings_plugin_t(system), highlight(std::move(highlight)) {}
    void on_open(menu_point_t& position) override;
    wstring_t title() override { return count_title(44); }
    bool has_close_command() override { return true; }
    std::unique_ptr<itemlike_data_t> make_row(const data::item_t& record, std::int32_t index) override;

    std::shared_ptr<void> highlight;
  };

  // A carried item; only weapons that can rise are drawn white, every row can be decided.
  class data_t : public belongings_item_data_t {
   public:
    data_t(system_t& system, const data::item_t& record, std::int32_t index)
        : belongings_item_data_t(system, record, data::item_box::belongings, index) {}
    std::uint32_t text_colour(bool enabled) const override;
    // A weapon that can rise: the status panel's preview one step up, the item's description with
    // that step and the price of the step; anything else the item's own description.
    void describe(panel_list_t& requests, std::int32_t level) const override;
    void describe_detail(panel_list_t& requests) const override { describe(requests, kCompare); }
    io_t::result_id decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& state,
                           bool by_pointer) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

    // The record in the belongings, or null when the index no longer holds one.
    const data::item_t* current() const;
    // Whether the row's item is a weapon whose level can rise by one.
    bool can_rise() const;
    // The options priced without a limit.
    std::map<std::int32_t, std::int64_t> all_options() const;
    // The status panel's preview and the description of the item `steps` levels up.
    void describe_raised(panel_list_t& requests, std::int32_t steps) const;
  };

  static constexpr std::int32_t kInputPriority = 25;
  static constexpr std::int32_t kVisibleRows = 10;
  static constexpr std::int32_t kWeaponType = 7;

  refine_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path,
                std::shared_ptr<const data_t> row, menu_point_t anchor);

  void build() override;
  void input(menu2::CMenu2Item* item, const any::CAny& data, const inputter::state_t& state,
             bool by_pointer) override;
  void describe(menu2::CMenu2Item* item, panel_list_t& panels) override;

  money_viewer_t* amount_panel() const;

  std::shared_ptr<const data_t> row;
  menu_point_t anchor;
  std::map<std::int32_t, std::int64_t> options;
  text_id refusal = 0;

 private:
  void refine(std::int32_t steps, const inputter::state_t& state);
};

}  // namespace tovrane::camp
