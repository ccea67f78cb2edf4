// The belongings list's rows and plug-in, and the item action menu: its entries, placement,
// acts and help.
#include "camp/items/belongings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "camp/describe/help_rows.h"
#include "camp/describe/line_list.h"
#include "camp/items/tool_targets.h"
#include "camp/lists/itemlike_menu.h"
#include "camp/lists/list_helpers.h"
#include "camp/panels/balloon_viewer.h"
#include "camp/system/system.h"
#include "core/node/pre_shared.h"
#include "core/sound/sound_effect.h"
#include "data/bridge/data_io.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/text/bt_text.h"
#include "tlib/rounding.h"

namespace tovrane::camp {
namespace {

constexpr std::int32_t kNoFirstEntryInDungeonType = 6;
constexpr float kRowOverlap = -7.0f;
constexpr text_id kBack = 43;
// Use kinds of usable items whose use picks a target among the belongings.
constexpr std::int32_t kAppraiseUse = 1, kExtraUse = 3, kExtraOutsideDungeonUse = 4, kTransferUse = 6;

// A missing master record counts as type 0, which matches none of the types tested here.
std::int32_t master_type(const info::unitinf_t* master) { return master ? master->type() : 0; }

// Whether using the item picks a target among the belongings instead of using it at once.
bool use_picks_target(const info::unitinf_t* master, const bool in_dungeon) {
  // Only types 6, 10 and 11 can pick a target, and their subkind then decides. Subkind 4 does so
  // outside the dungeon only, so the same item can open a list in the camp and be used at once in
  // the dungeon.
  const std::int32_t type = master_type(master);
  if (!master || (type != 6 && type != 10 && type != 11)) return false;
  switch (info::item_subkind(*master)) {
    case kAppraiseUse:
    case kExtraUse:
    case kTransferUse: return true;
    case kExtraOutsideDungeonUse: return !in_dungeon;
    default: return false;
  }
}

// Casting NaN or infinity to an integer is undefined, so such a value becomes INT_MIN, a mark that
// `placement` looks for in y.
std::int32_t screen_coordinate(const float value) {
  return std::isfinite(value) ? static_cast<std::int32_t>(round_even_float(value)) : INT_MIN;
}

}  // namespace

// A pending row is preferred to the cursor's row, so the anchor belongs to the row being decided.
// A list at x 100 with a width of 200 gives x 293, which lets the action menu overlap the row by
// 7.
menu_point_t decided_row_anchor(list_widget_t& list) {
  const std::int32_t cursor = list.pending_row != list_widget_t::kNoRow ? list.pending_row : list.control().GetCursor().y;
  const menu2::rect_f cell = list.control().GetCellRect({0, cursor});
  return {screen_coordinate(list.position().x + list.laid_out_width() + kRowOverlap), screen_coordinate(cell.top)};
}

// ---- The list -----------------------------------------------------------------------------------

std::unique_ptr<itemlike_data_t> belongings_menu_t::plugin_t::make_row(const data::item_t& record,
                                                                       const std::int32_t index) {
  return std::make_unique<data_t>(*system, record, index);
}

// Opens the action menu beside the decided row. The parent's position is kept and the input
// consumed only after that menu has proved usable; each refusal before that leaves both alone and
// plays the refusal sound.
io_t::result_id belongings_menu_t::data_t::decide(itemlike_menu_t& menu, menu2::CMenu2Item& item,
                                                  const inputter::state_t& state, bool) const {
  const row_payload_t* const payload = menu.widget ? row_payload_of(menu.widget->get_payload(&item)) : nullptr;
  std::shared_ptr<const data_t> decided =
      payload ? std::dynamic_pointer_cast<const data_t>(payload->first) : nullptr;
  // The action menu needs shared ownership of the row, which `this` alone can't give. The payload
  // supplies it, and the comparison makes sure it is this very row and not another one.
  if (!decided || decided.get() != this) {
    PlaySoundEffect(u"se003");
    return io_t::refused;
  }
  widget::menu::menu_t& list = *menu.widget;
  const std::int32_t page_place = list.get_screen_row();
  const menu_point_t anchor = decided_row_anchor(list);
  const menu_position_t remembered = menu_position_get(menu, &list);
  const std::shared_ptr<belongings_menu_t> actions =
      pre_shared::make<belongings_menu_t>(*system, menu.path, std::move(decided), anchor, page_place);
  // Construction can end without a widget, so the pointer alone does not prove that the menu
  // opened.
  if (!actions || !actions->widget || !actions->attached) {
    PlaySoundEffect(u"se003");
    return io_t::refused;
  }
  menu.keep_position(remembered);
  widget::menu::consume(state);
  PlaySoundEffect(u"se001");
  return result_stay;
}

// ---- The action menu ----------------------------------------------------------------------------

belongings_menu_t::belongings_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path,
                                     std::shared_ptr<const data_t> row_, const menu_point_t anchor_,
                                     const std::int32_t page_place_)
    : itemlike_submenu_ex(self, system, parent_path), row(std::move(row_)), anchor(anchor_), page_place(page_place_) {
  build();
}

// Moves the menu up in proportion to the row's place on the page, so that it grows downwards from
// the top row and upwards from the last. Four entries give a shift of -3 pitches: place 0 moves
// nothing, half of `kLastPagePlace` moves 1.5 pitches up, and `kLastPagePlace` or beyond moves all
// 3. A count of 0 is treated like 1, because subtracting from an unsigned 0 would wrap.
menu_point_t belongings_menu_t::placement(const menu_point_t at, const std::int32_t place, const std::size_t count) {
  const double shift = -static_cast<double>(count > 0 ? count - 1 : 0) * kEntryPitch;
  const double offset = std::clamp(shift * (static_cast<double>(place) / kLastPagePlace), shift, 0.0);
  // INT_MIN is passed on as it is, since adding a negative offset would overflow.
  const std::int32_t y = at.y == INT_MIN ? INT_MIN : at.y + static_cast<std::int32_t>(std::trunc(offset));
  return {at.x, y};
}

// Rebuilds the entries and the equip preview from nothing, so it can run again when the active
// character changes. The preview holds a value only for an enabled equip or unequip entry, and
// `describe` relies on that.
void belongings_menu_t::make_entries() {
  entries.clear();
  equip_preview.clear();
  player_independent = 1;
  const bool dungeon = io->in_dungeon();
  const std::int32_t at = index();
  if (!(dungeon && master_type(row->master) == kNoFirstEntryInDungeonType)) {
    if (!row->is_equipment()) {
      entries.emplace_back(83, io->can_use_item(at));
    } else {
      // What follows depends on the active character, so `on_switch` has to build the menu again.
      player_independent = 0;
      const std::int32_t active = data::io_t::active_character();
      // A value of 0 does not count as worn, even if the active character's number were 0.
      const bool worn_by_active = row->value != 0 && row->value == active;
      const text_id id = worn_by_active ? 85 : 84;
      const bool enabled = worn_by_active ? io->can_unequip(at, false) : io->can_equip(at, false);
      entries.emplace_back(id, enabled);
      // True previews putting the item on, false taking it off. If character 2 wears it and is
      // active, entry 85 stores false; with character 3 active, entry 84 stores true.
      if (enabled) equip_preview[active] = !worn_by_active;
    }
  }
  if (dungeon) {
    // One answer serves the three throw entries, which are listed as 86, 88, 87.
    const bool throwable = io->can_throw_item(at, false);
    entries.emplace_back(86, throwable);
    entries.emplace_back(88, throwable);
    entries.emplace_back(87, throwable);
    entries.emplace_back(89, io->can_place_item(at));
  } else {
    entries.emplace_back(kBack, true);
  }
}

// The entries come first because their number decides how far the menu is moved up. Without a row
// no widget is made, and `decide` treats that as a refusal.
void belongings_menu_t::build() {
  if (!row) return;
  make_entries();
  make_widget_menu(kInputPriority, placement(anchor, page_place, entries.size()), [this](widget_t& made,
                                                                                            menu_position_t&) {
    for (const auto& [id, enabled] : entries) {
      // The sign carries the state: an enabled entry 84 stores 84, a disabled one -84. The label
      // is always taken from the positive id.
      made.add_item(message_text(id), any::CAny(static_cast<std::int64_t>(enabled ? id : -id)),
                    enabled ? kRowColour : kDimmedRowColour, 0);
    }
  });
}

// Carries out the entry and plays one sound for the outcome. `result` starts as refused, so an id
// without a case ends with the refusal sound. The back entry and the target list return early and
// skip the common sound at the end.
io_t::result_id belongings_menu_t::execute(const text_id id, const inputter::state_t& state, std::int32_t) {
  const std::int32_t at = index();
  bool sound = true;
  io_t::result_id result = io_t::refused;
  switch (id) {
    case kBack: PlaySoundEffect(u"se002"); return io_t::done;
    case 83:
      if (use_picks_target(row->master, io->in_dungeon())) {
        // The tool picks its target in a list over the belongings; the list plays its own sound.
        const tool_source_t tool{static_cast<std::int32_t>(row->id), at, nullptr, false};
        std::unique_ptr<itemlike_plugin_t> list = make_tool_target_plugin(*system, info::item_subkind(*row->master), tool);
        if (list && open_item_list(*this, std::move(list), state)) return result_stay;
        if (!list) PlaySoundEffect(u"se003");
        return io_t::refused;
      }
      result = io->use_item(at, completion_from(state), nullptr, nullptr);
      break;
    case 84:
    case 95: result = io->equip_item(at, completion_from(state)); break;
    case 85:
    case 96: result = io->unequip_item(at); break;
    case 86:
    case 87:
    case 88: result = io->throw_item(at, completion_from(state), throw_mode(id)); break;
    // Only this act receives the sound flag, so the bridge can silence the common sound for it.
    case 89: result = io->put_item(at, &sound); break;
    default: break;
  }
  // Anything other than `refused` counts as success here, not just `done`.
  if (sound) PlaySoundEffect(result != io_t::refused ? u"se001" : u"se003");
  return result;
}

void belongings_menu_t::describe(menu2::CMenu2Item* item, panel_list_t& panels) {
  const std::int64_t payload = row_integer(*this, item);
  if (payload == 0 || !row) return;
  // The absolute value gives a disabled entry the same help as an enabled one.
  const text_id id = static_cast<text_id>(std::llabs(payload));
  const std::int32_t active = data::io_t::active_character();
  const auto preview = equip_preview.find(active);
  if (id == 83) {
    // Using shows the item's plain description. Equipping compares it for the active character and
    // unequipping shows it as worn, but both need a matching preview, so a disabled equip entry
    // adds no item panel.
    row->describe(panels, item_data_t::kAutomatic);
  } else if ((id == 84 || id == 95) && preview != equip_preview.end() && preview->second) {
    describe_item(*row, panels, item_data_t::kCompare, active);
  } else if ((id == 85 || id == 96) && preview != equip_preview.end() && !preview->second) {
    describe_item(*row, panels, item_data_t::kWorn, active);
  } else if (id >= 86 && id <= 88) {
    if (const info::skillinf_t* const range = info::skillinf_find(throw_range_skill(id))) {
      const data::item_t record = row->record();
      // The item's own record goes into the range only if it is identified and not equipment;
      // otherwise null is passed and the throw skill stands without it.
      const bool own_range = !row->is_equipment() && row->is_identified();
      overlay_t overlay;
      if (const token_t& token = io->item_range_overlay(&overlay, range, own_range ? &record : nullptr)->token) {
        // `overlay` ends with this block, so the token is what gets handed on to the panels.
        system->add_description(panels, {std::const_pointer_cast<void>(token), false});
      }
    }
  }
  balloon_viewer_t* const balloon = system->balloon_panel.get();
  // Balloon help is added only for an entry whose text has more than one line and a second variant
  // that is not empty.
  if (balloon && bt_text_line_count(0, id) > 1 && !message_variant(id, 1).empty()) {
    panels.push_back(add_item_help_row(*balloon, id, row->record()).owner);
  }
}

// An equipment row gets its entries, preview and placement anew for the active character, and the
// base handler is not called. Other rows have no such entry and leave the switch to the base.
void belongings_menu_t::on_switch(const std::int32_t player) {
  if (!player_independent) {
    build();
    return;
  }
  menu_node_t::on_switch(player);
}

}  // namespace tovrane::camp
