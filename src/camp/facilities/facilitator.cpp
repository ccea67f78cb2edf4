// The panels and activation shared by the facilities and the simple facilities' command lists.
#include "camp/facilities/facilitator.h"

#include <utility>

#include "camp/commands/command_menu.h"
#include "camp/panels/balloon_viewer.h"
#include "camp/panels/money_viewer.h"
#include "camp/panels/status_viewer.h"
#include "camp/skills/shortcuts.h"
#include "script/variables/script_variables.h"

namespace tovrane::camp {
std::shared_ptr<status_viewer_t> command_facilitator_t::make_status_panel(system_t& system) {
  return make_status_viewer(system);
}

std::shared_ptr<balloon_viewer_t> command_facilitator_t::make_balloon_panel(system_t& system) {
  return make_balloon_viewer(system);
}

// Reports only whether a menu came back. `camp_t::activate` puts its backdrop in the draw list
// first and then ends here.
bool command_facilitator_t::activate(system_t& system) {
  return open_command_menu(system, {}) != nullptr;
}

std::shared_ptr<money_viewer_t> static_money_facilitator_t::make_amount_panel(system_t& system) {
  return make_static_money_viewer(system);
}

// `money_mode` has to be set before the system asks for this panel; `shop_t` does so in its
// constructor, and the refinery leaves it at 0.
std::shared_ptr<money_viewer_t> dynamic_money_facilitator_t::make_amount_panel(system_t& system) {
  return make_dynamic_money_viewer(system, money_mode);
}

std::shared_ptr<money_viewer_t> static_youkon_facilitator_t::make_amount_panel(system_t& system) {
  return make_static_youkon_viewer(system);
}

std::shared_ptr<money_viewer_t> dynamic_youkon_facilitator_t::make_amount_panel(system_t& system) {
  return make_dynamic_youkon_viewer(system);
}

refinery_t::refinery_t() { set_opened_by_script(true); }

// The script's value is written when the last owner lets go, so "Result" is not set while the
// refinery is still held. A visit without refining writes 0.
refinery_t::~refinery_t() { script::set_script_var("Result", refined ? 1 : 0); }

// The bridge and the player count are ignored, so the list is the same on every visit, with all
// its entries enabled.
void refinery_t::fill_commands(io_t&, bool, const add_command_t& add) {
  add(44, true, command_yellow);
  add(46, true, command_yellow);
  add(35, true, command_white);
  add(43, true, command_white);
}

storage_t::storage_t() { set_opened_by_script(true); }

void storage_t::fill_commands(io_t&, bool, const add_command_t& add) {
  add(47, true, command_yellow);
  add(48, true, command_yellow);
  add(35, true, command_white);
  add(43, true, command_white);
}

delivery_t::delivery_t() { set_opened_by_script(true); }

void delivery_t::fill_commands(io_t&, bool, const add_command_t& add) {
  add(49, true, command_yellow);
  add(35, true, command_white);
  add(43, true, command_white);
}

// `bg_name` hands out a reference to this member, so it is valid only as long as the barn lives.
// The name may be empty.
barn_t::barn_t(wstring_t name) : name_(std::move(name)) { set_opened_by_script(true); }

void barn_t::fill_commands(io_t&, bool, const add_command_t& add) {
  add(54, true, command_yellow);
  add(56, true, command_yellow);
  add(61, true, command_yellow);
  add(75, true, command_white);
  add(43, true, command_white);
}

// The board derives straight from `facilitator_t`, so the status and amount panels stay null and
// this is its only panel.
std::shared_ptr<balloon_viewer_t> shortcut_t::make_balloon_panel(system_t& system) {
  return make_balloon_viewer(system);
}

bool shortcut_t::activate(system_t& system) {
  return open_shortcut_list(system, slot) != nullptr;
}

}  // namespace tovrane::camp
