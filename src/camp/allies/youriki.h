// The youriki list of the barn: one row per ally with its youriki points. Choosing a row opens
// the ally's rank menu: one row per rank its master record teaches, with the skill of that rank,
// a reset of every rank and back. A rank is bought with money once the ally's youriki points
// reach the rank's need; ranks above the next one are bought at once for the sum of every step.
// Ranks, points and money change only through the data layer's youriki operations. Main thread
// only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "camp/allies/valet_rows.h"
#include "camp/effects/buildup_effect.h"
#include "camp/menu/menu_node.h"

namespace tovrane::info {
struct skillinf_t;
}

namespace tovrane::camp {

class youriki_menu_t : public menu_node_t, public buildup_effect_t {
 public:
  static constexpr text_id kTitle = 61, kCaption = 163, kReset = 62, kBack = 43, kResetRefused = 188;
  static constexpr text_id kBuyable = 189, kBarred = 190, kReached = 191;
  static constexpr text_id kResetQuestion = 186, kResetDone = 187;
  static constexpr text_id kReachedNotice = 164, kPointsNotice = 165, kMoneyNotice = 114;
  static constexpr std::int32_t kPanelMode = 3;
  static constexpr std::int32_t kLayout = 25;

  // One rank row; its copy is the row's payload.
  struct skill_t {
    std::int32_t skill_id = 0;
    const info::skillinf_t* skill_info = nullptr;
    // 0 buyable, 1 the valet cannot use youriki, 2 reached, 3 too few points, 4 too little money.
    std::int32_t state = 0;
    std::int32_t rank = 0;
    std::int32_t rank_gain = 0;
    std::int32_t points_needed = 0;
    std::int32_t cost = 0;
  };

  // The list: title 61, caption 163.
  class plugin_t : public base_valets_menu_t::plugin_t {
   public:
    using base_valets_menu_t::plugin_t::plugin_t;

    void on_open(menu_point_t& position) override;
    wstring_t title() override;
    wstring_t caption() override;
    std::unique_ptr<itemlike_data_t> make_row(std::int32_t valet_id) override;
  };

  // An ally and its youriki points; choosing it opens its rank menu.
  class data_t : public base_valets_menu_t::data_t {
   public:
    data_t(system_t& system, std::weak_ptr<void> owner, std::int32_t valet_id)
        : base_valets_menu_t::data_t(system, std::move(owner), valet_id, kPanelMode), valet(valet_id) {}

    wstring_t count_text() const override;
    // Yellow at the rank limit; white above rank 0 or with the points for rank 1; else grey.
    std::uint32_t text_colour(bool enabled) const override;
    bool is_choosable() const override { return true; }
    void describe_quantity(panel_list_t& output, balloon_viewer_t* panel) const override;
    io_t::result_id decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& state,
                           bool by_pointer) const override;
    std::unique_ptr<itemlike_data_t> clone() const override;

    std::int32_t valet;
  };

  youriki_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path,
                 menu_point_t position, const data_t& chosen);

  void build() override;
  void input(menu2::CMenu2Item* item, const any::CAny& data, const inputter::state_t& state,
             bool by_pointer) override;
  void describe(menu2::CMenu2Item* item, panel_list_t& panels) override;

  std::int32_t valet() const { return row->valet; }

  std::vector<skill_t> skills;
  menu_point_t position;
  std::unique_ptr<data_t> row;
  std::int32_t current_rank = 0;
  std::shared_ptr<void> balloon_request;

 private:
  void fill(widget_t& made, menu_position_t& store);
  void rank_preview(panel_list_t& panels, std::int32_t from, std::int32_t to);
  void buy(const skill_t& skill, const inputter::state_t& state);
  void ask_reset();
  // Shows the notice `text`; its closing brings the menu's panels back.
  void notice_then_restore(text_id text);
  std::function<void()> restore_record();
};

// Set by every fill of a rank menu, cleared by every build.
bool& youriki_filled();
// The rank menu built last.
std::weak_ptr<youriki_menu_t>& current_youriki_menu();

// Makes the rank menu of the chosen row at `position`.
std::shared_ptr<youriki_menu_t> make_youriki_menu(system_t& system, menu_node_t& parent, menu_point_t position,
                                                  const youriki_menu_t::data_t& chosen);

// The rank rows of a valet from its rank `current` (the valet's skills by rank; nothing for id 0).
std::vector<youriki_menu_t::skill_t> youriki_skill_rows(std::int32_t valet, std::int32_t current);

}  // namespace tovrane::camp
