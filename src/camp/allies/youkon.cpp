// The youkon list, its rows and the youkon menu of one ally with the release.
#include "camp/allies/youkon.h"

#include "battle/hud/boxes.h"
#include "camp/allies/distribute.h"
#include "camp/describe/help_rows.h"
#include "camp/describe/line_list.h"
#include "camp/lists/itemlike_menu.h"
#include "camp/lists/list_helpers.h"
#include "camp/lists/submenus.h"
#include "camp/panels/balloon_viewer.h"
#include "camp/panels/level_balloons.h"
#include "camp/panels/money_viewer.h"
#include "camp/system/system.h"
#include "core/node/pre_shared.h"
#include "core/sound/sound_effect.h"
#include "data/progress/youkon.h"
#include "data/state/tables/value_stores.h"
#include "platform/kernel/format.h"
#include "tlib/rounding.h"

namespace tovrane::camp {
namespace {

// Index 4 asks the data layer for a valet's whole youkon, while 1 to 3 ask for the single amounts.
// The balloon preview takes the same number to mean all the amounts.
constexpr std::int32_t kYoukonSum = 4;
constexpr std::uint32_t kDistributeColour = 0xffffff00;

}  // namespace

// ---- The list ---------------------------------------------------------------------------------------

youkon_menu_t::plugin_t::plugin_t(system_t& system) : base_valets_menu_t::plugin_t(system) {
  // The race is pushed only when the camp's amount panel is the youkon viewer. With another panel,
  // or none, `held` stays null and the list still opens.
  if (auto* const panel = dynamic_cast<dynamic_youkon_viewer_t*>(system.amount_panel.get())) {
    held = panel->push_race(std::make_shared<dynamic_youkon_viewer_t::race_id>(dynamic_youkon_viewer_t::youkon_race),
                            true);
  }
}

void youkon_menu_t::plugin_t::on_open(menu_point_t& position) {
  position = {list_window_x(window_width()), kListWindowTop};
}

wstring_t youkon_menu_t::plugin_t::title() { return message_text(kTitle); }

wstring_t youkon_menu_t::plugin_t::caption() { return message_text(kCaption); }

std::unique_ptr<itemlike_data_t> youkon_menu_t::plugin_t::make_row(const std::int32_t valet_id) {
  return std::make_unique<data_t>(*system, owner(), valet_id);
}

// ---- Rows -------------------------------------------------------------------------------------------

wstring_t youkon_menu_t::data_t::count_text() const {
  // The total is read afresh on each call, so the text follows a release or a distribution without
  // the row storing a number.
  return to_basic_string_t(platform::Format(u"%I32i%s", data::valet_youkon(valet, kYoukonSum), u""));
}

void youkon_menu_t::data_t::describe_quantity(panel_list_t& output, balloon_viewer_t* const panel) const {
  if (panel) keep_request(output, request_unit_status(*panel, valet_id, panel_mode));
  if (balloon_viewer_t* const balloon = system->balloon_panel.get()) {
    keep_request(output, request_youkon_view(*balloon, valet, valet_youkon_values(valet), panel_mode));
  }
  // Needs neither balloon, so it is asked for even when both blocks above were skipped.
  keep_request(output, valet_youkon_balloon(valet, kYoukonSum, nullptr, 0));
}

io_t::result_id youkon_menu_t::data_t::decide(itemlike_menu_t& menu, menu2::CMenu2Item& item,
                                              const inputter::state_t& state, bool) const {
  const std::shared_ptr<youkon_sub_menu_t> sub = make_youkon_sub_menu(*system, menu, valet);
  // A menu that was made but not attached counts as a failure too. Returning here leaves the press
  // unconsumed and the list's position unsaved.
  if (!sub || !sub->attached) {
    PlaySoundEffect(u"se003");
    return io_t::refused;
  }
  menu.remember_position();
  widget::menu::consume(state);
  item.SetHighlightColor();
  PlaySoundEffect(u"se001");
  return result_stay;
}

std::unique_ptr<itemlike_data_t> youkon_menu_t::data_t::clone() const {
  // The copy is built from the system, owner and valet id alone, so the requests held in `lines`
  // are not shared with it.
  return std::make_unique<data_t>(*system, owner, valet_id);
}

// ---- The youkon menu of one ally --------------------------------------------------------------------

youkon_sub_menu_t::youkon_sub_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path,
                                     const std::int32_t valet_, const menu_point_t position_)
    : menu_node_t(self, system, parent_path), valet(valet_), position(position_) {
  // The valet and the position are set by the initialisers before this runs; the row colours and
  // the window placement in `build` depend on them.
  build();
}

void youkon_sub_menu_t::build() {
  make_widget_menu(kLayout, position, [this](widget_t& made, menu_position_t&) {
    // An ally without youkon still gets the release row, only dimmed. The row can be chosen all
    // the same, and `release` answers it with a notice.
    const std::uint32_t release_colour = data::valet_youkon(valet, kYoukonSum) > 0 ? kRowColour : kDimmedRowColour;
    // Each row's text id doubles as its payload, and `input` and `describe` switch on that id. A
    // new row therefore needs an id distinct from these and a case in both methods.
    made.add_item(message_text(kDistribute), any::CAny(std::int64_t{kDistribute}), kDistributeColour, 0);
    made.add_item(message_text(kRelease), any::CAny(std::int64_t{kRelease}), release_colour, 0);
    made.add_item(message_text(kBack), any::CAny(std::int64_t{kBack}), kRowColour, 0);
  });
}

void youkon_sub_menu_t::input(menu2::CMenu2Item* item, const any::CAny& data, const inputter::state_t& state, bool) {
  const std::shared_ptr<node_t> hold = weak_this_.lock();  // back ends this menu
  if (!data.is_integer()) {
    PlaySoundEffect(u"se003");
    return;
  }
  switch (data.integer()) {
    case kBack:
      PlaySoundEffect(u"se002");
      widget::menu::consume(state);
      suicide();
      return;
    case kRelease: release(item, state); return;
    case kDistribute: distribute(item, state); return;
    default: PlaySoundEffect(u"se003"); return;
  }
}

void youkon_sub_menu_t::release(menu2::CMenu2Item* item, const inputter::state_t& state) {
  panel_list_t lines;
  // Makes the same requests as the row's description, but into a local list that the notice's
  // callback can own.
  describe(item, lines);
  const std::weak_ptr<node_t> weak = weak_this_;
  // The amount is read again instead of trusting the row's colour, which was settled when the menu
  // was built.
  if (data::valet_youkon(valet, kYoukonSum) < 1) {
    // The lines stay shown while the notice is.
    Interface::show_notice(*system, kNothingToRelease, [weak, lines] {
      if (const std::shared_ptr<node_t> menu = weak.lock()) menu->show();
    });
    PlaySoundEffect(u"se003");
    return;
  }
  widget::menu::consume(state);
  if (item) item->SetHighlightColor();
  // The callback takes a copy of the id, not `this`, so it does not depend on this menu still
  // existing when the question is answered.
  const std::int32_t released = valet;
  confirm_valet_change(*this, valet, kReleaseQuestion, [released] { release_valet_youkon(released); }, false);
}

void youkon_sub_menu_t::distribute(menu2::CMenu2Item* item, const inputter::state_t& state) {
  const std::shared_ptr<distribute_menu_t> grid = make_distribute_menu(*system, *this, valet);
  if (!grid || !grid->attached) {
    PlaySoundEffect(u"se003");
    return;
  }
  remember_position();
  widget::menu::consume(state);
  if (item) item->SetHighlightColor();
  PlaySoundEffect(u"se001");
}

void youkon_sub_menu_t::describe(menu2::CMenu2Item* item, panel_list_t& panels) {
  const std::int64_t id = row_integer(*this, item);
  balloon_viewer_t* const balloon = system->balloon_panel.get();
  // Previews the state after a release: money unchanged, the pool up by the ally's total, the
  // ally's amounts down to zero. The one amount panel is tried as both viewer types, and each
  // request is made only if its cast succeeds.
  if (id == kRelease) {
    const std::int32_t youkon = data::valet_youkon(valet, kYoukonSum);
    if (auto* const money = dynamic_cast<dynamic_money_viewer_t*>(system->amount_panel.get())) {
      keep_request(panels, money->preview(0));
    }
    if (auto* const pool = dynamic_cast<dynamic_youkon_viewer_t*>(system->amount_panel.get())) {
      keep_request(panels, pool->make_youkon_modify(youkon));
    }
    if (balloon) {
      std::array<std::int32_t, 4> negated = valet_youkon_values(valet);
      // Negating INT32_MIN would overflow, so it becomes INT32_MAX. Amounts 30, 10 and 5 become
      // -30, -10 and -5, which bring the ally to zero when the preview adds them.
      for (std::int32_t& value : negated) value = value == INT32_MIN ? INT32_MAX : -value;
      // The step is 0 because the negated values already hold the whole change.
      keep_request(panels, request_youkon_preview(*balloon, valet, negated, kYoukonSum, 0));
    }
    return;
  }
  if (id == kDistribute) {
    if (balloon) keep_request(panels, request_youkon_view(*balloon, valet, valet_youkon_values(valet), 2));
    keep_request(panels, valet_youkon_balloon(valet, kYoukonSum, nullptr, 0));
    return;
  }
  // Reached by the back row, whose text id also selects its help row. An id of 0 gets no help.
  if (balloon && id != 0) keep_request(panels, add_help_row(*balloon, static_cast<std::int32_t>(id)).owner);
}

std::shared_ptr<youkon_sub_menu_t> make_youkon_sub_menu(system_t& system, menu_node_t& parent,
                                                        const std::int32_t valet) {
  return pre_shared::make<youkon_sub_menu_t>(system, parent.path, valet, submenu_position(parent, -40, 0));
}

void release_valet_youkon(const std::int32_t valet) {
  PlaySoundEffect(u"ef098");
  // The sound has already played by now, so a missing valet is heard but changes nothing.
  if (!data::valet_exists(valet)) return;
  // Summed in 64 bits, since three 32-bit amounts can exceed the int32 range.
  std::int64_t sum = 0;
  for (std::int32_t k = 1; k <= 3; ++k) {
    // Each amount must be read before it is zeroed, or its youkon would be lost to the pool.
    sum += data::valet_youkon(valet, k);
    data::set_valet_youkon(valet, k, 0);
  }
  if (sum == 0) return;
  // The addition is 64-bit and clamped afterwards. A pool of 100 and amounts 30, 10 and 5 give
  // 145; a pool of 2147483600 with 100 released stops at 2147483647.
  const std::int64_t pool = data::get_signed(4);
  data::set_youkon_pool(clamp_to_int32(pool + sum));
}

}  // namespace tovrane::camp
