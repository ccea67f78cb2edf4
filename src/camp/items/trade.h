// The shop's two trade lists and their quantity lists. The sell list shows the shop's goods at
// negative prices (the player pays); the buy list shows the belongings at their sale values (the
// player receives). Deciding a row opens a quantity list beside it; deciding a quantity trades
// through the data bridge and the facility's amount panel, which holds the currency.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

#include "camp/lists/item_rows.h"
#include "camp/lists/packed_plugins.h"
#include "camp/lists/submenus.h"

namespace tovrane::camp {

class money_viewer_t;
class shop_t;

// Set when the newest quantity list filled its quantities; cleared when one starts to build.
bool& trade_quantities_filled();

// The quantity list shared by both trade lists.
class trade_menu_t : public itemlike_submenu_t {
 public:
  // Paging, caption, prefix and close command of both lists.
  class plugin_t : public packed_itemlike_plugin_t {
   public:
    explicit plugin_t(system_t& system) : packed_itemlike_plugin_t(system, data::item_box::belongings) {}
    bool has_close_command() override { return true; }
    bool follows_active_player(itemlike_menu_t&) override { return false; }
    bool digit_keys_register() override { return false; }
  };

  // A row with its unit price, signed as the player's balance changes.
  class data_t : public item_data_t {
   public:
    data_t(system_t& system, const data::item_t& record, std::int32_t price);

    bool is_choosable() const override { return price < 0; }
    // The amount panel's change for the price, then the item's description.
    void describe(panel_list_t& requests, std::int32_t level) const override;
    void describe_detail(panel_list_t& requests) const override { describe(requests, detail_level()); }
    // The description for `quantity` units.
    void describe_quantity(panel_list_t& requests, std::int32_t level, std::int32_t quantity) const;
    void describe_quantity_one(panel_list_t& requests, std::int32_t quantity) const {
      describe_quantity(requests, detail_level(), quantity);
    }
    virtual std::int32_t detail_level() const { return kCompare; }

    data::item_t item;
    std::int32_t price;

   protected:
    // Opens the quantity list `Menu` beside the decided row.
    template <class Menu>
    io_t::result_id open_quantities(itemlike_menu_t& menu, menu2::CMenu2Item& row) const;
  };

  // What a quantity list offers: a refusal, or quantities from `max` down to 1.
  struct offer_t {
    text_id refusal = 0;
    std::int64_t max = 0;
    text_id single = 0;  // the text of a lone entry for quantity 1, 0 for the format
    text_id format = 0;
  };

  static constexpr std::int32_t kInputPriority = 25;
  static constexpr std::int32_t kVisibleRows = 10;
  // A longer list holds only this many of its rows at a time (a window onto the whole list),
  // made again around the cursor when it moves out: a purse or a stack of millions opens at once.
  static constexpr std::int64_t kWindowRows = 100;

  trade_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path,
               std::shared_ptr<const data_t> row, menu_point_t anchor);

  void build() override;
  void input(menu2::CMenu2Item* item, const any::CAny& data, const inputter::state_t& state,
             bool by_pointer) override;
  void describe(menu2::CMenu2Item* item, panel_list_t& panels) override;

  virtual offer_t make_offer() const = 0;
  // Trades `quantity` units of the row.
  virtual void trade(std::int32_t quantity, const inputter::state_t& state) = 0;

  money_viewer_t* amount_panel() const;
  shop_t* shop() const;

  std::shared_ptr<const data_t> row;
  menu_point_t anchor;
  offer_t offer;
  // The whole list's row shown first: whole row f is quantity max - f, row max the back entry.
  std::int64_t window_first = 0;

 private:
  std::int64_t whole_rows() const;
  // Adds the whole list's rows from `window_first` on, as many as the window holds.
  void add_window_rows(widget_t& made) const;
  // Before the widget carries out a move: a move that leaves the window (or wraps round the
  // whole list) is carried out on the whole list instead, with the window made again around
  // its target. True when it was (the widget then does nothing with it).
  bool move_in_whole_list(menu2::CMenu2& control, menu2::Input_ID id, bool repeat, bool by_pointer);
};

// The shop's goods, bought by the player.
class sell_menu_t : public trade_menu_t {
 public:
  class plugin_t : public trade_menu_t::plugin_t {
   public:
    plugin_t(system_t& system, std::int32_t mode) : trade_menu_t::plugin_t(system), mode(mode) {}
    std::int32_t window_width() override { return 462; }
    wstring_t title() override { return count_title(mode == 0 ? 45 : 53); }
    wstring_t footer_text() override;
    void make_rows(list_widget_t& widget, itemlike_menu_t& menu) override;
    std::vector<data::item_t>* organize_vector() override { return nullptr; }

    std::int32_t mode;  // 0 money, 1 and 2 the exchange currencies
  };

  class data_t : public trade_menu_t::data_t {
   public:
    // `unlock`: the goods' unlock mask (the shop's own extra unit may differ from the table).
    data_t(system_t& system, const data::item_t& record, std::int32_t price, std::int32_t unlock)
        : trade_menu_t::data_t(system, record, price), unlock(unlock) {}
    io_t::result_id decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& state,
                           bool by_pointer) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
    // The unlock kind of the goods: 5 a single unlock, 7 a storage expansion, 0 none.
    std::int32_t unlock_kind() const;

    std::int32_t unlock;
  };

  // A goods row of the list: the held number beside the price.
  class data_ex : public data_t {
   public:
    using holdings_t = std::unordered_map<std::int32_t, std::int64_t>;
    data_ex(system_t& system, const data::item_t& record, std::int32_t price, std::int32_t unlock,
            std::shared_ptr<const holdings_t> holdings)
        : data_t(system, record, price, unlock), holdings(std::move(holdings)) {}
    wstring_t count_text() const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
    std::int64_t held() const;

    std::shared_ptr<const holdings_t> holdings;
  };

  sell_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path,
              std::shared_ptr<const trade_menu_t::data_t> row, menu_point_t anchor)
      : trade_menu_t(self, system, parent_path, std::move(row), anchor) {
    build();
  }
  offer_t make_offer() const override;
  void trade(std::int32_t quantity, const inputter::state_t& state) override;
};

// The belongings, sold by the player.
class buy_menu_t : public trade_menu_t {
 public:
  class plugin_t : public trade_menu_t::plugin_t {
   public:
    using trade_menu_t::plugin_t::plugin_t;
    std::int32_t window_width() override { return 399; }
    wstring_t title() override { return count_title(46); }
    wstring_t footer_text() override;
    bool follows_active_player(itemlike_menu_t& menu) override {
      return packed_itemlike_plugin_t::follows_active_player(menu);
    }
    bool digit_keys_register() override { return true; }
    std::unique_ptr<itemlike_data_t> make_row(const data::item_t& record, std::int32_t index) override;
    // A reopened list keeps the cursor on an item row (or Organize): the remembered row when it
    // still is one, else the last such row before it (the list shrank after a sale); -1 asks
    // for the last one. Without any, the remembered row.
    std::int32_t cursor_row_for(itemlike_menu_t& menu, bool first_build, std::int32_t remembered_row) override;
  };

  class data_t : public trade_menu_t::data_t, public item_data_t::holding_t {
   public:
    data_t(system_t& system, const data::item_t& record, std::int32_t price, std::int32_t index)
        : trade_menu_t::data_t(system, record, price), item_data_t::holding_t(data::item_box::belongings, index) {}
    wstring_t count_text() const override;
    bool is_choosable() const override { return price > 0; }
    std::int32_t detail_level() const override { return kAutomatic; }
    io_t::result_id decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& state,
                           bool by_pointer) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
  };

  buy_menu_t(const std::weak_ptr<node_t>& self, system_t& system, const path_t& parent_path,
             std::shared_ptr<const trade_menu_t::data_t> row, menu_point_t anchor)
      : trade_menu_t(self, system, parent_path, std::move(row), anchor) {
    build();
  }
  offer_t make_offer() const override;
  void trade(std::int32_t quantity, const inputter::state_t& state) override;
};

// The money a sale may reach: configuration entry 9, 99,999,999 without it.
std::int64_t trade_money_cap();
// The exchange price of goods: the upper 11 bits of the master's packed value, sign-extended.
std::int32_t exchange_price(const info::unitinf_t& master);

}  // namespace tovrane::camp
