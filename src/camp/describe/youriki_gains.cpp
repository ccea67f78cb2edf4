// The youriki gain list.
#include "camp/describe/youriki_gains.h"

#include <algorithm>
#include <string>

#include "camp/describe/line_list.h"
#include "data/progress/valet_levels.h"
#include "data/progress/youriki.h"

namespace tovrane::camp {
namespace {

// Lists a valet's learning rows and tells for each whether it is reached, by comparing ids from
// rows_at: the set for the asked level and rank decides "reached", the set for the stored ones
// decides the mark. A reached row whose skill has the kListsTraits flag also gets the valet's
// passives in parentheses from trait_list. That call records the requirement ids it has dealt with
// in `covered`, which the main loop checks for the rows that follow. The order of the rows
// therefore affects the result.
constexpr std::uint32_t kInvertedRequirement = 0x04;  // `passive_flags`
constexpr std::uint8_t kListsTraits = 0x80;           // `skill_flags5`
constexpr std::int32_t kNotReachedText = 105;
constexpr std::int32_t kSeparatorText = 16;

bool inverted(const info::passiveinf_t& passive) { return (passive.passive_flags() & kInvertedRequirement) != 0; }

// What a trait row collects from the valet's passives.
struct trait_items_t {
  std::vector<std::int32_t> skills;
  std::vector<std::u16string> texts;
  // Names that began with '@', kept apart so that they are printed after the skills and the other
  // texts.
  std::vector<std::u16string> late_texts;
  bool empty() const { return skills.empty() && texts.empty() && late_texts.empty(); }
};

// Collects one passive; false when it gave nothing (its key is then not covered).
bool collect_trait(trait_items_t& items, const info::passiveinf_t& passive, const std::set<std::int32_t>& covered) {
  switch (passive.passive_kind()) {
    case 2:
      // A zero parameter adds no skill, yet the passive still counts as collected and its key
      // becomes covered.
      if (passive.param(0) != 0) items.skills.push_back(passive.param(0));
      return true;
    case 19:
      items.texts.emplace_back(text_view(message_text(333)));
      return true;
    case 21:
      items.texts.emplace_back(text_view(message_text(334)));
      return true;
    default: {
      const std::int32_t required = passive.gating_condition();
      // A requirement already covered is refused, so several passives with the same requirement
      // add its name once.
      if (required == 0 || covered.contains(required)) return false;
      const std::u16string name(text_view(category_variant(1, required, 3)));
      if (name.empty()) return false;
      if (name.front() == u'@') {
        items.late_texts.push_back(name.substr(1));
      } else {
        items.texts.push_back(name);
      }
      return true;
    }
  }
}

template <class T>
void sort_unique(std::vector<T>& values) {
  // std::unique drops only neighbouring duplicates, so the sort has to come first: 7, 3, 7 becomes
  // 3, 7.
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
}

// The traits of a trait row in parentheses; empty when the row collects nothing.
std::u16string trait_list(const data::valet_record_t& valet, std::span<const data::level_row_t> rows,
                          std::set<std::int32_t>& covered) {
  trait_items_t items;
  for (const info::passiveinf_t& passive : info::passiveinf_run(valet.master_id)) {
    if (row_hidden(rows, passive)) continue;
    // An inverted passive stores 0 instead of its requirement, so that id is not marked as covered
    // on its account.
    if (collect_trait(items, passive, covered)) covered.insert(inverted(passive) ? 0 : passive.gating_condition());
  }
  // Returns before the parentheses are opened, so a row without traits does not end in "()".
  if (items.empty()) return {};
  sort_unique(items.skills);
  sort_unique(items.texts);
  sort_unique(items.late_texts);
  const std::u16string separator(text_view(message_variant(kSeparatorText, 1)));
  std::u16string list = u"(";
  bool first = true;
  const auto append = [&](const std::u16string_view item) {
    if (!first) list += separator;
    list += item;
    first = false;
  };
  for (const std::int32_t skill : items.skills) append(text_view(categorized_text(skill)));
  for (const std::u16string& text : items.texts) append(text);
  for (const std::u16string& text : items.late_texts) append(text);
  return list + u")";
}

bool lists_traits(const std::int32_t id) {
  const info::skillinf_t* const skill = info::skillinf_find(id);
  return skill != nullptr && (skill->skill_flags5() & kListsTraits) != 0;
}

}  // namespace

std::set<std::int32_t> rows_at(const std::int32_t valet_id, const std::int32_t level, const std::int32_t rank) {
  std::set<std::int32_t> ids;
  // Rows with id 0 are left out, so such a row can never count as reached; repeated ids collapse
  // into one.
  for (const data::level_row_t& row : data::level_rows_in_range(valet_id, level, rank))
    if (row.id != 0) ids.insert(row.id);
  return ids;
}

bool row_hidden(const std::span<const data::level_row_t> rows, const info::passiveinf_t& passive) {
  const std::int32_t required = passive.gating_condition();
  if (required == 0) return false;
  // Only the first row with the id counts. If id 500 appears first at level 5 and again at level
  // 1, a plain requirement on 500 is still hidden.
  const auto found =
      std::find_if(rows.begin(), rows.end(), [required](const data::level_row_t& row) { return row.id == required; });
  if (inverted(passive)) return found != rows.end();
  return found == rows.end() || found->by_rank() || found->level > 1;
}

std::vector<youriki_gain_t> youriki_gain_list(const data::valet_record_t& valet, const std::int32_t level,
                                              const std::int32_t rank, const wstring_t& mark) {
  const std::int32_t id = valet.master_id;
  const std::int32_t limit = data::valet_youriki_rank_limit(id);
  const std::int32_t stored_rank = data::valet_youriki_rank(id);
  const std::set<std::int32_t> current = rows_at(id, valet.level.level, stored_rank);
  const std::set<std::int32_t> given = rows_at(id, level, rank);
  // Taken up to the maximum level and the rank limit, not the asked ones, so that rows still out
  // of reach are listed too.
  const std::vector<data::level_row_t> rows = data::level_rows_in_range(id, data::valet_max_level(), limit);
  std::set<std::int32_t> covered;
  std::vector<youriki_gain_t> gains;
  for (const data::level_row_t& row : rows) {
    // A covered row is skipped unless it is a rank row below rank 10: a covered id is dropped as a
    // level row or at rank 10, but kept at rank 3.
    if (covered.contains(row.id) && !(row.by_rank() && row.rank < 10)) continue;
    // The test is by id, so two rows with the same id are both reached once either is. An
    // unreached row leaves here without calling trait_list and so covers nothing.
    if (!given.contains(row.id)) {
      gains.push_back({0, row, message_text(kNotReachedText)});
      continue;
    }
    std::u16string text(text_view(categorized_text(row.id)));
    if (lists_traits(row.id)) text += trait_list(valet, rows, covered);
    // Inserted last but at the front, so the mark stands before the name and any trait list.
    if (!current.contains(row.id)) text.insert(0, text_view(mark));
    gains.push_back({1, row, to_text(text)});
  }
  return gains;
}

}  // namespace tovrane::camp
