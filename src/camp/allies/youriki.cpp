// The youriki list, its rows and the rank menu of one ally.
#include "camp/allies/youriki.h"

#include "battle/hud/boxes.h"
#include "camp/describe/line_list.h"
#include "camp/describe/valet_change.h"
#include "camp/lists/itemlike_menu.h"
#include "camp/lists/list_helpers.h"
#include "camp/lists/submenus.h"
#include "camp/panels/balloon_viewer.h"
#include "camp/panels/level_balloons.h"
#include "camp/panels/money_viewer.h"
#include "camp/system/system.h"
#include "core/node/pre_shared.h"
#include "core/sound/sound_effect.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/progress/valet_table.h"
#include "data/progress/youriki.h"
#include "data/state/tables/value_stores.h"
#include "platform/kernel/format.h"
#include "tlib/rounding.h"

namespace tovrane::camp {
namespace {

constexpr std::uint32_t kLimitColour = 0xffffff00;
constexpr std::uint32_t kRankCaptionColour = 0xff00ffff;
// Bit 2 of the unit record's byte 73: the unit cannot use youriki.
constexpr std::uint8_t kNoYourikiBit = 0x04;

// The money panel's preview of a change, when the panel is the barn's counter.
void money_preview(system_t& system, panel_list_t& panels, const std::int32_t change) {
  if (auto* const money = dynamic_cast<dynamic_youkon_viewer_t*>(system.amount_panel.get())) {
    keep_request(panels, money->preview(change));
  }
}

// A valet without a unit record counts as barred, so the record is dereferenced only when it
// exists.
bool unit_barred(const std::int32_t valet) {
  const info::unitinf_t* const unit = info::unitinf_find(valet);
  return !unit || (unit->flags6() & kNoYourikiBit) != 0;
}

// The skill the valet's master record teaches at `rank`, or 0.
std::int32_t skill_at_rank(const std::int32_t valet, const std::int32_t rank) {
  const info::masterinf_t* const master = info::masterinf_find(valet);
  if (!master) return 0;
  // The first entry that teaches at the rank wins; later entries for the same rank are ignored. A
  // rank that teaches nothing gives 0, which callers treat as no skill.
  for (int index = 0; index < info::masterinf_t::learn_count; ++index) {
    const info::learn_entry_t entry = master->learn(index);
    if (entry.teaches_at_rank(rank)) return entry.skill_id;
  }
  return 0;
}

}  // namespace

// Tells the list row whether the last rank menu got its rows. `build` clears it, `fill` sets it as
// its last step, and `data_t::decide` reads it right after making the menu. It is one flag for the
// whole program, so building another rank menu overwrites it.
bool& youriki_filled() {
  static bool filled = false;
  return filled;
}

// The rank menu built last. Being weak, it does not keep a closed menu alive, so users must lock
// it and check the result.
std::weak_ptr<youriki_menu_t>& current_youriki_menu() {
  static std::weak_ptr<youriki_menu_t> menu;
  return menu;
}

// ---- The list ---------------------------------------------------------------------------------------

void youriki_menu_t::plugin_t::on_open(menu_point_t& position) {
  position = {list_window_x(window_width()), kListWindowTop};
}

wstring_t youriki_menu_t::plugin_t::title() { return message_text(kTitle); }

wstring_t youriki_menu_t::plugin_t::caption() { return message_text(kCaption); }

std::unique_ptr<itemlike_data_t> youriki_menu_t::plugin_t::make_row(const std::int32_t valet_id) {
  return std::make_unique<data_t>(*system, owner(), valet_id);
}

// ---- Rows -------------------------------------------------------------------------------------------

wstring_t youriki_menu_t::data_t::count_text() const {
  return to_basic_string_t(platform::Format(u"%I32i%s", data::valet_youriki(valet), u""));
}

std::uint32_t youriki_menu_t::data_t::text_colour(const bool enabled) const {
  if (!enabled) return kDimmedRowColour;
  const std::int32_t rank = data::valet_youriki_rank(valet);
  const std::int32_t limit = data::valet_youriki_rank_limit(valet);
  // The limit is tested before the rank, so a fully ranked ally gets the limit colour rather than
  // the normal one. With a limit of 5, rank 5 takes the limit colour and rank 2 the normal one.
  if (rank >= limit) return kLimitColour;
  if (rank > 0) return kRowColour;
  // An unranked ally is lit only if its youriki already reaches what rank 1 asks. Money plays no
  // part, so a lit row may still be unaffordable.
  return limit > 0 && data::valet_youriki(valet) >= data::youriki_for_rank(1) ? kRowColour : kDimmedRowColour;
}

void youriki_menu_t::data_t::describe_quantity(panel_list_t& output, balloon_viewer_t* const panel) const {
  if (panel) keep_request(output, request_unit_status(*panel, valet_id, panel_mode));
  // The camp's balloon shows the valet once when it is also the given panel.
  balloon_viewer_t* const balloon = system->balloon_panel.get();
  if (balloon && balloon != panel) keep_request(output, request_unit_status(*balloon, valet, panel_mode));
  const std::int32_t rank = data::valet_youriki_rank(valet);
  // Previews the price of the next single rank, negated by `payment` so that the panel shows it as
  // a loss.
  money_preview(*system, output, payment(data::youriki_rank_check(valet, rank, rank + 1).cost));
  keep_request(output, valet_skill_balloon(valet, 0));
}

io_t::result_id youriki_menu_t::data_t::decide(itemlike_menu_t& menu, menu2::CMenu2Item& item,
                                               const inputter::state_t& state, bool) const {
  const std::shared_ptr<youriki_menu_t> ranks =
      make_youriki_menu(*system, menu, submenu_position(menu, -40, 0), *this);
  // On failure nothing is consumed or highlighted, and the list keeps the input.
  if (!ranks || !ranks->attached) {
    PlaySoundEffect(u"se003");
    return io_t::refused;
  }
  menu.remember_position();
  widget::menu::consume(state);
  item.SetHighlightColor();
  // The menu is open either way; only the sound and the kept description depend on whether its
  // rows were filled. The flag still refers to this menu, because making it ran `build`.
  if (youriki_filled()) {
    PlaySoundEffect(u"se001");
  } else {
    PlaySoundEffect(u"se003");
    // The menu shows only a refusal: the row's description stays with it.
    if (const std::shared_ptr<youriki_menu_t> shown = current_youriki_menu().lock()) {
      describe_quantity(shown->requests, system->balloon_panel.get());
    }
  }
  return result_stay;
}

std::unique_ptr<itemlike_data_t> youriki_menu_t::data_t::clone() const {
  return std::make_unique<data_t>(*system, owner, valet_id);
}

// ---- Rank rows --------------------------------------------------------------------------------------

std::vector<youriki_menu_t::skill_t> youriki_skill_rows(const std::int32_t valet, const std::int32_t current) {
  std::vector<youriki_menu_t::skill_t> rows;
  // Id 0 yields no rows. A rank limit below 1 also leaves the list empty, as the loop never runs.
  if (valet == 0) return rows;
  const bool barred = unit_barred(valet);
  const std::int32_t limit = data::valet_youriki_rank_limit(valet);
  const std::int32_t points = data::valet_youriki(valet);
  const std::int32_t money = data::get_signed(kMoneyGameValue);
  for (std::int32_t rank = 1; rank <= limit; ++rank) {
    // Each row is quoted from the current rank, not from the row before it, so one purchase can
    // cover several ranks. At rank 2, a quote whose target is 4 gives a gain of 2, and `buy`
    // passes on that gain.
    const data::youriki_rank_quote_t step = data::youriki_rank_check(valet, current, rank);
    youriki_menu_t::skill_t row;
    row.rank = step.target;
    row.rank_gain = step.target - current;
    row.points_needed = step.youriki_needed;
    row.cost = step.cost;
    // The order of the tests decides which refusal is reported. With 50 points of 60 needed and
    // 100 money of a 500 cost, the row gets state 3 for the points, not 4 for the money. State 1
    // is given only when nothing else stands in the way, so a barred unit still sees reached ranks
    // and shortages.
    if (step.target <= current) {
      row.state = 2;
    } else if (step.youriki_needed > 0 && step.youriki_needed > points) {
      row.state = 3;
    } else if (step.cost > 0 && step.cost > money) {
      row.state = 4;
    } else {
      row.state = barred ? 1 : 0;
    }
    // A row whose quote costs nothing, such as a reached rank, shows the price counted from rank 0
    // instead. This must follow the state tests, which need the real price from the current rank.
    if (row.cost <= 0) row.cost = data::youriki_rank_check(valet, 0, rank).cost;
    row.skill_id = skill_at_rank(valet, rank);
    row.skill_info = row.skill_id != 0 ? info::skillinf_find(row.skill_id) : nullptr;
    rows.push_back(row);
  }
  return rows;
}

// ---- The rank menu ----------------------------------------------------------------------------------

youriki_menu_t::youriki_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path,
                               const menu_point_t position_, const data_t& chosen)
    : menu_node_t(self, system, parent_path),
      position(position_),
      row(std::make_unique<data_t>(system, chosen.owner, chosen.valet_id)) {
  // Kept as a member because `rank_preview` adds this same request to each preview, beside the one
  // for the changed rank.
  if (balloon_viewer_t* const balloon = system.balloon_panel.get()) {
    balloon_request = request_unit_status(*balloon, row->valet, kPanelMode);
  }
  build();
}

void youriki_menu_t::build() {
  // Cleared before the widget is made, so that a build which never reaches the end of `fill` is
  // seen as unfilled.
  youriki_filled() = false;
  current_youriki_menu() = std::dynamic_pointer_cast<youriki_menu_t>(weak_this_.lock());
  // The rank and the rows are taken once here and `fill` only reads them, so they must be ready
  // before the widget is made. They are not updated while the menu stays open.
  current_rank = data::valet_youriki_rank(valet());
  skills = youriki_skill_rows(valet(), current_rank);
  make_widget_menu(kLayout, position,
                   [this](widget_t& made, menu_position_t& store) { fill(made, store); });
}

void youriki_menu_t::fill(widget_t& made, menu_position_t& store) {
  made.add_caption(categorized_text(valet()), kRankCaptionColour);
  std::int32_t cursor = -1;
  std::int32_t index = 0;
  for (const skill_t& skill : skills) {
    // States 1, 3 and 4 share the barred text; only `input` tells their reasons apart.
    const text_id format = skill.state == 0 ? kBuyable : skill.state == 2 ? kReached : kBarred;
    made.add_item(message_with_text(format, categorized_text(skill.skill_id)), any::CAny(skill),
                  skill.state == 0 ? kRowColour : kDimmedRowColour, 0);
    // Overwritten by each buyable row, so the cursor ends on the highest rank that can be bought
    // now.
    if (skill.state == 0) cursor = index;
    ++index;
  }
  if (current_rank > 0) {
    made.add_item(message_text(kReset), any::CAny(std::int64_t{kReset}), kRowColour, 0);
  } else {
    // At rank 0 the reset row stays in place but carries a different payload, so `input` can
    // refuse it without asking the question. Keeping the row also keeps the index of the back row
    // fixed.
    made.add_item(message_text(kReset), any::CAny(std::int64_t{kResetRefused}), kDimmedRowColour, 0);
  }
  made.add_item(message_text(kBack), any::CAny(std::int64_t{kBack}), kRowColour, 0);
  store.scroll = 0.0;
  // With nothing to buy, the cursor goes to the back row. After three skill rows `index` is 3,
  // which is the reset row, so back is 4.
  store.cursor = cursor >= 0 ? cursor : index + 1;
  youriki_filled() = true;
}

void youriki_menu_t::rank_preview(panel_list_t& panels, const std::int32_t from, const std::int32_t to) {
  if (balloon_request) panels.push_back(balloon_request);
  const data::youriki_rank_quote_t step = data::youriki_rank_check(valet(), from, to);
  if (balloon_viewer_t* const balloon = system->balloon_panel.get()) {
    // The preview wants a change relative to the stored rank, so the quoted target is turned into
    // a difference. From rank 3, a target of 5 gives 2 and a target of 0 gives -3.
    keep_request(panels, request_youriki_preview(*balloon, valet(), step.target - data::valet_youriki_rank(valet()),
                                                 kPanelMode));
  }
  money_preview(*system, panels, payment(step.cost));
  // The subtraction is widened to 64 bits before it is clamped, so it cannot overflow.
  keep_request(panels, valet_skill_balloon(valet(), clamp_to_int32(std::int64_t{to} - from)));
}

void youriki_menu_t::describe(menu2::CMenu2Item* item, panel_list_t& panels) {
  const any::CAny* const payload = item && widget ? widget->get_payload(item) : nullptr;
  if (const skill_t* const skill = payload ? payload->get<skill_t>() : nullptr) {
    // A rank already reached is previewed as no change: at rank 3, choosing the rank 1 row
    // previews 3 to 3, not a loss of two ranks.
    rank_preview(panels, current_rank, std::max(current_rank, skill->rank));
    return;
  }
  if (integer_payload(payload) == kReset) {
    rank_preview(panels, current_rank, 0);
    return;
  }
  // Back and the refused reset land here and show the present state with no money change.
  money_preview(*system, panels, 0);
  keep_request(panels, valet_skill_balloon(valet(), 0));
}

void youriki_menu_t::input(menu2::CMenu2Item*, const any::CAny& data, const inputter::state_t& state, bool) {
  const std::shared_ptr<node_t> hold = weak_this_.lock();  // back and a purchase end this menu
  if (const skill_t* const skill = data.get<skill_t>()) {
    switch (skill->state) {
      case 0: buy(*skill, state); return;
      case 2: notice_then_restore(kReachedNotice); break;
      case 3: notice_then_restore(kPointsNotice); break;
      case 4: notice_then_restore(kMoneyNotice); break;
      // A barred unit's row, state 1, has no notice and gives only the refusal sound.
      default: break;
    }
    PlaySoundEffect(u"se003");
    return;
  }
  switch (integer_payload(&data)) {
    case kBack:
      PlaySoundEffect(u"se002");
      widget::menu::consume(state);
      suicide();
      return;
    case kReset:
      ask_reset();
      return;
    case kResetRefused:
      notice_then_restore(kResetRefused);
      PlaySoundEffect(u"se003");
      return;
    default: PlaySoundEffect(u"se003"); return;
  }
}

void youriki_menu_t::buy(const skill_t& skill, const inputter::state_t& state) {
  // The snapshot must be taken before the purchase, because the report compares the valet with it
  // afterwards.
  valet_change change{valet(), take_valet_snapshot(valet()), {}};
  // A failed purchase leaves the menu open and the press unconsumed, and no report is made.
  if (!data::buy_youriki_ranks(valet(), skill.rank_gain).second) {
    PlaySoundEffect(u"se003");
    return;
  }
  if (money_viewer_t* const money = system->amount_panel.get()) money->refresh();
  play_buildup_effect(*system);
  if (balloon_viewer_t* const balloon = system->balloon_panel.get()) {
    keep_request(change.panels, request_unit_status(*balloon, valet(), kPanelMode));
  }
  keep_request(change.panels, valet_skill_balloon(valet(), 0));
  report_valet_change(change, kValetReportPlacement, *system, {});
  widget::menu::consume(state);
  // Ends the menu last, since the steps above still use its members. The shared pointer held in
  // `input` keeps the object alive until this returns.
  suicide();
}

std::function<void()> youriki_menu_t::restore_record() {
  // Keeps the panels shown now alive for as long as the callback exists. The list sits behind a
  // shared pointer so that all copies of the callback empty the same one; a second call finds it
  // empty and merely refreshes the selection.
  auto kept = std::make_shared<panel_list_t>(shown_panels);
  const std::weak_ptr<node_t> weak = weak_this_;
  return [kept, weak] {
    const std::shared_ptr<node_t> node = weak.lock();
    auto* const menu = dynamic_cast<youriki_menu_t*>(node.get());
    if (!menu) return;
    panel_list_t& graveyard = menu->system->graveyard();
    // The panels pass to the camp's graveyard before the list is cleared, so clearing does not
    // drop their last reference here.
    graveyard.insert(graveyard.begin(), kept->begin(), kept->end());
    kept->clear();
    menu->refresh_selection();
  };
}

void youriki_menu_t::notice_then_restore(const text_id text) {
  Interface::show_notice(*system, text, restore_record());
}

void youriki_menu_t::ask_reset() {
  // Taken before the question opens, so that it records the panels of the rank menu itself.
  std::function<void()> restore = restore_record();
  PlaySoundEffect(u"se001");
  const std::weak_ptr<node_t> weak = weak_this_;
  const std::int32_t reset = valet();
  system_t* const camp = system;
  const wstring_t question = message_with_text(kResetQuestion, categorized_text(reset));
  Interface::show_query(*system, question, [weak, reset, camp, restore](const bool yes) {
    const std::shared_ptr<node_t> node = weak.lock();
    auto* const menu = dynamic_cast<youriki_menu_t*>(node.get());
    // Answering no puts the panels back. If the menu has gone meanwhile, `restore` finds nothing
    // to lock and does nothing, and no reset is made.
    if (!menu || !yes) {
      restore();
      return;
    }
    data::set_valet_youriki_rank(reset, 0);
    // The setter's outcome is checked by reading the rank back. If it is not 0, the menu is
    // restored without a sound or a notice.
    if (data::valet_youriki_rank(reset) != 0) {
      restore();
      return;
    }
    menu->refresh_selection();
    PlaySoundEffect(u"ef098");
    Interface::show_notice(*camp, message_with_text(kResetDone, categorized_text(reset)), [weak, restore] {
      // The kept panels are handed over first, because `restore` needs the menu alive. Then the
      // menu ends, as its rows still describe the ranks from before the reset.
      restore();
      if (const std::shared_ptr<node_t> still = weak.lock()) {
        if (auto* const shown = dynamic_cast<youriki_menu_t*>(still.get())) shown->suicide();
      }
    });
  }, true);
}

std::shared_ptr<youriki_menu_t> make_youriki_menu(system_t& system, menu_node_t& parent, const menu_point_t position,
                                                  const youriki_menu_t::data_t& chosen) {
  return pre_shared::make<youriki_menu_t>(system, parent.path, position, chosen);
}

}  // namespace tovrane::camp
