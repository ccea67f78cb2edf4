// The feet menu: its rows, the acts on the cell's item or thing, and their help.
#include "camp/commands/lower_menu.h"

#include <cstdlib>

#include "battle/visit/visit.h"
#include "camp/describe/help_rows.h"
#include "camp/describe/line_list.h"
#include "camp/items/swap.h"
#include "camp/items/tool_targets.h"
#include "camp/lists/item_rows.h"
#include "camp/lists/itemlike_menu.h"
#include "camp/lists/itemlike.h"
#include "camp/lists/list_helpers.h"
#include "camp/lists/submenus.h"
#include "camp/panels/balloon_viewer.h"
#include "camp/panels/status_viewer.h"
#include "camp/system/system.h"
#include "core/sound/sound_effect.h"
#include "data/bridge/data_io.h"
#include "data/info/skill_records.h"
#include "data/item/record/item_names.h"
#include "data/text/bt_text.h"

namespace tovrane::camp {
namespace {

// Turns one item or one other thing into menu rows, carries out the chosen row through `io` and
// explains the highlighted one. The row payload ties the steps together: fill stores the command's
// text id, negated when `io` refuses it, input acts on positive ids, and describe drops the sign
// so that refused rows are still explained. Use and swap can hand over to a target list; the acts
// run here save the battle unless their result is negative, then pass that result to apply_result.
constexpr std::uint32_t kCaptionColour = 0xff00ffff;
constexpr std::int32_t kFloorOnlyType = 6;
constexpr text_id kFeetClose = 43;
// Keeps describe from previewing the effects of an item that is not identified; equipment fails
// the test too, even when identified.
bool plain_identified_item(const data::item_t& item) { return !item.is_equipment() && data::item_is_identified(item); }

}  // namespace

lower_menu_t::lower_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path,
                           const pending_lists_t& pending)
    : menu_node_t(self, system, parent_path) {
  if (!pending.items.empty()) {
    item = std::make_shared<data::item_t>(pending.items.front());
  } else if (!pending.others.empty()) {
    thing = pending.others.front();
  }
  // The place is stored before build, which passes it to the widget, and is used again when
  // on_switch rebuilds. With both lists empty the menu still opens, holding just the close row.
  position = child_position();
  build();
}

void lower_menu_t::build() {
  // Set before the rows are filled, because fill clears it for equipment and a later assignment
  // would undo that.
  rebuild = 1;
  make_widget_menu(kInputPriority, position, [this](widget_t& made, menu_position_t&) { fill(made); });
}

void lower_menu_t::fill(widget_t& made) {
  const auto add = [&made](const text_id id, const bool enabled) {
    // The sign carries the verdict: a permitted throw row holds 86, a refused one -86 and the
    // dimmed colour. The -86 matches no case in input and so counts as refused.
    made.add_item(message_text(id), any::CAny(static_cast<std::int64_t>(enabled ? id : -id)),
                  enabled ? kRowColour : kDimmedRowColour, 0);
  };
  if (item) {
    made.add_item(data::item_full_name(*item, 0, 5, 10, 3, 8, true, true, false), any::CAny(), kCaptionColour,
                  kCaptionRowFlags);
    // An item without a master record counts as type 0 and still gets a use or equip row. Type 6
    // gets neither, but keeps the throw, pick-up and swap rows.
    const std::int32_t type = item->info ? item->info->type() : 0;
    if (type != kFloorOnlyType) {
      if (item->is_equipment()) {
        const data::item_t copy = *item;
        add(84, io->can_equip_underfoot_item(&copy));
        rebuild = 0;
      } else {
        add(83, io->can_use_underfoot_item(item.get()));
      }
    }
    const bool throwable = io->can_throw_underfoot_item(item.get());
    add(86, throwable);
    add(88, throwable);
    add(87, throwable);
    add(90, io->can_pick_up_item(item.get()));
    add(91, io->can_swap_underfoot_item(item.get()));
  } else if (thing) {
    made.add_item(categorized_text(thing->id()), any::CAny(), kCaptionColour, kCaptionRowFlags);
    add(97, io->can_handle_trap(thing));
  }
  add_close_button(made, system->input_list(), kFeetClose);
}

void lower_menu_t::input(menu2::CMenu2Item*, const any::CAny& data, const inputter::state_t& state, bool by_pointer) {
  const std::shared_ptr<node_t> hold = weak_this_.lock();  // the result may end this menu
  const text_id id = static_cast<text_id>(integer_payload(&data));
  if (id == kFeetClose) {
    cancel(state, by_pointer);
    return;
  }
  if (item && (id == 83 || id == 91) && open_item_target_list(id, state)) return;
  bool done = true;
  bool acted = false;
  io_t::result_id result = io_t::refused;
  if (item) {
    switch (id) {
      case 84:
      case 95: {
        const data::item_t copy = *item;
        result = io->equip_underfoot_item(&copy, data::io_t::active_character(), completion_from(state));
        acted = true;
        break;
      }
      case 86:
      case 87:
      case 88:
        result = io->throw_underfoot_item(item.get(), 0, completion_from(state), throw_mode(id));
        acted = true;
        break;
      case 90:
        result = io->pick_up_underfoot_item(item.get(), &done);
        acted = true;
        break;
      default: break;
    }
  } else if (thing && id == 97) {
    result = io->handle_trap(thing);
    done = false;
    acted = true;
  }
  // Saved before apply_result, since applying the result may end the menu; a negative result skips
  // the save.
  if (acted && result >= 0) battle::visit::battle_auto_save(true, false, false);
  // An act left unfinished, as trap handling always is and a pick-up can be through `done`, gets
  // its result applied with no sound and no refusal message from here.
  if (acted && !done) {
    apply_result(result, state);
    return;
  }
  // A row that ran no act still has the initial `refused`, so a dimmed row plays se003, and its
  // negative id goes to show_refusal when apply_result returns false.
  PlaySoundEffect(result != io_t::refused ? u"se001" : u"se003");
  if (!apply_result(result, state)) show_refusal(*system, id);
}

bool lower_menu_t::open_item_target_list(const std::int32_t id, const inputter::state_t& state) {
  std::unique_ptr<itemlike_plugin_t> list;
  if (id == 91) {
    io->on_items_changed();
    list = std::make_unique<swap_menu_t::plugin_t>(*system, item);
  } else if (item->info && !item->is_equipment()) {
    const std::int32_t use_kind = info::item_subkind(*item->info);
    // A tool at the feet picks among the belongings by appraising, adding extras or transferring.
    if (use_kind == 1 || use_kind == 3 || use_kind == 6) {
      list = make_tool_target_plugin(*system, use_kind, {item->id, 0, item, true});
    }
  }
  if (!list) return false;
  open_item_list(*this, std::move(list), state);
  return true;
}

void lower_menu_t::describe(menu2::CMenu2Item* row, panel_list_t& panels) {
  const std::int64_t payload = row_integer(*this, row);
  if (payload == 0) return;
  const text_id id = static_cast<text_id>(std::llabs(payload));
  balloon_viewer_t* const balloon = system->balloon_panel.get();
  if (facility && facility->uses_balloon() && balloon) panels.push_back(add_help_row(*balloon, id).owner);
  const data::item_t* const shown = item.get();
  if (id == 83 && shown && plain_identified_item(*shown)) {
    if (const info::skillinf_t* const own = info::skillinf_find(shown->id)) {
      overlay_t overlay;
      if (const token_t& token = io->skill_range_overlay(&overlay, own)->token) {
        // The overlay is a local, so the panel list takes its own share of the token, which
        // outlives this call.
        panels.push_back(std::const_pointer_cast<void>(token));
      }
    }
    add_level_preview(*system, *shown, panels);
  } else if ((id == 84 || id == 95) && shown && data::item_is_identified(*shown) && system->status_panel) {
    panels.push_back(system->status_panel->make_equipment_part(shown, true, 0));
  } else if (id >= 86 && id <= 88) {
    if (const info::skillinf_t* const range = info::skillinf_find(throw_range_skill(id))) {
      overlay_t overlay;
      // For equipment or an unidentified item the range is worked out with no item given, so the
      // overlay cannot reveal what it is.
      const data::item_t* const thrown = shown && plain_identified_item(*shown) ? shown : nullptr;
      if (const token_t& token = io->item_range_overlay(&overlay, range, thrown)->token) {
        panels.push_back(std::const_pointer_cast<void>(token));
      }
    }
  }
  if (balloon && bt_text_line_count(0, id) > 1 && !message_variant(id, 1).empty()) {
    panels.push_back((shown ? add_item_help_row(*balloon, id, *shown) : add_help_row(*balloon, id)).owner);
  }
}

void lower_menu_t::on_switch(std::int32_t) {
  // Which rows are enabled was settled for the former character when they were filled, so they are
  // made anew; without a widget there is nothing to replace.
  if (widget) build();
}

}  // namespace tovrane::camp
