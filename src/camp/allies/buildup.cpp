// The build-up list, its rows and the list of level gains of one ally.
#include "camp/allies/buildup.h"

#include <algorithm>

#include "camp/describe/help_rows.h"
#include "camp/describe/line_list.h"
#include "camp/describe/valet_change.h"
#include "camp/lists/itemlike_menu.h"
#include "camp/lists/list_helpers.h"
#include "camp/menu/buildup_flags.h"
#include "camp/panels/balloon_viewer.h"
#include "camp/panels/money_viewer.h"
#include "camp/system/system.h"
#include "core/node/pre_shared.h"
#include "core/sound/sound_effect.h"
#include "data/progress/build_up.h"
#include "data/progress/valet_levels.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/value_stores.h"
#include "platform/kernel/format.h"
#include "tlib/text/string_format.h"

namespace tovrane::camp {
namespace {

// The gain rows are added left-aligned.
constexpr std::int32_t kGainRowMode = 1;

// Fills the level count into the message pattern. An empty pattern is handed back as it is, so
// nothing is formatted without a text. The pattern is copied into a u16string first because
// format_text is given a plain c_str().
wstring_t gain_text(const std::int32_t levels) {
  const wstring_t pattern = message_text(buildup_menu_t::kGain);
  if (pattern.empty()) return pattern;
  return format_text(std::u16string(text_view(pattern)).c_str(), "i", levels);
}

// The valet's snapshot at the level of its best experience.
valet_snapshot best_level_snapshot(const std::int32_t valet) {
  // The scope object has to outlive the snapshot: it is destroyed only after the return value has
  // been built, so the snapshot is taken while the best experience applies.
  const data::best_exp_scope shown(valet, false);
  return take_valet_snapshot(valet);
}

}  // namespace

bool& buildup_filled() {
  static bool filled = false;
  return filled;
}

// Held weakly, so remembering the menu here does not keep it alive; decide() locks it and copes
// with a menu that has already gone.
std::weak_ptr<buildup_menu_t>& current_buildup_menu() {
  static std::weak_ptr<buildup_menu_t> menu;
  return menu;
}

// ---- The list ---------------------------------------------------------------------------------------

buildup_menu_t::plugin_t::plugin_t(system_t& system)
    : base_valets_menu_t::plugin_t(system), building(std::make_shared<bool>(true)) {
  // The list receives the same shared flag that the plugin keeps as a member.
  buildup_flag_list().push_back(building);
}

void buildup_menu_t::plugin_t::on_open(menu_point_t& position) {
  position = {list_window_x(window_width()), kListWindowTop};
}

wstring_t buildup_menu_t::plugin_t::title() { return message_text(kTitle); }

wstring_t buildup_menu_t::plugin_t::caption() { return message_text(kCaption); }

std::unique_ptr<itemlike_data_t> buildup_menu_t::plugin_t::make_row(const std::int32_t valet_id) {
  return std::make_unique<data_t>(*system, owner(), valet_id);
}

// ---- Rows -------------------------------------------------------------------------------------------

wstring_t buildup_menu_t::data_t::count_text() const {
  if (valet == 0 || !data::valet_exists(valet)) return wstring_t();
  return to_basic_string_t(platform::Format(u"%I32i%s", data::valet_best_level(valet), u""));
}

// A row at the cap is dimmed but can still be chosen, since is_choosable() is true throughout; the
// gains menu then explains the refusal. With a cap of 50, best level 49 gets kRowColour and 50 the
// dimmed colour.
std::uint32_t buildup_menu_t::data_t::text_colour(const bool enabled) const {
  return enabled && data::valet_best_level(valet) < data::valet_max_level() ? kRowColour : kDimmedRowColour;
}

void buildup_menu_t::data_t::describe_quantity(panel_list_t& output, balloon_viewer_t* const panel) const {
  if (panel) keep_request(output, request_unit_status(*panel, valet_id, panel_mode));
  if (valet == 0 || !data::valet_exists(valet)) return;
  const std::int32_t level = data::valet_best_level(valet);
  // Asks for the price of one more level without the money limit. The upper level is clamped to
  // the cap, and costs[1] is the price of a single level, so fewer than two elements means there
  // is nothing to preview.
  const std::vector<std::int32_t> costs =
      data::build_up_costs(level, std::min(level + 1, data::valet_max_level()), false);
  if (costs.size() < 2) return;
  if (money_viewer_t* const money = system->amount_panel.get()) keep_request(output, money->preview(payment(costs[1])));
}

// Opens the gains menu for this row. Making the menu runs its build(), which resets and perhaps
// sets buildup_filled(), so that flag may only be read after make_buildup_menu() has returned. A
// menu that was not made or not attached leaves the row as it was and refuses.
io_t::result_id buildup_menu_t::data_t::decide(itemlike_menu_t& menu, menu2::CMenu2Item& item,
                                               const inputter::state_t& state, bool) const {
  const std::shared_ptr<buildup_menu_t> gains =
      make_buildup_menu(*system, menu, submenu_position(menu, -40, 0), *this);
  if (!gains || !gains->attached) {
    PlaySoundEffect(u"se003");
    return io_t::refused;
  }
  menu.remember_position();
  widget::menu::consume(state);
  item.SetHighlightColor();
  if (buildup_filled()) {
    PlaySoundEffect(u"se001");
  } else {
    PlaySoundEffect(u"se003");
    // The menu shows only a refusal: the row's description stays with it.
    if (const std::shared_ptr<buildup_menu_t> shown = current_buildup_menu().lock()) {
      describe_quantity(shown->requests, system->balloon_panel.get());
    }
  }
  return result_stay;
}

std::unique_ptr<itemlike_data_t> buildup_menu_t::data_t::clone() const {
  return std::make_unique<data_t>(*system, owner, valet_id);
}

// ---- The gains --------------------------------------------------------------------------------------

buildup_menu_t::buildup_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path,
                               const menu_point_t position_, const data_t& chosen)
    : itemlike_submenu_t(self, system, parent_path),
      position(position_),
      row(std::make_unique<data_t>(system, chosen.owner, chosen.valet_id)) {
  if (balloon_viewer_t* const balloon = system.balloon_panel.get()) {
    balloon_request = request_unit_status(*balloon, row->valet, kPanelMode);
  }
  // This runs inside the constructor and needs row, which valet() reads, to be set already. The
  // self pointer must also be known by now, since build() locks it.
  build();
}

void buildup_menu_t::build() {
  buildup_filled() = false;
  current_buildup_menu() = std::dynamic_pointer_cast<buildup_menu_t>(weak_this_.lock());
  // Element 0 stands for no gain at all, so at least two elements are needed to offer one level.
  // The element count also equals the number of entries: four elements give gains of 3, 2 and 1
  // levels plus the back entry.
  steps = data::valet_build_up_costs(valet(), true);
  const bool offered = steps.size() >= 2;
  const menu_point_t at = offered ? position : menu_point_t{};
  const std::int64_t entries = offered ? static_cast<std::int64_t>(steps.size()) : 1;  // the levels and back
  make_widget_menu(kInputPriority, at, choice_list_rows(entries, kVisibleRows), -1, false,
                   [this, offered](widget_t& made, menu_position_t& store) {
    if (!offered) {
      // Prices taken without the money limit tell the two refusals apart: if a further level
      // exists there, only the money is missing; otherwise the ally is at its maximum.
      const bool short_of_money = data::valet_build_up_costs(valet(), false).size() > 1;
      made.add_item(message_text(short_of_money ? kNoMoney : kAtMaximum), any::CAny(), kRowColour, 2);
      made.message_only = 1;
      return;
    }
    const auto last = static_cast<std::int32_t>(steps.size()) - 1;
    // Counts down so that the largest gain comes first. With last = 3 the items are 3, 2, 1 and
    // back, and the cursor index last - 1 = 2 starts on the smallest gain. The payload is an
    // integer for a gain and a bool for back; describe() and input() tell them apart by that kind.
    for (std::int32_t levels = last; levels >= 1; --levels) {
      made.add_item_ex(kGainRowMode, gain_text(levels), any::CAny(std::int64_t{levels}), kRowColour, 0);
    }
    made.add_item(message_text(kBack), any::CAny(true), kRowColour, 0);
    store.scroll = 0.0;
    store.cursor = last - 1;
    buildup_filled() = true;
  });
}

void buildup_menu_t::describe(menu2::CMenu2Item* item, panel_list_t& panels) {
  const any::CAny* const payload = item && widget ? widget->get_payload(item) : nullptr;
  if (!payload) return;
  money_viewer_t* const money = system->amount_panel.get();
  if (payload->kind() == any::CAny::kBool) {
    if (money) keep_request(panels, money->preview(0));
    if (payload->integer() != 0) {
      if (balloon_viewer_t* const balloon = system->balloon_panel.get()) {
        keep_request(panels, add_help_row(*balloon, kBack).owner);
      }
    }
    return;
  }
  if (!payload->is_integer()) return;
  const std::int64_t levels = payload->integer();
  // The level count indexes steps, so it must lie between 1 and the last element.
  if (levels <= 0 || levels >= static_cast<std::int64_t>(steps.size())) return;
  if (money) keep_request(panels, money->preview(payment(steps[static_cast<std::size_t>(levels)])));
  if (balloon_viewer_t* const balloon = system->balloon_panel.get()) {
    keep_request(panels, request_level_preview(*balloon, valet(), static_cast<std::int32_t>(levels), kPanelMode));
  }
}

// The gains run from largest to smallest, so Right, turned into PageUp, leads to larger gains and
// Left to smaller ones.
menu2::Input_ID buildup_menu_t::filter_input(const menu2::Input_ID id, bool, bool) {
  switch (id) {
    case menu2::Left: return menu2::PageDown;
    case menu2::Right: return menu2::PageUp;
    default: return menu2::None;
  }
}

void buildup_menu_t::input(menu2::CMenu2Item*, const any::CAny& data, const inputter::state_t& state, bool) {
  const std::shared_ptr<node_t> hold = weak_this_.lock();  // a gain ends this menu
  if (data.kind() == any::CAny::kBool) {
    if (data.integer() == 0) return;
    PlaySoundEffect(u"se002");
    widget::menu::consume(state);
    suicide();
    return;
  }
  const std::int64_t levels = data.is_integer() ? data.integer() : 0;
  // A gain beyond the price list is refused and the menu stays open.
  if (levels >= static_cast<std::int64_t>(steps.size()) && levels > 0) {
    PlaySoundEffect(u"se003");
    return;
  }
  if (levels > 0) {
    build_up(static_cast<std::int32_t>(levels), state);
    return;
  }
  // Reached when the payload holds no positive level count, as with the message row's empty
  // payload: deciding on it just closes the menu.
  widget::menu::consume(state);
  suicide();
}

void buildup_menu_t::build_up(const std::int32_t levels, const inputter::state_t& state) {
  // The build-up raises the best level and leaves the valet's own level: the report compares the
  // valet at its best level before and after.
  valet_change change{valet(), best_level_snapshot(valet()), {}};
  // The snapshot above must come before this call, which changes the best level. If no level was
  // gained, the menu stays open and nothing is reported.
  if (data::build_up_valet(valet(), levels).done == 0) {
    PlaySoundEffect(u"se003");
    return;
  }
  // The panel shows the money as stored after the purchase, so it is read again here.
  if (money_viewer_t* const money = system->amount_panel.get()) {
    money->set_amount(data::get_signed(kMoneyGameValue));
    money->refresh();
  }
  play_buildup_effect(*system);
  if (balloon_viewer_t* const balloon = system->balloon_panel.get()) {
    keep_request(change.panels, request_unit_status(*balloon, valet(), kPanelMode));
  }
  {
    // The report runs with the best experience in effect, matching the earlier snapshot; the
    // braces end that scope before the menu closes.
    const data::best_exp_scope shown(valet(), false);
    report_valet_change(change, kValetReportPlacement, *system, {});
  }
  widget::menu::consume(state);
  suicide();
}

std::shared_ptr<buildup_menu_t> make_buildup_menu(system_t& system, menu_node_t& parent, const menu_point_t position,
                                                  const buildup_menu_t::data_t& chosen) {
  return pre_shared::make<buildup_menu_t>(system, parent.path, position, chosen);
}

}  // namespace tovrane::camp
