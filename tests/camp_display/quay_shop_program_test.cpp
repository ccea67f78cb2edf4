// The quay's shop as a player meets it on a real screen with the default settings, by the keys
// alone and by the mouse alone: a herb bought (the quantity list opens on quantity 1, however long
// it is; after the purchase the cursor stays on the herb and the next Up moves it to the row
// above; leaving a quantity list puts the cursor back on its item) and sold back again, and the
// shop's result read by the quay.
#include "camp/items/trade.h"
#include "camp_display/camp_on_screen.h"
#include "camp_display/camp_state.h"

namespace quay_shop_program_test {
namespace {

using namespace camp_display;
using tovrane::camp::buy_menu_t;
using tovrane::camp::command_menu_t;
using tovrane::camp::itemlike_menu_t;
using tovrane::camp::sell_menu_t;
using tovrane::camp::shop_t;

// The shop's commands: Buy, Sell, Belongings, Close.
constexpr int kBuyCommand = 0, kSellCommand = 1, kCloseCommand = 3;

bool ShopOpen() { return FacilityOpen<shop_t>(); }

// The quantity under the cursor of the open quantity list, -1 on its back entry or without one.
template <class Quantities>
std::int64_t ChosenQuantity() {
  const std::shared_ptr<Quantities> list = camp_menus::NewestMenu<Quantities>();
  if (!list) return -1;
  const any::CAny* const payload = list->widget->get_payload(list->widget->control().GetCursor().y);
  return payload && payload->is_integer() ? payload->integer() : -1;
}

// The goods list is in front with its cursor on the herbs.
bool OnTheHerbs() { return Front<itemlike_menu_t>() && CursorRow<itemlike_menu_t>() == ItemRow(kHerbs); }

class QuayShopProgram : public CampOnScreen {
 protected:
  // The camp closed: the shop opens with the purse filled.
  void ReachTheShop(std::vector<PlayStep>& steps, const bool by_mouse) {
    steps.push_back({[this] { return Logged("quay: camp opened"); }, [] {}});
    if (by_mouse) {
      BackUntil(steps, [this] { return Logged("quay: camp result 0"); });
    } else {
      KeyStep(steps, XK_Escape, After(20));
    }
    steps.push_back({ShopOpen, [] {
                       EXPECT_EQ(Money(), kPurse);
                       EXPECT_EQ(Herbs(), 3);
                     }});
  }
};

TEST_F(QuayShopProgram, AHerbBoughtAndSoldBackByKeys) {
  std::vector<PlayStep> steps;
  ReachTheShop(steps, false);
  // Buy: the herbs, a quantity list of 25 that opens on 1.
  KeyStep(steps, XK_Return, After(10));
  steps.push_back({Front<itemlike_menu_t>, [] {}});
  DownTo<itemlike_menu_t>(steps, [] { return ItemRow(kHerbs); });
  KeyStep(steps, XK_Return);
  steps.push_back({Front<sell_menu_t>, [] {}});
  steps.push_back({[after = After(20)] { return after() && GlideOver(); }, [] {
                     EXPECT_EQ(ChosenQuantity<sell_menu_t>(), 1);
                     EXPECT_EQ(RowTexts<sell_menu_t>().size(), 26u) << "25 quantities and the back entry";
                   }});
  KeyStep(steps, XK_Return);
  steps.push_back({[] { return Herbs() == 4; }, [] { EXPECT_EQ(Money(), kPurse - kHerbPrice); }});
  steps.push_back({[after = After(20)] { return after() && GlideOver(); }, [] {
                     EXPECT_TRUE(OnTheHerbs()) << "the cursor stays on the bought herb";
                   }});
  auto row = std::make_shared<int>();
  steps.push_back({After(4), [this, row] {
                     *row = CursorRow<itemlike_menu_t>();
                     Key(XK_Up);
                   }});
  steps.push_back({After(10), [row] { EXPECT_EQ(CursorRow<itemlike_menu_t>(), *row - 1) << "Up moves at once"; }});
  // A quantity list left with Escape: the cursor goes back to its item.
  KeyStep(steps, XK_Down);
  KeyStep(steps, XK_Return);
  steps.push_back({Front<sell_menu_t>, [] {}});
  KeyStep(steps, XK_Escape, After(10));
  steps.push_back({[after = After(10)] { return after() && Front<itemlike_menu_t>(); }, [] {
                     EXPECT_TRUE(OnTheHerbs()) << "back on the herbs";
                   }});
  // Sell: the herbs, one sold.
  KeyStep(steps, XK_Escape);
  steps.push_back({ShopOpen, [] {}});
  DownTo<command_menu_t>(steps, kSellCommand);
  KeyStep(steps, XK_Return);
  steps.push_back({Front<itemlike_menu_t>, [] {}});
  DownTo<itemlike_menu_t>(steps, [] { return ItemRow(kHerbs); });
  KeyStep(steps, XK_Return);
  steps.push_back({Front<buy_menu_t>, [] {}});
  steps.push_back({[after = After(10)] { return after() && GlideOver(); }, [] {
                     EXPECT_EQ(ChosenQuantity<buy_menu_t>(), 1);
                   }});
  KeyStep(steps, XK_Return);
  steps.push_back({[] { return Herbs() == 3; }, [] { EXPECT_EQ(Money(), kPurse - kHerbPrice + kHerbSale); }});
  // Close: the quay reads that the shop sold and bought.
  KeyUntil(steps, XK_Escape, ShopOpen);
  DownTo<command_menu_t>(steps, kCloseCommand);
  KeyStep(steps, XK_Return);
  steps.push_back({[this] { return Logged("quay: shop result 3"); }, [] {}});
  Play(std::move(steps));
}

TEST_F(QuayShopProgram, AHerbBoughtAndSoldBackByMouse) {
  std::vector<PlayStep> steps;
  ReachTheShop(steps, true);
  ClickRow<command_menu_t>(steps, kBuyCommand);
  steps.push_back({Front<itemlike_menu_t>, [] {}});
  ClickRow<itemlike_menu_t>(steps, [] { return ItemRow(kHerbs); });
  // The list opens beside the herb, near the resting pointer, on quantity 1.
  steps.push_back({Front<sell_menu_t>, [] {}});
  steps.push_back({After(20), [] { EXPECT_EQ(ChosenQuantity<sell_menu_t>(), 1); }});
  ClickRow<sell_menu_t>(steps, [] { return CursorRow<sell_menu_t>(); });
  steps.push_back({[] { return Herbs() == 4; }, [] { EXPECT_EQ(Money(), kPurse - kHerbPrice); }});
  steps.push_back({After(20), [] { EXPECT_TRUE(OnTheHerbs()) << "the cursor stays on the bought herb"; }});
  // A quantity list left with the right button: the cursor goes back to its item.
  ClickRow<itemlike_menu_t>(steps, [] { return ItemRow(kHerbs); });
  steps.push_back({Front<sell_menu_t>, [] {}});
  BackUntil(steps, [] { return Front<itemlike_menu_t>(); });
  steps.push_back({After(10), [] { EXPECT_TRUE(OnTheHerbs()) << "back on the herbs"; }});
  BackUntil(steps, ShopOpen);
  ClickRow<command_menu_t>(steps, kSellCommand);
  steps.push_back({Front<itemlike_menu_t>, [] {}});
  ClickRow<itemlike_menu_t>(steps, [] { return ItemRow(kHerbs); });
  steps.push_back({Front<buy_menu_t>, [] {}});
  steps.push_back({After(10), [] { EXPECT_EQ(ChosenQuantity<buy_menu_t>(), 1); }});
  ClickRow<buy_menu_t>(steps, [] { return CursorRow<buy_menu_t>(); });
  steps.push_back({[] { return Herbs() == 3; }, [] { EXPECT_EQ(Money(), kPurse - kHerbPrice + kHerbSale); }});
  BackUntil(steps, ShopOpen);
  ClickRow<command_menu_t>(steps, kCloseCommand);
  steps.push_back({[this] { return Logged("quay: shop result 3"); }, [] {}});
  Play(std::move(steps));
}

}  // namespace
}  // namespace quay_shop_program_test
