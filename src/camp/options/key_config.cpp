// The key configuration's device list and command list, the commands' help, and the reset to the
// default bindings.
#include "camp/options/key_config.h"

#include <utility>

#include "app/settings/settings_values.h"
#include "battle/hud/boxes.h"
#include "camp/describe/help_rows.h"
#include "camp/describe/line_list.h"
#include "camp/lists/list_helpers.h"
#include "camp/lists/itemlike.h"
#include "camp/lists/submenus.h"
#include "camp/options/child_menu.h"
#include "camp/options/key_capture.h"
#include "camp/panels/balloon_viewer.h"
#include "camp/system/system.h"
#include "core/node/pre_shared.h"
#include "core/sound/sound_effect.h"
#include "data/bridge/io_interface.h"
#include "data/text/bt_text.h"
#include "tlib/sys/log.h"

namespace tovrane::camp {
namespace {

// Lists the devices, then the commands of the chosen device with what is bound to them, and hands
// a chosen command to the capture node. All these menus work on the one shared key configuration,
// so a change holds as soon as it is made and save_key_configuration() follows to rebuild the
// overlaps and store it. One command table drives the rows and the copying of bindings. A reset
// asks first, then copies the default bindings of the shown device alone and leaves the other
// device's as they are.
constexpr std::uint32_t kRightPart = 0x20000;
constexpr std::uint32_t kKeyboardKeys = 0x800;
constexpr std::int32_t kTitleVariant = 5;
constexpr std::int32_t kTitleVariants = 6;
constexpr std::int32_t kKeyboardName = 64, kPadName = 65, kResetRow = 67, kClosingRow = 43;
constexpr std::int32_t kUnbound = 15;
constexpr std::int32_t kResetQuestion = 310, kResetNotice = 311;
constexpr std::int32_t kCommand1Unpaired = 314, kCommand1Paired = 315;

constexpr std::int32_t kDirectionFirst = 50, kDirectionLast = 57;
// The bounds are inclusive, eight commands in all, and command - 50 gives their index in
// direction_keys, 0 to 7.
bool is_direction(const std::int32_t command) { return command >= kDirectionFirst && command <= kDirectionLast; }

// The caller decides what a payload that is no integer means; the device list passes kClose.
std::int32_t row_command(const any::CAny& data, const std::int32_t otherwise) {
  return data.is_integer() ? static_cast<std::int32_t>(data.integer()) : otherwise;
}

}  // namespace

const std::array<key_config_command_t, 32>& key_config_commands() {
  // The order here is the order of the rows. The second number is the device whose list leaves the
  // command out, -1 for none. The copy functions walk the same table, so a command missing from it
  // would be neither listed nor have its records reset.
  static constexpr std::array<key_config_command_t, 32> kCommands = {{
      {2, -1},   {3, -1},   {4, -1},   {51, 2},   {50, 2},   {53, 2},   {52, 2},   {54, 2},
      {57, 2},   {56, 2},   {55, 2},   {1, -1},   {5, -1},   {6, -1},   {7, -1},   {8, -1},
      {9, -1},   {10, -1},  {11, -1},  {12, -1},  {13, -1},  {14, -1},  {100, 2},  {101, 2},
      {102, 2},  {103, 2},  {104, 2},  {105, 2},  {106, 2},  {107, 2},  {108, 2},  {109, 2},
  }};
  return kCommands;
}

wstring_t device_name(const std::int32_t device) {
  return message_text(device == kKeyboardDevice ? kKeyboardName : kPadName);
}

bool has_binding(const data::KEYCFG& keys, const std::int32_t device, const std::int32_t command) {
  // On the keyboard the directions have an array of their own: command 53 reads entry 3. On the
  // pad they go through the records like the other commands.
  if (device == kKeyboardDevice && is_direction(command)) return keys.direction_keys[command - kDirectionFirst] != 0;
  const std::vector<const data::KEYCFG::overlapable_t*> found = keys.records(command);
  // A command without records is unbound; with several, the first one speaks for all.
  if (found.empty()) return false;
  if (device == kKeyboardDevice) return found.front()->binding.key != 0;
  if (device == kPadDevice) return found.front()->binding.pad != 0;
  return false;
}

void copy_keyboard_bindings(data::KEYCFG& to, const data::KEYCFG& from) {
  for (const key_config_command_t& entry : key_config_commands()) {
    const std::vector<data::KEYCFG::overlapable_t*> mine = to.records(entry.command);
    const std::vector<const data::KEYCFG::overlapable_t*> theirs = from.records(entry.command);
    // Records are paired by position and the shorter list sets the end, so a differing count can't
    // run past either. Only the key is written; the pad's half of the binding stays.
    for (std::size_t i = 0; i < mine.size() && i < theirs.size(); ++i) mine[i]->binding.key = theirs[i]->binding.key;
  }
  // The table's records don't stand for these keys, which has_binding() reads from the array, so
  // they are copied separately.
  std::copy(std::begin(from.direction_keys), std::end(from.direction_keys), to.direction_keys);
}

void copy_pad_bindings(data::KEYCFG& to, const data::KEYCFG& from) {
  for (const key_config_command_t& entry : key_config_commands()) {
    const std::vector<data::KEYCFG::overlapable_t*> mine = to.records(entry.command);
    const std::vector<const data::KEYCFG::overlapable_t*> theirs = from.records(entry.command);
    // The mirror of the keyboard copy: only the pad's half is written, and direction_keys has no
    // part in it.
    for (std::size_t i = 0; i < mine.size() && i < theirs.size(); ++i) mine[i]->binding.pad = theirs[i]->binding.pad;
  }
}

void save_key_configuration(data::KEYCFG& keys) {
  // Callers change bindings first and call this once afterwards; the overlaps are rebuilt even
  // when saving then fails.
  keys.rebuild_overlaps();
  if (keys.save()) return;
  // Shared by all calls, so repeated failures leave one line in the log.
  static bool logged = false;
  if (!logged) LogPrintfA("The key configuration could not be saved; the new keys hold until the program ends");
  logged = true;
}

balloon_viewer_t::entry_handle kc_command_help(system_t& system, const std::int32_t device, const std::int64_t command) {
  balloon_viewer_t* const viewer = system.balloon_panel.get();
  // Without a balloon panel the handle is empty, and callers that collect help must expect a null
  // owner.
  if (!viewer) return {};
  if (command == kc_targets_menu_t::kReset) return add_help_row(*viewer, kResetRow);
  if (command == kc_targets_menu_t::kClose) return add_help_row(*viewer, kClosingRow);
  const auto id = static_cast<std::int32_t>(command);
  // Variant 5 is used only when the text has at least 6 lines; with 5 or fewer the plain command
  // name is the title.
  const wstring_t title = bt_text_line_count(kCommandNameCategory, id) >= kTitleVariants
                              ? category_variant(kCommandNameCategory, id, kTitleVariant)
                              : category_text(kCommandNameCategory, id);
  wstring_t body = category_variant(kCommandNameCategory, id, 1);
  // The body for command 1 depends on whether command 4 is bound on the same device, so it is
  // chosen anew each time help is made.
  if (id == 1) {
    body = message_text(has_binding(data::KEYCFG::instance(), device, 4) ? kCommand1Paired : kCommand1Unpaired);
  }
  return add_pair_row(*viewer, title, body, 0, 0);
}

// ---- The base -------------------------------------------------------------------------------------

key_config_base_t::key_config_base_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path)
    : menu_node_t(self, system, parent_path), keys(&data::KEYCFG::instance()) {
  if (system.balloon_panel) balloon = system.balloon_panel->show();
}

// ---- The device list ------------------------------------------------------------------------------

key_config_menu_t::key_config_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path)
    : key_config_base_t(self, system, parent_path) {
  // build() places the menu at `position`, so this must be set first; the command list does the
  // same.
  position = child_position();
  build();
}

void key_config_menu_t::build() {
  // The payloads of the two device rows are the device numbers themselves, which input() passes on
  // to the command list.
  make_widget_menu(kFontSize, position, [this](widget_t& made, menu_position_t&) {
    made.set_icon_sheet(to_basic_string_t(u"battle\\bt_icons16"));
    made.add_caption(message_text(63), kOptionsCaptionColour);
    made.add_item(message_text(kKeyboardName), any::CAny(static_cast<std::int64_t>(kKeyboardDevice)), kRowColour, 0);
    made.add_item(message_text(kPadName), any::CAny(static_cast<std::int64_t>(kPadDevice)), kRowColour, 0);
    if (io && io->in_dungeon()) {
      add_close_button(made, system->input_list(), kClose);
    } else {
      made.add_item(message_text(kClosingRow), any::CAny(static_cast<std::int64_t>(kClose)), kRowColour, 0);
    }
  });
}

void key_config_menu_t::input(menu2::CMenu2Item* const item, const any::CAny& data, const inputter::state_t& state,
                              const bool by_pointer) {
  // Keeps the node alive to the end of the call, since cancel() may end it.
  const std::shared_ptr<node_t> hold = weak_this_.lock();
  // Anything that is not one of the two devices, a payload without an integer included, closes the
  // menu.
  const std::int32_t device = row_command(data, kClose);
  if (device == kKeyboardDevice || device == kPadDevice) {
    open_child_menu(*this, item, state,
                    [this, device]() -> std::shared_ptr<node_t> { return make_kc_targets_menu(*this, device); });
    return;
  }
  cancel(state, by_pointer);
}

void key_config_menu_t::describe(menu2::CMenu2Item* const item, panel_list_t& panels) {
  balloon_viewer_t* const viewer = system->balloon_panel.get();
  if (!viewer) return;
  const any::CAny* const data = widget ? widget->get_payload(item) : nullptr;
  // With no row or no payload the help for closing is shown.
  const std::int32_t id = data ? row_command(*data, kClose) : kClose;
  if (id == kKeyboardDevice) panels.push_back(add_help_row(*viewer, kKeyboardName).owner);
  else if (id == kPadDevice) panels.push_back(add_help_row(*viewer, kPadName).owner);
  else if (id == kClose) panels.push_back(add_help_row(*viewer, kClosingRow).owner);
}

// ---- The command list -----------------------------------------------------------------------------

kc_targets_menu_t::kc_targets_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path,
                                     const std::int32_t device_)
    : key_config_base_t(self, system, parent_path), device(device_) {
  position = child_position();
  build();
}

void kc_targets_menu_t::build() {
  make_widget_menu(kFontSize, position, kRows, kWidth, true, [this](widget_t& made, menu_position_t&) { fill(made); });
}

void kc_targets_menu_t::fill(widget_t& made) {
  made.set_icon_sheet(to_basic_string_t(u"battle\\bt_icons16"));
  made.alternative_style = 1;
  made.add_caption(device_name(device), kOptionsCaptionColour);
  // The keyboard flag goes on the right part of command rows only; the reset and closing rows
  // carry just the part flag.
  const std::uint32_t right_flags = (device == kKeyboardDevice ? kKeyboardKeys : 0) | kRightPart;
  for (const key_config_command_t& entry : key_config_commands()) {
    if (entry.hidden_on == device) continue;
    // The filter accepts everything, so all that is bound to the command appears; an empty result
    // is replaced by the text for unbound.
    wstring_t bound = keys->key_text(device, entry.command, [](std::uint32_t) { return true; });
    if (bound.empty()) bound = message_text(kUnbound);
    made.add_item_pair(category_text(kCommandNameCategory, entry.command), bound,
                       any::CAny(static_cast<std::int64_t>(entry.command)), kRowColour, 0, right_flags);
  }
  made.add_item_pair(message_text(kResetRow), wstring_t(), any::CAny(kReset), kRowColour, 0, kRightPart);
  if (io && io->in_dungeon()) {
    add_close_button(made, system->input_list(), kClose);
  } else {
    made.add_item_pair(message_text(kClosingRow), wstring_t(), any::CAny(kClose), kRowColour, 0, kRightPart);
  }
}

void kc_targets_menu_t::input(menu2::CMenu2Item* const item, const any::CAny& data, const inputter::state_t& state,
                              const bool by_pointer) {
  const std::shared_ptr<node_t> hold = weak_this_.lock();
  // The ids of reset and closing share one number space with the commands. They are tested first,
  // so a command with either number could never be opened.
  const std::int64_t id = data.is_integer() ? data.integer() : kClose;
  if (id == kReset) {
    ask_reset();
    return;
  }
  if (id == kClose) {
    cancel(state, by_pointer);
    return;
  }
  const auto command = static_cast<std::int32_t>(id);
  // The command is captured by value; the device comes from this menu, so the capture node works
  // on the device whose list is shown.
  open_child_menu(*this, item, state,
                  [this, command]() -> std::shared_ptr<node_t> { return make_kc_reception_node(*this, device, command); });
}

void kc_targets_menu_t::describe(menu2::CMenu2Item* const item, panel_list_t& panels) {
  const any::CAny* const data = widget ? widget->get_payload(item) : nullptr;
  // Unlike in the device list, a row without an integer payload gets no help at all.
  if (!data || !data->is_integer()) return;
  if (std::shared_ptr<int> help = kc_command_help(*system, device, data->integer()).owner) panels.push_back(std::move(help));
}

void kc_targets_menu_t::reselect() {
  // Used once a question or notice is over; the pointer is sent back to the cursor only if the
  // player's setting asks for it.
  refresh_selection();
  if (widget && Settings().CursorAutoMove) widget->control().RequestPointerWarp(menu2::kWarpToCursor, false);
}

void kc_targets_menu_t::ask_reset() {
  PlaySoundEffect(u"se001");
  const wstring_t name = device_name(device);
  // The answer callback captures this handle, which keeps the reset row's help alive while the
  // question is open.
  std::shared_ptr<void> help = system->balloon_panel ? add_help_row(*system->balloon_panel, kResetRow).owner : nullptr;
  // The question may outlive the menu. A weak pointer lets the answer do nothing in that case and
  // doesn't keep the menu alive.
  const std::weak_ptr<node_t> weak = weak_this_;
  system_t* const camp = system;
  const auto answer = [weak, camp, name, help](const bool yes) {
    const std::shared_ptr<kc_targets_menu_t> menu =
        std::dynamic_pointer_cast<kc_targets_menu_t>(weak.lock());
    if (!menu) return;
    if (!yes) {
      menu->reselect();
      return;
    }
    // A full set of defaults is made, but only the half of the menu's device is copied from it: a
    // reset of the keyboard leaves the pad's buttons alone.
    const data::KEYCFG defaults = data::KEYCFG::defaults();
    if (menu->device == kKeyboardDevice) {
      copy_keyboard_bindings(*menu->keys, defaults);
    } else if (menu->device == kPadDevice) {
      copy_pad_bindings(*menu->keys, defaults);
    } else {
      PlaySoundEffect(u"se003");
      return;
    }
    // Saving comes before show(), so the overlaps are already rebuilt when the menu appears again.
    save_key_configuration(*menu->keys);
    menu->show();
    // Control returns to the list only after the notice. The menu is looked up again because it
    // may have ended meanwhile, and capturing `help` carries the help over from the question to
    // the notice.
    Interface::show_notice(*camp, message_with_text(kResetNotice, name), [weak, help] {
      if (auto shown = std::dynamic_pointer_cast<kc_targets_menu_t>(weak.lock())) shown->reselect();
    });
  };
  Interface::show_query(*system, message_with_text(kResetQuestion, name), answer, false);
}

std::shared_ptr<key_config_menu_t> make_key_config_menu(menu_node_t& opener) {
  return pre_shared::make<key_config_menu_t>(*opener.system, opener.path);
}

std::shared_ptr<kc_targets_menu_t> make_kc_targets_menu(menu_node_t& opener, const std::int32_t device) {
  return pre_shared::make<kc_targets_menu_t>(*opener.system, opener.path, device);
}

}  // namespace tovrane::camp
