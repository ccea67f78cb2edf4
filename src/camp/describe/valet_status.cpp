// The valet status panel.
#include "camp/describe/valet_status.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "camp/describe/effect_marks.h"
#include "camp/describe/item_description.h"
#include "camp/describe/line_list.h"
#include "camp/describe/youriki_gains.h"
#include "camp/menu/buildup_flags.h"
#include "camp/system/system.h"
#include "data/bridge/io_interface.h"
#include "data/config/bt_config.h"
#include "data/info/floor_records.h"
#include "data/progress/build_up.h"
#include "data/progress/valet_growth.h"
#include "data/progress/valet_levels.h"
#include "data/progress/youriki.h"
#include "gui/widget/font_text.h"
#include "platform/kernel/strings.h"
#include "tlib/rounding.h"
#include "tlib/tagged/fld_table.h"

namespace tovrane::camp {
namespace {

constexpr D3DCOLOR kStatusLabelColour = 0xff3f7f3f;
constexpr D3DCOLOR kStatusRiseColour = 0xff3f7fff;
constexpr D3DCOLOR kStatusFallColour = 0xffff3f3f;
constexpr D3DCOLOR kGradeRoseColour = 0xff6ab5ff;
constexpr std::int32_t kResistanceFont = 0x2400002e;
constexpr std::int32_t kResistConditionKind = 3;
constexpr std::int32_t kResistSourceKind = 5;
constexpr std::int32_t kStatusTraitKind = 138;
constexpr std::uint8_t kListedCondition = 0x01;  // `condition_flags0`
constexpr std::uint8_t kNoExperienceShown = 0x40;  // `difficulty_flags`
constexpr std::int32_t kStatusPointLimitEntry = 188;
constexpr std::int32_t kStatusRankCountEntry = 198;
constexpr float kValetUnderlineThickness = 2.5f;

wstring_t status_label(const std::int32_t text_id) {
  std::u16string text(text_view(colour_markup(kStatusLabelColour)));
  text += text_view(message_text(text_id));
  return to_text(text);
}
// An empty mark adds nothing, so unchanged values can go through the same call as coloured ones.
wstring_t status_marked(const wstring_t& mark, const std::u16string_view text) {
  return to_text(std::u16string(text_view(mark)) + std::u16string(text));
}
std::u16string status_decimal(const std::int64_t value) { return platform::Utf8ToUtf16(std::to_string(value)); }
// The value as "%2d" writes it.
std::u16string status_padded2(const std::int32_t value) {
  std::u16string text = status_decimal(value);
  if (text.size() < 2) text.insert(0, 2 - text.size(), u' ');
  return text;
}
// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const wstring_t& rise_mark() {
  static const wstring_t mark = colour_markup(kStatusRiseColour);
  return mark;
}
const wstring_t& fall_mark() {
  static const wstring_t mark = colour_markup(kStatusFallColour);
  return mark;
}
// The first argument is the value before, the second the one after; swapping them swaps the
// colours. Equal values give an empty mark.
wstring_t change_mark(const std::int32_t now, const std::int32_t then) {
  if (then > now) return rise_mark();
  if (then < now) return fall_mark();
  return {};
}

// The valet's point fields for the time of one computation; put back when the scope ends.
class point_fields_scope {
 public:
  // Keeps a copy of the four fields. Trial values reach the stat computation through the live
  // record, not through a parameter, so they have to be written there for a moment. The record
  // must stay in place while the scope is open. With no record the scope does nothing and `fields`
  // answers null.
  explicit point_fields_scope(const std::int32_t id) : record_(data::valet_record_mut(id)) {
    if (record_ != nullptr) saved_ = record_->youkon;
  }
  ~point_fields_scope() {
    if (record_ != nullptr) record_->youkon = saved_;
  }
  point_fields_scope(const point_fields_scope&) = delete;
  point_fields_scope& operator=(const point_fields_scope&) = delete;
  std::array<std::int32_t, 4>* fields() { return record_ != nullptr ? &record_->youkon : nullptr; }

 private:
  data::valet_record_t* record_;
  std::array<std::int32_t, 4> saved_{};
};

// The balloon's font for the time of one block of texts.
class pushed_font {
 public:
  // The destructor pops whichever font is last, so these scopes must nest, and a font pushed in
  // between must be popped before the scope ends.
  pushed_font(balloon_viewer_t& viewer, balloon_viewer_t::font_ptr font) : viewer_(viewer) {
    viewer_.fonts.push_back(std::move(font));
  }
  ~pushed_font() { viewer_.fonts.pop_back(); }
  pushed_font(const pushed_font&) = delete;
  pushed_font& operator=(const pushed_font&) = delete;

 private:
  balloon_viewer_t& viewer_;
};

// Walks back from the newest entry and removes expired ones from the shared list. The first live
// flag decides, even when it is false; older ones are not asked.
bool newest_buildup_flag() {
  std::vector<std::weak_ptr<bool>>& flags = buildup_flag_list();
  while (!flags.empty()) {
    if (const std::shared_ptr<bool> flag = flags.back().lock()) return *flag;
    flags.pop_back();
  }
  return false;
}

// Field 0 is not part of the total. Starting in 64 bits keeps the additions from overflowing
// before the clamp.
std::int32_t sum_of_points(const std::array<std::int32_t, 4>& fields) {
  return clamp_to_int32(std::int64_t{fields[1]} + fields[2] + fields[3]);
}

// Builds one panel; the steps share the valet and the derived values.
class valet_status_builder {
 public:
  // Keeps references to the viewer, the arguments and the services, so a builder must not outlive
  // the objects it was given.
  valet_status_builder(balloon_viewer_t& viewer, const std::int32_t shown_level, const valet_status_args_t& args,
                       const valet_status_services_t& services)
      : viewer_(viewer), shown_(shown_level), args_(args), services_(services), id_(args.valet_id) {}

  valet_status_t build();

 private:
  // Has no null check, so it may be used only after `build` has found the record.
  const data::valet_record_t& valet() const { return *data::valet_record(id_); }
  std::array<double, 4> stats_at(std::int32_t level, std::int32_t rank) const;
  void add_name();
  void add_resistances();
  void add_resistance_pair(double x, std::int32_t row, const wstring_t& name, const resistance_t& now,
                           const resistance_t& then);
  void add_traits();
  void add_points();
  void add_youriki();
  void add_level_block();
  void add_stats();
  void add_stat_changes(const std::array<double, 4>& now);
  void add_gains();
  // Unsplit texts starting at, or ending at, the column.
  void left(std::int32_t row, const wstring_t& text, double column) {
    viewer_.add_text_left(handle_, row, text, false, 0, column);
  }
  void right(std::int32_t row, const wstring_t& text, double column) {
    viewer_.add_text_right(handle_, row, text, false, column);
  }

  balloon_viewer_t& viewer_;
  const std::int32_t shown_;
  const valet_status_args_t& args_;
  const valet_status_services_t& services_;
  const std::int32_t id_;
  balloon_viewer_t::entry_handle handle_;
  // Stays null when the id has no unit record. `stats_at` dereferences it, so the stat steps must
  // not run then.
  const info::unitinf_t* unit_ = nullptr;
  // False makes the stats show a fixed text in place of numbers and leaves out the column of new
  // values.
  bool visible_ = true;
  std::int32_t stored_level_ = 0;
  std::int32_t new_level_ = 0;  // L'
  std::int32_t rank_ = 0;       // Y
  std::int32_t new_rank_ = 0;   // Y'
  // The passives now and those after the tried change. The resistances compare the two lists; the
  // traits use the first.
  std::vector<const info::passiveinf_t*> passives_, new_passives_;
};

// Takes the points from the record as it stands at the call, so a `point_fields_scope` around it
// changes the result. A stats function in the services replaces the data layer's own.
std::array<double, 4> valet_status_builder::stats_at(const std::int32_t level, const std::int32_t rank) const {
  const std::vector<data::level_row_t> rows = data::level_rows_in_range(id_, level, rank);
  return services_.stats ? services_.stats(rows, *unit_, level) : data::valet_stats(rows, *unit_, level);
}

valet_status_t valet_status_builder::build() {
  const data::valet_record_t* const record = id_ != 0 ? data::valet_record(id_) : nullptr;
  const bool figure = args_.show_figure != 0 && services_.figure;
  // With no record there is no entry to draw into. The figure is still made if it was asked for,
  // and the handle stays empty.
  if (record == nullptr) return {{}, figure ? services_.figure(id_) : nullptr};
  handle_ = viewer_.new_entry();
  io_t* const io = viewer_.owner().io_view;
  visible_ = io == nullptr || io->stats_visible();
  unit_ = info::unitinf_find(id_);
  stored_level_ = record->level.level;
  // With the switch on, the preview starts from `valet_level_of` instead of the stored level, and
  // without it `level_change` is ignored. The sum is made in 64 bits and then clamped.
  const std::int32_t level = args_.level_switch ? data::valet_level_of(*record) : stored_level_;
  const std::int32_t change = args_.level_switch ? args_.level_change : 0;
  new_level_ = clamp_to_int32(std::int64_t{level} + change);
  rank_ = data::valet_youriki_rank(id_);
  new_rank_ = args_.youriki.on ? clamp_to_int32(std::int64_t{rank_} + args_.youriki.rank_change) : rank_;
  if (unit_ != nullptr) {
    // The passives use `valet_level` as their base, not the level chosen above, and add the same
    // change to it. Both lists thus differ by the tried change alone.
    const std::int32_t current = data::valet_level(id_);
    passives_ = valet_passives_at(*record, current, rank_);
    new_passives_ = valet_passives_at(*record, clamp_to_int32(std::int64_t{current} + change), new_rank_);
  } else {
    // Without a unit record the passives come straight from the table and serve as both lists, so
    // no resistance is shown as changed.
    for (const info::passiveinf_t& passive : info::passiveinf_run(id_)) passives_.push_back(&passive);
    new_passives_ = passives_;
  }
  // The steps read the fields set above, so they must come after them. Each places its texts by
  // fixed row and column, and the stats are left out when there is no unit record.
  add_name();
  add_resistances();
  add_traits();
  add_points();
  add_youriki();
  add_level_block();
  if (unit_ != nullptr) add_stats();
  add_gains();
  if (!figure) return {handle_, handle_.owner};
  struct kept_pair {
    // Members are destroyed in reverse order, so the figure reference is given up before the
    // entry's owner.
    std::shared_ptr<int> owner;
    std::shared_ptr<void> figure;
  };
  return {handle_, std::make_shared<kept_pair>(kept_pair{handle_.owner, services_.figure(id_)})};
}

void valet_status_builder::add_name() {
  left(1, categorized_text(id_), 0.0);
  if (args_.shortcut != nullptr) viewer_.add_text_left(handle_, 1, shortcut_mark(*args_.shortcut), true, 0, 30.0);
}

void valet_status_builder::add_resistance_pair(const double x, const std::int32_t row, const wstring_t& name,
                                               const resistance_t& now, const resistance_t& then) {
  // The earlier state comes from `now` and the later one from `then`. A better grade gets its own
  // colour; a worse or equal one keeps the colour of the later grade. A rate going from 0.2 to 0.5
  // stays in grade 1 and is not highlighted, while 0.5 to 0.8 reaches grade 2 and is.
  const resistance_grade_t before = resistance_grade(now.up, now.down);
  const resistance_grade_t after = resistance_grade(then.up, then.down);
  const D3DCOLOR colour = before.grade < after.grade ? kGradeRoseColour : after.colour;
  left(row, status_marked(colour_markup(kStatusLabelColour), text_view(name)), x);
  left(row, status_marked(colour_markup(colour), text_view(message_text(after.text_id))), x + 2.05);
}

void valet_status_builder::add_resistances() {
  resistance_map conditions, sources, new_conditions, new_sources;
  collect_resistances(conditions, sources, passives_);
  collect_resistances(new_conditions, new_sources, new_passives_);
  const bool compact = shown_ == -1;
  // The compact layout moves the block one row down and to the left side; the column moves the
  // label and the pairs together.
  const std::int32_t row = compact ? 18 : 17;
  const double column = compact ? 2.0 : 18.0;
  // The font stays pushed until the method returns, so the label and the pairs share it.
  const pushed_font font(viewer_, widget::make_user_icon(kResistanceFont));
  left(row, status_label(208), column);
  double x = column + 0.25;
  for (const info::conditioninf_t& condition : master_table<info::conditioninf_t>()) {
    if ((condition.condition_flags0() & kListedCondition) == 0) continue;
    // The step comes before the drawing, so the first pair stands at 23.5 in the normal layout: 18
    // + 0.25 + 5.25. A listed condition without a name still uses up its place, while an unlisted
    // one takes none.
    x += 5.25;
    const wstring_t name = category_variant(1, condition.id(), 2);
    // Indexing the maps adds a zero entry for a condition that no passive touches, which gives it
    // the neutral grade.
    if (!name.empty()) add_resistance_pair(x, row, name, conditions[condition.id()], new_conditions[condition.id()]);
  }
  // Widens the gap between the conditions and the three sources, whose keys are 0 to 2.
  x += 1.05;
  for (std::int32_t i = 0; i < 3; ++i) {
    x += 5.25;
    const wstring_t name = category_text(3, i);
    if (!name.empty()) add_resistance_pair(x, row, name, sources[i], new_sources[i]);
  }
}

void valet_status_builder::add_traits() {
  std::u16string traits;
  // Uses the current passives, so traits that a tried level or rank would bring are not shown.
  // Each text gets a space in front, and the joined line ends at a fixed column.
  for (const info::passiveinf_t* const passive : passives_) {
    if (passive->passive_kind() != kStatusTraitKind) continue;
    traits += u' ';
    traits += text_view(message_text(passive->param(0)));
  }
  if (!traits.empty()) right(17, to_text(traits), 89.0);
}

void valet_status_builder::add_points() {
  left(1, message_text(150), 75.0);
  left(1, status_label(149), 77.0);
  const point_preview_t& preview = args_.points;
  // With `hide` set the total starts at 0 and shows just the tried changes, without a colour.
  const std::int32_t base = preview.hide ? 0 : sum_of_points(valet().youkon);
  std::int32_t sum = base;
  wstring_t mark;
  if (preview.changes != nullptr) {
    // Kept in 64 bits and not clamped, so its sign is exact for the colour chosen below.
    const std::int64_t changed = std::int64_t{(*preview.changes)[1]} + (*preview.changes)[2] + (*preview.changes)[3];
    sum = clamp_to_int32(base + changed);
    if (!preview.hide) {
      // The sign of `moved` decides the colour; the total change counts only when `moved` is 0. A
      // total of +3 with `moved` at -1 gets the fall colour, and with `moved` at 0 the rise
      // colour. If both are 0 the number stays unmarked.
      const bool rises = changed != 0 ? (preview.moved > 0 || (preview.moved == 0 && changed > 0)) : preview.moved > 0;
      if (rises) {
        mark = rise_mark();
      } else if (changed != 0 || preview.moved < 0) {
        mark = fall_mark();
      }
    }
  }
  const std::int32_t limit = btconfig_int(kStatusPointLimitEntry, 50);
  right(1, status_marked(mark, status_decimal(sum) + u"[] / " + status_padded2(limit)), 89.0);
  if (args_.underline == 2) viewer_.add_under_line(handle_, 1, kValetUnderlineThickness, 75.0, 89.0);
}

void valet_status_builder::add_youriki() {
  const std::int64_t next = std::int64_t{rank_} + 1;
  const std::int32_t ranks = btconfig_int(kStatusRankCountEntry, 0);
  // Holds the next rank between 0 and the configured count, so a valet at the top keeps the cost
  // of the last rank: with 9 ranks, rank 9 asks for 9 and not 10. The rank before the preview is
  // used, so trying a purchase does not change the cost shown.
  const std::int32_t rank = next < 0 ? 0 : (ranks < next ? ranks : static_cast<std::int32_t>(next));
  std::int32_t points = data::valet_youriki(id_);
  wstring_t mark;
  if (args_.youriki.on) {
    // `point_change` is what the purchase costs, so it is taken away: 100 points with a change of
    // 30 show 70 in the fall colour. A negative change gives points back and gets the rise colour.
    points = clamp_to_int32(std::int64_t{points} - args_.youriki.point_change);
    mark = args_.youriki.point_change < 0 ? rise_mark() : args_.youriki.point_change > 0 ? fall_mark() : wstring_t();
  }
  left(1, status_label(163), 57.0);
  // The float literal widened to double is not the same number as the double 66.9.
  right(1, status_marked(mark, status_decimal(points) + u"[] /"), static_cast<double>(66.9f));
  right(1, to_text(status_decimal(data::youriki_for_rank(rank))), 71.0);
  if (args_.underline == 3) viewer_.add_under_line(handle_, 1, kValetUnderlineThickness, 57.0, 71.0);
}

void valet_status_builder::add_level_block() {
  left(5, status_label(201), 2.0);
  // Zero and the negative layout values fall back to the stored level.
  right(5, to_text(status_decimal(shown_ > 0 ? shown_ : stored_level_)), 15.0);
  // Row of the last level drawn. The lines below are placed from it, so they move up by four rows
  // when the compact layout leaves out the second level.
  std::int32_t last = 5;
  if (shown_ != -1) {
    left(9, status_label(202), 4.0);
    right(9, to_text(status_decimal(data::valet_level_of(valet()))), 15.0);
    last = 9;
  }
  const std::int32_t level = args_.level_switch ? data::valet_level_of(valet()) : stored_level_;
  if (args_.level_switch) {
    // A preview that ends on the same level draws nothing here. From level 20, a change of 3
    // writes 23 in the rise colour, on row 13 in the normal layout and row 9 in the compact one.
    if (new_level_ != level) {
      const wstring_t mark = new_level_ < level ? fall_mark() : rise_mark();
      left(last + 4, status_marked(mark, text_view(message_text(4))), 3.0);
      right(last + 4, status_marked(mark, status_decimal(new_level_)), 15.0);
    }
  } else {
    left(last + 4, status_label(203), 2.0);
    // The difficulty can hide the remaining experience; the label stays and the number becomes 0.
    const bool hidden = (info::current_difficulty().difficulty_flags() & kNoExperienceShown) != 0;
    right(last + 8, to_text(status_decimal(hidden ? 0 : data::valet_remaining_exp(id_))), 15.0);
  }
  if (args_.underline == 1) viewer_.add_under_line(handle_, last, kValetUnderlineThickness, 2.0, 15.0);
}

void valet_status_builder::add_stats() {
  std::array<double, 4> now{};
  if (args_.points.hide) {
    // The fields are zero just for this computation. The scope closes before anything is drawn, so
    // the later steps see the valet's own points again.
    point_fields_scope points(id_);
    if (std::array<std::int32_t, 4>* const fields = points.fields()) fields->fill(0);
    now = stats_at(stored_level_, rank_);
  } else {
    now = stats_at(stored_level_, rank_);
  }
  // The first stat is shown as at least 1. Raising it here also gives the comparison in
  // `add_stat_changes` the raised value.
  now[0] = std::max(now[0], 1.0);
  // The four stats stand on rows 1, 5, 9 and 13, with label texts 204 to 207.
  for (std::int32_t i = 0; i < 4; ++i) {
    left(4 * i + 1, status_label(204 + i), 18.0);
    const double stat = now[static_cast<std::size_t>(i)];
    const wstring_t value = visible_ ? to_text(status_decimal(saturate_to_int32(stat))) : message_text(17);
    right(4 * i + 1, value, 27.0);
  }
  // `new_level_` can differ from the stored level even with a change of 0, because the switch
  // makes it start from `valet_level_of`. The column of new values then appears as well.
  if (visible_ && (new_level_ != stored_level_ || args_.points.changes != nullptr || new_rank_ != rank_))
    add_stat_changes(now);
}

void valet_status_builder::add_stat_changes(const std::array<double, 4>& now) {
  const point_preview_t& preview = args_.points;
  std::array<double, 4> after{};
  std::array<wstring_t, 4> marks;
  bool compared = false;
  if (preview.changes != nullptr && sum_of_points(*preview.changes) != 0) {
    // Stays open for both computations below, since the second one edits the fields the first one
    // filled. The record is restored when this branch ends.
    point_fields_scope points(id_);
    std::array<std::int32_t, 4>* const fields = points.fields();
    for (std::size_t i = 0; i < 4; ++i)
      (*fields)[i] = clamp_to_int32(std::int64_t{(*fields)[i]} + (*preview.changes)[i]);
    after = stats_at(new_level_, new_rank_);
    // Takes the amount being moved back out and computes again, so the colours show the effect of
    // that move and not of the whole preview. With 10 points, a change of 5 and 1 moved, the
    // numbers are those for 15 points and the colours compare 14 with 15.
    if (preview.index >= 1 && preview.index <= 3) {
      auto& moved = (*fields)[static_cast<std::size_t>(preview.index)];
      moved = clamp_to_int32(std::int64_t{moved} - preview.moved);
      const std::array<double, 4> comparison = stats_at(new_level_, new_rank_);
      for (std::size_t i = 0; i < 4; ++i)
        marks[i] = change_mark(saturate_to_int32(comparison[i]), saturate_to_int32(after[i]));
      compared = true;
    }
  } else {
    after = stats_at(new_level_, new_rank_);
  }
  after[0] = std::max(after[0], 1.0);
  for (std::size_t i = 0; i < 4; ++i) {
    // Without a single move to compare, the colours are measured against the current stats. The
    // comparison uses whole numbers as they are shown, so a change too small to alter the number
    // gets no colour.
    if (!compared) marks[i] = change_mark(saturate_to_int32(now[i]), saturate_to_int32(after[i]));
    const auto row = static_cast<std::int32_t>(4 * i + 1);
    left(row, status_marked(marks[i], text_view(message_text(4))), 27.5);
    right(row, status_marked(marks[i], status_decimal(saturate_to_int32(after[i]))), 34.0);
  }
}

void valet_status_builder::add_gains() {
  std::vector<youriki_gain_t> gains;
  {
    // Needed just while the list is built; the gains hold finished texts by the time the scope
    // closes.
    const data::best_exp_scope standing(id_, false);
    gains = youriki_gain_list(valet(), args_.level_switch ? new_level_ : stored_level_, new_rank_, rise_mark());
  }
  std::int32_t k = 0;
  for (const youriki_gain_t& gain : gains) {
    // Gains by rank 1 to 9 stand beside their rank, so rank 3 goes to row 13. They skip the
    // counter and leave no hole in the grid below. Other ranks go into the grid.
    if (gain.row.by_rank() && gain.row.rank >= 1 && gain.row.rank <= 9) {
      left(4 * gain.row.rank + 1, gain.text, 69.5);
      continue;
    }
    // The first gain has row 5 to itself; the rest fill two columns per row. Counter 1 goes to row
    // 9 at 35.5, 2 to row 9 at 52.5 and 3 to row 13 at 35.5.
    if (k == 0) {
      left(5, gain.text, 35.5);
    } else {
      left(4 * ((k - 1) / 2) + 9, gain.text, 35.5 + 17.0 * ((k - 1) % 2));
    }
    ++k;
  }
}

}  // namespace

std::vector<const info::passiveinf_t*> valet_passives_at(const data::valet_record_t& valet, const std::int32_t level,
                                                         const std::int32_t rank) {
  std::vector<const info::passiveinf_t*> passives;
  const info::unitinf_t* const unit = info::unitinf_find(valet.master_id);
  if (unit == nullptr) return passives;
  const std::vector<data::level_row_t> rows = data::level_rows_in_range(valet.master_id, level, rank);
  for (const auto& [record, count] : data::valet_passive_set(rows, *unit)) passives.push_back(record);
  return passives;
}

void collect_resistances(resistance_map& conditions, resistance_map& sources,
                         const std::span<const info::passiveinf_t* const> passives) {
  for (const info::passiveinf_t* const passive : passives) {
    const std::int32_t kind = passive->passive_kind();
    if (kind != kResistConditionKind && kind != kResistSourceKind) continue;
    // Rates are not added up: 0.3 and 0.5 for one key give 0.5. The entry is made even when the
    // rate is 0.
    resistance_t& best = (kind == kResistConditionKind ? conditions : sources)[passive->param(0)];
    const float rate = passive->rate(1);
    if (rate > 0.0f) best.up = std::max(best.up, rate);
    if (rate < 0.0f) best.down = std::min(best.down, rate);
  }
}

// The rise is tested first, so any rise of at least 1 hides a fall: 0.1 up with -0.9 down is grade
// 1. The fall is turned positive, so -0.3 becomes about 30 and gives grade -1. There is no
// separate step for a complete fall.
resistance_grade_t resistance_grade(const float up, const float down) {
  const std::int32_t rise = saturate_to_int32(static_cast<double>(up) * 100.0 + 0.5);
  const std::int32_t fall = saturate_to_int32(0.5 - static_cast<double>(down) * 100.0);
  if (rise >= 100) return {3, 0xff000000, 259};
  if (rise >= 80) return {2, 0xff0000f0, 260};
  if (rise >= 1) return {1, 0xff0090f0, 261};
  if (fall >= 80) return {-2, 0xfff09000, 263};
  if (fall >= 1) return {-1, 0xfff00000, 262};
  return {0, 0xffa0a0a0, 264};
}

valet_status_t valet_status_panel(balloon_viewer_t& viewer, const valet_status_args_t& args,
                                  const valet_status_services_t& services) {
  io_t* const io = viewer.owner().io_view;
  // The flag is asked last because the question also trims the shared list; inside the dungeon, or
  // without an io view, the list is left alone.
  if (io != nullptr && !io->in_dungeon() && newest_buildup_flag()) {
    const data::valet_record_t* const record = data::valet_record(args.valet_id);
    const std::int32_t shown = record != nullptr ? record->level.level : 0;
    // Must stay alive during the build, which reads the valet's level and experience. The return
    // value is complete before the scope ends.
    const data::best_exp_scope standing(args.valet_id, false);
    return build_valet_status(viewer, shown, args, services);
  }
  return build_valet_status(viewer, -2, args, services);
}

valet_status_t build_valet_status(balloon_viewer_t& viewer, const std::int32_t shown_level,
                                  const valet_status_args_t& args, const valet_status_services_t& services) {
  return valet_status_builder(viewer, shown_level, args, services).build();
}

valet_status_t valet_status_of(balloon_viewer_t& viewer, const std::int32_t valet_id, const std::int32_t show_figure,
                               const valet_figure_maker& figure) {
  return valet_status_full_preview(viewer, valet_id, 0, 0, show_figure, {}, {}, 0, figure);
}

valet_status_t valet_status_with_shortcut(balloon_viewer_t& viewer, const std::int32_t valet_id,
                                          const data::shortcut_pair_t* const shortcut, const std::int32_t show_figure,
                                          const valet_figure_maker& figure) {
  valet_status_args_t args;
  args.valet_id = valet_id;
  args.shortcut = shortcut;
  args.show_figure = show_figure;
  return valet_status_panel(viewer, args, {figure, {}});
}

valet_status_t valet_status_underlined(balloon_viewer_t& viewer, const std::int32_t valet_id,
                                       const std::int32_t show_figure, const std::int32_t underline,
                                       const valet_figure_maker& figure) {
  return valet_status_full_preview(viewer, valet_id, 0, 0, show_figure, {}, {}, underline, figure);
}

valet_status_t valet_status_level_preview(balloon_viewer_t& viewer, const std::int32_t valet_id,
                                          const std::int32_t level_change, const std::int32_t show_figure,
                                          const std::int32_t underline, const valet_figure_maker& figure) {
  // The switch is on even for a change of 0, so the panel leaves out the remaining experience and
  // writes a new level only if it differs.
  return valet_status_full_preview(viewer, valet_id, level_change, 1, show_figure, {}, {}, underline, figure);
}

valet_status_t valet_status_point_preview(balloon_viewer_t& viewer, const std::int32_t valet_id,
                                          const std::int32_t show_figure, const point_preview_t& points,
                                          const std::int32_t underline, const valet_figure_maker& figure) {
  // The preview is copied, but its `changes` still points to the caller's array, which must live
  // until the panel is built.
  return valet_status_full_preview(viewer, valet_id, 0, 0, show_figure, points, {}, underline, figure);
}

valet_status_t valet_status_youriki_preview(balloon_viewer_t& viewer, const std::int32_t valet_id,
                                            const std::int32_t show_figure, const youriki_preview_t& youriki,
                                            const std::int32_t underline, const valet_figure_maker& figure) {
  // The preview takes effect only when its `on` field is set; otherwise both of its changes are
  // ignored.
  return valet_status_full_preview(viewer, valet_id, 0, 0, show_figure, {}, youriki, underline, figure);
}

valet_status_t valet_status_full_preview(balloon_viewer_t& viewer, const std::int32_t valet_id,
                                         const std::int32_t level_change, const std::uint8_t level_switch,
                                         const std::int32_t show_figure, const point_preview_t& points,
                                         const youriki_preview_t& youriki, const std::int32_t underline,
                                         const valet_figure_maker& figure) {
  valet_status_args_t args;
  args.valet_id = valet_id;
  args.level_change = level_change;
  args.level_switch = level_switch;
  args.show_figure = show_figure;
  args.points = points;
  args.youriki = youriki;
  args.underline = underline;
  // The stats function is left empty, so the numbers come from `data::valet_stats`.
  return valet_status_panel(viewer, args, {figure, {}});
}

}  // namespace tovrane::camp
