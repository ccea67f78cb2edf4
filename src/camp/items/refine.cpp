// The refine list's rows and plug-in, the step prices and the steps list: its refusals, the
// refinement and the descriptions.
#include "camp/items/refine.h"

#include <algorithm>
#include <climits>

#include "camp/describe/help_rows.h"
#include "camp/describe/item_description.h"
#include "camp/describe/line_list.h"
#include "camp/effects/solid_flash.h"
#include "camp/facilities/facilitator.h"
#include "camp/items/belongings.h"
#include "camp/lists/itemlike_menu.h"
#include "camp/lists/list_helpers.h"
#include "camp/panels/balloon_viewer.h"
#include "camp/panels/money_viewer.h"
#include "camp/panels/status_viewer.h"
#include "camp/system/system.h"
#include "core/node/pre_shared.h"
#include "core/sound/sound_effect.h"
#include "data/progress/level_prices.h"
#include "tlib/text/string_format.h"

namespace tovrane::camp {
namespace {

// Raises a weapon's level for money in two stages. Deciding a row builds a steps list that shares
// ownership of that row, prices the possible steps against the money in the amount panel, and
// shows either those steps or a single message. A chosen number passes from input to refine, where
// the bridge changes the item first and the panel is charged afterwards for the steps the bridge
// reports. The rows and the steps list use the same pricing function, and a static flag tells the
// row how the list it opened turned out.
constexpr text_id kRefineBack = 43, kRefineNoMaster = 117, kRefineHighest = 118, kRefineShort = 114;
constexpr text_id kRefineNotRefinable = 167, kRefineStepFormat = 121;

// Levels and prices are summed in 64 bits and pinned here last, so a result outside the 32-bit
// range becomes the nearest limit instead of wrapping to the other sign.
std::int32_t refine_clamp(const std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// The entry of k steps: text 121 read with k; a text that does not read one integer stands as written.
wstring_t refine_step_text(const std::int32_t steps) {
  const wstring_t pattern = message_text(kRefineStepFormat);
  if (pattern.empty()) return pattern;
  return format_text(std::u16string(text_view(pattern)).c_str(), "i", steps);
}

// A record that is not equipment counts as level 0, so callers need not test for it first.
std::int32_t refine_level_of(const data::item_t& record) { return record.is_equipment() ? record.level() : 0; }

}  // namespace

// One flag serves all steps lists, so it has to be read right after a list is made, before another
// build clears it.
bool& refine_steps_filled() {
  static bool filled = false;
  return filled;
}

// Climbs one level at a time and keeps a running total, so an entry holds the cost of the whole
// climb, not of its last step. Prices 0, 100, 200 from level 0 give 1 -> -100 and 2 -> -300; funds
// of 250 keep just the first, and funds of exactly 100 still buy it.
std::map<std::int32_t, std::int64_t> refine_step_options(const std::int32_t level,
                                                          const std::vector<std::int32_t>& prices,
                                                          const std::optional<std::int64_t> funds) {
  std::map<std::int32_t, std::int64_t> options;
  const auto count = static_cast<std::int64_t>(prices.size());
  // The level is widened before 1 is added, so even INT32_MAX cannot overflow. The empty result is
  // what build takes for the highest level.
  if (count == 0 || std::int64_t{level} + 1 >= count) return options;
  // The levels span -(count - 1) to count - 1; a record below that range still takes no more
  // steps than the whole span (and a corrupt level no runaway list).
  const std::int64_t most_steps = 2 * (count - 1);
  // The size test protects prices[1]. With prices 0, 100, 200 the steps from -2 and from -1 cost
  // 100 each.
  const std::int64_t negative_step = prices[0] == 0 && count > 1 ? prices[1] : prices[0];
  std::int64_t total = 0;
  std::int64_t from = level;
  // Stopping below count - 1 keeps the index from + 1 inside the table. With three prices, level
  // -2 reaches 2 in 4 steps; level -10 also ends after 4 steps, at -6.
  for (std::int64_t steps = 1; from < count - 1 && steps <= most_steps; ++steps, ++from) {
    total += from < 0 ? negative_step : prices[static_cast<std::size_t>(from + 1)];
    if (funds && total > *funds) break;
    options.emplace(static_cast<std::int32_t>(steps), -total);
  }
  return options;
}

// ---- The list -----------------------------------------------------------------------------------

void refine_menu_t::plugin_t::on_open(menu_point_t& position) {
  position = {list_window_x(window_width()), kListWindowTop};
}

std::unique_ptr<itemlike_data_t> refine_menu_t::plugin_t::make_row(const data::item_t& record,
                                                                   const std::int32_t index) {
  return std::make_unique<data_t>(*system, record, index);
}

// Looks the record up afresh, as the belongings may have changed since the row was made. The
// pointer leads into the container's vector, so do not keep it across a change to the belongings.
const data::item_t* refine_menu_t::data_t::current() const {
  const std::vector<data::item_t>& records = data::item_table(container).records;
  if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return nullptr;
  return &records[static_cast<std::size_t>(index)];
}

// The order matters: a null master ends the test before its type is read, and the bridge is asked
// about weapons only.
bool refine_menu_t::data_t::can_rise() const {
  return master && master->type() == kWeaponType && system->io->can_refine_item(container, index, 1);
}

std::uint32_t refine_menu_t::data_t::text_colour(bool) const { return can_rise() ? kRowColour : kDimmedRowColour; }

std::map<std::int32_t, std::int64_t> refine_menu_t::data_t::all_options() const {
  const data::item_t* const record = current();
  const std::int32_t from = record ? refine_level_of(*record) : level;
  return refine_step_options(from, data::level_price_table(), std::nullopt);
}

void refine_menu_t::data_t::describe_raised(panel_list_t& requests, const std::int32_t steps) const {
  const data::item_t* const held = current();
  // When the index no longer holds a record, the row's own one stands in, so there is still
  // something to describe.
  const data::item_t record = held ? *held : this->record();
  if (status_viewer_t* const panel = system->status_panel.get()) {
    // The preview works on a copy, leaving the carried item alone. The panel gets the raised copy,
    // the balloon the unraised record with the steps beside it: a level 2 weapon shown 3 steps up
    // is a level 5 copy for the first and level 2 plus 3 for the second.
    data::item_t raised = record;
    raised.set_level(refine_clamp(std::int64_t{refine_level_of(record)} + steps));
    raised.set_owner(0);
    requests.push_back(panel->make_equipment_part(&raised, true, steps));
  }
  if (balloon_viewer_t* const balloon = system->balloon_panel.get()) {
    requests.push_back(build_item_description(*balloon, record, steps, 0));
  }
}

void refine_menu_t::data_t::describe(panel_list_t& requests, const std::int32_t level_mode) const {
  if (!system->status_panel || !can_rise()) {
    item_data_t::describe(requests, level_mode);
    return;
  }
  describe_raised(requests, 1);
  money_viewer_t* const panel = system->amount_panel.get();
  const std::map<std::int32_t, std::int64_t> options = all_options();
  if (const auto first = options.find(1); panel && first != options.end()) {
    requests.push_back(panel->preview(refine_clamp(first->second)));
  }
}

io_t::result_id refine_menu_t::data_t::decide(itemlike_menu_t& menu, menu2::CMenu2Item& item,
                                              const inputter::state_t& state, bool) const {
  // The steps list must share ownership of the row, which a plain `this` cannot give, so the
  // shared pointer is taken from the widget's payload. The comparison ensures that the payload
  // really is this row.
  const row_payload_t* const payload = menu.widget ? row_payload_of(menu.widget->get_payload(&item)) : nullptr;
  std::shared_ptr<const data_t> decided = payload ? std::dynamic_pointer_cast<const data_t>(payload->first) : nullptr;
  if (!decided || decided.get() != this) {
    PlaySoundEffect(u"se003");
    return io_t::refused;
  }
  widget::menu::menu_t& list = *menu.widget;
  const menu_point_t anchor = decided_row_anchor(list);
  // Anchor and position are read while the list is still in front. The position is stored only
  // after the steps list exists, so a failed opening leaves the remembered one untouched.
  const menu_position_t remembered = menu_position_get(menu, &list);
  const std::shared_ptr<refine_menu_t> steps =
      pre_shared::make<refine_menu_t>(*system, menu.path, std::move(decided), anchor);
  if (!steps || !steps->widget) {
    PlaySoundEffect(u"se003");
    return io_t::refused;
  }
  menu.keep_position(remembered);
  // The constructor has already run build, so the flag speaks of this list. A list showing a
  // refusal stays open too, but with the refusal sound.
  PlaySoundEffect(refine_steps_filled() ? u"se001" : u"se003");
  widget::menu::consume(state);
  return result_stay;
}

// ---- The steps list -----------------------------------------------------------------------------

refine_menu_t::refine_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path,
                             std::shared_ptr<const data_t> row_, const menu_point_t anchor_)
    : itemlike_submenu_t(self, system, parent_path), row(std::move(row_)), anchor(anchor_) {
  // Build reads row and anchor, so it may run only after the initialiser list has set them.
  build();
}

money_viewer_t* refine_menu_t::amount_panel() const { return system->amount_panel.get(); }

void refine_menu_t::build() {
  refine_steps_filled() = false;
  options.clear();
  refusal = 0;
  if (!row) return;
  // The tests run from missing record to item type, level and money; the first that fails picks
  // the message.
  const data::item_t* const record = row->current();
  if (!record || !record->info) {
    refusal = kRefineNoMaster;
  } else if (record->info->type() != kWeaponType) {
    refusal = kRefineNotRefinable;
  } else {
    const std::vector<std::int32_t>& prices = data::level_price_table();
    const std::int32_t level = refine_level_of(*record);
    options = refine_step_options(level, prices, std::nullopt);
    if (options.empty()) {
      refusal = kRefineHighest;
    } else {
      const money_viewer_t* const panel = amount_panel();
      // A missing panel counts as no money. At level 0 with prices 0, 100, 200, an amount of 250
      // leaves one step, while 50 leaves none and sets kRefineShort.
      std::map<std::int32_t, std::int64_t> affordable = refine_step_options(level, prices, panel ? panel->amount() : 0);
      // Without an affordable step the unlimited options stay, for the descriptions.
      if (affordable.empty()) refusal = kRefineShort;
      else options = std::move(affordable);
    }
  }
  const menu_point_t at = refusal != 0 ? child_position() : anchor;
  // A refusal takes one row; otherwise the back entry adds one, so two steps make three entries.
  const std::int64_t entries = refusal != 0 ? 1 : static_cast<std::int64_t>(options.size()) + 1;
  const std::int32_t rows = choice_list_rows(entries, kVisibleRows);
  make_widget_menu(kInputPriority, at, rows, -1, false, [this](widget_t& made, menu_position_t& store) {
    if (refusal != 0) {
      // Step numbers begin at 1, so the payload 0 matches no option and describe falls back to the
      // row's own description.
      made.add_item(message_text(refusal), any::CAny(std::int64_t{0}), kRowColour, 0);
      made.message_only = 1;
      return;
    }
    for (const auto& [steps, total] : options) {
      // The payload's type tells entries apart: an integer is a number of steps, a bool the back
      // entry.
      made.add_item(refine_step_text(steps), any::CAny(std::int64_t{steps}), kRowColour, 0);
    }
    made.add_item(message_text(kRefineBack), any::CAny(true), kRowColour, 0);
    store.scroll = 0.0;
    // Starts on the largest number of steps, just above the back entry: with three steps, index 2.
    // The options cannot be empty here, since that would have set a refusal.
    store.cursor = static_cast<std::int32_t>(options.size()) - 1;
    refine_steps_filled() = true;
  });
}

void refine_menu_t::input(menu2::CMenu2Item*, const any::CAny& data, const inputter::state_t& state, bool) {
  const std::shared_ptr<node_t> hold = weak_this_.lock();  // a refinement may end this menu
  // The back entry carries a bool, so it has to be dealt with before the payload is read as an
  // integer.
  if (close_on_back_entry(*this, data, state)) return;
  refine(refine_clamp(data.integer()), state);
}

void refine_menu_t::refine(const std::int32_t steps, const inputter::state_t& state) {
  money_viewer_t* const panel = amount_panel();
  // Checked before the bridge is called, because without the panel the level would rise with
  // nothing to charge.
  if (!panel) {
    PlaySoundEffect(u"se003");
    return;
  }
  io_t::item_change_t change;
  io->refine_item(&change, row->container, row->index, steps);
  if (change.result == io_t::refused) {
    PlaySoundEffect(u"se003");
    apply_result(change.result, state);
    return;
  }
  // Only the steps the bridge made are paid for.
  if (const auto made = options.find(change.count); change.count > 0 && made != options.end()) {
    panel->set_amount(refine_clamp(std::int64_t{panel->amount()} + made->second));
    panel->refresh();
    if (auto* const refinery = dynamic_cast<refinery_t*>(system->facility.get())) refinery->refined = 1;
  }
  make_solid_flash(*system);
  PlaySoundEffect(u"ef014");
  PlaySoundEffect(u"ef228");
  // Comes last because it may end this menu; nothing after it touches a member.
  apply_result(change.result, state);
}

void refine_menu_t::describe(menu2::CMenu2Item* item, panel_list_t& panels) {
  if (!row || !item || !widget) return;
  const any::CAny* const payload = widget->get_payload(item);
  if (!payload) return;
  money_viewer_t* const panel = amount_panel();
  if (payload->kind() == any::CAny::kBool) {
    if (panel) panels.push_back(panel->preview(0));
    if (balloon_viewer_t* const balloon = system->balloon_panel.get()) {
      panels.push_back(add_help_row(*balloon, kRefineBack).owner);
    }
    return;
  }
  if (!payload->is_integer() || payload->integer() < 0) return;
  const auto steps = refine_clamp(payload->integer());
  const auto option = options.find(steps);
  if (option == options.end()) {
    row->describe_detail(panels);
    return;
  }
  if (panel) panels.push_back(panel->preview(refine_clamp(option->second)));
  if (steps != 0 && system->status_panel && row->can_rise()) {
    row->describe_raised(panels, steps);
  } else {
    describe_item(*row, panels, item_data_t::kCompare, 0);
  }
}

}  // namespace tovrane::camp
