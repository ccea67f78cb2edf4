// The youkon list of the barn: one row per ally with the youkon it holds. Choosing a row opens a
// small menu beside it: distribute (hand youkon from the pool to the ally's three amounts),
// release (take all of the ally's youkon back into the pool) and back. The pool and the amounts
// change only through the data layer's youkon operations. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/allies/valet_rows.h"
#include "camp/menu/menu_node.h"

namespace tovrane::camp {

struct youkon_menu_t {
  // The list: while it is open the youkon panel shows the pool beside the money.
  class plugin_t : public base_valets_menu_t::plugin_t {
   public:
    // The list's title and caption texts.
    static constexpr text_id kTitle = 56, kCaption = 149;

    explicit plugin_t(system_t& system);

    void on_open(menu_point_t& position) override;
    wstring_t title() override;
    wstring_t caption() override;
    bool has_close_command() override { return true; }
    std::unique_ptr<itemlike_data_t> make_row(std::int32_t valet_id) override;
  };

  // An ally and its youkon; choosing it opens the youkon menu beside it.
  class data_t : public base_valets_menu_t::data_t {
   public:
    data_t(system_t& system, std::weak_ptr<void> owner, std::int32_t valet_id)
        : base_valets_menu_t::data_t(system, std::move(owner), valet_id, 2), valet(valet_id) {}

    // The valet's youkon; 0 for id 0 or a valet the table lacks.
    wstring_t count_text() const override;
    bool is_choosable() const override { return true; }
    void describe_quantity(panel_list_t& output, balloon_viewer_t* panel) const override;
    io_t::result_id decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& state,
                           bool by_pointer) const override;
    std::unique_ptr<itemlike_data_t> clone() const override;

    std::int32_t valet;
  };
};

// The menu of one ally's youkon: distribute, release, back.
class youkon_sub_menu_t : public menu_node_t {
 public:
  static constexpr text_id kDistribute = 59, kRelease = 58, kBack = 43;
  static constexpr text_id kNothingToRelease = 157, kReleaseQuestion = 153;
  static constexpr std::int32_t kLayout = 25;

  youkon_sub_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path,
                    std::int32_t valet, menu_point_t position);

  void build() override;
  void input(menu2::CMenu2Item* item, const any::CAny& data, const inputter::state_t& state,
             bool by_pointer) override;
  void describe(menu2::CMenu2Item* item, panel_list_t& panels) override;

  std::int32_t valet;
  menu_point_t position;

 private:
  void release(menu2::CMenu2Item* item, const inputter::state_t& state);
  void distribute(menu2::CMenu2Item* item, const inputter::state_t& state);
};

// Opens the youkon menu of `valet` beside the parent's current row; null when it could not be made.
std::shared_ptr<youkon_sub_menu_t> make_youkon_sub_menu(system_t& system, menu_node_t& parent, std::int32_t valet);

// The release: every amount of the valet goes back into the pool (as far as the pool's limit
// takes it; the rest is lost). A valet the table lacks changes nothing.
void release_valet_youkon(std::int32_t valet);

}  // namespace tovrane::camp
