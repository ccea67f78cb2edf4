// The summon and sweets lists: their rows, plug-ins and acts.
#include "camp/skills/summon_sweets.h"

#include "camp/allies/valet_rows.h"
#include "camp/describe/line_list.h"
#include "camp/lists/itemlike_menu.h"
#include "camp/lists/list_helpers.h"
#include "camp/system/system.h"
#include "core/sound/sound_effect.h"
#include "data/bridge/record_helpers.h"
#include "data/item/containers/item_tables.h"
#include "data/progress/valet_table.h"
#include "gui/menu2/widgets/long_cancel.h"
#include "tlib/text/string_format.h"

namespace tovrane::camp {
namespace {

// Builds the rows of the two lists in which a skill's subject is picked, and turns a decision into
// an act of the data bridge. make_rows and make_row give each row the list's skill pointer,
// is_choosable tests the subject, and decide passes the skill, the subject and a completion made
// from the input state to the bridge. A null skill makes decide answer refused without calling the
// act. The summon list sets the pointer to null itself when the bridge reports the skill unusable.
constexpr text_id kLevelText = 130;

}  // namespace

// ---- Summon list ------------------------------------------------------------------------------------

itemlike_data_t::key_t summon2_menu_t::data_t::key() const {
  // Without a usable skill the rows share the key {0, 0}, so keys tell valets apart only while the
  // skill is set.
  if (!skill) return {0, 0};
  return {skill->id(), valet_id};
}

wstring_t summon2_menu_t::data_t::name() const { return categorized_text(valet_id); }

wstring_t summon2_menu_t::data_t::count_text() const {
  const data::valet_record_t* const record = data::valet_record(valet_id);
  const wstring_t pattern = message_text(kLevelText);
  if (pattern.empty()) return pattern;
  // A valet without a record is shown at level 1.
  return format_text(pattern.c_str(), "i", record ? record->level.level : 1);
}

bool summon2_menu_t::data_t::is_choosable() const { return skill && system->io->can_summon_valet(valet_id); }

std::uint32_t summon2_menu_t::data_t::text_colour(const bool enabled) const {
  if (system->io->valet_on_floor(valet_id)) return kOnFloorColour;
  return itemlike_data_t::text_colour(enabled);
}

void summon2_menu_t::data_t::describe_detail(panel_list_t& requests) const {
  // Without a balloon panel, or when unit_description returns null, nothing is requested; an empty
  // pointer never enters the list.
  if (!system->balloon_panel) return;
  if (std::shared_ptr<void> description = unit_description(*system->balloon_panel, valet_id)) {
    requests.push_back(std::move(description));
  }
}

io_t::result_id summon2_menu_t::data_t::decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t& state,
                                               bool) const {
  if (!skill) return io_t::refused;
  return system->io->act_summon(skill, valet_id, completion_from(state));
}

summon2_menu_t::plugin_t::plugin_t(system_t& system, const std::int32_t skill_id, const info::skillinf_t* const skill)
    : system(&system), skill_id(skill_id), skill(skill) {
  // The token is a member and not a local, so it lasts as long as the plug-in.
  system.io->squeeze_youkai(&radar);
}

void summon2_menu_t::plugin_t::on_cursor(itemlike_menu_t&, list_widget_t&, menu_position_t&) {
  // A cancel held down from the list before does not close this one.
  menu2::CWidget::CLongCancel::Disarm();
}

wstring_t summon2_menu_t::plugin_t::title() { return categorized_text(skill_id); }
wstring_t summon2_menu_t::plugin_t::caption() { return message_text(kCaption); }

void summon2_menu_t::plugin_t::make_rows(list_widget_t& widget, itemlike_menu_t&) {
  if (in_dungeon()) data::note_valet_table_change();
  // Asked once for each filling and shared by its rows: they keep this answer until the rows are
  // made again.
  const info::skillinf_t* const usable = skill && system->io->skill_usable(skill) ? skill : nullptr;
  for (const auto& [valet_id, record] : data::valet_table()) {
    if (record.hidden != 0) continue;
    make_row_payload(widget, std::make_unique<data_t>(*system, valet_id, usable));
  }
}

// ---- Sweets list ------------------------------------------------------------------------------------

bool food2sweets_menu_t::data_t::is_choosable() const {
  const std::vector<data::item_t>& records = data::item_table(container).records;
  // The row keeps only an index, so it is checked against the table's present size. The negative
  // test must come before the cast, which would turn -1 into a huge number. With 5 records, 4
  // passes and 5 does not.
  if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return false;
  return data::item_has_code_60(records[static_cast<std::size_t>(index)]);
}

io_t::result_id food2sweets_menu_t::data_t::decide(itemlike_menu_t&, menu2::CMenu2Item&,
                                                   const inputter::state_t& state, bool) const {
  const std::size_t count = data::item_table(container).records.size();
  const bool valid_index = index >= 0 && static_cast<std::size_t>(index) < count;
  const io_t::result_id result =
      skill && valid_index ? system->io->act_food2sweets(skill, index, completion_from(state)) : io_t::refused;
  // The sound depends on the act's result, so it has to follow the call.
  PlaySoundEffect(result != io_t::refused ? u"se001" : u"se003");
  return result;
}

wstring_t food2sweets_menu_t::plugin_t::title() { return categorized_text(skill_id); }

std::unique_ptr<itemlike_data_t> food2sweets_menu_t::plugin_t::make_row(const data::item_t& record,
                                                                        const std::int32_t index) {
  // The index stored here is what decide later sends to the bridge.
  return std::make_unique<data_t>(*system, record, index, skill_id, skill);
}

}  // namespace tovrane::camp
