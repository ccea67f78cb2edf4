/*
 * Compares two snapshots of a valet, one from before a change and one taken now, and turns what
 * rose or was cleared into the text of a notice. Message ids, the new level, bonus texts and new
 * skills are gathered first, and the text is put together once there is something to say. The
 * first snapshot must be taken before the data changes, since the second is read from the live
 * data when the report is made. The panel references pass to the closing callback, or are dropped
 * at once.
 */
#include "camp/describe/valet_change.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "battle/hud/boxes.h"
#include "camp/describe/line_list.h"
#include "camp/system/system.h"
#include "data/progress/skill_lists.h"
#include "data/progress/valet_table.h"
#include "data/progress/youriki.h"
#include "data/text/bt_text.h"
#include "tlib/text/string_format.h"

namespace tovrane::camp {

namespace {

constexpr std::int32_t kRankRoseText = 172;
constexpr std::int32_t kYoukonRoseText = 154;
constexpr std::int32_t kYoukonClearedText = 155;
constexpr std::int32_t kLevelRoseText = 171;
constexpr std::int32_t kNewLevelText = 173;
constexpr std::int32_t kYoukonBonusText = 174;
constexpr std::int32_t kNewSkillText = 175;
// A bonus text's key keeps the youkon value in one byte.
constexpr std::int32_t kHighestBonusValue = 255;

// Adds in 64 bits, so four large fields cannot overflow.
std::int64_t youkon_sum(const valet_snapshot& snapshot) {
  return std::accumulate(snapshot.youkon.begin(), snapshot.youkon.end(), std::int64_t{0});
}

// A total that falls but stays above zero gives no message: 10 to 4 adds nothing, 10 to 0 adds
// 155. Falls of rank or level are silent too.
std::vector<std::int32_t> change_message_ids(const valet_snapshot& before, const valet_snapshot& after) {
  std::vector<std::int32_t> ids;
  if (before.rank < after.rank) ids.push_back(kRankRoseText);
  const std::int64_t sum_before = youkon_sum(before), sum_after = youkon_sum(after);
  if (sum_before < sum_after) {
    ids.push_back(kYoukonRoseText);
  } else if (sum_before > 0 && sum_after == 0) {
    ids.push_back(kYoukonClearedText);
  }
  if (before.level < after.level) ids.push_back(kLevelRoseText);
  return ids;
}

void add_youkon_bonus_lines(std::vector<wstring_t>& lines, const valet_snapshot& before, const valet_snapshot& after) {
  for (std::int32_t i = 1; i <= 3; ++i) {
    // The value shares the key with the index, so a value above 255 would spill into the index
    // bits.
    const std::int32_t last = std::min(after.youkon[i], kHighestBonusValue);
    // Tries each value passed on the way: 3 before and 5 after looks up 4 and 5. A negative old
    // value counts as 0.
    for (std::int32_t v = std::max(before.youkon[i], 0) + 1; v <= last; ++v) {
      // Index 2 and value 5 give 0x10205, so the key is 0x2C010205.
      const std::int32_t key = 0x2C000000 | ((0x10000 | i * 256 | v) & 0xFFFFFF);
      if (bt_text_line_count(1, key) < 2) continue;
      const wstring_t bonus = category_variant(1, key, 1);
      if (text_view(bonus).empty()) continue;
      lines.push_back(message_with_text(kYoukonBonusText, bonus));
    }
  }
}

void add_new_skill_lines(std::vector<wstring_t>& lines, const valet_snapshot& before, const valet_snapshot& after) {
  for (const valet_skill_mark_t& skill : after.skills) {
    if (!skill.learned) continue;
    const bool known = std::any_of(before.skills.begin(), before.skills.end(), [&skill](const valet_skill_mark_t& old) {
      return old.learned && old.skill_id == skill.skill_id;
    });
    if (!known) lines.push_back(message_with_text(kNewSkillText, categorized_text(skill.skill_id)));
  }
}

// Moves the references out first, so the caller's vector no longer holds them if a destructor
// reaches back to it. The clear is there because a moved-from vector has no promised content.
void release_panels(std::vector<std::shared_ptr<void>>& panels) {
  std::vector<std::shared_ptr<void>> released = std::move(panels);
  panels.clear();
  released.clear();
}

}  // namespace

valet_snapshot take_valet_snapshot(const std::int32_t valet_id) {
  valet_snapshot snapshot;
  if (valet_id == 0 || data::valet_record(valet_id) == nullptr) return snapshot;
  snapshot.level = data::valet_level(valet_id);
  snapshot.rank = data::valet_youriki_rank(valet_id);
  for (const std::int32_t skill : data::valet_skill_set_builder(valet_id, snapshot.level, snapshot.rank))
    snapshot.skills.push_back({skill, true});
  snapshot.youkon = data::valet_data(valet_id).youkon;
  return snapshot;
}

std::optional<wstring_t> valet_change_text(const std::int32_t valet_id, const valet_snapshot& before) {
  const valet_snapshot after = take_valet_snapshot(valet_id);
  const std::vector<std::int32_t> ids = change_message_ids(before, after);
  std::vector<wstring_t> extra;
  if (before.level < after.level) {
    const wstring_t pattern = message_text(kNewLevelText);
    if (!pattern.empty()) extra.push_back(format_text(pattern.c_str(), "i", after.level));
  }
  add_youkon_bonus_lines(extra, before, after);
  add_new_skill_lines(extra, before, after);
  if (ids.empty() && extra.empty()) return std::nullopt;
  const wstring_t name = categorized_text(valet_id);
  std::u16string text;
  for (const std::int32_t id : ids) {
    text += text_view(message_with_text(id, name));
    text += u"\n";
  }
  if (!ids.empty() && !extra.empty()) text += u"\n";
  for (const wstring_t& line : extra) {
    text += text_view(line);
    text += u"\n";
  }
  return to_text(text);
}

std::weak_ptr<Interface::notice_msgbox_t> report_valet_change(valet_change& change, const float placement,
                                                              system_t& system, std::function<void()> completion) {
  const std::optional<wstring_t> text = valet_change_text(change.valet_id, change.before);
  if (!text) {
    release_panels(change.panels);
    if (completion) completion();
    return {};
  }
  if (change.panels.empty()) return Interface::show_notice(system, *text, std::move(completion), placement);
  // std::function needs a copyable closure. The shared holder lets its copies refer to one vector,
  // so releasing through one copy empties it for the others.
  auto panels = std::make_shared<std::vector<std::shared_ptr<void>>>(std::move(change.panels));
  change.panels.clear();
  std::function<void()> closing = [panels, completion = std::move(completion)] {
    // The panels go before the completion runs, as on the path without text.
    release_panels(*panels);
    if (completion) completion();
  };
  return Interface::show_notice(system, *text, std::move(closing), placement);
}

}  // namespace tovrane::camp
