// The facility's command menu, the root of the camp's menu tree: a short list of the commands
// the facility fills (belongings, what lies at the player's feet, save, load, suspend, close
// and the facility's own lists), from which every other camp menu opens. Closing it ends the
// camp; the closing rules keep it when they close back to it. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "camp/menu/menu_node.h"

namespace tovrane::camp {

class command_facilitator_t;
using text_id = std::int32_t;

class command_menu_t : public menu_node_t {
 public:
  static constexpr menu_point_t kPosition{70, 133};
  static constexpr std::int32_t kInputPriority = 25;
  static constexpr text_id kFirstCommand = 34;
  static constexpr text_id kLastCommand = 94;

  // Takes the camp's facility (a command facility) and, when the facility wants help, the
  // balloon; the facility's pending lists are cleared and the rows built. `remembered`: the
  // cursor positions to restore, the first one taken.
  command_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path,
                 const std::vector<menu_position_t>& remembered);

  // Clears the facility's pending lists and builds the rows again.
  void build() override;
  void input(menu2::CMenu2Item* item, const any::CAny& data, const inputter::state_t& state,
             bool by_pointer) override;
  void describe(menu2::CMenu2Item* item, panel_list_t& panels) override;

  command_facilitator_t* const commands;
  std::shared_ptr<void> balloon;

 protected:
  // A menu in the command menu's place whose derived class builds its own rows.
  command_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path);

 private:
  using action_t = void (command_menu_t::*)(text_id id, const inputter::state_t& state);
  static const std::array<action_t, kLastCommand - kFirstCommand + 1>& dispatch_table();

  void refuse(text_id id, const inputter::state_t& state);
  void open_belongings(text_id id, const inputter::state_t& state);
  void open_feet(text_id id, const inputter::state_t& state);
  // The shop's goods (45, 53) or the belongings it buys (46).
  void open_trade(text_id id, const inputter::state_t& state);
  // The refine list (44), with the status panel's highlight for the active character.
  void open_refine(text_id id, const inputter::state_t& state);
  // The entrust (47), withdraw (48) and delivery (49) lists.
  void open_storage(text_id id, const inputter::state_t& state);
  void open_options(text_id id, const inputter::state_t& state);
  // The skill (37), devil (38), repositioning (60) and summon (93) lists.
  void open_skill_list(text_id id, const inputter::state_t& state);
  // The appraise (92) and transfer (94) lists with the house's own tool.
  void open_tool_list(text_id id, const inputter::state_t& state);
  // The barn's youkon list (56).
  void open_youkon_list(text_id id, const inputter::state_t& state);
  void open_buildup_list(text_id id, const inputter::state_t& state);
  void open_youriki_list(text_id id, const inputter::state_t& state);
  void open_record_menu(text_id id, const inputter::state_t& state);
  void load(text_id id, const inputter::state_t& state);
  void save(text_id id, const inputter::state_t& state);
  void suspend(text_id id, const inputter::state_t& state);
  void close(text_id id, const inputter::state_t& state);
  // The facility is the camp that a script opened: it ends with `result`.
  bool ends_script_camp(std::int32_t result, const inputter::state_t& state);
};

// Opens the facility's command menu under the camp system; null when its widget could not be made.
std::shared_ptr<command_menu_t> open_command_menu(system_t& system, const std::vector<menu_position_t>& remembered);

// After the suspend save's notice: the story scene is reset and the "return_title" label of the
// script "battle" (else the script on top of the stack) is called; without a script, or when the
// call fails, the main window is told to go back to the title.
void return_to_title_after_suspend();

}  // namespace tovrane::camp
