// The shortcut registration menu: writes one value (the candidate, the key of the list row the
// player pressed a shortcut number key on) into one of the ten shortcut slots, or clears the
// slot. A small command list with a caption, the register and clear entries and, outside the
// dungeon, a back entry; the shortcut panel stands beside it and previews the change. Pressing
// another shortcut number key while it is open moves the registration to that slot. Main thread
// only.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "camp/menu/menu_node.h"
#include "data/bridge/record_helpers.h"

namespace tovrane::camp {

class shortcut_viewer_t;

class register_shortcut_menu_t : public menu_node_t {
 public:
  // The register and clear entries' payload: (text id, race); race 10 is the player's.
  using command_t = std::pair<std::int32_t, std::int32_t>;

  static constexpr std::int32_t kInputPriority = 25;
  static constexpr menu_point_t kPosition{243, 158};
  static constexpr float kPanelX = 611.0f, kPanelY = 360.0f;
  static constexpr std::int32_t kBack = 43;
  static constexpr std::uint32_t kCaptionColour = 0xff00ffff;

  register_shortcut_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path,
                           std::int32_t slot, data::shortcut_pair_t candidate);
  ~register_shortcut_menu_t() override;

  void build() override;
  void input(menu2::CMenu2Item* item, const any::CAny& data, const inputter::state_t& state,
             bool by_pointer) override;
  void describe(menu2::CMenu2Item* item, panel_list_t& panels) override;

  // What the entry's payload asks for: 43 back, 78 register, 79 clear (only while possible), 0
  // nothing.
  std::int32_t command_of(const any::CAny* payload) const;
  // The per-frame look at the shortcut keys: another slot's key moves the registration there.
  void take_shortcut_keys(menu2::CMenu2& control);

  std::int32_t slot;
  data::shortcut_pair_t candidate;
  std::shared_ptr<shortcut_viewer_t> panel;
  std::uint8_t can_register = 0;
  std::uint8_t registered = 0;

 private:
  void work_out_flags();
  void fill(widget_t& made);
};

// Whether the candidate may be put in a slot at all: items the unit 10 can wear or without a
// master, the group skill keys, skills of the player's master record, anything else.
bool shortcut_registrable(data::shortcut_pair_t candidate);

// Opens the registration of `candidate` for `slot` as a child of `parent_path`'s last node; the
// menu when it was made and attached, else null.
std::shared_ptr<register_shortcut_menu_t> make_register_shortcut_menu(system_t& system,
                                                                       const node_t::path_t& parent_path,
                                                                       std::int32_t slot,
                                                                       data::shortcut_pair_t candidate);

}  // namespace tovrane::camp
