// The shortcut registration menu: its flags, entries, slot switch, writes and previews, and the
// opening the item lists call for a digit key.
#include "camp/skills/register_shortcut.h"

#include <utility>

#include "camp/describe/help_rows.h"
#include "camp/describe/line_list.h"
#include "camp/lists/itemlike.h"
#include "camp/lists/list_helpers.h"
#include "camp/lists/shortcut_keys.h"
#include "camp/panels/balloon_viewer.h"
#include "camp/panels/shortcut_viewer.h"
#include "camp/system/system.h"
#include "core/node/pre_shared.h"
#include "core/sound/sound_effect.h"
#include "data/info/master_finds.h"
#include "data/info/unit_records.h"
#include "data/item/containers/item_equip.h"
#include "data/item/record/item_record.h"
#include "data/state/functions/battle_data_functions.h"
#include "data/state/tables/game_tables.h"
#include "tlib/text/string_format.h"

namespace tovrane::camp {
namespace {

// The grey only marks a row as disabled; it is command_of that keeps such a row from acting.
constexpr std::uint32_t kEntryColour = 0xffffffff, kGreyEntryColour = 0xff808080;
// Keys of kind 0x10 that are accepted without being looked up in the owner's learn entries.
constexpr std::int32_t kAlwaysRegistrable[] = {0x10000001, 0x10000050, 0x10000051, 0x10000052};

// The kind is the key's top byte: 0x10000050 gives 0x10. The shift is done unsigned so that a key
// with its highest bit set does not come out negative.
std::int32_t shortcut_key_kind(const std::int32_t key) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(key) >> 24); }

}  // namespace

// Refuses only what it can disprove: id 0, kind 2 items that fail the equipment check and kind
// 0x10 keys the owner has no learn entry for. Other kinds pass, and so does a key whose master
// data is not found.
bool shortcut_registrable(const data::shortcut_pair_t candidate) {
  const std::int32_t key = candidate.id;
  if (key == 0) return false;
  switch (shortcut_key_kind(key)) {
    case 2: {
      const info::unitinf_t* const master = info::unitinf_find(key);
      if (!master) return true;
      // The equipment check works on an item record, so a temporary one is built from the master
      // data; no item the player holds is involved. A result of 0 counts as a pass.
      data::item_t fresh;
      data::make_item_record(fresh, master, 0);
      return data::item_equip_check(fresh, kShortcutOwner) == 0;
    }
    case 0x10: {
      for (const std::int32_t group : kAlwaysRegistrable) {
        if (key == group) return true;
      }
      const info::masterinf_t* const player = info::find_master_info(kShortcutOwner);
      if (!player) return true;
      // Only the skill id is compared; whatever else a learn entry demands is not looked at here.
      for (int i = 0; i < info::masterinf_t::learn_count; ++i) {
        if (player->learn_entry(i).skill_id() == key) return true;
      }
      return false;
    }
    default: return true;
  }
}

register_shortcut_menu_t::register_shortcut_menu_t(const std::weak_ptr<node_t>& self, system_t& system,
                                                   const path_t& parent_path, const std::int32_t slot_,
                                                   const data::shortcut_pair_t candidate_)
    : menu_node_t(self, system, parent_path), slot(slot_), candidate(candidate_) {
  // Building can fail and a constructor cannot return that, so make_register_shortcut_menu tests
  // the widget and the attachment afterwards.
  build();
}

// Lets go of the preview panel before the other members and the base menu are destroyed.
register_shortcut_menu_t::~register_shortcut_menu_t() { panel.reset(); }

// At most one flag ends up as 1, so the menu offers either registering or clearing, never both. An
// empty candidate leaves both at 0. A slot holding a different shortcut still allows registering,
// which overwrites it.
void register_shortcut_menu_t::work_out_flags() {
  can_register = 0;
  registered = 0;
  if (candidate.id == 0) return;
  // This comes before the registrable test, so a shortcut already in the slot can be cleared even
  // if it could no longer be registered.
  if (shortcut_slot(slot) == candidate) {
    registered = 1;
    return;
  }
  can_register = shortcut_registrable(candidate) ? 1 : 0;
}

void register_shortcut_menu_t::build() {
  // The flags must be set before the widget is made, because fill picks the row colours and the
  // starting row from them.
  work_out_flags();
  const std::shared_ptr<widget_t> made =
      make_widget_menu(kInputPriority, kPosition, [this](widget_t& made_, menu_position_t&) { fill(made_); });
  if (!made) return;
  // The tick callback holds the menu only weakly, so it does not keep it alive, and a tick after
  // the menu is gone does nothing.
  const std::weak_ptr<node_t> self = weak_this_;
  made->control().on_tick = [self](menu2::CMenu2& control, double) {
    if (const auto menu = std::dynamic_pointer_cast<register_shortcut_menu_t>(self.lock())) {
      menu->take_shortcut_keys(control);
    }
  };
}

void register_shortcut_menu_t::fill(widget_t& made) {
  const wstring_t name = shortcut_name(candidate, kShortcutOwner);
  made.add_caption(format_text(u"%u %s", "iW", static_cast<unsigned>(shortcut_digit(slot)), name.c_str()),
                   kCaptionColour);
  // Becomes the index of the first enabled row, read just before that row is added. If the slot
  // already holds the candidate, the grey register row is passed over and the clear row is chosen;
  // with both rows grey it stays -1 and the pending row is left alone.
  std::int32_t first = -1;
  const wstring_t player = categorized_text(kShortcutOwner);
  for (const auto& [id, enabled] : {std::pair{kRegisterCommand, can_register != 0}, {kClearCommand, registered != 0}}) {
    if (enabled && first < 0) first = made.item_count();
    // A grey row carries its full command too, so it can be picked; command_of then turns it into
    // 0.
    made.add_item(message_with_text(id, player), any::CAny(command_t{id, kShortcutOwner}),
                  enabled ? kEntryColour : kGreyEntryColour, 0);
  }
  if (io && io->in_dungeon()) {
    add_close_button(made, system->input_list(), kBack);
  } else {
    // The payload is a plain integer, not a command_t, which is how command_of tells the back row
    // from the two commands.
    made.add_item(message_text(kBack), any::CAny(static_cast<std::int64_t>(kBack)), kEntryColour, 0);
  }
  // Filling the menu again keeps the panel it already has.
  if (!panel) panel = make_shortcut_viewer(*system, kPanelX, kPanelY, slot, candidate);
  if (first >= 0) made.pending_row = first;
}

// The single gate between a row and its effect: input and describe both go through it, so a
// disabled row neither writes nor previews a change. No payload, an unknown one or another owner
// gives 0.
std::int32_t register_shortcut_menu_t::command_of(const any::CAny* const payload) const {
  if (!payload) return 0;
  if (payload->is_integer()) return payload->integer() == kBack ? kBack : 0;
  const command_t* const command = payload->get<command_t>();
  if (!command || command->second != kShortcutOwner) return 0;
  if (command->first == kRegisterCommand && can_register) return kRegisterCommand;
  if (command->first == kClearCommand && registered) return kClearCommand;
  return 0;
}

void register_shortcut_menu_t::input(menu2::CMenu2Item*, const any::CAny& data, const inputter::state_t& state,
                                     bool) {
  const std::shared_ptr<node_t> hold = weak_this_.lock();  // the menu removes itself
  switch (command_of(&data)) {
    case kBack:
      PlaySoundEffect(u"se002");
      widget::menu::consume(state);
      suicide();
      return;
    case kRegisterCommand:
    case kClearCommand: {
      const bool writes = command_of(&data) == kRegisterCommand;
      // Clearing takes the same path as registering, with an empty pair in place of the candidate.
      // Nothing is checked again, since command_of lets through only a command whose flag is set.
      data::store_shortcut(slot, data::pack_shortcut(writes ? candidate : data::shortcut_pair_t{}));
      PlaySoundEffect(u"se001");
      widget::menu::consume(state);
      suicide();
      return;
    }
    // The menu stays open and the input is not consumed.
    default: PlaySoundEffect(u"se003"); return;
  }
}

void register_shortcut_menu_t::describe(menu2::CMenu2Item* const item, panel_list_t& panels) {
  const any::CAny* const payload = item && widget ? widget->get_payload(item) : nullptr;
  const std::int32_t command = command_of(payload);
  // The list takes over the help row's owner, so the row's lifetime follows the list and not this
  // menu.
  if (command == kBack && system->balloon_panel) panels.push_back(add_help_row(*system->balloon_panel, kBack).owner);
  if (!panel) return;
  // Back, a disabled row and no row at all are all previewed as command 0. Each line the panel
  // hands out is moved into the caller's list.
  panel->preview_slot([&panels](std::shared_ptr<void>&& line) { panels.push_back(std::move(line)); },
                      command == kBack ? 0 : command);
}

void register_shortcut_menu_t::take_shortcut_keys(menu2::CMenu2& control) {
  // Runs on every tick, so the digit keys must count only while this menu is on top and has the
  // focus.
  if (!control.IsGroupTop() || !control.IsFocused()) return;
  const std::int32_t pressed = pressed_shortcut_slot();
  // A negative slot means no digit was pressed; this menu's own digit would only reopen the same
  // menu.
  if (pressed < 0 || pressed == slot) return;
  const std::shared_ptr<node_t> hold = weak_this_.lock();
  path_t parent_path = path;
  if (!parent_path.empty()) parent_path.pop_back();  // this menu's own entry
  // The replacement is made before this menu closes, so a failure leaves the current one usable.
  // It gets the same candidate but works out its flags for the new slot, so a menu that offered
  // registering may turn into one that offers clearing.
  const auto moved = make_register_shortcut_menu(*system, parent_path, pressed, candidate);
  if (!moved) {
    PlaySoundEffect(u"se003");
    return;
  }
  suicide();
  PlaySoundEffect(u"se001");
}

std::shared_ptr<register_shortcut_menu_t> make_register_shortcut_menu(system_t& system,
                                                                       const node_t::path_t& parent_path,
                                                                       const std::int32_t slot,
                                                                       const data::shortcut_pair_t candidate) {
  auto menu = pre_shared::make<register_shortcut_menu_t>(system, parent_path, slot, candidate);
  // A menu that lacks its widget or was not attached is dropped here, so callers get either a
  // working menu or null.
  if (!menu || !menu->widget || !menu->attached) return nullptr;
  return menu;
}

bool open_register_shortcut_child(menu_node_t& opener, const std::int32_t slot, const data::shortcut_pair_t candidate,
                                  const inputter::state_t& state) {
  // The opener's position is read before the new menu exists and stored only once that has
  // succeeded; on failure the opener keeps its state and the input stays unconsumed.
  const menu_position_t remembered = menu_position_get(opener, opener.widget.get());
  if (!make_register_shortcut_menu(*opener.system, opener.path, slot, candidate)) return false;
  opener.keep_position(remembered);
  widget::menu::consume(state);
  return true;
}

}  // namespace tovrane::camp
