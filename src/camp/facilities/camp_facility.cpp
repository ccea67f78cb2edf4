// The camp facility: its command lists inside and outside the dungeon, the things it takes from
// the player's cell, and the blurred backdrop it draws outside the dungeon.
#include <utility>

#include "camp/facilities/facilitator.h"
#include "camp/system/system.h"
#include "data/bridge/io_interface.h"
#include "device/d3d/shell_globals.h"
#include "gui/menu2/resources/bokeh.h"
#include "script/scene/frame/system_flags.h"
#include "script/variables/script_variables.h"

namespace tovrane::camp {
namespace {

// The script's system flags that allow loading and saving.
constexpr int kLoadingSwitchFlag = 0;
constexpr int kSavingSwitchFlag = 1;

unsigned long enabled_or_grey(const bool enabled) { return enabled ? command_white : command_grey; }

}  // namespace

camp_t::camp_t() : draw::node_t(draw_priority, 1.0f) {}

camp_t::~camp_t() {
  if (opened_by_script) script::set_script_var("Result", result);
}

bool camp_t::activate(system_t& system) {
  const bool in_dungeon = system.io && system.io->in_dungeon();
  if (!registered && !in_dungeon) {
    registered = 1;
    // The camp is always owned by a shared pointer once it is activated.
    system.draw_list().add(std::shared_ptr<draw::node_t>(shared_from_this()));
  }
  return command_facilitator_t::activate(system);
}

void camp_t::fill_commands(io_t& io, bool, const add_command_t& add) {
  if (io.in_dungeon()) {
    fill_dungeon_commands(io, add);
    return;
  }
  const bool saving = script::get_system_flag(kSavingSwitchFlag);
  const bool loading = script::get_system_flag(kLoadingSwitchFlag);
  add(34, true, command_white);
  add(69, true, command_white);
  add(41, saving, command_white);
  add(40, loading, command_white);
  add(43, true, command_white);
}

void camp_t::fill_dungeon_commands(io_t& io, const add_command_t& add) {
  underfoot_t underfoot;
  if (io.objects_underfoot(&underfoot)) {
    pending.items = std::move(underfoot.items);
    pending.others = std::move(underfoot.objects);
  } else {
    pending.items.clear();
    pending.others.clear();
  }
  const bool saving = script::get_system_flag(kSavingSwitchFlag);
  const bool can_save = io.can_save();
  const bool in_battle = io.floor_flag();
  add(34, true, command_white);
  add(36, !pending.items.empty() || !pending.others.empty(), command_white);
  add(37, true, command_white);
  add(38, !in_battle, enabled_or_grey(!in_battle));
  add(60, !in_battle, enabled_or_grey(!in_battle));
  add(69, true, command_white);
  add(saving ? 41 : 42, can_save, enabled_or_grey(can_save));
  add(43, true, command_white);
}

const pending_lists_t* camp_t::pending_results() const {
  return pending.items.empty() && pending.others.empty() ? nullptr : &pending;
}

void camp_t::clear_pending() {
  pending.items.clear();
  pending.others.clear();
}

void camp_t::draw(const draw::state_t&) {
  if (!registered) return;
  menu2::bokeh_t::create(backdrop, ShellGlobals().ScreenRect, 1.0f);
}

}  // namespace tovrane::camp
