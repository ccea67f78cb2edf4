// The item row's texts, mark and description.
#include "camp/lists/item_rows.h"

#include <algorithm>

#include "camp/describe/item_description.h"
#include "camp/panels/balloon_viewer.h"
#include "camp/panels/status_viewer.h"
#include "camp/system/system.h"
#include "data/bridge/data_io.h"
#include "data/info/skill_records.h"
#include "data/item/containers/item_equip.h"
#include "data/item/record/item_names.h"
#include "gui/widget/widget_records.h"
#include "tlib/tagged/fld_table.h"
#include "camp/describe/line_list.h"
#include "platform/kernel/format.h"

namespace tovrane::camp {
namespace {

// Turns an item record into a list row's texts and mark, and into the panel requests shown while
// the row is described. The constructor copies the record's fields into the row, and record()
// builds a record back from them for naming and describing. describe() passes through
// describe_item(), which appends skill overlays, a level preview, an equipment comparison and
// finally the description to one request list. The active character and the belongings are read
// afresh on each such call, so the worn and compare parts follow the current state while the row's
// own fields stay as copied.
constexpr std::int32_t kItemActSkill = 0x10000020;
constexpr std::int32_t kLevelChangeEffect = 14;
constexpr std::int32_t kWearerIconBase = 0x21100000;

// The mask keeps the low 20 bits, which are clear in the base, so wearer 0x30000005 looks up
// 0x21100005. No wearer and no matching record both give 0.
std::int32_t wearer_icon(const std::int32_t wearer) {
  if (wearer == 0) return 0;
  const std::int32_t code = kWearerIconBase | (wearer & 0xfffff);
  const charcodeinf_t* const record = master_table<charcodeinf_t>().find(code);
  return record ? record->entry(0).code : 0;
}

std::int32_t row_master_type(const info::unitinf_t* master) { return master ? master->type() : 0; }

// The cast shares ownership with the original token, so the request list keeps the overlay alive
// after the caller's local overlay_t is gone. Empty tokens are dropped.
void push_overlay_token(panel_list_t& requests, const token_t& token) {
  if (token) requests.push_back(std::const_pointer_cast<void>(token));
}

// The skill overlays of step 2.
void add_skill_overlays(const item_data_t& row, const data::item_t& record, panel_list_t& requests) {
  io_t& io = *row.system->io;
  overlay_t overlay;
  if (row_master_type(row.master) == 6) {
    if (const info::skillinf_t* const act = info::skillinf_find(kItemActSkill)) {
      push_overlay_token(requests, io.item_range_overlay(&overlay, act, &record)->token);
    }
    // Returns even when the act skill was not found, so type 6 never falls through to a lookup by
    // its own id.
    return;
  }
  if (row.is_equipment()) return;
  if (const info::skillinf_t* const own = info::skillinf_find(static_cast<std::int32_t>(row.id))) {
    push_overlay_token(requests, io.skill_range_overlay(&overlay, own)->token);
  }
}

bool row_from_belongings(const item_data_t& row) {
  const item_data_t::holding_t* const holding = row.holding();
  return holding && holding->container == data::item_box::belongings;
}

// Mode 1: the record compared with what the active character wears.
void add_comparison(const item_data_t& row, const data::item_t& record, bool belongings_row, std::int32_t unit,
                    panel_list_t& requests) {
  // A unit of 0 accepts whoever is active; another value adds the part only while that unit is the
  // active character.
  const std::int32_t active = data::io_t::active_character();
  if (unit != 0 && unit != active) return;
  bool allowed = false;
  if (belongings_row) {
    // Needs a non-null holding, so callers may pass belongings_row as true only after
    // row_from_belongings() agreed. The check goes by bag index, whereas the other branch judges
    // the record itself.
    allowed = row.system->io->can_equip(row.holding()->index, true);
  } else {
    allowed = data::item_equip_check(record, active) == 0;
  }
  if (allowed) requests.push_back(row.system->status_panel->make_equipment_part(&record, true, 0));
}

// Mode 2: the belongings record the active character wears.
void add_worn(const item_data_t& row, std::int32_t unit, panel_list_t& requests) {
  if (!row_from_belongings(row)) return;
  const std::int32_t index = row.holding()->index;
  const data::item_container_t& bag = data::item_table(data::item_box::belongings);
  // The index was stored when the row was made and the bag may have shrunk since, so it is checked
  // before use.
  if (index < 0 || static_cast<std::size_t>(index) >= bag.records.size()) return;
  const std::int32_t active = data::io_t::active_character();
  if (unit != 0 && unit != active) return;
  // For equipment the row's value is the wearer, not a count.
  if (!row.is_equipment() || row.value != active) return;
  requests.push_back(row.system->status_panel->make_equipment_part(&bag.records[static_cast<std::size_t>(index)],
                                                                    false, 0));
}

void add_equipment_comparison(const item_data_t& row, const data::item_t& record, std::int32_t mode,
                              std::int32_t unit, panel_list_t& requests) {
  const std::int32_t active = data::io_t::active_character();
  // Automatic is settled before the sign test below: worn when the live bag record belongs to the
  // active character, compare in the remaining cases, including a stale index.
  if (mode == item_data_t::kAutomatic) {
    mode = item_data_t::kCompare;
    if (row_from_belongings(row)) {
      const data::item_container_t& bag = data::item_table(data::item_box::belongings);
      const std::int32_t index = row.holding()->index;
      if (index >= 0 && static_cast<std::size_t>(index) < bag.records.size()) {
        const data::item_t& held = bag.records[static_cast<std::size_t>(index)];
        if (held.is_equipment() && held.owner() == active) mode = item_data_t::kWorn;
      }
    }
  }
  row.on_cursor(mode);
  // A negative mode is a number of levels to add: -2 on a level 3 row previews level 5. At the
  // refine limit there is nothing to preview and the row is compared as it is.
  if (mode < 0) {
    const std::int32_t steps = -mode;
    if (row.level < data::refine_limit()) {
      data::item_t raised = record;
      raised.set_level(row.level + steps);
      raised.set_owner(0);
      // Passes false even for a belongings row, because the raised copy is not the record stored
      // at that index and has to be checked directly.
      add_comparison(row, raised, false, unit, requests);
      if (balloon_viewer_t* const balloon = row.system->balloon_panel.get()) {
        requests.push_back(build_item_description(*balloon, raised, 0, 0));
      }
      return;
    }
    mode = item_data_t::kCompare;
  }
  if (mode == item_data_t::kCompare) add_comparison(row, record, row_from_belongings(row), unit, requests);
  if (mode == item_data_t::kWorn) add_worn(row, unit, requests);
}

}  // namespace

item_data_t::item_data_t(system_t& system, const data::item_t& record)
    : system(&system),
      id(static_cast<std::uint32_t>(record.id)),
      master(record.info),
      flags(record.flags),
      value(record.stack()),
      level(record.level()) {
  // Words 2 and 3 are carried over for equipment alone; record() writes them back in the same
  // places.
  if (is_equipment()) {
    further[0] = record.words[2];
    further[1] = record.words[3];
  }
}

data::item_t item_data_t::record() const {
  data::item_t item;
  item.id = static_cast<std::int32_t>(id);
  item.info = master;
  item.flags = flags;
  item.words = {static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(level), further[0], further[1]};
  return item;
}

// Bits 3 and 4 of the flags decide. States 2 and 3 are identified, state 0 defers to the master's
// flag, and state 1 is unidentified whatever the master says: flags 0x10 give state 2, flags 0x08
// state 1.
bool item_data_t::is_identified() const {
  const std::uint32_t state = (flags >> 3) & 3;
  if (state == 2 || state == 3) return true;
  return state == 0 && master && (master->item_flags() & data::master_identified) != 0;
}

// The level separates pieces of equipment with the same id. For other items it is left out, and
// the count never enters, so a stack keeps its key as it grows or shrinks.
itemlike_data_t::key_t item_data_t::key() const {
  return {static_cast<std::int32_t>(id), is_equipment() ? level : 0};
}

wstring_t item_data_t::name() const {
  const std::int32_t icon = is_equipment() ? wearer_icon(value) : 0;
  const wstring_t full = data::item_long_name(record());
  const std::u16string text(text_view(full));
  // The prefix is written even without an icon: 0 gives "{00}", 0x1a gives "{1a}".
  return to_basic_string_t(platform::Format(u"{%02x}%s", icon, text.c_str()));
}

wstring_t item_data_t::count_text() const {
  if (is_equipment()) return wstring_t();
  // A stackable item shows its count even for one unit, as "x1"; an item limited to one per stack
  // shows none unless it holds more.
  if (value > 1 || data::item_stack_limit(master) > 1) return to_basic_string_t(platform::Format(u"x%d", value));
  return wstring_t();
}

bool item_data_t::is_marked() const {
  const std::int32_t type = row_master_type(master);
  return id != 0 && type >= 6 && type <= 10 && is_identified();
}

void item_data_t::describe(panel_list_t& requests, const std::int32_t level_mode) const {
  describe_item(*this, requests, level_mode, 0);
}

void add_level_preview(system_t& system, const data::item_t& item, panel_list_t& requests) {
  status_viewer_t* const panel = system.status_panel.get();
  if (!panel || item.is_equipment()) return;
  const auto effects = info::skillinf_run(item.id);
  // The first matching effect among the item's skill records wins; later ones are ignored.
  const auto effect = std::find_if(effects.begin(), effects.end(),
                                   [](const info::skillinf_t& e) { return e.effect_type() == kLevelChangeEffect; });
  if (effect == effects.end()) return;
  const std::int32_t target_type = effect->effect_value2();
  if (target_type != 7 && target_type != 8) return;
  const std::int32_t active = data::io_t::active_character();
  const data::item_container_t& bag = data::item_table(data::item_box::belongings);
  const std::size_t worn = target_type == 7 ? data::item_find_equipped(bag, active)
                                            : data::item_find_equipped_protector(bag, active);
  // An index at or past the end means nothing suitable is worn.
  if (worn >= bag.records.size()) return;
  data::item_t preview = bag.records[worn];
  const std::int32_t cap = data::refine_limit();
  // Clamping comes before the change is computed, so the panel gets the real gain: with a cap of
  // 10, level 9 and an effect of +3 give level 10 and a change of 1. The cap must not be negative,
  // as std::clamp needs ordered bounds.
  const std::int32_t raised = std::clamp(preview.level() + effect->effect_value1(), -cap, cap);
  if (raised == preview.level()) return;
  const std::int32_t change = raised - preview.level();
  preview.set_level(raised);
  requests.push_back(panel->make_equipment_part(&preview, true, change));
}

// Empty or unidentified rows skip straight to the description, so their skills and equipment
// values stay hidden. The status panel is tested here because the comparison helpers use it
// without checking.
void describe_item(const item_data_t& row, panel_list_t& requests, const std::int32_t level, const std::int32_t unit) {
  const data::item_t record = row.record();
  if (row.id != 0 && row.is_identified()) {
    add_skill_overlays(row, record, requests);
    add_level_preview(*row.system, record, requests);
    const std::int32_t type = row_master_type(row.master);
    if (row.system->status_panel && type >= 7 && type <= 9) {
      add_equipment_comparison(row, record, level, unit, requests);
    }
  }
  if (balloon_viewer_t* const balloon = row.system->balloon_panel.get()) {
    requests.push_back(build_item_description(*balloon, record, 0, 0));
  }
}

// ---- The packed lists' row ----------------------------------------------------------------------

belongings_item_data_t::belongings_item_data_t(system_t& system, const data::item_t& record,
                                               const data::item_box container, const std::int32_t index)
    : packed_items_item_data_t(system, record), item_data_t::holding_t(container, index) {}

// Refuses by default; a list whose rows can be decided has to override this.
io_t::result_id belongings_item_data_t::decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t&,
                                               bool) const {
  return io_t::refused;
}

// Copies the container and index along with the item, so the clone still refers to the same bag
// slot.
std::unique_ptr<itemlike_data_t> belongings_item_data_t::clone() const {
  return std::make_unique<belongings_item_data_t>(*this);
}

}  // namespace tovrane::camp
