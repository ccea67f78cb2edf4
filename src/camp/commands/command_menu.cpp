// The command menu: its rows from the facility, its help, and the dispatch of a chosen command
// with save, load and suspend.
#include "camp/commands/command_menu.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "battle/hud/boxes.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/visit/visit.h"
#include "battle/visit/visit_globals.h"
#include "camp/allies/buildup.h"
#include "camp/allies/record.h"
#include "camp/allies/youkon.h"
#include "camp/allies/youriki.h"
#include "camp/commands/lower_menu.h"
#include "camp/describe/help_rows.h"
#include "camp/describe/line_list.h"
#include "camp/facilities/facilitator.h"
#include "camp/items/belongings.h"
#include "camp/items/refine.h"
#include "camp/items/storage.h"
#include "camp/items/tool_targets.h"
#include "camp/items/trade.h"
#include "camp/lists/itemlike_menu.h"
#include "camp/lists/list_helpers.h"
#include "camp/lists/submenus.h"
#include "camp/options/child_menu.h"
#include "camp/options/config_menu.h"
#include "camp/panels/balloon_viewer.h"
#include "camp/panels/status_viewer.h"
#include "camp/skills/shortcuts.h"
#include "camp/skills/skill_lists.h"
#include "camp/skills/summon_sweets.h"
#include "camp/system/system.h"
#include "core/node/pre_shared.h"
#include "core/sound/sound_effect.h"
#include "data/bridge/data_io.h"
#include "data/info/unit_records.h"
#include "data/item/containers/item_tables.h"
#include "data/state/tables/game_tables.h"
#include "device/d3d/shell_globals.h"
#include "platform/windows/messages.h"
#include "script/engine/engine_calls.h"
#include "script/engine/script_engine.h"
#include "script/save/save_game.h"
#include "script/save/scene_calls.h"
#include "script/scene/entry/entry_points.h"
#include "script/scene/frame/system_flags.h"
#include "script/system_menus/system_menu_calls.h"
#include "tlib/files/file_load.h"

namespace tovrane::camp {
namespace {

// build() compares each row with this id, because in a dungeon the close command becomes a button
// instead of a row.
constexpr text_id kCloseCommand = 43;
// The question and its yes answer appear together; the notice follows only after a yes, once the
// dungeon has been saved.
constexpr text_id kSuspendQuestion = 31, kSuspendYes = 32, kSuspendedNotice = 33;
// Gates only the building of the save image in save(); the save menu is opened whether or not the
// flag is set.
constexpr int kSaveAllowedFlag = 1;
// Sent to the main window as a WM_COMMAND id when no script could be called to return to the
// title.
constexpr UINT kReturnToTitleCommand = 41036;
// The tools the appraise and transfer commands stand for.
constexpr std::int32_t kAppraiseTool = 0x6200008, kTransferTool = 0x620001f;
// The unit flag that makes the refine list highlight the status panel's line 3 instead of line 1.
constexpr std::uint8_t kRefineLineThreeFlag = 0x40;

// The camp facility a script opened, or null.
camp_t* script_camp(facilitator_t* facility) {
  // The cast gives null both for a null facility and for one that is not a camp_t, so callers need
  // no check of their own.
  auto* const camp = dynamic_cast<camp_t*>(facility);
  return camp && camp->opened_by_script ? camp : nullptr;
}

// Returns an empty string when there is no engine or no script is running.
// return_to_title_after_suspend() treats that as having no script to call.
std::u16string top_script_path() {
  const script::ScriptEngine* const engine = script::GetScriptEngine();
  return engine && !engine->stack.empty() ? engine->stack.back().path : std::u16string();
}

}  // namespace

// When the facility offers no commands the cast leaves commands null; build() then makes no widget
// and open_command_menu() reports failure by returning null.
command_menu_t::command_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path)
    : menu_node_t(self, system, parent_path), commands(dynamic_cast<command_facilitator_t*>(system.facility.get())) {}

command_menu_t::command_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path,
                               const std::vector<menu_position_t>& remembered)
    : command_menu_t(self, system, parent_path) {
  // describe() tests the same two conditions, so help rows are added only where a balloon could be
  // shown here.
  if (commands && commands->uses_balloon() && system.balloon_panel) balloon = system.balloon_panel->show();
  if (!remembered.empty()) {
    // Only the first remembered position is read, and it is stored before build() makes the
    // widget. With an empty list the menu keeps its default position.
    saved_scroll = remembered.front().scroll;
    saved_cursor = remembered.front().cursor;
  }
  build();
}

// Asks the facility for its commands and turns each into a row whose payload carries both the id
// and whether it is enabled; describe() and input() work from that payload alone.
void command_menu_t::build() {
  if (!commands) return;
  // The results kept by the facility are dropped before the rows are filled anew, so open_feet()
  // does not work from those of an earlier build.
  commands->clear_pending();
  make_widget_menu(kInputPriority, kPosition, [this](widget_t& made, menu_position_t&) {
    const bool in_dungeon = io && io->in_dungeon();
    const bool several_players = data::valet_active_map(data::game_tables().player_table).size() > 1;
    commands->fill_commands(*system->io, several_players, [&](text_id id, bool enabled, unsigned long colour) {
      // The return covers the disabled case too: in a dungeon a disabled close command yields
      // neither a button nor a grey row.
      if (id == kCloseCommand && in_dungeon) {
        if (enabled) add_close_button(made, system->input_list(), kCloseCommand);
        return;
      }
      // The facility's colour counts only for enabled commands; a disabled one is grey whatever
      // colour was passed.
      const std::uint32_t shown = enabled ? static_cast<std::uint32_t>(colour) : static_cast<std::uint32_t>(command_grey);
      // The sign marks the state: command 45 is stored as 45 when enabled and as -45 when
      // disabled. input() refuses anything not above zero, and describe() takes the absolute value
      // to find the help, so the three must change together.
      made.add_item(message_text(id), any::CAny(static_cast<std::int64_t>(enabled ? id : -id)), shown, 0);
    });
  });
}

void command_menu_t::describe(menu2::CMenu2Item* item, panel_list_t& panels) {
  if (!commands || !commands->uses_balloon() || !system->balloon_panel) return;
  const std::int64_t payload = row_integer(*this, item);
  // A disabled command is described by its own help as well.
  if (payload != 0) panels.push_back(add_help_row(*system->balloon_panel, static_cast<std::int32_t>(std::llabs(payload))).owner);
}

// ---- Dispatch ---------------------------------------------------------------------------------

const std::array<command_menu_t::action_t, command_menu_t::kLastCommand - command_menu_t::kFirstCommand + 1>&
command_menu_t::dispatch_table() {
  // Built once, on the first call, and then shared by every command menu; the returned reference
  // stays valid until the program ends.
  static const auto table = [] {
    std::array<action_t, kLastCommand - kFirstCommand + 1> entries;
    // Every slot gets a handler first, so an id inside the range without an action, such as 39,
    // plays the refusal sound instead of calling through a null member pointer.
    entries.fill(&command_menu_t::refuse);
    // Writes with no range check, so each id given to it must lie between kFirstCommand and
    // kLastCommand; a command beyond them needs those limits moved first.
    const auto set = [&entries](const text_id id, const action_t action) { entries[id - kFirstCommand] = action; };
    set(34, &command_menu_t::open_belongings);
    set(35, &command_menu_t::open_belongings);
    set(36, &command_menu_t::open_feet);
    set(37, &command_menu_t::open_skill_list);
    set(38, &command_menu_t::open_skill_list);
    set(40, &command_menu_t::load);
    set(41, &command_menu_t::save);
    set(42, &command_menu_t::suspend);
    set(43, &command_menu_t::close);
    set(44, &command_menu_t::open_refine);
    set(45, &command_menu_t::open_trade);
    set(46, &command_menu_t::open_trade);
    set(47, &command_menu_t::open_storage);
    set(48, &command_menu_t::open_storage);
    set(49, &command_menu_t::open_storage);
    set(50, &command_menu_t::open_skill_list);
    set(53, &command_menu_t::open_trade);
    set(54, &command_menu_t::open_buildup_list);
    set(56, &command_menu_t::open_youkon_list);
    set(60, &command_menu_t::open_skill_list);
    set(61, &command_menu_t::open_youriki_list);
    set(69, &command_menu_t::open_options);
    set(75, &command_menu_t::open_record_menu);
    set(92, &command_menu_t::open_tool_list);
    set(93, &command_menu_t::open_skill_list);
    set(94, &command_menu_t::open_tool_list);
    return entries;
  }();
  return table;
}

void command_menu_t::input(menu2::CMenu2Item*, const any::CAny& data, const inputter::state_t& state, bool) {
  const std::shared_ptr<node_t> hold = weak_this_.lock();  // a command may end this menu
  // Catches disabled rows, whose id is negative, and payloads that are not integers. Besides the
  // sound they get a refusal text, which the later failures in this method do not.
  if (!data.is_integer() || data.integer() <= 0) {
    PlaySoundEffect(u"se003");
    show_refusal(*system, static_cast<text_id>(integer_payload(&data)));
    return;
  }
  const std::int64_t id = data.integer();
  // Must come before the table lookup: the index is id - kFirstCommand, and an id below the first
  // command would turn into a huge unsigned index.
  if (id < kFirstCommand || id > kLastCommand) {
    PlaySoundEffect(u"se003");
    return;
  }
  (this->*dispatch_table()[static_cast<std::size_t>(id - kFirstCommand)])(static_cast<text_id>(id), state);
}

void command_menu_t::refuse(text_id, const inputter::state_t&) { PlaySoundEffect(u"se003"); }

// Closing by command takes the same way out as cancelling the menu.
void command_menu_t::close(text_id, const inputter::state_t& state) { cancel(state, false); }

// Serves commands 34 and 35; the id goes on to the plugin, which is how the two lists can differ.
void command_menu_t::open_belongings(const text_id id, const inputter::state_t& state) {
  open_item_list(*this, std::make_unique<belongings_menu_t::plugin_t>(*system, id), state);
}

// The class names run opposite to the commands: 46, the sell command, opens buy_menu_t, while 45
// and 53, buy and exchange, open sell_menu_t.
void command_menu_t::open_trade(const text_id id, const inputter::state_t& state) {
  if (id == 46) {
    open_item_list(*this, std::make_unique<buy_menu_t::plugin_t>(*system), state);
    return;
  }
  const auto* const shop = dynamic_cast<const shop_t*>(system->facility.get());
  // A shop decides the mode itself, whichever command was chosen. At any other facility 45 gives
  // mode 0 and 53 gives mode 2.
  const std::int32_t mode = shop ? shop->mode : (id == 45 ? 0 : 2);
  open_item_list(*this, std::make_unique<sell_menu_t::plugin_t>(*system, mode), state);
}

void command_menu_t::open_refine(text_id, const inputter::state_t& state) {
  if (io) io->on_items_changed();
  std::shared_ptr<void> highlight;
  if (status_viewer_t* const panel = system->status_panel.get()) {
    const info::unitinf_t* const unit = info::unitinf_find(data::io_t::active_character());
    highlight = panel->make_remarkable(unit && (unit->flags5() & kRefineLineThreeFlag) != 0 ? 3 : 1);
  }
  // The highlight handle is moved into the plugin, so it belongs to the list from here on and not
  // to this menu.
  open_item_list(*this, std::make_unique<refine_menu_t::plugin_t>(*system, std::move(highlight)), state);
}

void command_menu_t::open_storage(const text_id id, const inputter::state_t& state) {
  std::unique_ptr<itemlike_plugin_t> plugin;
  switch (id) {
    case 47:
      if (io) io->on_items_changed();
      plugin = std::make_unique<entrust_menu_t::plugin_t>(*system);
      break;
    case 48: plugin = std::make_unique<withdraw_menu_t::plugin_t>(*system); break;
    default: {
      // The default case is command 49. The number of records held at this moment goes to the
      // plugin; it is capped at INT32_MAX first because the cast to 32 bits could otherwise give a
      // wrong or negative count.
      const std::size_t held = data::item_table(data::item_box::delivery).records.size();
      const auto opened = static_cast<std::int32_t>(std::min<std::size_t>(held, INT32_MAX));
      plugin = std::make_unique<delivery_menu_t::plugin_t>(*system, opened);
    }
  }
  open_item_list(*this, std::move(plugin), state);
}

void command_menu_t::open_feet(text_id, const inputter::state_t& state) {
  // Needs the results the facility gathered during the last build(); without them the command is
  // refused.
  const pending_lists_t* const pending = commands ? commands->pending_results() : nullptr;
  if (!pending) {
    PlaySoundEffect(u"se003");
    return;
  }
  const std::shared_ptr<lower_menu_t> feet = pre_shared::make<lower_menu_t>(*system, path, *pending);
  // A lower menu that got no widget counts as not opened. The position is remembered and the input
  // consumed only after this check, so a refusal leaves this menu as it was.
  if (!feet || !feet->widget) {
    PlaySoundEffect(u"se003");
    return;
  }
  remember_position();
  widget::menu::consume(state);
  PlaySoundEffect(u"se001");
}

// Both commands act as if a tool had been used, with a fixed tool id in place of a chosen item.
// The table sends only 92 and 94 here, so the else branch is 94.
void command_menu_t::open_tool_list(const text_id id, const inputter::state_t& state) {
  if (id == 92) {
    open_item_list(*this, std::make_unique<appraise_menu_t::plugin_t>(*system, tool_source_t{kAppraiseTool, 0, nullptr, false}), state);
  } else {
    open_item_list(*this, std::make_unique<transfer_menu_t::plugin_t>(*system, tool_source_t{kTransferTool, 0, nullptr, false}), state);
  }
}

void command_menu_t::open_options(text_id, const inputter::state_t& state) {
  // The function that makes the child captures this menu by plain pointer, so it must run while
  // the menu is alive.
  open_child_menu(*this, current_row_data(), state,
                  [this]() -> std::shared_ptr<node_t> { return make_config_menu(*this); });
}

void command_menu_t::open_skill_list(const text_id id, const inputter::state_t& state) {
  std::unique_ptr<itemlike_plugin_t> plugin;
  switch (id) {
    case 37: plugin = std::make_unique<skill_menu_t::plugin_t>(*system); break;
    case 38: plugin = std::make_unique<devil_menu_t::plugin_t>(*system); break;
    case 50: plugin = std::make_unique<shortcuts_menu_t::plugin_t>(*system, 0); break;
    case 60: plugin = std::make_unique<repos_menu_t::plugin_t>(*system); break;
    // Reached by command 93 alone. Another id routed to this method without its own case would
    // open the summon list.
    default: {
      const info::skillinf_t* const summon = info::skillinf_find(kSummonSkill);
      plugin = std::make_unique<summon2_menu_t::plugin_t>(*system, kSummonSkill, summon);
    }
  }
  open_item_list(*this, std::move(plugin), state);
}

void command_menu_t::open_youkon_list(text_id, const inputter::state_t& state) {
  open_item_list(*this, std::make_unique<youkon_menu_t::plugin_t>(*system), state);
}

void command_menu_t::open_buildup_list(text_id, const inputter::state_t& state) {
  open_item_list(*this, std::make_unique<buildup_menu_t::plugin_t>(*system), state);
}

void command_menu_t::open_youriki_list(text_id, const inputter::state_t& state) {
  open_item_list(*this, std::make_unique<youriki_menu_t::plugin_t>(*system), state);
}

void command_menu_t::open_record_menu(text_id, const inputter::state_t& state) {
  const std::shared_ptr<record_menu_t> record = make_record_menu(*system, *this);
  // Success is judged by the record menu being attached, not by its widget as in open_feet().
  if (!record || !record->attached) {
    PlaySoundEffect(u"se003");
    return;
  }
  remember_position();
  widget::menu::consume(state);
  PlaySoundEffect(u"se001");
}

// For a camp opened by a script, the answer is a result code and the end of the menus: 1 from
// save(), 2 from load(). The result is stored before close_chain(), and a true return tells the
// caller to stop. Otherwise nothing changes and the caller opens its own menu.
bool command_menu_t::ends_script_camp(const std::int32_t result, const inputter::state_t& state) {
  camp_t* const camp = script_camp(facility);
  if (!camp) return false;
  camp->result = result;
  PlaySoundEffect(u"se001");
  widget::menu::consume(state);
  close_chain();
  return true;
}

void command_menu_t::load(text_id, const inputter::state_t& state) {
  // Comes first, so in a script's camp the load menu is not opened from here; the script receives
  // 2.
  if (ends_script_camp(2, state)) return;
  if (!script::open_load_menu()) {
    PlaySoundEffect(u"se003");
    return;
  }
  widget::menu::consume(state);
  PlaySoundEffect(u"se001");
}

void command_menu_t::save(text_id, const inputter::state_t& state) {
  const battle::system_t* const battle = battle::visit::battle_system();
  // The image is built only when the flag is set and any running battle permits saving. It comes
  // before the script camp is ended, so a script that receives 1 also finds the image made when
  // these conditions held.
  if (script::get_system_flag(kSaveAllowedFlag) && (!battle || battle::battle_can_save(*battle))) {
    script::build_save_image(nullptr, nullptr, false, false, script::kRegularImage);
  }
  // Cleared on every path, even when no image was built or the save menu then fails to open.
  battle::visit::save_pending() = false;
  if (ends_script_camp(1, state)) return;
  if (!script::open_save_menu()) {
    PlaySoundEffect(u"se003");
    return;
  }
  widget::menu::consume(state);
  PlaySoundEffect(u"se001");
}

void command_menu_t::suspend(text_id, const inputter::state_t& state) {
  const std::weak_ptr<node_t> weak = weak_this_;
  system_t* const camp = system;
  // Runs after suspend() has returned, so it holds the menu weakly and does not keep it alive. The
  // camp is a plain pointer and has to outlive the question and the notice.
  const auto answer = [weak, camp](const bool yes) {
    if (!yes) return;
    battle::visit::save_in_dungeon();
    battle::visit::save_pending() = false;
    Interface::show_notice(*camp, kSuspendedNotice, [weak] {
      // The menu may be gone when the notice closes; the return to the title goes ahead either
      // way.
      if (const std::shared_ptr<node_t> menu = weak.lock()) menu->close_chain();
      return_to_title_after_suspend();
    });
  };
  const std::weak_ptr<Interface::query_msgbox_t> box =
      Interface::show_query(*system, message_text(kSuspendQuestion), message_text(kSuspendYes), answer, true);
  // An expired handle means the question could not be shown, so nothing was asked and nothing is
  // saved.
  if (box.expired()) {
    PlaySoundEffect(u"se003");
    return;
  }
  widget::menu::consume(state);
  PlaySoundEffect(u"se001");
}

// ---- Opening and the way back to the title ------------------------------------------------------

std::shared_ptr<command_menu_t> open_command_menu(system_t& system, const std::vector<menu_position_t>& remembered) {
  auto menu = pre_shared::make<command_menu_t>(system, node_t::path_t{}, remembered);
  // A menu without a widget is given up here, so a caller that receives a pointer has a menu that
  // was really built.
  return menu && menu->widget ? menu : nullptr;
}

void return_to_title_after_suspend() {
  std::u16string path = script::ScriptPath(u"battle");
  // Falls back to the running script when the battle script has no path or its file does not
  // exist. The path is taken before reset_story_state(), so the choice rests on the script stack
  // as it was at the suspend.
  if (path.empty() || !files::FileExists(path.c_str(), nullptr, nullptr, true)) path = top_script_path();
  script::reset_story_state();
  // The script's return_title is tried first. With no path, or when the call fails, the request is
  // posted to the main window, which handles it later from its message queue rather than inside
  // this call.
  if (path.empty() || !script::call_script_path(path, "return_title")) {
    PostMessageW(ShellGlobals().MainWindow, WM_COMMAND, kReturnToTitleCommand, 0);
  }
}

}  // namespace tovrane::camp
