// The trade lists' rows and plug-ins, and the quantity lists: their offers, buying and selling.
#include "camp/items/trade.h"

#include <algorithm>
#include <bit>
#include <climits>

#include "battle/hud/boxes.h"
#include "camp/describe/help_rows.h"
#include "camp/describe/line_list.h"
#include "camp/facilities/facilitator.h"
#include "camp/items/belongings.h"
#include "camp/lists/itemlike_menu.h"
#include "camp/lists/list_helpers.h"
#include "camp/panels/balloon_viewer.h"
#include "camp/panels/money_viewer.h"
#include "camp/system/system.h"
#include "core/node/pre_shared.h"
#include "core/sound/sound_effect.h"
#include "data/config/bt_config.h"
#include "data/info/unit_records.h"
#include "data/item/record/item_record.h"
#include "data/rules/prices.h"
#include "data/rules/storage_expansion.h"
#include "data/state/tables/value_stores.h"
#include "platform/kernel/format.h"
#include "tlib/text/string_format.h"

namespace tovrane::camp {
namespace {

// Runs the trade with a facility's shop in two steps: a list of goods or belongings, then a
// quantity list opened from the decided row. The names take the shop's side: the sell types take
// funds from the player and the buy types pay for belongings. Prices are signed by their effect on
// the player's funds, negative for goods bought, and previews, offers and trades rely on that. On
// opening, make_offer settles on a refusal text or a largest quantity; choosing a quantity calls
// trade, which tests the funds of the amount panel afresh and writes them back.
constexpr std::uint32_t kTradeUnlockSet = 17;
constexpr std::uint32_t kTradeExpansionBits = 0x7ffff000u;  // bits 12 to 30
constexpr std::int32_t kTradeSingleUnlockUse = 5, kTradeExpansionUse = 7;
constexpr std::int32_t kTradeExpansionType = 11;
constexpr std::int32_t kTradeMoneyCap = 99999999;
constexpr text_id kTradeBack = 43, kTradeNoRoom = 116, kTradeNothingHeld = 117, kTradeMoneyAtCap = 113;
constexpr text_id kTradeSingleEquipment = 170, kTradeSaleFormat = 120, kTradeExpandedNotice = 179;

bool trade_stackable_type(const std::int32_t type) { return type == 6 || type == 10 || type == 11; }

std::uint32_t trade_unlock_set() { return static_cast<std::uint32_t>(data::get_signed(kTradeUnlockSet)); }

// Whether the unlock set holds every bit of the mask (an empty mask unlocks nothing).
bool trade_unlocked(const std::int32_t mask) {
  const auto bits = static_cast<std::uint32_t>(mask);
  return bits != 0 && (trade_unlock_set() & bits) == bits;
}

std::int32_t trade_clamp(const std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// A text of the table filled with one integer; a text that does not read one stands as written.
wstring_t trade_format(const text_id id, const std::int64_t value) {
  const wstring_t pattern = message_text(id);
  if (pattern.empty()) return pattern;
  return format_text(std::u16string(text_view(pattern)).c_str(), "i", trade_clamp(value));
}

// The units of `id` the belongings hold: stack counts of plain records, 1 per piece.
std::int64_t trade_carried_units(const std::int32_t id) {
  std::int64_t units = 0;
  for (const data::item_t& record : data::item_table(data::item_box::belongings).records) {
    if (record.id == id) units += record.is_equipment() ? 1 : std::max(record.stack(), 0);
  }
  return units;
}

}  // namespace

// One flag shared by all quantity menus: build clears it and sets it again only after adding
// quantities, and open_quantities reads it right after making the menu to choose the sound.
bool& trade_quantities_filled() {
  static bool filled = false;
  return filled;
}

// Given in 64 bits, so that subtracting funds from it or comparing it with funds plus a price does
// not overflow.
std::int64_t trade_money_cap() { return btconfig_int(9, kTradeMoneyCap); }

// The price lies above the lowest 21 bits of the field: 5 << 21 reads as 5.
std::int32_t exchange_price(const info::unitinf_t& master) { return master.equip_classes() >> 21; }

// ---- Rows ---------------------------------------------------------------------------------------

trade_menu_t::data_t::data_t(system_t& system, const data::item_t& record, const std::int32_t price)
    : item_data_t(system, record), item(record), price(price) {}

void trade_menu_t::data_t::describe(panel_list_t& requests, const std::int32_t level) const {
  describe_quantity(requests, level, 1);
}

void trade_menu_t::data_t::describe_quantity(panel_list_t& requests, const std::int32_t level,
                                             const std::int32_t quantity) const {
  money_viewer_t* const panel = system->amount_panel.get();
  if (panel && price != 0) requests.push_back(panel->preview(trade_clamp(std::int64_t{price} * quantity)));
  item_data_t::describe(requests, level);
}

// The quantity menu must share ownership of the row, and this is only a plain pointer, so the
// shared row is fetched from the item's payload. It must be this very row, otherwise nothing
// opens.
template <class Menu>
io_t::result_id trade_menu_t::data_t::open_quantities(itemlike_menu_t& menu, menu2::CMenu2Item& item) const {
  const row_payload_t* const payload = menu.widget ? row_payload_of(menu.widget->get_payload(&item)) : nullptr;
  std::shared_ptr<const trade_menu_t::data_t> decided =
      payload ? std::dynamic_pointer_cast<const trade_menu_t::data_t>(payload->first) : nullptr;
  if (!decided || decided.get() != this) {
    PlaySoundEffect(u"se003");
    return io_t::refused;
  }
  widget::menu::menu_t& list = *menu.widget;
  const menu_point_t anchor = decided_row_anchor(list);
  const menu_position_t remembered = menu_position_get(menu, &list);
  const std::shared_ptr<Menu> quantities = pre_shared::make<Menu>(*system, menu.path, std::move(decided), anchor);
  if (!quantities || !quantities->widget) {
    PlaySoundEffect(u"se003");
    return io_t::refused;
  }
  menu.keep_position(remembered);
  // A menu that holds only a refusal text counts as opened too: it gets the refusing sound, but
  // the result is still result_stay.
  PlaySoundEffect(trade_quantities_filled() ? u"se001" : u"se003");
  return result_stay;
}

std::int32_t sell_menu_t::data_t::unlock_kind() const {
  if (!master || !trade_stackable_type(master->type())) return 0;
  const std::int32_t use = info::item_subkind(*master);
  return use == kTradeSingleUnlockUse || use == kTradeExpansionUse ? use : 0;
}

io_t::result_id sell_menu_t::data_t::decide(itemlike_menu_t& menu, menu2::CMenu2Item& item,
                                            const inputter::state_t& state, bool) const {
  const io_t::result_id result = open_quantities<sell_menu_t>(menu, item);
  if (result == result_stay) widget::menu::consume(state);
  return result;
}

std::int64_t sell_menu_t::data_ex::held() const {
  switch (unlock_kind()) {
    case kTradeSingleUnlockUse: return trade_unlocked(unlock) ? 1 : 0;
    // Each expansion owned is one bit, so bits 12 and 13 set give 2; bits below 12 are masked out.
    case kTradeExpansionUse: return std::popcount(trade_unlock_set() & kTradeExpansionBits);
    default: {
      if (!holdings) return 0;
      const auto found = holdings->find(static_cast<std::int32_t>(id));
      return found != holdings->end() ? found->second : 0;
    }
  }
}

wstring_t sell_menu_t::data_ex::count_text() const {
  const auto shown = static_cast<unsigned>(std::clamp<std::int64_t>(held(), 0, UINT32_MAX));
  // The price is negative here and shown as its cost, -120 as 120; negating in 64 bits keeps the
  // lowest 32-bit value from overflowing.
  return to_basic_string_t(platform::Format(u"    %u %6d", shown, trade_clamp(-std::int64_t{price})));
}

wstring_t buy_menu_t::data_t::count_text() const {
  if (is_equipment()) return to_basic_string_t(platform::Format(u"%6d", price));
  return to_basic_string_t(platform::Format(u"x%d %6d", value, price));
}

io_t::result_id buy_menu_t::data_t::decide(itemlike_menu_t& menu, menu2::CMenu2Item& item,
                                           const inputter::state_t& state, bool) const {
  const io_t::result_id result = open_quantities<buy_menu_t>(menu, item);
  if (result == result_stay) widget::menu::consume(state);
  return result;
}

// ---- Lists --------------------------------------------------------------------------------------

wstring_t sell_menu_t::plugin_t::footer_text() { return message_text(mode == 0 ? 133 : 134); }

wstring_t buy_menu_t::plugin_t::footer_text() { return message_text(135); }

void sell_menu_t::plugin_t::make_rows(list_widget_t& widget, itemlike_menu_t&) {
  auto* const shop = dynamic_cast<shop_t*>(system->facility.get());
  if (!shop) {
    pages = 1;
    current_page = 0;
    return;
  }
  // Counted once per build and shared by all rows, so no row walks the belongings itself; the
  // counts are those of the moment the list was built.
  auto holdings = std::make_shared<data_ex::holdings_t>();
  for (const data::item_t& record : data::item_table(data::item_box::belongings).records) {
    (*holdings)[record.id] += record.is_equipment() ? 1 : std::max(record.stack(), 0);
  }
  struct goods_t {
    const info::unitinf_t* master;
    std::int32_t price;
  };
  std::vector<goods_t> goods;
  if (mode == 0) {
    const std::int32_t level = data::expansion_index();
    if (shop->goods.extra_unit) {
      // Level 0 gives bit 12 and level 18 bit 30, the last expansion bit; other levels give 0,
      // which also avoids a shift out of range.
      const bool fits = level >= 0 && level <= 30 - 12;
      shop->goods.extra_unit->set_field<std::uint32_t>(36, fits ? 1u << (12 + level) : 0u);
    }
    for (const info::unitinf_t* const master : shop->goods.units) {
      if (!master) continue;
      // Further expansions are left out once the level reaches the shop's limit. A negative level
      // turns into a huge unsigned number, -1 into 4294967295, so that -1 leaves them out as well.
      if (master->type() == kTradeExpansionType && info::item_subkind(*master) == kTradeExpansionUse &&
          std::int64_t{static_cast<std::uint32_t>(level)} >= std::int64_t{shop->goods.extra_limit}) {
        continue;
      }
      goods.push_back({master, trade_clamp(-std::int64_t{data::item_price(*master, nullptr)})});
    }
  } else {
    for (const info::unitinf_t* const master : shop->goods.units) {
      if (master) goods.push_back({master, trade_clamp(-std::int64_t{exchange_price(*master)})});
    }
  }
  pages = page_count_for(goods.size());
  // The page kept from before may lie past the end when the goods have become fewer. The clamp
  // needs pages to be at least 1, even for no goods.
  current_page = std::clamp(current_page, 0, pages - 1);
  const std::size_t first = static_cast<std::size_t>(current_page) * kRowsPerPage;
  const std::size_t last = std::min(goods.size(), first + kRowsPerPage);
  for (std::size_t at = first; at < last; ++at) {
    data::item_t record;
    data::make_item_record(record, goods[at].master, 2);
    make_row_payload(widget, std::make_unique<data_ex>(*system, record, goods[at].price, goods[at].master->item_value(),
                                                       holdings));
  }
}

std::unique_ptr<itemlike_data_t> buy_menu_t::plugin_t::make_row(const data::item_t& record, const std::int32_t index) {
  const std::int32_t price = record.info ? data::item_sell_price(*record.info, &record) : 0;
  return std::make_unique<data_t>(*system, record, price, index);
}

// Keeps the cursor on a row that can hold it: the remembered one if it is an item or the organize
// row, else the nearest such row before it. With such rows at 0, 1 and 3, a remembered 2 gives 1.
// A negative remembered row gives the last such row, and if none is found the remembered row comes
// back unchanged.
std::int32_t buy_menu_t::plugin_t::cursor_row_for(itemlike_menu_t& menu, bool, const std::int32_t remembered_row) {
  list_widget_t* const widget = menu.widget.get();
  if (!widget) return remembered_row;
  std::int32_t last = -1;
  const std::int32_t rows = widget->item_count();
  for (std::int32_t row = 0; row < rows; ++row) {
    if (remembered_row >= 0 && row > remembered_row) break;
    const any::CAny* const payload = widget->get_payload(row);
    const bool item_row =
        row_payload_of(payload) || (payload && payload->is_integer() && payload->integer() == kOrganizeRow);
    if (!item_row) continue;
    if (row == remembered_row) return row;
    last = row;
  }
  return last >= 0 ? last : remembered_row;
}

// ---- The quantity list --------------------------------------------------------------------------

trade_menu_t::trade_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path,
                           std::shared_ptr<const data_t> row_, const menu_point_t anchor_)
    : itemlike_submenu_t(self, system, parent_path), row(std::move(row_)), anchor(anchor_) {}

money_viewer_t* trade_menu_t::amount_panel() const { return system->amount_panel.get(); }

shop_t* trade_menu_t::shop() const { return dynamic_cast<shop_t*>(system->facility.get()); }

void trade_menu_t::build() {
  // Cleared before the early return and the refusal, so both leave it false.
  trade_quantities_filled() = false;
  if (!row) return;
  offer = make_offer();
  const menu_point_t at = offer.refusal != 0 ? child_position() : anchor;
  // One entry for a refusal, else the quantities and the back entry: a largest quantity of 5 makes
  // 6.
  const std::int64_t entries = offer.refusal != 0 ? 1 : (offer.max == 1 && offer.single != 0 ? 1 : offer.max) + 1;
  const std::int32_t rows = choice_list_rows(entries, kVisibleRows);
  make_widget_menu(kInputPriority, at, rows, -1, false, [this](widget_t& made, menu_position_t& store) {
    if (offer.refusal != 0) {
      made.add_item(message_text(offer.refusal), any::CAny(), kRowColour, 0);
      made.message_only = 1;
      return;
    }
    // The cursor starts on quantity 1 (the last quantity), or on the largest while Control is held.
    const std::int64_t rows = whole_rows();
    // Quantities run downward from the largest at row 0: with a largest of 5 there are 6 rows, row
    // 4 is quantity 1 and row 5 the back entry.
    const std::int64_t start = control_key_held() ? 0 : rows - 2;
    // Shows the first window if the start lies in it, else the last one, so the start row is among
    // the items built.
    window_first = start < kWindowRows ? 0 : std::max<std::int64_t>(0, rows - kWindowRows);
    add_window_rows(made);
    made.input_filter = [this](const inputter::state_t&, menu2::CMenu2& control, menu2::Input_ID& id,
                               bool& repeat, bool& by_pointer) {
      if (!move_in_whole_list(control, id, repeat, by_pointer)) return false;
      id = static_cast<menu2::Input_ID>(-1);  // carried out: the widget does nothing with it
      return true;
    };
    store.scroll = 0.0;
    store.cursor = static_cast<std::int32_t>(start - window_first);
    trade_quantities_filled() = true;
  });
}

std::int64_t trade_menu_t::whole_rows() const {
  return (offer.max == 1 && offer.single != 0 ? 1 : std::max<std::int64_t>(offer.max, 0)) + 1;
}

void trade_menu_t::add_window_rows(widget_t& made) const {
  const std::int64_t rows = whole_rows();
  const std::int64_t last = std::min(rows, window_first + kWindowRows);
  for (std::int64_t whole = window_first; whole < last; ++whole) {
    // The back entry carries a bool and the quantities an integer; describe tells them apart by
    // that.
    if (whole == rows - 1) {
      made.add_item(message_text(kTradeBack), any::CAny(true), kRowColour, 0);
    } else if (offer.max == 1 && offer.single != 0) {
      made.add_item(message_text(offer.single), any::CAny(std::int64_t{1}), kRowColour, 0);
    } else {
      const std::int64_t quantity = offer.max - whole;
      made.add_item(trade_format(offer.format, quantity), any::CAny(quantity), kRowColour, 0);
    }
  }
}

// Returns true when it has made the move itself by rebuilding the window, false to leave the input
// to the widget. A list that fits into one window is always left to the widget.
bool trade_menu_t::move_in_whole_list(menu2::CMenu2& control, const menu2::Input_ID id, const bool repeat,
                                      const bool by_pointer) {
  const std::int64_t rows = whole_rows();
  if (rows <= kWindowRows || !widget) return false;
  const std::int64_t at = window_first + control.GetCursor().y, last = rows - 1;
  std::int64_t target = at;
  bool wraps = false;
  switch (id) {
    case menu2::Up:
      target = at > 0 ? at - 1 : repeat ? at : last;
      // Also true for a repeated key, whose target is the same end row, so that the widget, which
      // knows just the window, does not get the key at a list end.
      wraps = at == 0;
      break;
    case menu2::Down:
      target = at < last ? at + 1 : repeat ? at : 0;
      wraps = at == last;
      break;
    case menu2::ScrollUp: target = std::max<std::int64_t>(at - 1, 0); break;
    case menu2::ScrollDown: target = std::min(at + 1, last); break;
    case menu2::PageUp: target = std::max<std::int64_t>(at - control.GetPageSize().y, 0); break;
    case menu2::PageDown: target = std::min<std::int64_t>(at + control.GetPageSize().y, last); break;
    case menu2::Top: target = 0; break;
    case menu2::Bottom: target = last; break;
    default: return false;
  }
  // Inside the window, away from its edges, the widget moves as it would in the whole list.
  const std::int64_t window_last = window_first + kWindowRows - 1;
  // An edge row of the window counts as inside only where the window touches that end of the list.
  // With window_first at 100, a target of 101 is left to the widget and a target of 100 moves the
  // window.
  const bool inner = target > window_first || window_first == 0;
  const bool outer = target < window_last || window_last >= last;
  if (!wraps && inner && outer) return false;
  // Puts the target in the middle so that further steps stay clear of the edges, and keeps the
  // window full at either end; the early return has made sure that rows exceeds kWindowRows.
  window_first = std::clamp<std::int64_t>(target - kWindowRows / 2, 0, rows - kWindowRows);
  widget->clear_items();
  add_window_rows(*widget);
  const auto row = static_cast<std::int32_t>(target - window_first);
  control.SetCursorPos({0, row}, true);
  widget->notify_cursor();
  if (!by_pointer) control.WarpPointer(false, false);
  return true;
}

void trade_menu_t::input(menu2::CMenu2Item*, const any::CAny& data, const inputter::state_t& state, bool) {
  const std::shared_ptr<node_t> hold = weak_this_.lock();  // a trade may end this menu
  if (close_on_back_entry(*this, data, state)) return;
  trade(trade_clamp(data.integer()), state);
}

void trade_menu_t::describe(menu2::CMenu2Item* item, panel_list_t& panels) {
  if (!row || !item || !widget) return;
  const any::CAny* const payload = widget->get_payload(item);
  if (!payload) return;
  if (payload->kind() == any::CAny::kBool) {
    if (money_viewer_t* const panel = amount_panel()) panels.push_back(panel->preview(0));
    if (balloon_viewer_t* const balloon = system->balloon_panel.get()) {
      panels.push_back(add_help_row(*balloon, kTradeBack).owner);
    }
    return;
  }
  if (payload->is_integer()) {
    row->describe_quantity_one(panels, trade_clamp(std::max<std::int64_t>(payload->integer(), 1)));
  }
}

trade_menu_t::offer_t sell_menu_t::make_offer() const {
  const money_viewer_t* const panel = amount_panel();
  const std::int64_t funds = panel ? panel->amount() : 0;
  const bool money = !panel || panel->kind() == 0;
  offer_t made;
  made.format = money ? 119 : 122;
  const text_id short_of_funds = money ? 114 : 115;
  const auto& goods = static_cast<const sell_menu_t::data_t&>(*row);
  std::int64_t room = 0;
  if (goods.unlock_kind() != 0) {
    room = trade_unlocked(goods.unlock) ? 0 : 1;
  } else {
    const data::item_container_t& bag = data::item_table(data::item_box::belongings);
    // Free places, taken in 64 bits: a bag over its limit gives 0 instead of an unsigned wrap.
    room = std::max<std::int64_t>(0, std::int64_t{bag.limit} - static_cast<std::int64_t>(bag.records.size()));
    if (goods.master && trade_stackable_type(goods.master->type())) {
      const std::int64_t limit = data::item_stack_limit(goods.master);
      // Each free place takes a full stack, and started stacks of the same item take their
      // remainder. With 2 free places, a stack limit of 99 and one stack of 90, the room is 2 * 99
      // + 9 = 207.
      room *= limit;
      for (const data::item_t& record : bag.records) {
        if (record.id == static_cast<std::int32_t>(goods.id) && !record.is_equipment() && record.stack() < limit) {
          room += limit - record.stack();
        }
      }
    }
  }
  if (room <= 0) {
    made.refusal = kTradeNoRoom;
    return made;
  }
  if (goods.price < 0) {
    // A price of -120 with funds of 1000 allows 8 units, if there is room for them. Goods that
    // cost nothing are offered one at a time.
    made.max = std::min(room, funds / -std::int64_t{goods.price});
    if (made.max <= 0) made.refusal = short_of_funds;
  } else {
    made.max = 1;
  }
  return made;
}

trade_menu_t::offer_t buy_menu_t::make_offer() const {
  const money_viewer_t* const panel = amount_panel();
  const std::int64_t funds = panel ? panel->amount() : 0;
  const auto& belonging = static_cast<const buy_menu_t::data_t&>(*row);
  offer_t made;
  made.format = kTradeSaleFormat;
  const std::int64_t held = belonging.is_equipment() ? 1 : trade_carried_units(static_cast<std::int32_t>(belonging.id));
  if (held <= 0) {
    made.refusal = kTradeNothingHeld;
    return made;
  }
  // Only as many as keep the funds within the cap: with a cap of 99999999, funds of 99999900 and a
  // price of 40, the gap of 99 allows 2. The test for a positive price also guards the division.
  made.max = belonging.price > 0 ? std::min(held, (trade_money_cap() - funds) / belonging.price) : held;
  if (made.max <= 0) {
    made.refusal = kTradeMoneyAtCap;
    return made;
  }
  if (made.max == 1 && belonging.is_equipment()) made.single = kTradeSingleEquipment;
  return made;
}

void sell_menu_t::trade(const std::int32_t quantity, const inputter::state_t& state) {
  money_viewer_t* const panel = amount_panel();
  if (!panel) {
    PlaySoundEffect(u"se003");
    return;
  }
  const auto& goods = static_cast<const sell_menu_t::data_t&>(*row);
  // The change in funds per unit, never positive, so funds >= -step below means that one more unit
  // can be paid.
  const std::int64_t step = goods.price < 0 ? goods.price : 0;
  const std::int64_t before = panel->amount();
  std::int64_t funds = before;
  std::int32_t best = io_t::refused;
  if (const std::int32_t kind = goods.unlock_kind(); kind != 0) {
    if (funds >= -step) {
      const std::uint32_t set = trade_unlock_set() | static_cast<std::uint32_t>(goods.unlock);
      data::set_ivalue(kTradeUnlockSet, static_cast<std::int32_t>(set));
      funds += step;
      best = io_t::done;
      if (kind == kTradeExpansionUse) {
        // Applied before the limit is read, so that the notice names the storage's limit after the
        // expansion.
        data::apply_storage_expansions(set);
        const std::uint32_t capacity = data::item_table(data::item_box::storage).limit;
        Interface::show_notice(*system, trade_format(kTradeExpandedNotice, capacity), nullptr);
      }
    }
  } else {
    const data::item_t record = goods.item;
    // Funds and room are tested again for each unit, so the purchase may stop short: funds of 250
    // at 100 each pay for 2 of 3. best keeps the highest result, so a refusal after the first unit
    // does not undo the success.
    for (std::int32_t unit = 0; unit < quantity && funds >= -step; ++unit) {
      if (!io->can_add_item(&record)) break;
      const std::int32_t added = io->add_item(&record);
      best = std::max(best, added);
      if (added == io_t::refused) break;
      funds += step;
    }
  }
  if (funds != before) {
    panel->set_amount(trade_clamp(funds));
    panel->refresh();
    if (shop_t* const facility = shop()) facility->sold = 1;
  }
  PlaySoundEffect(best != io_t::refused ? u"se087" : u"se003");
  apply_result(best, state);
}

void buy_menu_t::trade(const std::int32_t quantity, const inputter::state_t& state) {
  money_viewer_t* const panel = amount_panel();
  const auto& belonging = static_cast<const buy_menu_t::data_t&>(*row);
  const std::int64_t price = belonging.price;
  if (price <= 0 || !panel) {
    PlaySoundEffect(u"se003");
    return;
  }
  const std::int64_t cap = trade_money_cap();
  const std::int64_t before = panel->amount();
  const auto id = static_cast<std::int32_t>(belonging.id);
  std::int64_t funds = before;
  std::int64_t remaining = quantity;
  std::int32_t index = belonging.index;
  bool sold = false;
  // The cap is tested for one unit per round; make_offer has already kept the whole quantity under
  // it.
  while (funds + price <= cap) {
    const std::size_t records = data::item_table(data::item_box::belongings).records.size();
    io_t::item_change_t change;
    // One call can give fewer than asked, as when the stack is smaller; change.count says how many
    // units were taken and are paid for.
    io->consume_item(&change, data::item_bag, index, static_cast<std::uint32_t>(std::max<std::int64_t>(remaining, 0)));
    if (change.count <= 0) break;
    sold = true;
    remaining -= change.count;
    funds += change.count * price;
    const std::vector<data::item_t>& now = data::item_table(data::item_box::belongings).records;
    // Goes on only if units remain and the record was used up, seen by the shorter table. Selling
    // 120 from stacks of 99 and 50 takes 99, then 21 from the second.
    if (remaining <= 0 || now.size() >= records || belonging.is_equipment()) break;
    // The next record of the item: from the same place toward the end, else from the end back.
    const auto count = static_cast<std::int32_t>(now.size());
    std::int32_t next = -1;
    // The records behind a removed one have moved up, so the old index is where the next candidate
    // stands; the clamp covers a removed last record.
    for (std::int32_t at = std::clamp(index, 0, count); at < count && next < 0; ++at) {
      if (now[static_cast<std::size_t>(at)].id == id) next = at;
    }
    for (std::int32_t at = count - 1; at >= 0 && next < 0; --at) {
      if (now[static_cast<std::size_t>(at)].id == id) next = at;
    }
    if (next < 0) break;
    index = next;
  }
  if (funds != before) {
    panel->set_amount(trade_clamp(funds));
    panel->refresh();
  }
  if (!sold) {
    PlaySoundEffect(u"se003");
    return;
  }
  if (shop_t* const facility = shop()) facility->bought = 1;
  PlaySoundEffect(u"se087");
  widget::menu::consume(state);
  // Closes the menu last; input holds a reference, so the object outlives this call.
  suicide();
}

}  // namespace tovrane::camp
