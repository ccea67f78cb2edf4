// The options menu: its rows, where they lead, and their help.
#include "camp/options/config_menu.h"

#include "app/shell_state.h"
#include "camp/describe/help_rows.h"
#include "camp/describe/line_list.h"
#include "camp/facilities/facilitator.h"
#include "camp/lists/list_helpers.h"
#include "camp/lists/itemlike.h"
#include "camp/lists/submenus.h"
#include "camp/options/any_config_menu.h"
#include "camp/options/child_menu.h"
#include "camp/options/key_config.h"
#include "camp/panels/balloon_viewer.h"
#include "camp/system/system.h"
#include "core/node/pre_shared.h"
#include "core/sound/sound_effect.h"
#include "data/bridge/io_interface.h"
#include "device/d3d/shell_globals.h"
#include "platform/windows/messages.h"
#include "platform/windows/window_ansi.h"

namespace tovrane::camp {
namespace {

// Gives each row its id as payload; the same number picks the row's text, the branch taken when it
// is decided, and its help. Rows that lead to another menu go through open_child_menu, the system
// menu is requested by a posted message, and the operation guide goes through io or, in a camp
// opened by a script, ends the camp with a result. The position is found once, before the first
// build, and later builds reuse it.
constexpr std::int32_t kEndedByOptions = 3;

}  // namespace

config_menu_t::config_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path)
    : menu_node_t(self, system, parent_path) {
  if (system.balloon_panel) balloon = system.balloon_panel->show();
  position = child_position();
  build();
}

void config_menu_t::build() {
  make_widget_menu(kFontSize, position, [this](widget_t& made, menu_position_t&) { fill(made); });
}

void config_menu_t::fill(widget_t& made) {
  made.set_icon_sheet(to_basic_string_t(u"battle\\bt_icons16"));
  made.add_caption(message_text(kCaption), kOptionsCaptionColour);
  for (const std::int32_t id : {kKeys, kBattleOptions, kSystemMenu, kOperationGuide}) {
    made.add_item(message_text(id), any::CAny(static_cast<std::int64_t>(id)), kRowColour, 0);
  }
  // In a dungeon closing is a button registered with the camp's input list; elsewhere it is an
  // ordinary last row. Both are given kClose.
  if (io && io->in_dungeon()) {
    add_close_button(made, system->input_list(), kClose);
  } else {
    made.add_item(message_text(kClose), any::CAny(static_cast<std::int64_t>(kClose)), kRowColour, 0);
  }
}

void config_menu_t::input(menu2::CMenu2Item* const item, const any::CAny& data, const inputter::state_t& state,
                          const bool by_pointer) {
  const std::shared_ptr<node_t> hold = weak_this_.lock();  // a row may end this menu
  // A payload that is no integer becomes 0, which no case holds, so it ends in the refusal sound.
  const std::int64_t id = data.is_integer() ? data.integer() : 0;
  switch (id) {
    case kClose: cancel(state, by_pointer); return;
    case kKeys:
      open_child_menu(*this, item, state, [this]() -> std::shared_ptr<node_t> {
        // Without a ready pad there is no device to choose, so the device list is skipped and the
        // keyboard's commands open at once.
        if (ShellState().pad_ready) return make_key_config_menu(*this);
        return make_kc_targets_menu(*this, kKeyboardDevice);
      });
      return;
    case kBattleOptions:
      open_child_menu(*this, item, state, [this]() -> std::shared_ptr<node_t> { return make_any_config_menu(*this); });
      return;
    case kSystemMenu:
      // The main window answers on its own; this menu stays as it is.
      PostMessageA(ShellGlobals().MainWindow, WM_COMMAND, kSystemMenuCommand, 0);
      return;
    case kOperationGuide: operation_guide(state, by_pointer); return;
    default: PlaySoundEffect(u"se003"); return;
  }
}

void config_menu_t::operation_guide(const inputter::state_t& state, const bool by_pointer) {
  // Here the guide is not opened from the menu: the camp ends with result 3, set before the chain
  // closes so that it is in place by then.
  if (auto* const camp = dynamic_cast<camp_t*>(facility); camp && camp->opened_by_script) {
    camp->result = kEndedByOptions;
    PlaySoundEffect(u"se001");
    widget::menu::consume(state);
    close_chain();
    return;
  }
  // With no io the request counts as refused, which leaves the input unconsumed and the menu open.
  const io_t::result_id result = io ? io->open_operation_guide(completion_from(state), by_pointer ? 1 : 0) : io_t::refused;
  if (result == io_t::refused) {
    PlaySoundEffect(u"se003");
    return;
  }
  widget::menu::consume(state);
  apply_result(result, state);
}

void config_menu_t::describe(menu2::CMenu2Item* const item, panel_list_t& panels) {
  const std::int64_t id = row_integer(*this, item);
  if (id == 0 || !system->balloon_panel) return;
  panels.push_back(add_help_row(*system->balloon_panel, static_cast<std::int32_t>(id)).owner);
}

std::shared_ptr<config_menu_t> make_config_menu(menu_node_t& opener) {
  return pre_shared::make<config_menu_t>(*opener.system, opener.path);
}

}  // namespace tovrane::camp
