// The deaths an action causes: the records the action builder stages (the subjects that die,
// then the units of their pile records not yet counted, the user last), and the log line of a
// death that is not the player's.
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>

#include "battle/act/action/action_build.h"
#include "data/text/bt_text.h"
#include "data/text/bt_text_markup.h"

namespace tovrane::battle::act {

namespace {

// The death lines are log messages (category 2), beside the turn end's fall lines: the interface
// texts (category 0) use these ids for the camp's labels.
constexpr std::int32_t death_text_category = 2;
constexpr std::int32_t felled_text = 112;
constexpr std::int32_t felled_by_text = 249;
constexpr std::int32_t destroyed_text = 111;
constexpr std::int32_t broken_kind_text = 146;

death_record_t view_death(unit_t& view, const bool repeat) {
  death_record_t record;
  record.view = &view;
  record.unit = view.unit;
  record.kind = view.kind;
  record.master_record = view.master_record;
  record.area = view.area_after;
  record.display = view.display;
  record.doa = view.doa;
  record.dead_value = view.dead_value;
  record.dead_reason = view.dead_reason;
  record.repeat = repeat;
  return record;
}

death_record_t pile_death(const pile_record_t& pile) {
  death_record_t record;
  record.unit = pile.unit;
  record.kind = pile.kind;
  record.master_record = pile.master_record;
  record.area = pile.area_after;
  record.display = pile.display;
  record.doa = pile.doa;
  record.dead_value = pile.dead_value;
  record.dead_reason = dead_reason_kill;
  record.repeat = true;
  return record;
}

// The subject's pile records in order: its own, then those of its chain's entries.
std::vector<const pile_record_t*> pile_records(const subject_t& subject) {
  std::vector<const pile_record_t*> records;
  if (subject.pile) records.push_back(subject.pile.get());
  std::unordered_set<const pileup_t*> seen;
  for (const pileup_t* entry = subject.chain.get(); entry != nullptr && seen.insert(entry).second;
       entry = entry->chain.get())
    if (entry->pile) records.push_back(entry->pile.get());
  return records;
}

wstring_t to_wide(const bt_message_t& message) {
  return wstring_t(message.text.c_str(), static_cast<int>(message.text.size()));
}

// The unit whose name a "felled by" line names beside the dead unit: the user, or for the user's
// own death its first subject.
const pre_unit_t* second_party(const death_record_t& record, const action_t& action) {
  if (record.unit != action.user.unit) return &action.user;
  return action.subjects.empty() ? nullptr : &action.subjects.front();
}

}  // namespace

std::u16string battle_text(const std::int32_t category, const std::int32_t id) {
  const wstring_t& text = bt_text_wide(find_bt_text(category, id));
  const int length = text.length();
  return strip_presentation_tags(std::u16string_view(text.c_str(), static_cast<std::size_t>(std::max(length, 0))));
}

void collect_deaths(action_t& action) {
  action.deaths.clear();
  std::set<gameid::UNIT_ID> dead;
  const bool user_dies = action.user.doa != doa_alive;
  if (user_dies) dead.insert(action.user.unit);
  for (subject_t& subject : action.subjects) {
    if (subject.doa == doa_alive && !(subject.dead_reason > 0)) continue;
    const bool repeat = dead.contains(subject.unit) || subject.pile || subject.chain;
    action.deaths.push_back(view_death(subject, repeat));
    dead.insert(subject.unit);
  }
  for (const subject_t& subject : action.subjects) {
    for (const pile_record_t* pile : pile_records(subject)) {
      if (pile->doa == doa_alive || dead.contains(pile->unit)) continue;
      action.deaths.push_back(pile_death(*pile));
      dead.insert(pile->unit);
    }
  }
  if (user_dies) {
    death_record_t record = view_death(action.user, false);
    record.shared = action.user.condition_source;
    action.deaths.push_back(std::move(record));
  }
}

wstring_t death_message(const death_record_t& record, const action_t& action) {
  if (unit_record_bit(record.master_record, 0x46, 0x02)) {
    bt_message_t message{battle_text(death_text_category, broken_kind_text), 0};
    return to_wide(message.colored_categorized_text(record.kind, bt_colour_unit));
  }
  const std::int32_t id = record.dead_value == 2 ? felled_by_text : record.dead_value > 2 ? destroyed_text : felled_text;
  bt_message_t message{battle_text(death_text_category, id), 0};
  message.colored_categorized_text(record.kind, bt_colour_unit);
  if (id == felled_by_text) {
    const pre_unit_t* other = second_party(record, action);
    if (other != nullptr) {
      const WCHAR* colour = (other->display & 0x01u) != 0 ? bt_colour_party_unit : bt_colour_unit;
      message.format_bt_text_name(bt_tag_str, colour + battle_text(1, other->kind) + u"[]");
    }
  }
  return to_wide(message);
}

}  // namespace tovrane::battle::act
