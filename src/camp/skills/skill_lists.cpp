// The skill, devil and repositioning lists: their right-hand texts, rows and plug-ins.
#include "camp/skills/skill_lists.h"

#include <algorithm>

#include "camp/describe/help_rows.h"
#include "camp/describe/line_list.h"
#include "camp/lists/itemlike_menu.h"
#include "camp/lists/list_helpers.h"
#include "camp/panels/balloon_viewer.h"
#include "camp/skills/summon_sweets.h"
#include "camp/system/system.h"
#include "data/bridge/data_io.h"
#include "data/bridge/shared_pair.h"
#include "data/info/floor_records.h"
#include "data/script_variable_reader.h"
#include "data/state/tables/game_tables.h"
#include "platform/kernel/format.h"
#include "tlib/text/string_format.h"

namespace tovrane::camp {
namespace {

// Supplies the rows, cost texts and decisions of the skill, devil and repositioning lists. Each
// plug-in collects its skills, from io or from the master table, and makes a row for each; the row
// asks io whether the skill can be used and passes it back to io when decided. Summon and sweets
// rows open a child list instead. The shortcut list builds its own rows on these row types and
// calls the same cost functions, so a change here shows there too.
constexpr text_id kSkillTitle = 37, kDevilTitle = 38, kReposTitle = 60;
constexpr text_id kCostCaption = 128;
constexpr text_id kFreeArtText = 137, kWholeCostText = 169;
// Rows with this bit share one shortcut key, which the shortcut list resolves with a bit of the
// same value; keep both equal.
constexpr std::uint8_t kGroupedSkillBit = 0x80;     // byte 84
constexpr std::uint8_t kFreeArtBit = 0x20;          // byte 80
constexpr std::uint8_t kRepositioningBit = 0x20;    // byte 82
constexpr std::uint8_t kCostsWaivedBit = 0x02;      // the difficulty's flag byte
constexpr std::int32_t kAllyPlacementEffect = 55;
constexpr std::int32_t kAllyPlacementAttack = 0x220000f0;

// A text of the table shown as it stands ("%%" read as "%").
wstring_t plain_text(const text_id id) {
  const wstring_t text = message_text(id);
  // An empty text is returned before formatting, since there is nothing to convert.
  return text.empty() ? text : format_text(text.c_str(), "");
}

void push_token(panel_list_t& requests, const token_t& token) {
  if (token) requests.push_back(std::const_pointer_cast<void>(token));
}

io_t::result_id open_child_list(itemlike_menu_t& menu, std::unique_ptr<itemlike_plugin_t> plugin,
                                const inputter::state_t& state) {
  // The result of the opening is dropped and result_stay returned either way, so a failed opening
  // is told to the player by the sound alone.
  open_item_list(menu, std::move(plugin), state);  // plays "se001" or "se003"
  return result_stay;
}

}  // namespace

wstring_t skill_cost_text(const info::skillinf_t* const skill, const bool no_cost, const char16_t* const prefix) {
  // Tested before the negative cost, so a waived skill shows 0 even if it would otherwise show the
  // whole-cost text. A missing record shows 0 as well.
  if (!skill || no_cost) return to_basic_string_t(platform::Format(u" %s %d", prefix, 0));
  // A negative cost is a marker and not an amount, so a text replaces the number.
  if (skill->cost() < 0) return plain_text(kWholeCostText);
  return to_basic_string_t(platform::Format(u" %s %d", prefix, static_cast<int>(skill->cost())));
}

// The free-art bit wins over any rate, and a rate of 0 shows nothing. A rate of 5 is padded to
// three places, "  5%", which lines the numbers up; the percent sign is passed as an argument so
// that it is not read as a conversion.
wstring_t devil_rate_text(const info::skillinf_t* const skill, const char16_t* const prefix) {
  if (!skill) return wstring_t();
  if ((skill->skill_flags2() & kFreeArtBit) != 0) return plain_text(kFreeArtText);
  const std::int32_t rate = skill->skill_group();
  if (rate == 0) return wstring_t();
  return to_basic_string_t(platform::Format(u" %s %3d%s", prefix, rate, u"%"));
}

bool difficulty_waives_costs() {
  // With the variable at 0 the answer is no, and the difficulty record is not consulted.
  if (data::script_int("Difficulty") == 0) return false;
  return (info::current_difficulty().difficulty_flags() & kCostsWaivedBit) != 0;
}

// ---- Shared row parts -------------------------------------------------------------------------------

wstring_t skill_list_row_t::name() const { return categorized_text(skill_id); }

// The balloon text comes from the row's own skill and the range from the record passed in, so the
// two can differ. A null overlay leaves the range out, which the repositioning row uses to draw
// its own.
void skill_list_row_t::describe_skill(panel_list_t& requests, const info::skillinf_t* const overlay) const {
  if (balloon_viewer_t* const viewer = system->balloon_panel.get()) {
    const key_t shown = key();
    requests.push_back(add_skill_row(*viewer, skill_id, {shown.first, shown.second}, skill).owner);
  }
  if (!overlay) return;
  overlay_t range;
  push_token(requests, system->io->skill_range_overlay(&range, overlay)->token);
}

// ---- Skill list -------------------------------------------------------------------------------------

skill_menu_t::data_t::data_t(system_t& system, const std::int32_t skill_id)
    : skill_list_row_t(system, skill_id, info::skillinf_find(skill_id)),
      no_cost(difficulty_waives_costs() ? 1 : 0),
      opens_summon(skill && skill_id == kSummonSkill ? 1 : 0) {}

itemlike_data_t::key_t skill_menu_t::data_t::key() const {
  // Every skill with the bit returns the same key, so a shortcut made from one of them names the
  // group and follows whichever member is active later.
  if (skill && (skill->skill_flags5() & kGroupedSkillBit) != 0) return {kGroupedSkillKey, 0};
  return {skill_id, 0};
}

// A summon row only opens a list, so it can be chosen without asking whether the skill is usable
// at the moment.
bool skill_menu_t::data_t::is_choosable() const { return opens_summon || system->io->skill_usable(skill); }

io_t::result_id skill_menu_t::data_t::decide(itemlike_menu_t& menu, menu2::CMenu2Item&,
                                             const inputter::state_t& state, bool) const {
  if (opens_summon) {
    return open_child_list(menu, std::make_unique<summon2_menu_t::plugin_t>(*system, skill_id, skill), state);
  }
  // Compared by id alone, while opens_summon also needs the master record to have been found.
  if (skill_id == kSweetsSkill) {
    return open_child_list(menu, std::make_unique<food2sweets_menu_t::plugin_t>(*system, skill), state);
  }
  return system->io->act_skill(skill, completion_from(state));
}

wstring_t skill_menu_t::plugin_t::title() { return message_text(kSkillTitle); }
wstring_t skill_menu_t::plugin_t::caption() { return message_text(kCostCaption); }

// Fetched once per character and kept as long as the plug-in, so visible_rows and make_rows work
// from the same list. Skills gained or lost meanwhile do not appear until a new plug-in is made.
const std::vector<skill_row_t>& skill_menu_t::plugin_t::active_list() {
  const std::int32_t character = data::io_t::active_character();
  const auto kept = skill_lists.find(character);
  if (kept != skill_lists.end()) return kept->second;
  std::vector<skill_row_t> fetched;
  system->io->active_skills(&fetched);
  return skill_lists.emplace(character, std::move(fetched)).first->second;
}

std::int32_t skill_menu_t::plugin_t::visible_rows() {
  // The count is capped before the cast, and the clamp below caps it again because of the added
  // row. Three skills give 3 rows in the dungeon and 4 outside it.
  const auto rows = static_cast<std::int32_t>(std::min<std::size_t>(active_list().size(), kMostVisibleRows));
  const std::int32_t shown = rows + (in_dungeon() ? 0 : 1);
  // In the dungeon an empty list still shows its one empty row.
  return std::clamp(shown, 1, kMostVisibleRows);
}

void skill_menu_t::plugin_t::make_rows(list_widget_t& widget, itemlike_menu_t&) {
  for (const skill_row_t& entry : active_list()) {
    // A missing entry still makes a row, with id 0, so the number of rows matches the count
    // visible_rows starts from.
    const std::int32_t id = entry.entry ? entry.entry->skill_id() : 0;
    make_row_payload(widget, std::make_unique<data_t>(*system, id));
  }
}

// ---- Devil list -------------------------------------------------------------------------------------

bool devil_menu_t::data_t::is_choosable() const { return available != 0 && system->io->devil_usable(skill); }

io_t::result_id devil_menu_t::data_t::decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t& state,
                                             bool) const {
  // Shortcut rows for devil arts inherit this decision, so both lists start an art in the same
  // way.
  return system->io->act_devil(skill, completion_from(state));
}

wstring_t devil_menu_t::plugin_t::title() { return message_text(kDevilTitle); }
wstring_t devil_menu_t::plugin_t::caption() { return message_text(kCostCaption); }

void devil_menu_t::plugin_t::make_rows(list_widget_t& widget, itemlike_menu_t&) {
  std::vector<devil_row_t> rows;
  // Asked for again at each build, unlike the skill list, so the enabled flags are those of the
  // moment the rows are made.
  system->io->devil_rows(&rows);
  for (const devil_row_t& entry : rows) {
    const std::int32_t id = entry.entry ? entry.entry->skill_id() : 0;
    make_row_payload(widget, std::make_unique<data_t>(*system, id, entry.enabled));
  }
}

// ---- Repositioning list -----------------------------------------------------------------------------

bool repos_menu_t::data_t::is_choosable() const {
  return !data::valet_active_map(data::game_tables().valet_active).empty() && system->io->skill_usable(skill);
}

void repos_menu_t::data_t::describe_detail(panel_list_t& requests) const {
  // The balloon text is requested even for a row that cannot be chosen; the range below is drawn
  // only for one that can.
  describe_skill(requests, nullptr);
  if (!skill || !is_choosable()) return;
  // The range is that of the placement the skill makes: its attack and reach are the ally's.
  auto shown = std::make_shared<info::skillinf_t>(*skill);
  // The changes go to the private copy, so the shared master record stays as it was. Skills with
  // another effect type are drawn from an unchanged copy.
  if (shown->effect_type() == kAllyPlacementEffect) {
    shown->set_field<std::int32_t>(16, kAllyPlacementAttack);
    shown->set_field<std::int32_t>(12, shown->effect_value1());
  }
  overlay_t range;
  const token_t token = system->io->skill_range_overlay(&range, shown.get())->token;
  if (token) push_token(requests, make_shared_pair(token, shown));  // the copy lives as long as the range
}

io_t::result_id repos_menu_t::data_t::decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t& state,
                                             bool) const {
  return system->io->act_skill(skill, completion_from(state));
}

wstring_t repos_menu_t::plugin_t::title() { return message_text(kReposTitle); }

void repos_menu_t::plugin_t::make_rows(list_widget_t& widget, itemlike_menu_t&) {
  // The loop must go by reference: each row is given the address of its record, which would dangle
  // if it pointed to a loop copy. Every skill with the bit gets a row, even with no valets active;
  // is_choosable then disables it.
  for (const info::skillinf_t& record : master_table<info::skillinf_t>()) {
    if ((record.skill_flags4() & kRepositioningBit) == 0) continue;
    make_row_payload(widget, std::make_unique<data_t>(*system, record.id(), &record));
  }
}

}  // namespace tovrane::camp
