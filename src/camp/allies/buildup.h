// The build-up list of the barn: one row per ally with its level. Choosing a row opens the list
// of level gains the money pays for, the largest first; choosing a gain raises the ally's level,
// takes the money and reports the change. Levels and money change only through the data
// layer's build-up operations. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "camp/allies/valet_rows.h"
#include "camp/effects/buildup_effect.h"
#include "camp/lists/submenus.h"

namespace tovrane::camp {

class buildup_menu_t : public itemlike_submenu_t, public buildup_effect_t {
 public:
  static constexpr text_id kTitle = 54, kCaption = 148, kGain = 121, kBack = 43;
  static constexpr text_id kNoMoney = 114, kAtMaximum = 166;
  static constexpr std::int32_t kPanelMode = 1;
  static constexpr std::int32_t kInputPriority = 20;
  static constexpr std::int32_t kVisibleRows = 10;

  // The list: title 54, caption 148. While it lives its flag tells the panels that a build-up
  // list is open.
  class plugin_t : public base_valets_menu_t::plugin_t {
   public:
    explicit plugin_t(system_t& system);

    void on_open(menu_point_t& position) override;
    wstring_t title() override;
    wstring_t caption() override;
    std::unique_ptr<itemlike_data_t> make_row(std::int32_t valet_id) override;

    std::shared_ptr<bool> building;
  };

  // An ally and the level the build-up raises; choosing it opens its gains.
  class data_t : public base_valets_menu_t::data_t {
   public:
    data_t(system_t& system, std::weak_ptr<void> owner, std::int32_t valet_id)
        : base_valets_menu_t::data_t(system, std::move(owner), valet_id, kPanelMode), valet(valet_id) {}

    // The valet's best level; empty for a valet the table lacks.
    wstring_t count_text() const override;
    // White below the valet cap.
    std::uint32_t text_colour(bool enabled) const override;
    bool is_choosable() const override { return true; }
    void describe_quantity(panel_list_t& output, balloon_viewer_t* panel) const override;
    io_t::result_id decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& state,
                           bool by_pointer) const override;
    std::unique_ptr<itemlike_data_t> clone() const override;

    std::int32_t valet;
  };

  buildup_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path,
                 menu_point_t position, const data_t& chosen);

  void build() override;
  void input(menu2::CMenu2Item* item, const any::CAny& data, const inputter::state_t& state,
             bool by_pointer) override;
  void describe(menu2::CMenu2Item* item, panel_list_t& panels) override;
  // Left and right page through the gains (down and up).
  menu2::Input_ID filter_input(menu2::Input_ID id, bool repeat, bool by_pointer) override;

  std::int32_t valet() const { return row->valet; }

  // The money-limited build-up prices: element n is the price of n levels.
  std::vector<std::int32_t> steps;
  menu_point_t position;
  std::unique_ptr<data_t> row;
  std::shared_ptr<void> balloon_request;

 private:
  void build_up(std::int32_t levels, const inputter::state_t& state);
};

// Set by every fill that offers gains, cleared by every build.
bool& buildup_filled();
// The gains list built last.
std::weak_ptr<buildup_menu_t>& current_buildup_menu();

std::shared_ptr<buildup_menu_t> make_buildup_menu(system_t& system, menu_node_t& parent, menu_point_t position,
                                                  const buildup_menu_t::data_t& chosen);

}  // namespace tovrane::camp
