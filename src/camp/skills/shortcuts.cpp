// The shortcut list: its rows by slot kind, their texts, states and decisions.
#include "camp/skills/shortcuts.h"

#include <algorithm>
#include <climits>
#include <string>
#include <type_traits>
#include <vector>

#include "camp/describe/item_description.h"
#include "camp/describe/line_list.h"
#include "camp/items/tool_targets.h"
#include "camp/lists/itemlike_menu.h"
#include "camp/lists/list_helpers.h"
#include "camp/panels/balloon_viewer.h"
#include "camp/panels/shortcut_viewer.h"
#include "camp/system/system.h"
#include "core/node/pre_shared.h"
#include "core/sound/sound_effect.h"
#include "data/bridge/data_io.h"
#include "data/bridge/record_helpers.h"
#include "data/info/unit_records.h"
#include "data/item/containers/container_helpers.h"
#include "data/item/containers/item_tables.h"
#include "data/item/record/item_names.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/game_tables.h"
#include "platform/kernel/format.h"

namespace tovrane::camp {
namespace {

// Builds the shortcut list by sorting each slot's stored pair on the top byte of its key and
// handing it to the skill, devil or item row builder. Each builder returns a row object that then
// answers the list for its text, its state, its detail overlays and what deciding it does. Skill
// and devil rows inherit the deciding from their own lists and add the digit, the listed flag and
// the cost text here. Carried items are reduced to one state number, which the detail view and the
// decision both switch on, so the overlay shown agrees with the act performed.
constexpr std::uint8_t kSlotGroupedBit = 0x80;   // skill byte 84
// Same value as the repositioning bit that skill_lists.cpp tests when it fills the repositioning
// list; the two must change together, or a slot would build another kind of row than that list
// does.
constexpr std::uint8_t kSlotRepositioningBit = 0x20;  // skill byte 82
constexpr std::uint8_t kNoDirectUseBit = 0x04;    // item master byte 71
constexpr char16_t kSlotCostPrefix[] = u"            ";
// The use kinds of usable items whose use picks a target or is a plain use.
constexpr std::int32_t kAppraiseKind = 1, kPlainKind = 2, kExtraKind = 3, kTransferKind = 6;
// The skill records that describe the three item acts.
constexpr std::int32_t kActRangeSkills[3] = {0x10000020, 0x10000029, 0x1000002a};

// The numbers are relied on: 0 is left out because item_state uses it for "not worked out yet",
// is_choosable compares with a literal 1, and the three act states must stay consecutive since
// subtracting kActStraight gives the throw mode and the index into kActRangeSkills (10 - 8 = 2).
enum item_state : std::int32_t {
  kUnusable = 1, kAppraise = 2, kUse = 3, kExtra = 4, kDirectUse = 5, kEquip = 6, kUnequip = 7,
  kActStraight = 8, kActMode1 = 9, kActMode2 = 10, kTransfer = 11,
};

// The kind is the key's top byte, so 0x10000020 gives 0x10. The cast to unsigned before the shift
// keeps a negative key from filling the result with sign bits.
bool is_skill_shortcut(const std::int32_t key) {
  const std::uint32_t kind = static_cast<std::uint32_t>(key) >> 24;
  return kind == 0x10 || kind == 0x14;
}
bool is_devil_shortcut(const std::int32_t key) { return (static_cast<std::uint32_t>(key) >> 24) == 0x12; }

// The view is copied into a string first because the %s argument needs a terminated pointer. Digit
// 3 with icon 0 gives "3 {00}" followed by the name.
wstring_t slot_name(const std::int32_t digit, const std::int32_t icon, const wstring_t& name) {
  const std::u16string text(text_view(name));
  return to_basic_string_t(platform::Format(u"%d {%02x}%s", digit, icon, text.c_str()));
}

// The request list shares ownership of the overlay, so the overlay's token lives at least as long
// as the request does. A null token adds nothing, so callers pass results on unchecked.
void push_slot_token(panel_list_t& requests, const token_t& token) {
  if (token) requests.push_back(std::const_pointer_cast<void>(token));
}

// Opens a tool's target list as a child of the shortcut list; whatever its rows do closes the
// whole chain of menus unless they were refused.
io_t::result_id open_slot_tool_list(itemlike_menu_t& menu, std::unique_ptr<itemlike_plugin_t> plugin,
                               const inputter::state_t& state) {
  // A row's own answer is kept only when it is a refusal. Even result_stay is turned into started
  // here.
  const itemlike_menu_t::decide_row_t closing = [](itemlike_menu_t& list, menu2::CMenu2Item& item,
                                                   const itemlike_data_t& row, const inputter::state_t& input,
                                                   const bool by_pointer) {
    const io_t::result_id result = row.decide(list, item, input, by_pointer);
    return result == io_t::refused ? io_t::refused : io_t::started;
  };
  const auto list = plugin ? pre_shared::make<itemlike_menu_t>(*menu.system, menu.path, std::move(plugin), closing)
                           : nullptr;
  // A menu object can exist without its widget, so both are checked before anything in the parent
  // list changes.
  if (!list || !list->widget) {
    PlaySoundEffect(u"se003");
    return io_t::refused;
  }
  // The position is saved and the press consumed only once the child list exists, so a failed
  // opening leaves both as they were.
  menu.remember_position();
  widget::menu::consume(state);
  PlaySoundEffect(u"se001");
  return result_stay;
}

// What the skill rows read once per build.
struct skill_sources_t {
  std::vector<skill_row_t> active;
  std::vector<devil_row_t> devils;
};

// Rows without an entry are passed over rather than treated as a match for id 0.
bool listed_in_skills(const std::vector<skill_row_t>& rows, const std::int32_t id) {
  return std::any_of(rows.begin(), rows.end(),
                     [id](const skill_row_t& row) { return row.entry && row.entry->skill_id() == id; });
}

// The cases are tried in order: the group key, a repositioning skill, a summon of one valet, then
// a plain skill. The order matters because the group key stands for whichever skill is active, and
// repositioning skills are judged by the valets instead of the active skill list.
std::unique_ptr<itemlike_data_t> make_skill_row(system_t& system, const data::shortcut_pair_t value,
                                                const skill_sources_t& sources, const std::int32_t digit) {
  using menu = shortcuts_menu_t;
  menu::common_data_t common;
  common.digit = digit;
  if (value.id == kGroupedSkillKey) {
    std::int32_t id = kGroupedSkillKey;
    for (const skill_row_t& row : sources.active) {
      const info::skillinf_t* const skill = row.entry ? info::skillinf_find(row.entry->skill_id()) : nullptr;
      // The first active skill with the group bit stands in for the key. If there is none, the id
      // stays the key itself and listed stays 0, which disables the row.
      if (skill && (skill->skill_flags5() & kSlotGroupedBit) != 0) {
        id = skill->id();
        common.listed = 1;
        break;
      }
    }
    common.cost_skill = info::skillinf_find(id);
    return std::make_unique<menu::skill_data_t<skill_menu_t>>(common, system, id);
  }
  const info::skillinf_t* const skill = info::skillinf_find(value.id);
  if (skill && (skill->skill_flags4() & kSlotRepositioningBit) != 0) {
    // Repositioning needs valets to move, so an empty active map leaves the row disabled whatever
    // the active skill list holds.
    common.listed = data::valet_active_map(data::game_tables().valet_active).empty() ? 0 : 1;
    return std::make_unique<menu::skill_data_t<repos_menu_t>>(common, system, value.id, skill);
  }
  common.listed = listed_in_skills(sources.active, value.id) ? 1 : 0;
  common.cost_skill = skill;
  // A non-zero second value names a valet. When that valet no longer exists the slot falls through
  // to a plain row for the skill. The summon row is built on the valet's id, while cost and
  // listing still come from the skill.
  if (value.value != 0 && data::valet_exists(value.value)) {
    return std::make_unique<menu::skill_data_t<summon2_menu_t>>(common, system, value.value, skill);
  }
  return std::make_unique<menu::skill_data_t<skill_menu_t>>(common, system, value.id);
}

// An art missing from the devil rows keeps listed at 0 and so is disabled, which makes the
// starting value of available harmless. For one that is found, the row's enabled flag is passed
// on.
std::unique_ptr<itemlike_data_t> make_devil_row(system_t& system, const data::shortcut_pair_t value,
                                                const skill_sources_t& sources, const std::int32_t digit) {
  shortcuts_menu_t::common_data_t common;
  common.digit = digit;
  common.cost_skill = info::skillinf_find(value.id);
  bool available = true;
  for (const devil_row_t& row : sources.devils) {
    if (!row.entry || row.entry->skill_id() != value.id) continue;
    common.listed = 1;
    available = row.enabled;
    break;
  }
  return std::make_unique<shortcuts_menu_t::skill_data_t<devil_menu_t>>(common, system, value.id, available);
}

// Tries the belongings first, then the item's master. An index at or past the end of the records
// means nothing carried matches; a key of 0 or one without a master then becomes an empty row.
std::unique_ptr<itemlike_data_t> make_item_row(system_t& system, const data::shortcut_pair_t value,
                                               const std::int32_t digit) {
  const data::item_container_t& bag = data::item_table(data::item_box::belongings);
  const std::size_t found = data::item_find_shortcut(bag, value.id, value.value);
  if (found < bag.records.size()) {
    return std::make_unique<shortcuts_menu_t::have_data_t>(system, bag.records[found], static_cast<std::int32_t>(found),
                                                           digit);
  }
  const info::unitinf_t* const master = value.id != 0 ? info::unitinf_find(value.id) : nullptr;
  if (!master) return std::make_unique<shortcuts_menu_t::empty_data_t>(system, digit);
  data::item_t fresh;
  data::make_item_record(fresh, master, 2);
  // For equipment the slot's second value is the plus level. It is set before the row is built,
  // because the row's name and description use it.
  if (fresh.is_equipment()) fresh.set_level(value.value);
  return std::make_unique<shortcuts_menu_t::devoid_data_t>(system, fresh, digit);
}

}  // namespace

// ---- Plug-in ---------------------------------------------------------------------------------------

wstring_t shortcuts_menu_t::plugin_t::title() { return message_text(kTitle); }
wstring_t shortcuts_menu_t::plugin_t::caption() { return message_text(kCaption); }

void shortcuts_menu_t::plugin_t::make_rows(list_widget_t& widget, itemlike_menu_t&) {
  // For a character other than the owner every slot is shown empty, whatever it holds. The full
  // number of rows is still made, so row positions and digits stay the same.
  if (data::io_t::active_character() != kShortcutOwner) {
    for (std::int32_t slot = 0; slot < kShortcutSlots; ++slot) {
      make_row_payload(widget, std::make_unique<empty_data_t>(*system, shortcut_digit(slot)));
    }
    return;
  }
    skill_sources_t sources;
  // Both lists are fetched once before the loop and shared by all the slots, instead of being
  // asked for again by each row.
  system->io->active_skills(&sources.active);
  system->io->devil_rows(&sources.devils);
  for (std::int32_t slot = 0; slot < kShortcutSlots; ++slot) {
    const data::shortcut_pair_t value = shortcut_slot(slot);
    const std::int32_t digit = shortcut_digit(slot);
    std::unique_ptr<itemlike_data_t> row;
    // Whatever is neither a skill nor a devil key, including an unset slot, goes to the item
    // builder, which falls back to an empty row. Exactly one row is made per slot, so a row's
    // position is its slot and the opening cursor can be a slot number.
    if (is_skill_shortcut(value.id)) row = make_skill_row(*system, value, sources, digit);
    else if (is_devil_shortcut(value.id)) row = make_devil_row(*system, value, sources, digit);
    else row = make_item_row(*system, value, digit);
    make_row_payload(widget, std::move(row));
  }
}

// ---- Skill rows ------------------------------------------------------------------------------------

template <class M>
wstring_t shortcuts_menu_t::skill_data_t<M>::name() const {
  // The call is qualified with the base class on purpose; an unqualified name() would call this
  // override again without end.
  return slot_name(digit, 0, M::data_t::name());
}

template <class M>
wstring_t shortcuts_menu_t::skill_data_t<M>::count_text() const {
  if (!cost_skill) return wstring_t();
  // Devil arts show a rate, to which the difficulty's waiver does not apply, so it is not read for
  // them.
  if constexpr (std::is_same_v<M, devil_menu_t>) {
    return devil_rate_text(cost_skill, kSlotCostPrefix);
  } else {
    // The waiver is read on first need and kept in mutable fields, since this method is const. A
    // clone clears no_cost_known and reads it again.
    if (!no_cost_known) {
      no_cost = difficulty_waives_costs() ? 1 : 0;
      no_cost_known = 1;
    }
    return skill_cost_text(cost_skill, no_cost != 0, kSlotCostPrefix);
  }
}

// The two members above are defined in this source file, so these lines emit them for every list
// type in use. A further type that is built from another source file needs its own line here.
template class shortcuts_menu_t::skill_data_t<skill_menu_t>;
template class shortcuts_menu_t::skill_data_t<devil_menu_t>;
template class shortcuts_menu_t::skill_data_t<repos_menu_t>;
template class shortcuts_menu_t::skill_data_t<summon2_menu_t>;

// ---- Carried items ---------------------------------------------------------------------------------

wstring_t shortcuts_menu_t::have_data_t::name() const {
  // The base name already carries its icon, so only the digit is put before it; slot_name would
  // add a second icon code.
  const std::u16string shown(text_view(item_data_t::name()));  // "{icon}name"
  return to_basic_string_t(platform::Format(u"%d %s", digit, shown.c_str()));
}

wstring_t shortcuts_menu_t::have_data_t::count_text() const {
  if (is_equipment() || id == 0) return wstring_t();
  std::int64_t total = 0;
  // The sum runs over all the belongings, not just this row's record, because one item may be
  // spread over several stacks. Unidentified records are left out, so the number does not give
  // away what they are.
  for (const data::item_t& record : data::item_table(source).records) {
    if (record.id != static_cast<std::int32_t>(id) || !data::item_is_identified(record)) continue;
    total += record.is_equipment() ? 1 : record.stack();
  }
  // One piece of an item that cannot stack shows no number, while two separate pieces of it show
  // x2. An item with a stack limit of 2 or more shows even x1. The 64-bit total is capped because
  // %d takes an int.
  if (total < 2 && data::item_stack_limit(master) < 2) return wstring_t();
  return to_basic_string_t(platform::Format(u"x%d     ", static_cast<int>(std::min<std::int64_t>(total, INT32_MAX))));
}

std::int32_t shortcuts_menu_t::have_data_t::state() const {
  // The state is worked out once and kept for the row's life, so a change in the belongings shows
  // only in a new row or in a clone, which starts again from 0.
  if (item_state == 0) {
    token_t guard;
    system->io->unit_cells_scope(&guard);  // held while the state is worked out
    item_state = work_out_state();
  }
  return item_state;
}

// Tries wearing first, then using, then throwing, and returns the first that is possible.
// Equipment that can be neither put on nor taken off goes on to the later tests.
std::int32_t shortcuts_menu_t::have_data_t::work_out_state() const {
  io_t& io = *system->io;
  const std::int32_t index = item_index;
  if (is_equipment() && value == data::io_t::active_character()) {
    if (io.can_unequip(index, false)) return kUnequip;
  } else if (is_equipment()) {
    if (io.can_equip(index, false)) return kEquip;
  }
  const std::int32_t usable = io.usable_state(index);
  // A negative answer disables the row at once, without trying to throw. Zero skips the use states
  // and goes on to the throw tests, and a positive one looks for a way to use the item.
  if (usable < 0) return kUnusable;
  if (usable > 0 && master) {
    const std::int32_t type = master->type();
    if (type == 6 || type == 10 || type == 11) {
      switch (info::item_subkind(*master)) {
        case kAppraiseKind: return kAppraise;
        case kPlainKind: return kUse;
        case kExtraKind: return kExtra;
        case kTransferKind: return kTransfer;
        default: break;
      }
    }
    // Reached by other item types and by subkinds the switch does not know. With the bit set, a
    // usable item is left to the throw tests.
    if ((static_cast<std::uint8_t>(master->flags4()) & kNoDirectUseBit) == 0) return kDirectUse;
  }
  if (!io.can_throw_item(index, false)) return kUnusable;
  // Mode 0 wins when its way is clear, then mode 2 if it has a target, then whichever of 1 and 2
  // is clear. If none is clear, mode 1 is still returned, so a throwable item always stays
  // choosable.
  if (io.throw_is_clear(index, 0)) return kActStraight;
  if (io.throw_has_target(index, 2)) return kActMode2;
  if (io.throw_is_clear(index, 1)) return kActMode1;
  if (io.throw_is_clear(index, 2)) return kActMode2;
  return kActMode1;
}

void shortcuts_menu_t::have_data_t::describe_detail(panel_list_t& requests) const {
  io_t& io = *system->io;
  switch (const std::int32_t current = state()) {
    case kAppraise:
    case kUse:
    case kExtra:
    case kTransfer: {
      token_t token;
      push_slot_token(requests, *io.player_overlay(&token));
      break;
    }
    case kDirectUse:
      // The item's own id is looked up as a skill id; an item without such a skill record gets no
      // range.
      if (const info::skillinf_t* const own = info::skillinf_find(static_cast<std::int32_t>(id))) {
        overlay_t overlay;
        push_slot_token(requests, io.skill_range_overlay(&overlay, own)->token);
      }
      break;
    case kActStraight:
    case kActMode1:
    case kActMode2:
      // The state picks the range skill by its distance from kActStraight, so kActMode1 takes
      // index 1.
      if (const info::skillinf_t* const range = info::skillinf_find(kActRangeSkills[current - kActStraight])) {
        const data::item_t item = record();
        // The record is handed over only for an identified item that is not equipment; otherwise
        // the range is drawn from the skill record alone.
        const bool own_range = !is_equipment() && is_identified();
        overlay_t overlay;
        push_slot_token(requests, io.item_range_overlay(&overlay, range, own_range ? &item : nullptr)->token);
      }
      break;
    default: break;
  }
}

io_t::result_id shortcuts_menu_t::have_data_t::decide(itemlike_menu_t& menu, menu2::CMenu2Item&,
                                                     const inputter::state_t& input, bool) const {
  io_t& io = *system->io;
  const std::int32_t index = item_index;
  // The index points into the belongings as they were when the row was built, so the list must be
  // rebuilt after the belongings change.
  const tool_source_t tool{static_cast<std::int32_t>(id), index, nullptr, false};
  io_t::result_id result = io_t::refused;
  switch (const std::int32_t current = state()) {
    case kAppraise: return open_slot_tool_list(menu, std::make_unique<appraise_menu_t::plugin_t>(*system, tool), input);
    case kExtra: return open_slot_tool_list(menu, std::make_unique<extra_menu_t::plugin_t>(*system, tool), input);
    case kTransfer: return open_slot_tool_list(menu, std::make_unique<transfer_menu_t::plugin_t>(*system, tool), input);
    case kUse:
    case kDirectUse: result = io.use_item(index, completion_from(input), nullptr, nullptr); break;
    case kEquip: result = io.equip_item(index, completion_from(input)); break;
    case kUnequip: result = io.unequip_item(index); break;
    case kActStraight:
    case kActMode1:
    // The subtraction gives mode 0, 1 or 2, the same mode numbers that work_out_state tested.
    case kActMode2: result = io.throw_item(index, completion_from(input), current - kActStraight); break;
    default: PlaySoundEffect(u"se003"); return io_t::refused;
  }
  if (result == io_t::refused) {
    PlaySoundEffect(u"se003");
    return io_t::refused;
  }
  // Reached only when the act was accepted; a refused one leaves the press unconsumed. Whatever
  // accepted result io gave, the caller sees started.
  widget::menu::consume(input);
  PlaySoundEffect(u"se001");
  return io_t::started;
}

// ---- Items not carried, empty slots ----------------------------------------------------------------

wstring_t shortcuts_menu_t::devoid_data_t::name() const {
  wstring_t shown = slot_name(digit, 0, categorized_text(static_cast<std::int32_t>(id)));
  // A level of 0 adds no suffix. Otherwise %+d prints the sign, so level 3 ends the name with "
  // +3".
  if (!is_equipment() || level == 0) return shown;
  const std::u16string text(text_view(shown));
  return to_basic_string_t(platform::Format(u"%s %+d", text.c_str(), level));
}

void shortcuts_menu_t::devoid_data_t::describe_detail(panel_list_t& requests) const {
  // Without a balloon panel the row simply has no description.
  if (balloon_viewer_t* const balloon = system->balloon_panel.get()) {
    requests.push_back(build_item_description(*balloon, record(), 0, 0));
  }
}

wstring_t shortcuts_menu_t::empty_data_t::name() const {
  return slot_name(digit, 0, message_text(shortcut_viewer_t::kEmptyText));
}

// ---- Opening ---------------------------------------------------------------------------------------

std::shared_ptr<itemlike_menu_t> open_shortcut_list(system_t& system, const std::int32_t slot) {
  // The slot is passed on as the plug-in's cursor, which is handed out once and then reset to -1.
  auto list = pre_shared::make<itemlike_menu_t>(system, node_t::path_t{},
                                                std::make_unique<shortcuts_menu_t::plugin_t>(system, slot),
                                                itemlike_menu_t::decide_row_t(decide_row));
  if (list && list->widget) return list;
  PlaySoundEffect(u"se003");
  return nullptr;
}

}  // namespace tovrane::camp
