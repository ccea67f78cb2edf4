// The camp in the shipped story, in the whole program (on the built data at 1280 x 720, its clock
// moved 1/60 s a frame): entered at the quay's "camp", the script gives the party its provisions
// and opens the camp with its command menu over the moving quay; Escape closes it, the quay reads
// the result it left, and after Mirelle's farewell page the story goes on to the ending's staff
// roll. The cutlass put on in the belongings stays worn through a save and a load made with the
// system menu on the farewell page. After the camp the quay fills the purse and opens its shop:
// a herb bought with the money's preview and sold back again, and the shop's result read by the
// quay. Its storage follows: herbs entrusted with the keys and the pad and withdrawn with the
// mouse, the whole stack while Control is held.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/cursor_glide.h"
#include "app/settings/settings_values.h"
#include "app/process/process.h"
#include "camp/commands/command_menu.h"
#include "camp/describe/line_list.h"
#include "camp/facilities/facilitator.h"
#include "camp/items/belongings.h"
#include "camp/items/storage.h"
#include "camp/items/trade.h"
#include "camp/lists/item_rows.h"
#include "camp/lists/itemlike_menu.h"
#include "camp/menu/menu_node.h"
#include "camp/panels/money_viewer.h"
#include "camp/system/system.h"
#include "core/sound/sound_recorder.h"
#include "data/state/tables/value_stores.h"
#include "data/item/containers/item_tables.h"
#include "device/d3d/shell_globals.h"
#include "frontend/menus/save_load_menus.h"
#include "frontend/menus/system_menu.h"
#include "frontend/menus/toplevel_menu.h"
#include "platform/input/game_pads.h"
#include "platform/input/keyboard.h"
#include "platform/windows/cursor.h"
#include "support/golden_picture.h"
#include "platform/kernel/strings.h"
#include "shell/shell_fixture.h"
#include "shell/story_player.h"

namespace camp_program_test {
namespace {

using shell_test::ShellTest;

using story_test::After;
using story_test::PlayStep;

using CampProgram = ShellTest;
using story_test::PageShown;
using tovrane::frontend::toplevel_menu_stack;

// SDL scan codes.
constexpr int kEnterScancode = 40, kEscapeScancode = 41, kDownScancode = 81, kF6Scancode = 63, kYScancode = 28;
constexpr int kLeftControlScancode = 224;

// The story's provisions (data/battle/btUnit.json) and the character that wears equipment.
constexpr std::int32_t kCutlass = 0x07000001, kCoat = 0x08010001, kHerbs = 0x06000001, kWearer = 10;

void Press(const int scancode) {
  const HWND window = tovrane::ShellGlobals().MainWindow;
  platform::test::PushKeyEvent(window, scancode, true);
  platform::test::PushKeyEvent(window, scancode, false);
}

// The newest live camp menu is a `Menu`.
template <class Menu>
bool CampMenuIs() {
  const auto& stack = tovrane::camp::active_menu_stack();
  for (auto entry = stack.rbegin(); entry != stack.rend(); ++entry)
    if (const std::shared_ptr<tovrane::camp::menu_node_t> menu = entry->lock())
      return dynamic_cast<Menu*>(menu.get()) != nullptr;
  return false;
}

template <class Menu>
bool FrontIs() {
  const auto& stack = toplevel_menu_stack();
  return !stack.empty() && dynamic_cast<Menu*>(stack.front().get()) != nullptr;
}

bool NoMenu() { return !tovrane::frontend::toplevel_menu_open(); }

const std::vector<tovrane::data::item_t>& Bag() {
  return tovrane::data::item_table(tovrane::data::item_box::belongings).records;
}

std::vector<std::int32_t> BagIds() {
  std::vector<std::int32_t> ids;
  for (const tovrane::data::item_t& record : Bag()) ids.push_back(record.id);
  return ids;
}

// The money (signed game value 3) and the purse the quay fills before its shop.
constexpr std::uint32_t kMoney = 3;
constexpr std::int32_t kPurse = 500, kHerbPrice = 20;

// The camp that is open runs the quay's shop.
bool ShopOpen() {
  const std::shared_ptr<tovrane::camp::system_t> camp = tovrane::camp::current_camp_system();
  return camp && dynamic_cast<tovrane::camp::shop_t*>(camp->facility.get()) != nullptr &&
         CampMenuIs<tovrane::camp::command_menu_t>();
}

// The amount panel's rows as text without their colour tags: the money, the change and the money
// after it.
std::string AmountRows() {
  const std::shared_ptr<tovrane::camp::system_t> camp = tovrane::camp::current_camp_system();
  const auto* const panel =
      camp ? dynamic_cast<const tovrane::camp::dynamic_money_viewer_t*>(camp->amount_panel.get()) : nullptr;
  if (!panel) return "(none)";
  std::string text;
  for (const auto& [key, row] : panel->rows()) {
    if (row.size() < 2) continue;
    const std::string shown = platform::Utf16ToUtf8(std::u16string(tovrane::camp::text_view(row[1].text)));
    const std::size_t tag_end = shown.starts_with('[') ? shown.find(']') : std::string::npos;
    text += (tag_end == std::string::npos ? shown : shown.substr(tag_end + 1)) + "|";
  }
  return text;
}

// The herbs carried, 0 when none.
std::int32_t Herbs() {
  for (const tovrane::data::item_t& record : Bag())
    if (record.id == kHerbs) return record.stack();
  return 0;
}

// The quantity list that is open offers its quantities.
template <class Quantities>
bool QuantitiesOpen() {
  return CampMenuIs<Quantities>() && tovrane::camp::trade_quantities_filled();
}

// The camp that is open runs the quay's storage and shows its command menu.
bool StorageOpen() {
  const std::shared_ptr<tovrane::camp::system_t> camp = tovrane::camp::current_camp_system();
  return camp && dynamic_cast<tovrane::camp::storage_t*>(camp->facility.get()) != nullptr &&
         CampMenuIs<tovrane::camp::command_menu_t>();
}

// The herbs in the storage, 0 when none.
std::int32_t StoredHerbs() {
  for (const tovrane::data::item_t& record : tovrane::data::item_table(tovrane::data::item_box::storage).records)
    if (record.id == kHerbs) return record.stack();
  return 0;
}

// The storage after the shop: Escape closes it with nothing moved, and the quay reads its result.
void PassTheStorage(std::vector<PlayStep>& steps, const std::function<bool()>& logged_result) {
  steps.push_back({StorageOpen, [] {}});
  steps.push_back({After(10), [] { Press(kEscapeScancode); }});
  steps.push_back({logged_result, [] { EXPECT_EQ(tovrane::FindProcess("Camp"), nullptr); }});
}

// The newest live camp menu of the kind with a widget, or null.
template <class Menu>
std::shared_ptr<Menu> NewestMenu() {
  const auto& stack = tovrane::camp::active_menu_stack();
  for (auto entry = stack.rbegin(); entry != stack.rend(); ++entry)
    if (auto menu = std::dynamic_pointer_cast<Menu>(entry->lock()); menu && menu->widget) return menu;
  return nullptr;
}

// The row of the herbs in the newest list, -1 when it has none.
int HerbRow() {
  const std::shared_ptr<tovrane::camp::itemlike_menu_t> list = NewestMenu<tovrane::camp::itemlike_menu_t>();
  if (!list) return -1;
  int row = 0, found = -1;
  list->widget->for_each_item([&row, &found](const any::CAny& payload, menu2::CMenu2Item&, menu2::CMenu2Item*) {
    const tovrane::camp::row_payload_t* const pair = tovrane::camp::row_payload_of(&payload);
    const auto* const item = pair ? dynamic_cast<const tovrane::camp::item_data_t*>(pair->first.get()) : nullptr;
    if (item && static_cast<std::int32_t>(item->id) == kHerbs) found = row;
    ++row;
    return found < 0;
  });
  return found;
}

// The cursor row of the newest list, -1 without one.
int ListCursor() {
  const std::shared_ptr<tovrane::camp::itemlike_menu_t> list = NewestMenu<tovrane::camp::itemlike_menu_t>();
  return list ? list->widget->control().GetCursor().y : -1;
}

// The centre of a row of the newest menu of the kind ({-1, -1} without one).
template <class Menu>
POINT RowCentre(const int row) {
  const std::shared_ptr<Menu> menu = NewestMenu<Menu>();
  if (!menu || row < 0) return POINT{-1, -1};
  const menu2::rect_f r = menu->widget->control().GetCellRect({0, row});
  return POINT{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
}

// The pointer moved onto a row, then the left button pressed and released there, a few frames
// apart; `row` is read when the pointer moves.
template <class Menu>
void ClickRow(std::vector<PlayStep>& steps, std::function<int()> row) {
  auto at = std::make_shared<POINT>();
  const HWND window = tovrane::ShellGlobals().MainWindow;
  steps.push_back({After(5), [at, row, window] {
                     *at = RowCentre<Menu>(row());
                     if (at->x >= 0) platform::test::PushMouseMotion(window, at->x, at->y, 0, 0);
                   }});
  steps.push_back({After(3), [at, window] {
                     if (at->x >= 0) platform::test::PushMouseButton(window, 1, true, at->x, at->y);
                   }});
  steps.push_back({After(3), [at, window] {
                     if (at->x >= 0) platform::test::PushMouseButton(window, 1, false, at->x, at->y);
                   }});
}

TEST_F(CampProgram, TheCommandMenuOpensOverTheMovingQuayAndEscapeClosesItBeforeTheEnding) {
  std::vector<PlayStep> steps;
  steps.push_back({[this] { return Logged(u"quay: camp opened"); }, [] {}});
  steps.push_back({After(30), [this] {
                     EXPECT_TRUE(tovrane::IsTopProcess("Camp"));
                     EXPECT_NE(tovrane::FindProcess("Script"), nullptr);
                     EXPECT_FALSE(Logged(u"quay: camp result")) << "the quay's script waits under the camp";
                     EXPECT_TRUE(test_support::MatchesGolden(story_test::ShownFrame(), "camp_command_menu.png", 8, 0.002));
                   }});
  steps.push_back({After(1), [] {
                     const HWND window = tovrane::ShellGlobals().MainWindow;
                     platform::test::PushKeyEvent(window, kEscapeScancode, true);
                     platform::test::PushKeyEvent(window, kEscapeScancode, false);
                   }});
  steps.push_back({[this] { return Logged(u"quay: camp result 0"); }, [this] {
                     EXPECT_TRUE(Logged(u"quay: shop opened")) << "the shop follows the camp";
                   }});
  // The shop's command menu: Escape closes it with nothing traded.
  steps.push_back({ShopOpen, [] {}});
  steps.push_back({After(10), [] { Press(kEscapeScancode); }});
  steps.push_back({[this] { return Logged(u"quay: shop result 0"); }, [] {}});
  PassTheStorage(steps, [this] { return Logged(u"quay: storage result 0"); });
  steps.push_back({[this] { return Logged(u"quay: farewell") && PageShown(1); }, [] { Press(kEnterScancode); }});
  steps.push_back({[this] { return Logged(u"start: ending"); }, [] {}});
  story_test::PlayOptions options;
  options.script = u"quay";
  options.enter = "camp";
  const std::size_t count = steps.size();
  const story_test::PlayResult result = story_test::PlayStory(std::move(steps), options);
  EXPECT_EQ(result.steps_taken, count) << platform::Utf16ToUtf8(log_.Text());
}

TEST_F(CampProgram, TheCutlassPutOnInTheBelongingsStaysWornThroughASaveAndALoad) {
  POINT pointer{};
  GetCursorPos(&pointer);
  std::vector<PlayStep> steps;
  steps.push_back({[this] { return Logged(u"quay: camp opened"); }, [] {
                     EXPECT_EQ(BagIds(), (std::vector<std::int32_t>{kCutlass, kCoat, kHerbs}));
                     ASSERT_EQ(Bag().size(), 3u);
                     EXPECT_EQ(Bag()[2].stack(), 3);
                     EXPECT_EQ(Bag()[0].owner(), 0);
                   }});
  // Belongings (the first command), the cutlass (the first row below Organize), Equip (the first
  // action).
  steps.push_back({After(20), [] {
                     EXPECT_TRUE(CampMenuIs<tovrane::camp::command_menu_t>());
                     Press(kEnterScancode);
                   }});
  steps.push_back({CampMenuIs<tovrane::camp::itemlike_menu_t>, [] {}});
  steps.push_back({After(10), [] { Press(kDownScancode); }});
  steps.push_back({After(5), [] { Press(kEnterScancode); }});
  steps.push_back({CampMenuIs<tovrane::camp::belongings_menu_t>, [] {}});
  steps.push_back({After(10), [] { Press(kEnterScancode); }});
  steps.push_back({[] { return Bag().size() == 3 && Bag()[0].owner() == kWearer; }, [] {}});
  // Escape closes what is open down to the camp, which the quay then reads.
  steps.push_back({After(10), [] {
                     if (!CampMenuIs<tovrane::camp::command_menu_t>()) Press(kEscapeScancode);
                   }});
  steps.push_back({After(10), [] {
                     if (!CampMenuIs<tovrane::camp::command_menu_t>()) Press(kEscapeScancode);
                   }});
  steps.push_back({After(10), [] {
                     EXPECT_TRUE(CampMenuIs<tovrane::camp::command_menu_t>());
                     Press(kEscapeScancode);
                   }});
  steps.push_back({[this] { return Logged(u"quay: camp result 0"); }, [] {}});
  steps.push_back({ShopOpen, [] {}});
  steps.push_back({After(10), [] { Press(kEscapeScancode); }});
  steps.push_back({[this] { return Logged(u"quay: shop result 0"); }, [] {}});
  PassTheStorage(steps, [this] { return Logged(u"quay: storage result 0"); });
  // The farewell page: saved into slot 1 with the system menu.
  steps.push_back({[this] { return Logged(u"quay: farewell") && PageShown(1); }, [] {}});
  steps.push_back({After(10), [] { Press(kF6Scancode); }});
  steps.push_back({FrontIs<tovrane::frontend::system_menu_t>, [] { Press(kEnterScancode); }});
  steps.push_back({FrontIs<tovrane::frontend::save_menu_t>, [] { Press(kDownScancode); }});
  steps.push_back({After(3), [] { Press(kEnterScancode); }});
  steps.push_back({[] { return !FrontIs<tovrane::frontend::save_menu_t>() && !NoMenu(); }, [] {
                     Press(kEnterScancode);  // the notice
                   }});
  // Taken off behind the story's back: only the load puts it on again.
  steps.push_back({NoMenu, [] {
                     tovrane::data::item_table_for_change(tovrane::data::item_box::belongings).records[0].set_owner(0);
                     Press(kF6Scancode);
                   }});
  steps.push_back({FrontIs<tovrane::frontend::system_menu_t>, [] { Press(kDownScancode); }});
  steps.push_back({After(3), [] { Press(kEnterScancode); }});
  steps.push_back({FrontIs<tovrane::frontend::load_menu_t>, [] { Press(kDownScancode); }});
  steps.push_back({After(3), [] { Press(kEnterScancode); }});
  steps.push_back({After(10), [] { Press(kYScancode); }});  // the load question
  steps.push_back({[this] { return NoMenu() && CountLogged(u"quay: farewell") == 2 && PageShown(1); }, [] {
                     EXPECT_EQ(BagIds(), (std::vector<std::int32_t>{kCutlass, kCoat, kHerbs}));
                     ASSERT_FALSE(Bag().empty());
                     EXPECT_EQ(Bag()[0].owner(), kWearer) << "worn as saved";
                   }});
  story_test::PlayOptions options;
  options.script = u"quay";
  options.enter = "camp";
  const std::size_t count = steps.size();
  const story_test::PlayResult result = story_test::PlayStory(std::move(steps), options);
  EXPECT_EQ(result.steps_taken, count) << platform::Utf16ToUtf8(log_.Text());
  // The menus moved the pointer onto their cursors: the next test finds it where it was.
  SetCursorPos(pointer.x, pointer.y);
  tovrane::CursorGlide() = {};
}

TEST_F(CampProgram, AHerbBoughtInTheQuaysShopAndSoldBackLeavesTheShopsResult3) {
  POINT pointer{};
  GetCursorPos(&pointer);
  tovrane::core::test::RecordSoundPlays sounds;
  const auto effects_since = [&sounds](const std::size_t first) {
    return std::vector<std::u16string>(sounds.effects.begin() + static_cast<std::ptrdiff_t>(first),
                                       sounds.effects.end());
  };
  std::size_t heard = 0;
  std::vector<PlayStep> steps;
  steps.push_back({[this] { return Logged(u"quay: camp opened"); }, [] {}});
  steps.push_back({After(20), [] { Press(kEscapeScancode); }});
  steps.push_back({ShopOpen, [this] {
                     EXPECT_TRUE(Logged(u"quay: purse 500"));
                     EXPECT_EQ(tovrane::data::get_signed(kMoney), kPurse);
                     EXPECT_EQ(Herbs(), 3);
                   }});
  // Buy (the first command) opens the goods; the herb is the first row below Organize.
  steps.push_back({After(20), [] { Press(kEnterScancode); }});
  steps.push_back({CampMenuIs<tovrane::camp::itemlike_menu_t>, [] {}});
  steps.push_back({After(10), [] { Press(kDownScancode); }});
  steps.push_back({After(20), [] {
                     EXPECT_TRUE(test_support::MatchesGolden(story_test::ShownFrame(), "camp_shop_goods.png", 8, 0.002));
                     Press(kEnterScancode);
                   }});
  // The quantity list opens beside the herb on quantity 1, and the panel previews the price.
  steps.push_back({QuantitiesOpen<tovrane::camp::sell_menu_t>, [] {}});
  steps.push_back({After(20), [&] {
                     EXPECT_EQ(AmountRows(), "500|20|480|");
                     EXPECT_TRUE(
                         test_support::MatchesGolden(story_test::ShownFrame(), "camp_shop_quantities.png", 8, 0.002));
                     heard = sounds.effects.size();
                     Press(kEnterScancode);
                   }});
  steps.push_back({[] { return Herbs() == 4; }, [&] {
                     EXPECT_EQ(tovrane::data::get_signed(kMoney), kPurse - kHerbPrice);
                     EXPECT_EQ(effects_since(heard), std::vector<std::u16string>{u"se087"});
                   }});
  steps.push_back({After(10), [] {
                     EXPECT_EQ(AmountRows().substr(0, 4), "480|") << "the panel shows the new money";
                     EXPECT_FALSE(CampMenuIs<tovrane::camp::sell_menu_t>()) << "the quantity list closed";
                     Press(kEscapeScancode);
                   }});
  // Sell (the second command): the herbs are the third row below Organize.
  steps.push_back({ShopOpen, [] { Press(kDownScancode); }});
  steps.push_back({After(5), [] { Press(kEnterScancode); }});
  steps.push_back({CampMenuIs<tovrane::camp::itemlike_menu_t>, [] {}});
  for (int row = 0; row < 3; ++row) steps.push_back({After(5), [] { Press(kDownScancode); }});
  steps.push_back({After(10), [] { Press(kEnterScancode); }});
  steps.push_back({QuantitiesOpen<tovrane::camp::buy_menu_t>, [] {}});
  steps.push_back({After(10), [&] {
                     EXPECT_EQ(AmountRows(), "480|20|500|");
                     heard = sounds.effects.size();
                     Press(kEnterScancode);
                   }});
  steps.push_back({[] { return Herbs() == 3; }, [&] {
                     EXPECT_EQ(tovrane::data::get_signed(kMoney), kPurse);
                     EXPECT_EQ(effects_since(heard), std::vector<std::u16string>{u"se087"});
                   }});
  // Escape closes the belongings and the shop; the quay reads that it sold and bought.
  steps.push_back({After(10), [] {
                     if (!CampMenuIs<tovrane::camp::command_menu_t>()) Press(kEscapeScancode);
                   }});
  steps.push_back({After(10), [] {
                     EXPECT_TRUE(ShopOpen());
                     Press(kEscapeScancode);
                   }});
  steps.push_back({[this] { return Logged(u"quay: shop result 3"); }, [] {
                     EXPECT_EQ(tovrane::data::get_signed(kMoney), kPurse);
                     EXPECT_EQ(BagIds(), (std::vector<std::int32_t>{kCutlass, kCoat, kHerbs}));
                   }});
  PassTheStorage(steps, [this] { return Logged(u"quay: storage result 0"); });
  steps.push_back({[this] { return Logged(u"quay: farewell") && PageShown(1); }, [] { Press(kEnterScancode); }});
  steps.push_back({[this] { return Logged(u"start: ending"); }, [] {}});
  story_test::PlayOptions options;
  options.script = u"quay";
  options.enter = "camp";
  const std::size_t count = steps.size();
  const story_test::PlayResult result = story_test::PlayStory(std::move(steps), options);
  EXPECT_EQ(result.steps_taken, count) << platform::Utf16ToUtf8(log_.Text());
  SetCursorPos(pointer.x, pointer.y);
  tovrane::CursorGlide() = {};
}

TEST_F(CampProgram, HerbsEntrustedWithKeysAndPadComeBackWithTheMouseAsAWholeStack) {
  POINT pointer{};
  GetCursorPos(&pointer);
  const auto auto_move = tovrane::Settings().CursorAutoMove;
  const int pad = platform::test::ConnectPad();
  ASSERT_GE(pad, 0);
  const HWND window = tovrane::ShellGlobals().MainWindow;
  std::vector<PlayStep> steps;
  steps.push_back({[this] { return Logged(u"quay: camp opened"); }, [] {}});
  steps.push_back({After(20), [] { Press(kEscapeScancode); }});
  steps.push_back({ShopOpen, [] {}});
  steps.push_back({After(10), [] { Press(kEscapeScancode); }});
  // Entrust (the first command) lists the belongings; the keys walk down to the herbs.
  steps.push_back({StorageOpen, [this] {
                     EXPECT_TRUE(Logged(u"quay: storage opened"));
                     EXPECT_EQ(Herbs(), 3);
                     EXPECT_EQ(StoredHerbs(), 0);
                   }});
  steps.push_back({After(20), [] { Press(kEnterScancode); }});
  steps.push_back({CampMenuIs<tovrane::camp::itemlike_menu_t>, [] {}});
  for (int row = 0; row < 6; ++row) {
    steps.push_back({After(6), [] {
                       if (ListCursor() < HerbRow()) Press(kDownScancode);
                     }});
  }
  steps.push_back({After(10), [] {
                     EXPECT_EQ(ListCursor(), HerbRow());
                     Press(kEnterScancode);
                   }});
  steps.push_back({[] { return StoredHerbs() == 1; }, [] { EXPECT_EQ(Herbs(), 2) << "one herb of the stack"; }});
  // The list was built again; the pad walks back to the herbs and its decide button entrusts one more.
  // A pad button (none: no press) pressed and released a few frames apart; the button is chosen
  // when the press comes.
  const auto pad_press = [&steps, pad](std::function<std::optional<PadButton>()> button) {
    auto pressed = std::make_shared<std::optional<PadButton>>();
    steps.push_back({After(6), [pad, button, pressed] {
                       *pressed = button();
                       if (*pressed) platform::test::SetPadButton(pad, **pressed, true);
                     }});
    steps.push_back({After(3), [pad, pressed] {
                       if (*pressed) platform::test::SetPadButton(pad, **pressed, false);
                     }});
  };
  for (int row = 0; row < 6; ++row) {
    pad_press([]() -> std::optional<PadButton> {
      const int cursor = ListCursor(), herbs = HerbRow();
      if (cursor == herbs) return std::nullopt;
      return cursor < herbs ? PadButton::DPadDown : PadButton::DPadUp;
    });
  }
  pad_press([]() -> std::optional<PadButton> { return PadButton::A; });
  steps.push_back({[] { return StoredHerbs() == 2; }, [] { EXPECT_EQ(Herbs(), 1); }});
  // Back on the command menu, the mouse opens Withdraw and takes the whole stack with Control held.
  steps.push_back({After(10), [] {
                     tovrane::Settings().CursorAutoMove = 0;
                     Press(kEscapeScancode);
                   }});
  steps.push_back({StorageOpen, [] {}});
  ClickRow<tovrane::camp::command_menu_t>(steps, [] { return 1; });
  steps.push_back({[] { return CampMenuIs<tovrane::camp::itemlike_menu_t>() && HerbRow() >= 0; }, [window] {
                     platform::test::PushKeyEvent(window, kLeftControlScancode, true);
                   }});
  ClickRow<tovrane::camp::itemlike_menu_t>(steps, HerbRow);
  steps.push_back({[] { return StoredHerbs() == 0; }, [window] {
                     platform::test::PushKeyEvent(window, kLeftControlScancode, false);
                     EXPECT_EQ(Herbs(), 3) << "the whole stack came back";
                     EXPECT_EQ(BagIds(), (std::vector<std::int32_t>{kCutlass, kCoat, kHerbs}));
                   }});
  steps.push_back({After(10), [] { Press(kEscapeScancode); }});
  steps.push_back({StorageOpen, [] {}});
  steps.push_back({After(10), [] { Press(kEscapeScancode); }});
  steps.push_back({[this] { return Logged(u"quay: storage result 0"); }, [] {
                     EXPECT_EQ(tovrane::FindProcess("Camp"), nullptr);
                   }});
  steps.push_back({[this] { return Logged(u"quay: farewell") && PageShown(1); }, [] { Press(kEnterScancode); }});
  steps.push_back({[this] { return Logged(u"start: ending"); }, [] {}});
  story_test::PlayOptions options;
  options.script = u"quay";
  options.enter = "camp";
  const std::size_t count = steps.size();
  const story_test::PlayResult result = story_test::PlayStory(std::move(steps), options);
  EXPECT_EQ(result.steps_taken, count) << platform::Utf16ToUtf8(log_.Text());
  platform::test::ResetPads();
  tovrane::Settings().CursorAutoMove = auto_move;
  SetCursorPos(pointer.x, pointer.y);
  tovrane::CursorGlide() = {};
}

}  // namespace
}  // namespace camp_program_test
