// The amount panels: the currencies, the static captions and the previews of the dynamic rows.
#include "camp/panels/money_viewer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "camp/system/system.h"
#include "data/item/containers/item_container.h"
#include "data/item/containers/item_tables.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"
#include "data/text/bt_text.h"
#include "platform/kernel/strings.h"
#include "script/variables/script_variables.h"

namespace tovrane::camp {
namespace {

// These two numbers index the signed value store, while the label constants below are battle text
// ids of category 0.
constexpr std::uint32_t kMoneyValue = 3;
constexpr std::uint32_t kYoukonValue = 4;
constexpr std::int32_t kMoneyLabel = 109;
constexpr std::int32_t kItemLabel = 112;
constexpr std::int32_t kYoukonLabel = 151;
constexpr char kWordVariable[] = "TMP_KOTODAMA";
constexpr std::uint32_t kRise = 0xff6ab5ff;
constexpr std::uint32_t kFall = 0xffff796a;
constexpr std::uint32_t kSame = 0xffffffff;
constexpr std::uint32_t kAfter = 0xffffc060;
constexpr std::uint32_t kLabelWidth = 50;
constexpr std::uint32_t kValueWidth = 100;
constexpr std::uint32_t kYoukonWidth = 40;

// Gives every preview of the dynamic panels its serial from one shared counter, so a panel notices
// a different preview by comparing serials alone.
std::int32_t& money_preview_counter() {
  static std::int32_t counter = 0;  // process-wide, never reset
  return counter;
}

// An index past the end of the store reads as 0, so a store that holds fewer values still gives a
// number to show.
std::int32_t signed_value_or_zero(const std::uint32_t n) {
  const data::signed_store& values = data::signed_values();
  return n < values.size() ? values[n] : 0;
}

const wstring_t& battle_text(const std::int32_t id) { return bt_text_wide(find_bt_text(0, id)); }

std::u16string wide_of(const wstring_t& text) {
  return text.empty() ? std::u16string() : std::u16string(text.c_str(), text.length());
}

wstring_t number_text(const std::int32_t value) {
  return to_basic_string_t(platform::Utf8ToUtf16(std::to_string(value)));
}

// "[%06x]%d": the renderer's colour tag (all eight digits of the colour) before the number.
wstring_t tagged_number(const std::uint32_t colour, const std::int64_t value) {
  // Forty bytes cover the longest result: ten characters of tag, up to twenty for a signed 64-bit
  // number, and the terminator.
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "[%06x]%lld", colour, static_cast<long long>(value));
  return to_basic_string_t(platform::Utf8ToUtf16(buffer));
}

std::uint32_t change_colour(const std::int32_t delta) { return delta > 0 ? kRise : delta < 0 ? kFall : kSame; }

// Adds up all matching records, since the currency may be split: stacks of 5 and 3 give 8. A
// record flagged as equipment counts as one piece and its stack is not asked. The sum runs in 64
// bits and is clamped before it is narrowed.
std::int32_t currency_units() {
  std::int64_t units = 0;
  for (const data::item_t& record : data::item_table(data::item_box::belongings).records) {
    if (record.id != currency_item_id) continue;
    units += (record.flags & data::item_equipment) != 0 ? 1 : record.stack();
  }
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(units, 0, INT32_MAX));
}

// Takes `count` units of the currency item, newest records first.
void remove_currency_units(std::int32_t count) {
  // The walk goes from the last index down, so erasing a record does not shift the ones still to
  // be visited. If the records run out first, it ends with `count` above zero.
  data::item_container_t& table = data::item_table_for_change(data::item_box::belongings);
  for (std::size_t i = table.records.size(); i > 0 && count > 0;) {
    --i;
    if (table.records[i].id != currency_item_id) continue;
    // Each erase call is counted as one piece, so a stack is worn down over several rounds. Index
    // and id are tested again every round, because the erase may remove the record from the table.
    while (count > 0 && i < table.records.size() && table.records[i].id == currency_item_id) {
      // Read before the erase, since afterwards `records[i]` may be a different record or lie past
      // the end.
      const bool last_piece = table.records[i].is_equipment() || table.records[i].stack() <= 1;
      data::item_erase(table, table.records[i], false);
      --count;
      if (last_piece) break;
    }
  }
}

// Posts a static caption and keeps its token while the panel lives.
void post_static_caption(std::vector<std::shared_ptr<void>>& kept, const std::u16string& text) {
  // Without a caption strip nothing is posted and no token is kept.
  const std::shared_ptr<captions_i> strip = get_captions();
  if (!strip) return;
  auto token = std::make_shared<int>(0);
  strip->show_text(to_basic_string_t(text), token, true);
  kept.push_back(std::move(token));
}

}  // namespace

// ---- Currencies -----------------------------------------------------------------------------------

money_viewer_t::money_viewer_t(const std::weak_ptr<base_viewer_t>& self, system_t& owner, const std::int32_t kind)
    : base_status_viewer_t(self, owner, widget::rect_t{}), kind_(kind) {}

// Reads the store on every call and caches nothing, so a changed amount shows up at the next
// compose().
std::int32_t money_viewer_t::amount() const {
  switch (kind_) {
    case 0: return signed_value_or_zero(kMoneyValue);
    case 1: return currency_units();
    case 2: return script::get_script_var(kWordVariable);
    default: return 0;
  }
}

// Writes the value without redrawing; after set_amount() the dynamic panel shows the new number
// only when something calls refresh().
void money_viewer_t::store_amount(const std::int32_t value) const {
  switch (kind_) {
    case 0: data::set_ivalue(kMoneyValue, value); break;
    case 1: {
      // This kind is only ever lowered: with 8 units held, storing 5 removes 3, and storing 10
      // leaves the 8 as they are. A negative value is treated as 0.
      const std::int32_t wanted = std::max(value, 0);
      const std::int32_t held = currency_units();
      if (held > wanted) remove_currency_units(held - wanted);
      break;
    }
    case 2: script::set_script_var(kWordVariable, value); break;
    default: break;
  }
}

wstring_t money_viewer_t::label() const {
  switch (kind_) {
    case 0: return battle_text(kMoneyLabel);
    case 1:
    case 2: return battle_text(kItemLabel);
    default: return wstring_t();
  }
}

// The base ignores the change and hands back a token that carries nothing, so a caller can hold a
// preview whichever amount panel is open.
std::shared_ptr<void> money_viewer_t::preview(std::int32_t) { return std::make_shared<int>(0); }

// ---- Static panels ----------------------------------------------------------------------------------

static_money_viewer_t::static_money_viewer_t(const std::weak_ptr<static_money_viewer_t>& self, system_t& owner)
    : money_viewer_t(self, owner, 0) {
  // The text is built once on opening; a later change of the amount does not reach it.
  post_static_caption(kept_, wide_of(label()) + u" " + platform::Utf8ToUtf16(std::to_string(amount())));
}

static_youkon_viewer_t::static_youkon_viewer_t(const std::weak_ptr<static_youkon_viewer_t>& self, system_t& owner)
    : money_viewer_t(self, owner, 0) {
  // One caption carries both pairs, money first and youkon after it, so both share a single token.
  post_static_caption(kept_, wide_of(battle_text(kMoneyLabel)) + u" " + platform::Utf8ToUtf16(std::to_string(amount())) +
                                 u"  " + wide_of(battle_text(kYoukonLabel)) + u" " +
                                 platform::Utf8ToUtf16(std::to_string(signed_value_or_zero(kYoukonValue))));
}

// ---- Dynamic money panel ------------------------------------------------------------------------

dynamic_money_viewer_t::dynamic_money_viewer_t(const std::weak_ptr<dynamic_money_viewer_t>& self, system_t& owner,
                                               const std::int32_t kind, const bool refresh_now)
    : money_viewer_t(self, owner, kind) {
  // Row r takes text 109 + r, that is 109, 110 and 111, followed by an empty value cell which
  // compose() fills.
  for (std::int32_t r = 0; r < 3; ++r) {
    rows_[r] = {caption_entry{battle_text(kMoneyLabel + r), kLabelWidth, -1}, caption_entry{{}, kValueWidth, 1}};
  }
  // `self` must already be lockable while the constructor runs, or an empty pointer would be
  // listed. The makers therefore go through pre_shared::make.
  owner.advance_list().add(std::shared_ptr<advancer::node_t>(self.lock()));
  // The youkon panel passes false here: a virtual call from this constructor would reach this
  // class's compose(), not the derived one, and the extra cells would not exist yet.
  if (refresh_now) refresh();
}

// The panel keeps only a weak reference, so the caller ends the preview by dropping the returned
// token. Dead entries are trimmed at both ends; one between two live entries stays until it
// reaches an end.
std::shared_ptr<void> dynamic_money_viewer_t::preview(const std::int32_t delta) {
  while (!previews_.empty() && previews_.front().expired()) previews_.pop_front();
  while (!previews_.empty() && previews_.back().expired()) previews_.pop_back();
  // The counter is raised first, so serials start at 1 and differ from the initial `shown_serial_`
  // of 0.
  auto made = std::make_shared<money_t>(money_t{++money_preview_counter(), delta});
  previews_.push_back(made);
  refresh();
  return made;
}

// Fills the value cells from the newest live preview, dropping dead ones behind it. With an amount
// of 100 and a delta of -30 the rows read 100, 30 in the fall colour and 70. Without a preview the
// second and third values are blank.
void dynamic_money_viewer_t::compose() {
  std::shared_ptr<money_t> shown;
  while (!previews_.empty() && !(shown = previews_.back().lock())) previews_.pop_back();
  if (shown) shown_serial_ = shown->serial;
  // The previous caption's tokens live until this function returns, so they are gone before
  // refresh() posts the new rows.
  const std::vector<std::shared_ptr<int>> old_tokens = std::move(tokens_);
  tokens_.clear();
  const std::int32_t a = amount();
  rows_[0][1].text = number_text(a);
  if (shown) {
    // Widened before the absolute value is taken, because the magnitude of INT32_MIN does not fit
    // in 32 bits. The sign is told by the colour alone.
    rows_[1][1].text = tagged_number(change_colour(shown->delta), std::llabs(static_cast<long long>(shown->delta)));
    rows_[2][1].text = tagged_number(kAfter, static_cast<std::int64_t>(shown->delta) + a);
  } else {
    rows_[1][1].text = wstring_t();
    rows_[2][1].text = wstring_t();
  }
  for (auto& [key, row] : rows_) {
    row[1].width = kValueWidth;
    row[1].align = 1;
  }
}

// The rows are composed even when there is no strip, so rows() and `shown_serial_` stay current.
// The new token in `tokens_` lasts until the next compose().
void dynamic_money_viewer_t::refresh() {
  compose();
  const std::shared_ptr<captions_i> strip = get_captions();
  if (!strip) return;
  auto token = std::make_shared<int>(1);
  strip->show_rows_copy(rows_, token, false);
  tokens_.push_back(std::move(token));
}

// Three outcomes: an empty list means no change; a live newest entry means a change only if its
// serial differs from the shown one; a list that empties here reports true once. If previews 7 and
// 8 exist and 8 dies, 7 differs from the shown 8 and a redraw follows.
bool dynamic_money_viewer_t::previews_changed() {
  if (previews_.empty()) return false;
  while (!previews_.empty()) {
    if (const std::shared_ptr<money_t> live = previews_.back().lock()) return live->serial != shown_serial_;
    previews_.pop_back();
  }
  return true;
}

void dynamic_money_viewer_t::advance(const advancer::state_t& state) {
  if (state.running && previews_changed()) refresh();
}

// ---- Youkon panel ---------------------------------------------------------------------------------

dynamic_youkon_viewer_t::dynamic_youkon_viewer_t(const std::weak_ptr<dynamic_youkon_viewer_t>& self,
                                                 system_t& owner)
    : dynamic_money_viewer_t(self, owner, 0, false) {
  // The cells become 0 money label, 1 money value, 2 gap, 3 youkon label and 4 youkon value;
  // compose() relies on these indices.
  for (auto& [key, row] : rows_) {
    row.push_back({{}, 0, 1});
    row.push_back({{}, 0, -1});
    row.push_back({{}, 0, 1});
  }
  refresh();
}

// The newest live race decides what the extra columns hold, and the newest live change made for
// that same race is shown beside it. Both lists are newest first, so dead races are dropped from
// the front.
void dynamic_youkon_viewer_t::compose() {
  std::shared_ptr<race_id> race;
  while (!races_.empty() && !(race = races_.front().lock())) races_.pop_front();
  if (!race || *race == 0) {
    race_shown_ = false;
    modify_shown_ = false;
    dynamic_money_viewer_t::compose();
    // Without a race, or with race 0, the extra cells keep their texts but get no width. The shown
    // flags are cleared above, so advance() does not compare stale references.
    for (auto& [key, row] : rows_) row[2].width = row[3].width = row[4].width = 0;
    return;
  }
  race_shown_ = true;
  shown_race_ = race;
  dynamic_money_viewer_t::compose();
  // Only race -2 has a label and a stored amount; for another race the label is empty and the
  // amount counts as 0.
  const bool youkon = *race == youkon_race;
  const wstring_t label = youkon ? battle_text(kYoukonLabel) : wstring_t();
  const std::int32_t y = youkon ? signed_value_or_zero(kYoukonValue) : 0;
  const std::uint32_t label_width = youkon ? kLabelWidth : 0;
  std::shared_ptr<modify_t> modify;
  // Expired changes are erased on the way, and the search stops at the first live one with a
  // matching race.
  for (auto it = modifies_.begin(); it != modifies_.end();) {
    modify = it->lock();
    if (!modify) {
      it = modifies_.erase(it);
      continue;
    }
    if (modify->race && *modify->race == *race) break;
    // Without this reset, a change for another race at the end of the list would still be held
    // after the loop and be shown.
    modify.reset();
    ++it;
  }
  modify_shown_ = modify != nullptr;
  shown_modify_ = modify;
  if (modify) {
    // With a stored amount of 12 and a delta of -5, these cells read 5 in the fall colour and 7.
    rows_[1][4].text = tagged_number(change_colour(modify->delta), std::llabs(static_cast<long long>(modify->delta)));
    rows_[2][4].text = tagged_number(kAfter, static_cast<std::int64_t>(modify->delta) + y);
  } else {
    rows_[1][4].text = wstring_t();
    rows_[2][4].text = wstring_t();
  }
  rows_[0][3].text = label;
  rows_[0][4].text = number_text(y);
  // The widths are set again each time, since an earlier compose() without a race may have set
  // them to 0.
  for (auto& [key, row] : rows_) {
    row[4].width = kYoukonWidth;
    row[4].align = 1;
    row[2].width = kYoukonWidth;
    row[3].width = label_width;
  }
}

void dynamic_youkon_viewer_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  // The flags are needed because a weak pointer that was never set also reads as expired, which
  // would force a redraw on each step.
  const bool due = previews_changed() || (race_shown_ && shown_race_.expired()) ||
                   (modify_shown_ && shown_modify_.expired());
  if (due) refresh();
}

std::shared_ptr<dynamic_youkon_viewer_t::race_id> dynamic_youkon_viewer_t::push_race(std::shared_ptr<race_id> race,
                                                                                   const bool redraw) {
  while (!races_.empty() && races_.front().expired()) races_.pop_front();
  while (!races_.empty() && races_.back().expired()) races_.pop_back();
  // An empty race only trims the list. Passing `redraw` as false lets push_modify() add its own
  // entry first and redraw once.
  if (race) {
    races_.push_front(race);
    if (redraw) refresh();
  }
  return race;
}

std::shared_ptr<dynamic_youkon_viewer_t::modify_t> dynamic_youkon_viewer_t::push_modify(std::shared_ptr<modify_t> modify) {
  while (!modifies_.empty() && modifies_.front().expired()) modifies_.pop_front();
  while (!modifies_.empty() && modifies_.back().expired()) modifies_.pop_back();
  if (modify) {
    // The race goes in before the redraw, so compose() finds it as the newest one and matches this
    // change to it.
    push_race(modify->race, false);
    modifies_.push_front(modify);
    refresh();
  }
  return modify;
}

// The change is the lasting owner of its race, so dropping the returned token ends both together
// and the panel falls back to the next older race.
std::shared_ptr<dynamic_youkon_viewer_t::modify_t> dynamic_youkon_viewer_t::make_youkon_modify(const std::int32_t delta) {
  return push_modify(std::make_shared<modify_t>(modify_t{delta, std::make_shared<race_id>(youkon_race)}));
}

// ---- Makers ---------------------------------------------------------------------------------------

std::shared_ptr<static_money_viewer_t> make_static_money_viewer(system_t& owner) {
  return pre_shared::make<static_money_viewer_t>(owner);
}
std::shared_ptr<static_youkon_viewer_t> make_static_youkon_viewer(system_t& owner) {
  return pre_shared::make<static_youkon_viewer_t>(owner);
}
std::shared_ptr<dynamic_money_viewer_t> make_dynamic_money_viewer(system_t& owner, const std::int32_t& kind) {
  return pre_shared::make<dynamic_money_viewer_t>(owner, kind);
}
std::shared_ptr<dynamic_youkon_viewer_t> make_dynamic_youkon_viewer(system_t& owner) {
  return pre_shared::make<dynamic_youkon_viewer_t>(owner);
}

}  // namespace tovrane::camp
