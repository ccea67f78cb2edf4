// The shop's trade lists: goods at their prices with the held numbers, belongings at their sale
// values, the quantity lists' offers and refusals, buying and selling through the lists as a
// player does, the pages of a long offer, exchange goods paid in words, and the shop's result.
#include "camp/items/trade.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "camp/commands/command_fixture.h"
#include "camp/facilities/facilitator.h"
#include "camp/panels/money_viewer.h"
#include "core/lua/story_engine.h"
#include "data/item/containers/item_tables.h"
#include "data/state/tables/value_stores.h"
#include "script/variables/script_variables.h"

namespace command_test {
namespace {

using tovrane::camp::buy_menu_t;
using tovrane::camp::itemlike_menu_t;
using tovrane::camp::sell_menu_t;
using tovrane::camp::shop_t;
using tovrane::camp::trade_menu_t;

// These ids get their masters and names in SetUp; a new one needs both.
constexpr std::int32_t kCharm = 610;  // unlocks bit 2 of the unlock set (use kind 5)
constexpr std::int32_t kVault = 611;  // a storage expansion (use kind 7)
// With this limit the stack size does not bound a purchase, so the funds alone set the largest
// quantity.
constexpr std::int32_t kSand = 612;   // stacks up to 2,147,483,647

// The price field of a master: the buying price / 10 in the low 21 bits, the exchange price in
// the top 11.
std::int32_t PriceField(const std::int32_t price, const std::int32_t exchange = 0) {
  // The shift is done unsigned and the price is masked, so neither part can spill into the other.
  // PriceField(30, 7) is 7 * 2097152 + 3 = 14680067. The last digit of a price is lost, so prices
  // here are multiples of ten, and an exchange price must stay below 2048.
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(exchange) << 21) |
                                   (static_cast<std::uint32_t>(price / 10) & 0x1fffff));
}

template <class Text>
std::u16string Shown(const Text& text) {
  // The result owns its text, so it stays valid when the argument was a temporary.
  return std::u16string(tovrane::camp::text_view(text));
}

// The fixture keeps the shop beside the current list, so that tests can read its marks and change
// its goods after opening. Such a change shows only after list_->show() has built the rows again.
// Quantity lists are not kept here; Quantities hands them to the test.
class TradeTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    using describe_test::ItemMaster;
    // The seed has no price field, which makes it the worthless item of the tests. The vault has
    // none either, because its price comes from the expansion table.
    WriteMasters({ItemMaster(kHero, 0, 0, 0).Set(20, 0x01),
                  ItemMaster(kHerb, 6, 5, 0x01).Set(8, 2).Set(20, PriceField(30, 7)),
                  ItemMaster(kSeed, 6, 9, 0x01).Set(8, 2),
                  ItemMaster(kStone, 10, 1, 0x01).Set(8, 3).Set(20, PriceField(10)),
                  ItemMaster(kSword, 7, 1, 0).Set(8, 1).Set(20, PriceField(200)),
                  ItemMaster(kCharm, 10, 1, 0x01).Set(8, 3).Set(20, PriceField(50)).Set(32, 5).Set(36, 0x4),
                  ItemMaster(kVault, 11, 1, 0x01).Set(8, 3).Set(32, 7),
                  ItemMaster(kSand, 10, 2147483647, 0x01).Set(8, 3).Set(20, PriceField(10))});
    // These are the prices of the first and the second expansion. They are stored as they are
    // shown, not divided by ten like a master's price.
    WriteTable("btExpansion", {test_support::FldRecord(4).Set(0, 10), test_support::FldRecord(4).Set(0, 20)}, 4);
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    items_.push_back({kCharm, "Charm"});
    items_.push_back({kVault, "Vault"});
    items_.push_back({kSand, "Sand"});
    // The texts with %d are filled in by the lists: 119 gives "3 pcs", 122 gives "2 words" and 179
    // gives "Storage 60".
    general_texts_ = {{45, {"Goods"}},      {46, {"Sell"}},          {53, {"Exchange"}},  {113, {"At cap"}},
                      {114, {"Short"}},     {115, {"Short words"}},  {116, {"No room"}},  {117, {"None held"}},
                      {119, {"%d pcs"}},    {120, {"%d to sell"}},   {122, {"%d words"}}, {133, {"Buy goods"}},
                      {134, {"Trade"}},     {135, {"Sell yours"}},   {170, {"This one"}}, {179, {"Storage %d"}}};
    WriteCommandTexts();
  }
  // The test's own references go first, so that they do not keep the list or the shop alive
  // through the base class's cleanup.
  void TearDown() override {
    list_.reset();
    shop_.reset();
    CommandTest::TearDown();
  }

  // Opens the shop of `mode` over the goods with `funds`, and its list for `command`.
  void OpenShop(const std::int32_t mode, const std::vector<std::int32_t>& goods, const std::int32_t command,
                const std::int32_t funds) {
    // The money is stored before the camp starts, so the camp opens with these funds.
    tovrane::data::set_ivalue(kMoney, funds);
    shop_ = std::make_shared<shop_t>(mode, std::vector<std::int32_t>{});
    // The goods are plain pointers that own nothing, so the records they point to must outlive the
    // shop.
    for (const std::int32_t id : goods) shop_->goods.units.push_back(tovrane::info::unitinf_find(id));
    const std::shared_ptr<command_menu_t> menu = StartCommands(shop_);
    ASSERT_NE(menu, nullptr);
    // In mode 2 the funds are words. They are set on the panel, which exists only once the camp
    // has started, and before the command opens a list that depends on them.
    if (mode == 2) camp_->amount_panel->set_amount(funds);
    Choose(*menu, command);
    list_ = Newest<itemlike_menu_t>();
    ASSERT_NE(list_, nullptr);
  }
  // The list's row `row` (0 the first item row, below the footer row).
  const trade_menu_t::data_t* Row(const std::int32_t row) {
    // The footer row takes position 0, so item row 0 is the control's row 1.
    menu2::CMenu2Item* const item = list_->widget->control().GetItemAt(0, row + 1);
    if (!item) return nullptr;
    const auto* const payload = tovrane::camp::row_payload_of(list_->widget->get_payload(item));
    // The cast gives null for an entry that is not a trade row, such as Close, so a null result
    // means there is no item at that position.
    return payload ? dynamic_cast<const trade_menu_t::data_t*>(payload->first.get()) : nullptr;
  }
  // Decides the item row and answers the quantity list it opened (null: none).
  template <class Menu>
  std::shared_ptr<Menu> Quantities(const std::int32_t row) {
    // The same shift by one as in Row applies. The menu types are named from the shop's side:
    // goods (command 45) open a sell_menu_t, and belongings (46) a buy_menu_t.
    PutCursor(row + 1);
    Decide(row + 1);
    return Newest<Menu>();
  }
  // This reads the amount on the panel; the stored money is checked separately after a reload.
  std::int32_t Funds() const { return camp_->amount_panel->amount(); }

  // One move of the quantity list as its input pass carries it out (the cursor it opened on put
  // in place first).
  void Move(trade_menu_t& menu, const menu2::Input_ID move, const bool repeat = false) {
    tovrane::widget::menu::menu_t& widget = *menu.widget;
    menu2::CMenu2& control = widget.control();
    // A row the list still waits to put its cursor on is applied first and then cleared. Otherwise
    // the move would start from the wrong row, or the next call would jump back to it.
    if (widget.pending_row != tovrane::widget::menu::menu_t::kNoRow) {
      control.SetCursorPos({0, widget.pending_row}, true);
      widget.pending_row = tovrane::widget::menu::menu_t::kNoRow;
    }
    menu2::Input_ID id = move;
    bool repeated = repeat, by_pointer = false;
    // A fresh state keeps buttons pressed by earlier helpers out of this move. The filter runs
    // before the control, as it may have to shift the window of rows first.
    state_ = InputState();
    if (widget.input_filter) widget.input_filter(state_, control, id, repeated, by_pointer);
    control.ExecuteInput(id, repeated, by_pointer);
  }
  // The quantity under the quantity list's cursor: kBackEntry on the back entry.
  static std::int64_t CursorQuantity(trade_menu_t& menu) {
    // A waiting row counts before the control's cursor, which has not moved there yet. An entry
    // with no integer payload is reported as kBackEntry too.
    tovrane::widget::menu::menu_t& widget = *menu.widget;
    const std::int32_t row =
        widget.pending_row != tovrane::widget::menu::menu_t::kNoRow ? widget.pending_row : widget.control().GetCursor().y;
    const any::CAny* const payload = widget.get_payload(row);
    return payload && payload->is_integer() ? payload->integer() : kBackEntry;
  }

  std::shared_ptr<shop_t> shop_;
};

// The title counts records (three of 30), while a row counts units over all stacks, so the herbs
// show 4 + 3 = 7. The number takes five columns and the price seven.
TEST_F(TradeTest, GoodsShowHeldNumbersAndPricesAndPriceZeroGoodsAreDisabled) {
  Carry({Item(kHerb, 0, 4), Item(kHerb, 0, 3), Item(kSword, 2)});
  OpenShop(0, {kHerb, kSeed, kSword}, 45, 500);
  EXPECT_EQ(Shown(list_->plugin->title()), u"Goods 3/30");
  EXPECT_EQ(Shown(list_->plugin->footer_text()), u"Buy goods");
  const std::vector<std::u16string> counts = {u"    7     30", u"    0      0", u"    1    200"};
  for (std::int32_t row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    const trade_menu_t::data_t* const goods = Row(row);
    ASSERT_NE(goods, nullptr);
    EXPECT_EQ(Shown((goods->count_text())), counts[static_cast<std::size_t>(row)]);
    EXPECT_EQ(goods->is_choosable(), row != 1);
  }
  // The price is the change to the funds, so a purchase is negative.
  EXPECT_EQ(Row(0)->price, -30);
  // The qualified call skips the row's override and gives the plain item text for comparison.
  EXPECT_EQ(Shown(Row(0)->clone()->count_text()), Shown(Row(0)->item_data_t::count_text())) << "a copy loses the holdings";
}

// The number beside a stack is the value of one unit, not of all four. The sword shows no count,
// being a single piece.
TEST_F(TradeTest, BelongingsShowSaleValuesAndAWorthlessOneIsDisabled) {
  Carry({Item(kHerb, 0, 4), Item(kSeed, 0, 2), Item(kSword, 2)});
  OpenShop(0, {kHerb}, 46, 0);
  ASSERT_NE(Row(2), nullptr);
  EXPECT_EQ(Shown((Row(0)->count_text())), u"x4     30");
  EXPECT_EQ(Shown((Row(2)->count_text())), u"   200");
  EXPECT_TRUE(Row(0)->is_choosable());
  EXPECT_FALSE(Row(1)->is_choosable()) << "a seed has no sale value";
  // The 170 is the id of the text "This one", not an amount; the sword is worth 200.
  EXPECT_EQ(Quantities<buy_menu_t>(2)->offer.single, 170) << "a lone piece of equipment";
}

// The payloads run from the largest quantity down and end with the back entry. Funds of 95 at 30
// each buy 3, with 5 left over. A refusal gives a single row with payload 0 that carries the
// reason, whether one unit costs more than the funds (29 against 30) or there is no room.
TEST_F(TradeTest, QuantityOffersAndRefusals) {
  struct case_t {
    const char* what;
    std::int32_t funds;
    std::int32_t limit;
    std::vector<std::int64_t> payloads;
    std::u16string first_text;
  };
  for (const case_t& c : {case_t{"funds for one", 30, 30, {1, kBackEntry}, u"1 pcs"},
                          case_t{"funds for three", 95, 30, {3, 2, 1, kBackEntry}, u"3 pcs"},
                          case_t{"short of money", 29, 30, {0}, u"Short"},
                          case_t{"no room", 500, 0, {0}, u"No room"}}) {
    SCOPED_TRACE(c.what);
    tovrane::data::item_table_for_change(tovrane::data::item_box::belongings).limit = static_cast<std::uint32_t>(c.limit);
    Carry({});
    OpenShop(0, {kHerb}, 45, c.funds);
    // Opening the shop makes sounds as well, so they are dropped to leave those of the decision.
    sounds_.effects.clear();
    const std::shared_ptr<sell_menu_t> quantities = Quantities<sell_menu_t>(0);
    ASSERT_NE(quantities, nullptr);
    EXPECT_EQ(Payloads(*quantities), c.payloads);
    EXPECT_EQ(RowTexts(*quantities)[0], c.first_text);
    const bool refused = c.payloads.size() == 1;
    EXPECT_EQ(quantities->widget->message_only, refused ? 1 : 0);
    EXPECT_EQ(Effects().back(), refused ? u"se003" : u"se001");
    if (!refused) {
      // The cursor waits on quantity 1, the row just above the back entry: with four rows that is
      // row 2.
      EXPECT_EQ(quantities->widget->pending_row, static_cast<std::int32_t>(c.payloads.size()) - 2);
    }
    list_.reset();
    CampBody()->Release();
  }
}

// Quantities 50 down to 1 and the back entry make 51 rows.
TEST_F(TradeTest, AHugeStackLimitOffersWhatThePurseBuys) {
  Carry({});
  OpenShop(0, {kSand}, 45, 500);
  const std::shared_ptr<sell_menu_t> quantities = Quantities<sell_menu_t>(0);
  ASSERT_NE(quantities, nullptr);
  EXPECT_EQ(quantities->offer.max, 50) << "what 500 buys at 10";
  const std::vector<std::int64_t> payloads = Payloads(*quantities);
  ASSERT_EQ(payloads.size(), 51u);
  EXPECT_EQ(payloads.front(), 50);
  EXPECT_EQ(CursorQuantity(*quantities), 1);
}

// A purse of 99,999,999 buys 9,999,999 units of a stack that holds them all: the list opens at
// once, holding only a window of its rows, and every quantity is still reached.
TEST_F(TradeTest, AQuantityListOfMillionsOpensAtOnceAndReachesEveryQuantity) {
  // The largest quantity is 99,999,999 / 10, rounded down. So many rows cannot all be built, so
  // the window size is checked here and after each step below.
  Carry({});
  OpenShop(0, {kSand}, 45, 99999999);
  const std::shared_ptr<sell_menu_t> quantities = Quantities<sell_menu_t>(0);
  ASSERT_NE(quantities, nullptr);
  EXPECT_EQ(quantities->offer.max, 9999999);
  EXPECT_LE(Payloads(*quantities).size(), static_cast<std::size_t>(trade_menu_t::kWindowRows));
  EXPECT_EQ(Payloads(*quantities).back(), kBackEntry);
  EXPECT_EQ(CursorQuantity(*quantities), 1) << "the list opens on quantity 1";
  struct step_t {
    menu2::Input_ID move;
    std::int64_t quantity;
  };
  // The steps cover both ends. From 1, Down goes to the back entry and then wraps to the largest
  // quantity; Up wraps back and returns to 1. Top and Bottom have to reach the true ends of the
  // list, not those of the window.
  for (const step_t& step : {step_t{menu2::Down, kBackEntry}, step_t{menu2::Down, 9999999},
                             step_t{menu2::Up, kBackEntry}, step_t{menu2::Up, 1}, step_t{menu2::Top, 9999999},
                             step_t{menu2::Down, 9999998}, step_t{menu2::Bottom, kBackEntry}}) {
    Move(*quantities, step.move);
    EXPECT_EQ(CursorQuantity(*quantities), step.quantity) << "after move " << step.move;
    EXPECT_LE(Payloads(*quantities).size(), static_cast<std::size_t>(trade_menu_t::kWindowRows));
  }
  // The page length is left open here, so the check asks only that paging gets past 100.
  for (int page = 0; page < 150; ++page) Move(*quantities, menu2::PageUp);
  EXPECT_GT(CursorQuantity(*quantities), 100) << "pages up through the window's edge";
  Move(*quantities, menu2::Bottom);
  // The walk starts on the back entry, so the first Up lands on 1 and the 150th on 150.
  for (int up = 0; up < 150; ++up) Move(*quantities, menu2::Up);
  EXPECT_EQ(CursorQuantity(*quantities), 150) << "Up walks through the window's edge";
  Move(*quantities, menu2::Top);
  // A single Up from the top would wrap to the back entry; the repeat flag stops it there.
  Move(*quantities, menu2::Up, true);
  EXPECT_EQ(CursorQuantity(*quantities), 9999999) << "a held Up stops at the top";
}

// Stones do not stack, so a limit of 3 records means three stones. The quantity 5 lies above the
// offered 3 and is passed in directly, which shows that the purchase checks the room again and
// charges 30, not 50.
TEST_F(TradeTest, BuyingMoreThanFitsAddsWhatFitsAndChargesOnlyThose) {
  tovrane::data::item_table_for_change(tovrane::data::item_box::belongings).limit = 3;
  Carry({});
  OpenShop(0, {kStone}, 45, 1000);
  const std::shared_ptr<sell_menu_t> quantities = Quantities<sell_menu_t>(0);
  ASSERT_NE(quantities, nullptr);
  EXPECT_EQ(quantities->offer.max, 3);
  sounds_.effects.clear();
  Choose(*quantities, 5);
  EXPECT_EQ(Carried().size(), 3u);
  EXPECT_EQ(Funds(), 1000 - 3 * 10);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se087"}));
  // The mark is 1 after three stones, so it does not count units.
  EXPECT_EQ(shop_->sold, 1);
  EXPECT_EQ(shop_->bought, 0);
  // The reload shows that the new money and items were saved, not only displayed.
  SaveAndReload();
  EXPECT_EQ(tovrane::data::get_signed(kMoney), 970);
  EXPECT_EQ(Carried().size(), 3u);
}

// The second stack is chosen and gives 10, the herbs behind the stone give 10, and the first stack
// gives the last 5 of the 25. Emptied stacks disappear, which leaves 5 herbs and the stone, and
// the funds are 25 * 30 = 750.
TEST_F(TradeTest, SellingTakesTheChosenStackThenTheFollowingThenThePreceding) {
  Carry({Item(kHerb, 0, 10), Item(kHerb, 0, 10), Item(kStone, 0, 1), Item(kHerb, 0, 10)});
  OpenShop(0, {}, 46, 0);
  std::shared_ptr<buy_menu_t> quantities = Quantities<buy_menu_t>(1);
  ASSERT_NE(quantities, nullptr);
  EXPECT_EQ(quantities->offer.max, 30);
  Choose(*quantities, 25);
  // The test's own reference has to go before the weak one can show that nobody else holds the
  // menu.
  const std::weak_ptr<buy_menu_t> closed = quantities;
  quantities.reset();
  EXPECT_TRUE(closed.expired()) << "the quantity list closed";
  ASSERT_EQ(Carried().size(), 2u);
  EXPECT_EQ(Carried()[0].id, kHerb);
  EXPECT_EQ(Carried()[0].stack(), 5) << "the preceding stack gives the last units";
  EXPECT_EQ(Carried()[1].id, kStone);
  EXPECT_EQ(Funds(), 25 * 30);
  EXPECT_EQ(Effects().back(), u"se087");
  EXPECT_EQ(shop_->bought, 1);
}

// The cursor must not land on Close after a sale, where the next press would leave the list. The
// herbs are on row 3; once they are sold, Close moves up to row 3, so the cursor goes to row 2.
TEST_F(TradeTest, TheReopenedBelongingsKeepTheCursorOnAnItemRow) {
  Carry({Item(kSword, 2), Item(kStone, 0, 1), Item(kHerb, 0, 2)});
  OpenShop(0, {}, 46, 0);
  auto& plugin = dynamic_cast<buy_menu_t::plugin_t&>(*list_->plugin);
  // Rows: the footer, the sword, the stone, the herbs, Close.
  EXPECT_EQ(plugin.cursor_row_for(*list_, false, 2), 2) << "an item row stays";
  EXPECT_EQ(plugin.cursor_row_for(*list_, false, 0), 0) << "no item row before the footer";
  EXPECT_EQ(plugin.cursor_row_for(*list_, true, -1), 3) << "the end is the last item row";
  std::shared_ptr<buy_menu_t> quantities = Quantities<buy_menu_t>(2);
  ASSERT_NE(quantities, nullptr);
  Choose(*quantities, 2);
  quantities.reset();
  ASSERT_EQ(Carried().size(), 2u) << "the herbs are sold";
  list_->show();
  EXPECT_EQ(list_->widget->pending_row, 2) << "on the stone, not on Close";
}

// The funds are 29 below the cap and a herb brings 30, so even one unit would pass it by 1. The
// quantity 1 is then chosen although the list shows only the message, to show that the sale itself
// refuses as well.
TEST_F(TradeTest, ASaleAboveTheMoneyCapIsRefused) {
  Carry({Item(kHerb, 0, 2)});
  OpenShop(0, {}, 46, 99999999 - 29);
  const std::shared_ptr<buy_menu_t> quantities = Quantities<buy_menu_t>(0);
  ASSERT_NE(quantities, nullptr);
  EXPECT_EQ(RowTexts(*quantities), (std::vector<std::u16string>{u"At cap"}));
  sounds_.effects.clear();
  Choose(*quantities, 1);
  EXPECT_EQ(Carried()[0].stack(), 2) << "nothing is sold past the cap";
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se003"}));
}

// The held number of a charm comes from its bit in the unlock set, not from the belongings, which
// stay empty. Once value 17 has bit 0x4, the row shows 1 and a second purchase finds no room.
TEST_F(TradeTest, AnUnlockedCharmIsHeldOnceAndRefusesMore) {
  OpenShop(0, {kCharm}, 45, 500);
  EXPECT_EQ(Shown((Row(0)->count_text())), u"    0     50");
  std::shared_ptr<sell_menu_t> quantities = Quantities<sell_menu_t>(0);
  ASSERT_NE(quantities, nullptr);
  Choose(*quantities, 1);
  EXPECT_EQ(tovrane::data::get_signed(17), 0x4);
  EXPECT_EQ(Funds(), 450);
  EXPECT_TRUE(Carried().empty()) << "an unlock adds no item";
  // The row keeps its old number until the list is shown again.
  list_->show();
  EXPECT_EQ(Shown((Row(0)->count_text())), u"    1     50");
  quantities = Quantities<sell_menu_t>(0);
  ASSERT_NE(quantities, nullptr);
  EXPECT_EQ(RowTexts(*quantities), (std::vector<std::u16string>{u"No room"}));
  quantities.reset();
  list_.reset();
  CampBody()->Release();
  SaveAndReload();
  EXPECT_EQ(tovrane::data::get_signed(17), 0x4);
  EXPECT_EQ(tovrane::data::get_signed(kMoney), 450);
}

TEST_F(TradeTest, AStorageExpansionRaisesTheStorageAndShowsItsCapacity) {
  // The storage settings come from a script function, so a small Lua state stands in for the story
  // scripts. It is put into the shared engine and has to be taken out at the end.
  lua_State* const state = luaL_newstate();
  tovrane::story::story_engine().state = state;
  ASSERT_EQ(luaL_dostring(state, "function DAT_GetStorageSettings() return 50, 200, 10 end"), 0);
  tovrane::data::item_table_for_change(tovrane::data::item_box::storage).limit = 50;
  OpenShop(0, {}, 45, 100);
  // The shop gets its own copy of the record because the purchase changes it: its item value moves
  // on to the next expansion's bit. Working on the master row would carry that change into other
  // lookups.
  shop_->goods.extra_unit = std::make_shared<tovrane::info::unitinf_t>(*tovrane::info::unitinf_find(kVault));
  shop_->goods.units = {shop_->goods.extra_unit.get()};
  shop_->goods.extra_limit = 2;
  list_->show();
  ASSERT_NE(Row(0), nullptr);
  EXPECT_EQ(Shown(Row(0)->count_text()), u"    0     10");
  Choose(*Quantities<sell_menu_t>(0), 1);
  // The first expansion sets bit 12 of the same unlock set, and the record then offers bit 13 at
  // the second price, 20. The storage grows from 50 to 60.
  EXPECT_EQ(tovrane::data::get_signed(17), 1 << 12);
  EXPECT_EQ(Funds(), 90);
  EXPECT_EQ(tovrane::data::item_table(tovrane::data::item_box::storage).limit, 60u);
  EXPECT_EQ(Notices().back(), u"Storage 60");
  list_->show();
  EXPECT_EQ(Shown(Row(0)->count_text()), u"    1     20") << "the next expansion's price";
  EXPECT_EQ(shop_->goods.extra_unit->item_value(), 1 << 13);
  // One expansion is already owned, so a limit of 1 leaves nothing to offer.
  shop_->goods.extra_limit = 1;
  list_->show();
  EXPECT_EQ(Row(0), nullptr) << "no expansion beyond the shop's limit";
  list_.reset();
  CampBody()->Release();
  // The engine lets go of the state before it is closed, so it does not keep a pointer to a closed
  // one.
  tovrane::story::story_engine() = {};
  lua_close(state);
}

// Ten goods fit on a page, so 25 make pages of 10, 10 and 5. Page numbers start at 0 while the
// caption starts at 1, so the clamped page 2 is the third and its last row is row 4.
TEST_F(TradeTest, TwentyFiveGoodsMakeThreePages) {
  OpenShop(0, std::vector<std::int32_t>(25, kHerb), 45, 0);
  auto* const plugin = dynamic_cast<sell_menu_t::plugin_t*>(list_->plugin.get());
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->page_count(), 3);
  EXPECT_EQ(Shown((plugin->caption())), u"1/3");
  plugin->current_page = 7;
  list_->show();
  EXPECT_EQ(plugin->page(), 2) << "a page past the last is clamped";
  EXPECT_NE(Row(4), nullptr);
  EXPECT_EQ(Row(5), nullptr) << "the last page holds five goods";
}

// The price comes from the top bits of the herb's price field: 7 words, not the 30 of money. Six
// words do not pay for one, and 14 pay for two.
TEST_F(TradeTest, ExchangeGoodsArePaidInWords) {
  OpenShop(2, {kHerb}, 53, 6);
  EXPECT_EQ(camp_->amount_panel->kind(), 2);
  EXPECT_EQ(Row(0)->price, -7);
  std::shared_ptr<sell_menu_t> quantities = Quantities<sell_menu_t>(0);
  ASSERT_NE(quantities, nullptr);
  EXPECT_EQ(RowTexts(*quantities), (std::vector<std::u16string>{u"Short words"}));
  camp_->amount_panel->set_amount(14);
  list_->show();
  quantities = Quantities<sell_menu_t>(0);
  ASSERT_NE(quantities, nullptr);
  EXPECT_EQ(RowTexts(*quantities)[0], u"2 words");
}

// Buying marks sold and selling marks bought, as both are seen from the shop. The sale must leave
// the earlier mark as it was, since the result is read from both.
TEST_F(TradeTest, TheShopMarksAPurchaseAndASaleForItsResult) {
  Carry({Item(kHerb, 0, 2)});
  OpenShop(0, {kStone}, 45, 100);
  Choose(*Quantities<sell_menu_t>(0), 1);
  EXPECT_EQ(shop_->sold, 1);
  EXPECT_EQ(shop_->bought, 0);
  const std::shared_ptr<command_menu_t> menu = Newest<command_menu_t>();
  ASSERT_NE(menu, nullptr);
  // The goods list is closed first, so that the second command is chosen from the menu below it
  // within the same shop visit.
  Cancel();
  Choose(*menu, 46);
  list_ = Newest<itemlike_menu_t>();
  ASSERT_NE(list_, nullptr);
  Choose(*Quantities<buy_menu_t>(0), 1);
  EXPECT_EQ(shop_->sold, 1);
  EXPECT_EQ(shop_->bought, 1) << "the shop's \"Result\" reads 3";
  // One stone costs 10 and one herb brings 30, so the purse ends at 120.
  EXPECT_EQ(Funds(), 100 - 10 + 30);
}

}  // namespace
}  // namespace command_test
