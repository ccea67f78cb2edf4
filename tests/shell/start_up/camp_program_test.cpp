// The camp in the shipped story, in the whole program (on the built data at 1280 x 720, its clock
// moved 1/60 s a frame): entered at the quay's "camp", the script gives the party its provisions
// and opens the camp with its command menu over the moving quay; Escape closes it, the quay reads
// the result it left, and after the dungeon visit (ended at once on its first floor) and
// Mirelle's farewell page the story goes on to the ending's staff roll. The cutlass put on in the
// belongings stays worn through a save and a load made with the system menu on the farewell page.
// After the camp the quay fills the purse and opens its shop: a herb bought with the money's
// preview and sold back again, and the shop's result read by the quay. Its refinery follows, then
// its storage: herbs entrusted with the keys and the pad and withdrawn with the mouse, the whole
// stack while Control is held; then its delivery office. Last comes its barn, where the gull that
// joins the party there gets youkon from the pool raised with the keys, the pad and the mouse, and
// its build-up, youriki and record lists are walked with the keys alone and with the mouse alone.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/cursor_glide.h"
#include "app/settings/settings_values.h"
#include "app/process/process.h"
#include "battle/hud/boxes.h"
#include "camp/allies/buildup.h"
#include "camp/allies/distribute.h"
#include "camp/allies/record.h"
#include "camp/allies/youkon.h"
#include "camp/allies/youriki.h"
#include "camp/commands/command_menu.h"
#include "camp/describe/line_list.h"
#include "camp/effects/solid_flash.h"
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
#include "data/progress/valet_table.h"
#include "data/progress/youkon.h"
#include "device/d3d/shell_globals.h"
#include "frontend/menus/save_load_menus.h"
#include "frontend/menus/system_menu.h"
#include "frontend/menus/toplevel_menu.h"
#include "platform/input/game_pads.h"
#include "platform/input/keyboard.h"
#include "platform/windows/cursor.h"
#include "support/golden_picture.h"
#include "platform/kernel/strings.h"
#include "shell/camp_menus.h"
#include "shell/shell_fixture.h"
#include "shell/start_up/visit_steps.h"
#include "shell/story_player.h"

namespace camp_program_test {
namespace {

using camp_menus::CampMenuIs;
using camp_menus::NewestMenu;
using camp_menus::RowCentre;
using shell_test::ShellTest;

using story_test::After;
using story_test::PlayStep;

class CampProgram : public ShellTest {
 protected:
  // Plays `steps` from the quay's "camp" and expects every one taken.
  void PlayFromTheCamp(std::vector<PlayStep> steps) {
    story_test::PlayOptions options;
    options.script = u"quay";
    options.enter = "camp";
    const std::size_t count = steps.size();
    const story_test::PlayResult result = story_test::PlayStory(std::move(steps), options);
    EXPECT_EQ(result.steps_taken, count) << platform::Utf16ToUtf8(log_.Text());
  }
  std::function<bool(const std::u16string&)> LogReader() const {
    return [this](const std::u16string& text) { return Logged(text); };
  }
};
using story_test::PageShown;
using tovrane::frontend::toplevel_menu_stack;

// SDL scan codes.
constexpr int kEnterScancode = 40, kEscapeScancode = 41, kDownScancode = 81, kF6Scancode = 63, kYScancode = 28;
constexpr int kLeftControlScancode = 224, kLeftScancode = 80;

// The story's provisions (data/battle/btUnit.json) and the character that wears equipment.
constexpr std::int32_t kCutlass = 0x07000001, kCoat = 0x08010001, kHerbs = 0x06000001, kWearer = 10;

void Press(const int scancode) {
  const HWND window = tovrane::ShellGlobals().MainWindow;
  platform::test::PushKeyEvent(window, scancode, true);
  platform::test::PushKeyEvent(window, scancode, false);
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

// Keeps the pointer, the "CursorAutoMove" setting and the pads as they were before a walk that
// moves the pointer and connects a pad: the next test finds them unchanged.
class InputKept {
 public:
  InputKept() : pad(platform::test::ConnectPad()), auto_move_(tovrane::Settings().CursorAutoMove) {
    GetCursorPos(&pointer_);
  }
  ~InputKept() {
    platform::test::ResetPads();
    tovrane::Settings().CursorAutoMove = auto_move_;
    SetCursorPos(pointer_.x, pointer_.y);
    tovrane::CursorGlide() = {};
  }
  InputKept(const InputKept&) = delete;
  InputKept& operator=(const InputKept&) = delete;

  const int pad;  // the connected pad's slot, below 0 when none could be connected

 private:
  std::remove_cvref_t<decltype(tovrane::Settings().CursorAutoMove)> auto_move_;
  POINT pointer_{};
};

// The money (signed game value 3) and the purse the quay fills before its shop.
constexpr std::uint32_t kMoney = 3;
constexpr std::int32_t kPurse = 500, kHerbPrice = 20;
// What the shop pays for a herb: its value times the configuration's sale rate.
constexpr std::int32_t kHerbSale = 10;

// The camp that is open runs the facility and shows its command menu.
template <class Facility>
bool FacilityOpen() {
  const std::shared_ptr<tovrane::camp::system_t> camp = tovrane::camp::current_camp_system();
  return camp && dynamic_cast<Facility*>(camp->facility.get()) != nullptr &&
         CampMenuIs<tovrane::camp::command_menu_t>();
}

// The camp that is open runs the quay's shop.
bool ShopOpen() { return FacilityOpen<tovrane::camp::shop_t>(); }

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

// The camp that is open runs the quay's storage, or its barn, and shows its command menu.
bool StorageOpen() { return FacilityOpen<tovrane::camp::storage_t>(); }
bool BarnOpen() { return FacilityOpen<tovrane::camp::barn_t>(); }
// The quay's refinery follows its shop, and its delivery office its storage.
bool RefineryOpen() { return FacilityOpen<tovrane::camp::refinery_t>(); }
bool DeliveryOpen() { return FacilityOpen<tovrane::camp::delivery_t>(); }

// The herbs in the storage, 0 when none.
std::int32_t StoredHerbs() {
  for (const tovrane::data::item_t& record : tovrane::data::item_table(tovrane::data::item_box::storage).records)
    if (record.id == kHerbs) return record.stack();
  return 0;
}

// A facility shown by `open`: Escape closes it with nothing done, and the quay reads its result.
void PassFacility(std::vector<PlayStep>& steps, bool (*open)(), const std::function<bool()>& logged_result,
                  std::function<void()> then) {
  steps.push_back({open, [] {}});
  steps.push_back({After(10), [] { Press(kEscapeScancode); }});
  steps.push_back({logged_result, std::move(then)});
}

// The refinery after the shop, the storage, the delivery office and the barn; the barn is the
// last camp over the quay.
void PassTheRefinery(std::vector<PlayStep>& steps, const std::function<bool()>& logged_result) {
  PassFacility(steps, RefineryOpen, logged_result, [] {});
}
void PassTheStorage(std::vector<PlayStep>& steps, const std::function<bool()>& logged_result) {
  PassFacility(steps, StorageOpen, logged_result, [] {});
}
void PassTheDelivery(std::vector<PlayStep>& steps, const std::function<bool()>& logged_result) {
  PassFacility(steps, DeliveryOpen, logged_result, [] {});
}
void PassTheBarn(std::vector<PlayStep>& steps, const std::function<bool()>& logged_result) {
  PassFacility(steps, BarnOpen, logged_result, [] { EXPECT_EQ(tovrane::FindProcess("Camp"), nullptr); });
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

// The gull that joins the party in the quay's barn (data/battle/btUnit.json) and the youkon pool
// (signed game value 4) the quay fills before the barn opens.
constexpr std::int32_t kGull = 0x10000001;
constexpr std::uint32_t kYoukonPool = 4;

// The ids of the rows of kind `Row` the newest list shows.
template <class Row>
std::vector<std::int32_t> ListedIds() {
  std::vector<std::int32_t> ids;
  const std::shared_ptr<tovrane::camp::itemlike_menu_t> list = NewestMenu<tovrane::camp::itemlike_menu_t>();
  if (!list) return ids;
  list->widget->for_each_item([&ids](const any::CAny& payload, menu2::CMenu2Item&, menu2::CMenu2Item*) {
    const tovrane::camp::row_payload_t* const pair = tovrane::camp::row_payload_of(&payload);
    const auto* const row = pair ? dynamic_cast<const Row*>(pair->first.get()) : nullptr;
    if (row) ids.push_back(row->id);
    return true;
  });
  return ids;
}

// The valets the newest list shows in its rows.
std::vector<std::int32_t> ListedValets() { return ListedIds<tovrane::camp::youkon_menu_t::data_t>(); }

std::array<std::int32_t, 4> GullYoukon() {
  std::array<std::int32_t, 4> values{};
  for (std::int32_t i = 0; i < 4; ++i) values[static_cast<std::size_t>(i)] = tovrane::data::valet_youkon(kGull, i);
  return values;
}

// The pending amount `row` (1 to 3) of the open distribution grid, -1 without one.
std::int32_t Pending(const std::size_t row) {
  const std::shared_ptr<tovrane::camp::distribute_menu_t> grid = NewestMenu<tovrane::camp::distribute_menu_t>();
  return grid ? grid->pending[row] : -1;
}

// The cursor cell of the open distribution grid ({-1, -1} without one).
std::array<int, 2> GridCursor() {
  const std::shared_ptr<tovrane::camp::distribute_menu_t> grid = NewestMenu<tovrane::camp::distribute_menu_t>();
  if (!grid) return {-1, -1};
  const auto at = grid->widget->control().GetCursor();
  return {static_cast<int>(at.x), static_cast<int>(at.y)};
}

// The boxes of the kind the open camp holds.
// The item texts of the newest menu of the kind, without the spaces around them.
template <class Menu>
std::vector<std::string> MenuTexts() {
  std::vector<std::string> texts;
  const std::shared_ptr<Menu> menu = NewestMenu<Menu>();
  if (!menu) return texts;
  menu->widget->for_each_item([&texts](const any::CAny&, menu2::CMenu2Item& item, menu2::CMenu2Item*) {
    const std::string text = platform::Utf16ToUtf8(std::u16string(item.text));
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
      texts.emplace_back();
    } else {
      texts.push_back(text.substr(first, text.find_last_not_of(' ') - first + 1));
    }
    return true;
  });
  return texts;
}

// The cursor row of the newest menu of the kind, -1 without one.
template <class Menu>
int MenuCursor() {
  const std::shared_ptr<Menu> menu = NewestMenu<Menu>();
  return menu ? static_cast<int>(menu->widget->control().GetCursor().y) : -1;
}

template <class Box>
std::vector<std::shared_ptr<Box>> CampBoxes() {
  std::vector<std::shared_ptr<Box>> boxes;
  const std::shared_ptr<tovrane::camp::system_t> camp = tovrane::camp::current_camp_system();
  if (!camp) return boxes;
  for (const auto& node : camp->holder_list())
    if (auto box = std::dynamic_pointer_cast<Box>(node)) boxes.push_back(box);
  return boxes;
}

// The lines of the notices the open camp shows.
std::vector<std::string> NoticeLines() {
  std::vector<std::string> lines;
  for (const auto& box : CampBoxes<tovrane::Interface::notice_msgbox_t>()) {
    if (!box->menu) continue;
    box->menu->for_each_item([&lines](const any::CAny&, menu2::CMenu2Item& item, menu2::CMenu2Item*) {
      lines.push_back(platform::Utf16ToUtf8(std::u16string(item.text)));
      return true;
    });
  }
  return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& wanted) {
  for (const std::string& line : lines)
    if (line.find(wanted) != std::string::npos) return true;
  return false;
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
  PassTheRefinery(steps, [this] { return Logged(u"quay: refinery result 0"); });
  PassTheStorage(steps, [this] { return Logged(u"quay: storage result 0"); });
  PassTheDelivery(steps, [this] { return Logged(u"quay: delivery result 0"); });
  PassTheBarn(steps, [this] { return Logged(u"quay: barn result 0"); });
  story_test::EndTheVisitAtOnce(steps, LogReader());
  steps.push_back({[this] { return Logged(u"quay: farewell") && PageShown(1); }, [] { Press(kEnterScancode); }});
  steps.push_back({[this] { return Logged(u"start: ending"); }, [] {}});
  PlayFromTheCamp(std::move(steps));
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
  // The worn cutlass offers Take off first: it comes off, and Equip puts it on again.
  // After an action the list's cursor may stand on Organize; Down brings it back to the cutlass.
  const auto to_the_cutlass = [&steps] {
    steps.push_back({CampMenuIs<tovrane::camp::itemlike_menu_t>, [] {}});
    steps.push_back({After(10), [] {
                       if (MenuCursor<tovrane::camp::itemlike_menu_t>() == 0) Press(kDownScancode);
                     }});
    steps.push_back({After(10), [] {
                       EXPECT_EQ(MenuCursor<tovrane::camp::itemlike_menu_t>(), 1);
                       Press(kEnterScancode);
                     }});
  };
  to_the_cutlass();
  steps.push_back({CampMenuIs<tovrane::camp::belongings_menu_t>, [] {}});
  steps.push_back({After(10), [] {
                     const std::vector<std::string> actions = MenuTexts<tovrane::camp::belongings_menu_t>();
                     ASSERT_FALSE(actions.empty());
                     EXPECT_EQ(actions.front(), "Unequip");
                     Press(kEnterScancode);
                   }});
  steps.push_back({[] { return Bag().size() == 3 && Bag()[0].owner() == 0; }, [] {}});
  to_the_cutlass();
  steps.push_back({CampMenuIs<tovrane::camp::belongings_menu_t>, [] {}});
  steps.push_back({After(10), [] {
                     const std::vector<std::string> actions = MenuTexts<tovrane::camp::belongings_menu_t>();
                     ASSERT_FALSE(actions.empty());
                     EXPECT_EQ(actions.front(), "Equip");
                     Press(kEnterScancode);
                   }});
  steps.push_back({[] { return Bag().size() == 3 && Bag()[0].owner() == kWearer; }, [] {
                     EXPECT_EQ(tovrane::data::get_signed(0), kWearer) << "the active character";
                   }});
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
  PassTheRefinery(steps, [this] { return Logged(u"quay: refinery result 0"); });
  PassTheStorage(steps, [this] { return Logged(u"quay: storage result 0"); });
  PassTheDelivery(steps, [this] { return Logged(u"quay: delivery result 0"); });
  PassTheBarn(steps, [this] { return Logged(u"quay: barn result 0"); });
  story_test::EndTheVisitAtOnce(steps, LogReader());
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
  PlayFromTheCamp(std::move(steps));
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
                     EXPECT_EQ(AmountRows(), "480|10|490|");
                     heard = sounds.effects.size();
                     Press(kEnterScancode);
                   }});
  steps.push_back({[] { return Herbs() == 3; }, [&] {
                     EXPECT_EQ(tovrane::data::get_signed(kMoney), kPurse - kHerbPrice + kHerbSale);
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
                     EXPECT_EQ(tovrane::data::get_signed(kMoney), kPurse - kHerbPrice + kHerbSale);
                     EXPECT_EQ(BagIds(), (std::vector<std::int32_t>{kCutlass, kCoat, kHerbs}));
                   }});
  PassTheRefinery(steps, [this] { return Logged(u"quay: refinery result 0"); });
  PassTheStorage(steps, [this] { return Logged(u"quay: storage result 0"); });
  PassTheDelivery(steps, [this] { return Logged(u"quay: delivery result 0"); });
  PassTheBarn(steps, [this] { return Logged(u"quay: barn result 0"); });
  story_test::EndTheVisitAtOnce(steps, LogReader());
  steps.push_back({[this] { return Logged(u"quay: farewell") && PageShown(1); }, [] { Press(kEnterScancode); }});
  steps.push_back({[this] { return Logged(u"start: ending"); }, [] {}});
  PlayFromTheCamp(std::move(steps));
  SetCursorPos(pointer.x, pointer.y);
  tovrane::CursorGlide() = {};
}

TEST_F(CampProgram, HerbsEntrustedWithKeysAndPadComeBackWithTheMouseAsAWholeStack) {
  const InputKept kept;
  const int pad = kept.pad;
  ASSERT_GE(pad, 0);
  const HWND window = tovrane::ShellGlobals().MainWindow;
  std::vector<PlayStep> steps;
  steps.push_back({[this] { return Logged(u"quay: camp opened"); }, [] {}});
  steps.push_back({After(20), [] { Press(kEscapeScancode); }});
  steps.push_back({ShopOpen, [] {}});
  steps.push_back({After(10), [] { Press(kEscapeScancode); }});
  PassTheRefinery(steps, [this] { return Logged(u"quay: refinery result 0"); });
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
  steps.push_back({[this] { return Logged(u"quay: storage result 0"); }, [] {}});
  PassTheDelivery(steps, [this] { return Logged(u"quay: delivery result 0"); });
  PassTheBarn(steps, [this] { return Logged(u"quay: barn result 0"); });
  story_test::EndTheVisitAtOnce(steps, LogReader());
  steps.push_back({[this] { return Logged(u"quay: farewell") && PageShown(1); }, [] { Press(kEnterScancode); }});
  steps.push_back({[this] { return Logged(u"start: ending"); }, [] {}});
  PlayFromTheCamp(std::move(steps));
}

TEST_F(CampProgram, YoukonHandedToTheGullInTheQuaysBarnWithKeysPadAndMouseIsReported) {
  const InputKept kept;
  const int pad = kept.pad;
  ASSERT_GE(pad, 0);
  const HWND window = tovrane::ShellGlobals().MainWindow;
  std::vector<PlayStep> steps;
  const auto pad_press = [&steps, pad](const PadButton button) {
    steps.push_back({After(6), [pad, button] { platform::test::SetPadButton(pad, button, true); }});
    steps.push_back({After(3), [pad, button] { platform::test::SetPadButton(pad, button, false); }});
  };
  steps.push_back({[this] { return Logged(u"quay: camp opened"); }, [] {}});
  steps.push_back({After(20), [] { Press(kEscapeScancode); }});
  steps.push_back({ShopOpen, [] {}});
  steps.push_back({After(10), [] { Press(kEscapeScancode); }});
  PassTheRefinery(steps, [this] { return Logged(u"quay: refinery result 0"); });
  steps.push_back({StorageOpen, [] {}});
  steps.push_back({After(10), [] { Press(kEscapeScancode); }});
  PassTheDelivery(steps, [this] { return Logged(u"quay: delivery result 0"); });
  steps.push_back({BarnOpen, [this] {
                     EXPECT_TRUE(Logged(u"quay: barn opened"));
                     EXPECT_TRUE(Logged(u"quay: youkon 20"));
                     EXPECT_TRUE(tovrane::data::valet_exists(kGull)) << "the gull joined the party";
                     EXPECT_EQ(tovrane::data::get_signed(kYoukonPool), 20);
                     EXPECT_EQ(GullYoukon(), (std::array<std::int32_t, 4>{}));
                   }});
  // Youkon (the second command) lists the gull; its menu's first entry opens the distribution.
  steps.push_back({After(20), [] { Press(kDownScancode); }});
  steps.push_back({After(5), [] { Press(kEnterScancode); }});
  steps.push_back({[] { return ListedValets() == std::vector<std::int32_t>{kGull}; }, [] {}});
  steps.push_back({After(20), [] {
                     EXPECT_TRUE(test_support::MatchesGolden(story_test::ShownFrame(), "camp_barn_youkon_list.png", 8,
                                                             0.002));
                     Press(kEnterScancode);
                   }});
  steps.push_back({CampMenuIs<tovrane::camp::youkon_sub_menu_t>, [] {}});
  steps.push_back({After(10), [] { Press(kEnterScancode); }});
  steps.push_back({CampMenuIs<tovrane::camp::distribute_menu_t>, [] {}});
  // The cursor starts on the first raise button: Enter and the Left key raise the first amount
  // twice, the pad moves down and raises the second, the mouse raises the third.
  steps.push_back({After(20), [] {
                     EXPECT_EQ(GridCursor(), (std::array<int, 2>{4, 0}));
                     Press(kEnterScancode);
                   }});
  steps.push_back({[] { return Pending(1) == 5; }, [] { Press(kLeftScancode); }});
  steps.push_back({[] { return Pending(1) == 10; }, [] {}});
  pad_press(PadButton::DPadDown);
  pad_press(PadButton::A);
  steps.push_back({[] { return Pending(2) == 5; }, [] {
                     EXPECT_EQ(GridCursor(), (std::array<int, 2>{4, 1}));
                     tovrane::Settings().CursorAutoMove = 0;
                   }});
  auto at = std::make_shared<POINT>();
  steps.push_back({After(5), [at, window] {
                     const std::shared_ptr<tovrane::camp::distribute_menu_t> grid =
                         NewestMenu<tovrane::camp::distribute_menu_t>();
                     ASSERT_NE(grid, nullptr);
                     const menu2::rect_f r = grid->widget->control().GetCellRect({4, 2});
                     *at = POINT{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
                     platform::test::PushMouseMotion(window, at->x, at->y, 0, 0);
                   }});
  steps.push_back({After(3), [at, window] { platform::test::PushMouseButton(window, 1, true, at->x, at->y); }});
  steps.push_back({After(3), [at, window] { platform::test::PushMouseButton(window, 1, false, at->x, at->y); }});
  // Down reaches Confirm; Enter asks and Y answers yes.
  steps.push_back({[] { return Pending(3) == 5; }, [] {}});
  steps.push_back({After(20), [] {
                     EXPECT_EQ(GullYoukon(), (std::array<std::int32_t, 4>{})) << "nothing handed out before Confirm";
                     EXPECT_TRUE(test_support::MatchesGolden(story_test::ShownFrame(), "camp_barn_distribute.png", 8,
                                                             0.002));
                     Press(kDownScancode);
                   }});
  steps.push_back({[] { return GridCursor()[1] == 3; }, [] { Press(kEnterScancode); }});
  steps.push_back({[] { return !CampBoxes<tovrane::Interface::query_msgbox_t>().empty(); }, [] {}});
  steps.push_back({After(10), [] { Press(kYScancode); }});
  // The youkon moved from the pool into the gull's amounts, the build-up effect flashes over the
  // camp and the change report names what the gull gained.
  steps.push_back({[] { return !NoticeLines().empty(); }, [] {
                     EXPECT_EQ(GullYoukon(), (std::array<std::int32_t, 4>{0, 10, 5, 5}));
                     EXPECT_EQ(tovrane::data::get_signed(kYoukonPool), 0);
                     EXPECT_EQ(tovrane::data::get_signed(kMoney), kPurse);
                     EXPECT_FALSE(CampBoxes<tovrane::camp::solid_flash_t>().empty()) << "the build-up flash";
                     const std::vector<std::string> lines = NoticeLines();
                     EXPECT_TRUE(HasLine(lines, "Gull's youkon has grown.")) << ::testing::PrintToString(lines);
                     EXPECT_TRUE(HasLine(lines, "Sharper beak")) << ::testing::PrintToString(lines);
                     EXPECT_TRUE(HasLine(lines, "Quick wings")) << ::testing::PrintToString(lines);
                   }});
  steps.push_back({After(20), [] { Press(kEnterScancode); }});
  steps.push_back({[] { return NoticeLines().empty() && !CampMenuIs<tovrane::camp::distribute_menu_t>(); }, [] {}});
  // Escape closes the youkon menu, the list and the barn, which the quay then reads.
  for (int menu = 0; menu < 3; ++menu) {
    steps.push_back({After(10), [] {
                       if (!BarnOpen()) Press(kEscapeScancode);
                     }});
  }
  PassTheBarn(steps, [this] { return Logged(u"quay: barn result 0"); });
  story_test::EndTheVisitAtOnce(steps, LogReader());
  steps.push_back({[this] { return Logged(u"quay: farewell") && PageShown(1); }, [] {
                     EXPECT_EQ(GullYoukon(), (std::array<std::int32_t, 4>{0, 10, 5, 5}));
                     Press(kEnterScancode);
                   }});
  steps.push_back({[this] { return Logged(u"start: ending"); }, [] {}});
  PlayFromTheCamp(std::move(steps));
}

// The open list is made by the plug-in `Plugin` and is the newest camp menu.
template <class Plugin>
bool ListOf() {
  const std::shared_ptr<tovrane::camp::itemlike_menu_t> list = NewestMenu<tovrane::camp::itemlike_menu_t>();
  return list && dynamic_cast<Plugin*>(list->plugin.get()) != nullptr &&
         CampMenuIs<tovrane::camp::itemlike_menu_t>();
}

using tovrane::camp::buildup_menu_t;
using tovrane::camp::record_menu_t;
using tovrane::camp::youriki_menu_t;

// The barn's commands: build-up, youkon, youriki, record, back.
constexpr int kBuildUpCommand = 0, kYourikiCommand = 2, kRecordCommand = 3;

// The camp, the shop, the refinery, the storage and the delivery office closed with Escape; the
// barn opens with the gull.
void ReachTheBarn(std::vector<PlayStep>& steps, const std::function<bool(const char16_t*)>& logged) {
  steps.push_back({[logged] { return logged(u"quay: camp opened"); }, [] {}});
  steps.push_back({After(20), [] { Press(kEscapeScancode); }});
  steps.push_back({ShopOpen, [] {}});
  steps.push_back({After(10), [] { Press(kEscapeScancode); }});
  PassTheRefinery(steps, [logged] { return logged(u"quay: refinery result 0"); });
  steps.push_back({StorageOpen, [] {}});
  steps.push_back({After(10), [] { Press(kEscapeScancode); }});
  PassTheDelivery(steps, [logged] { return logged(u"quay: delivery result 0"); });
  steps.push_back({BarnOpen, [] { EXPECT_TRUE(tovrane::data::valet_exists(kGull)); }});
}

// Escape closes the barn; the quay reads its result, and the story ends after the dungeon visit and
// the farewell.
void LeaveTheBarn(std::vector<PlayStep>& steps, const std::function<bool(const char16_t*)>& logged) {
  steps.push_back({After(10), [] { Press(kEscapeScancode); }});
  steps.push_back({[logged] { return logged(u"quay: barn result 0"); }, [] {
                     EXPECT_EQ(tovrane::FindProcess("Camp"), nullptr);
                   }});
  story_test::EndTheVisitAtOnce(steps, [logged](const std::u16string& line) { return logged(line.c_str()); });
  steps.push_back({[logged] { return logged(u"quay: farewell") && PageShown(1); }, [] { Press(kEnterScancode); }});
  steps.push_back({[logged] { return logged(u"start: ending"); }, [] {}});
}

TEST_F(CampProgram, TheBarnsBuildUpYourikiAndRecordListsShowTheGullWalkedWithTheKeys) {
  const auto logged = [this](const char16_t* line) { return Logged(line); };
  tovrane::core::test::RecordSoundPlays sounds;
  std::size_t heard = 0;
  std::vector<PlayStep> steps;
  const auto down = [&steps](const int times) {
    for (int row = 0; row < times; ++row) steps.push_back({After(5), [] { Press(kDownScancode); }});
  };
  ReachTheBarn(steps, logged);
  // Build-up (the first command) lists the gull at its level; deciding it offers the levels the
  // purse can pay for, the cursor on one level, and Escape closes them.
  steps.push_back({After(20), [] { Press(kEnterScancode); }});
  steps.push_back({ListOf<buildup_menu_t::plugin_t>, [] {
                     EXPECT_EQ(ListedIds<buildup_menu_t::data_t>(), std::vector<std::int32_t>{kGull});
                   }});
  steps.push_back({After(10), [&] {
                     heard = sounds.effects.size();
                     Press(kEnterScancode);
                   }});
  steps.push_back({CampMenuIs<buildup_menu_t>, [&] {
                     EXPECT_EQ(std::vector<std::u16string>(sounds.effects.begin() + static_cast<std::ptrdiff_t>(heard),
                                                           sounds.effects.end()),
                               std::vector<std::u16string>{u"se001"});
                   }});
  steps.push_back({After(20), [] {
                     EXPECT_TRUE(test_support::MatchesGolden(story_test::ShownFrame(), "camp_barn_buildup.png", 8,
                                                             0.002));
                     EXPECT_EQ(MenuTexts<buildup_menu_t>(),
                               (std::vector<std::string>{"+8", "+7", "+6", "+5", "+4", "+3", "+2", "+1", "Close"}));
                     EXPECT_EQ(MenuCursor<buildup_menu_t>(), 7);
                     Press(kEscapeScancode);
                   }});
  steps.push_back({[] { return !CampMenuIs<buildup_menu_t>(); }, [] {
                     EXPECT_TRUE(ListOf<buildup_menu_t::plugin_t>());
                     Press(kEscapeScancode);
                   }});
  // Youriki (the third command): the gull's rank menu offers reset and back, the cursor on back.
  steps.push_back({BarnOpen, [] {}});
  down(kYourikiCommand);
  steps.push_back({After(5), [] { Press(kEnterScancode); }});
  steps.push_back({ListOf<youriki_menu_t::plugin_t>, [] {
                     EXPECT_EQ(ListedIds<youriki_menu_t::data_t>(), std::vector<std::int32_t>{kGull});
                   }});
  steps.push_back({After(10), [] { Press(kEnterScancode); }});
  steps.push_back({CampMenuIs<youriki_menu_t>, [] {}});
  steps.push_back({After(20), [] {
                     EXPECT_TRUE(test_support::MatchesGolden(story_test::ShownFrame(), "camp_barn_youriki.png", 8,
                                                             0.002));
                     EXPECT_EQ(MenuCursor<youriki_menu_t>(),
                               static_cast<int>(MenuTexts<youriki_menu_t>().size()) - 1);
                     Press(kEnterScancode);
                   }});
  steps.push_back({[] { return ListOf<youriki_menu_t::plugin_t>(); }, [] { Press(kEscapeScancode); }});
  // Record (the fourth command): the units, then the races with the gull, then back.
  steps.push_back({BarnOpen, [] {}});
  down(kRecordCommand - kYourikiCommand);
  steps.push_back({After(5), [] { Press(kEnterScancode); }});
  steps.push_back({CampMenuIs<record_menu_t>, [] {}});
  steps.push_back({After(10), [] { Press(kEnterScancode); }});
  steps.push_back({ListOf<record_menu_t::plugin_t>, [] {}});
  steps.push_back({After(10), [] { Press(kEscapeScancode); }});
  steps.push_back({CampMenuIs<record_menu_t>, [] {}});
  down(1);
  steps.push_back({After(5), [] { Press(kEnterScancode); }});
  steps.push_back({ListOf<record_menu_t::plugin_t>, [] {
                     EXPECT_EQ(ListedIds<record_menu_t::data_t>(), std::vector<std::int32_t>{kGull});
                   }});
  steps.push_back({After(20), [] {
                     EXPECT_TRUE(test_support::MatchesGolden(story_test::ShownFrame(), "camp_barn_record.png", 8,
                                                             0.002));
                     Press(kEscapeScancode);
                   }});
  steps.push_back({CampMenuIs<record_menu_t>, [] {}});
  down(1);
  steps.push_back({After(5), [] { Press(kEnterScancode); }});
  steps.push_back({BarnOpen, [] {}});
  LeaveTheBarn(steps, logged);
  PlayFromTheCamp(std::move(steps));
}

// The right button pressed and released over the newest menu of the kind: it cancels there.
template <class Menu>
void RightClick(std::vector<PlayStep>& steps) {
  auto at = std::make_shared<POINT>();
  const HWND window = tovrane::ShellGlobals().MainWindow;
  steps.push_back({After(5), [at, window] {
                     *at = RowCentre<Menu>(0);
                     if (at->x >= 0) platform::test::PushMouseMotion(window, at->x, at->y, 0, 0);
                   }});
  steps.push_back({After(3), [at, window] {
                     if (at->x >= 0) platform::test::PushMouseButton(window, 3, true, at->x, at->y);
                   }});
  steps.push_back({After(3), [at, window] {
                     if (at->x >= 0) platform::test::PushMouseButton(window, 3, false, at->x, at->y);
                   }});
}

TEST_F(CampProgram, TheBarnsBuildUpYourikiAndRecordListsAreWalkedWithTheMouseAlone) {
  const InputKept kept;
  const auto logged = [this](const char16_t* line) { return Logged(line); };
  std::vector<PlayStep> steps;
  ReachTheBarn(steps, logged);
  steps.push_back({After(10), [] { tovrane::Settings().CursorAutoMove = 0; }});
  // Build-up: the gull's row opens the refusal; the right button closes it and the list.
  ClickRow<tovrane::camp::command_menu_t>(steps, [] { return kBuildUpCommand; });
  steps.push_back({ListOf<buildup_menu_t::plugin_t>, [] {}});
  ClickRow<tovrane::camp::itemlike_menu_t>(steps, [] { return 0; });
  steps.push_back({CampMenuIs<buildup_menu_t>, [] {}});
  RightClick<buildup_menu_t>(steps);
  steps.push_back({[] { return ListOf<buildup_menu_t::plugin_t>(); }, [] {}});
  RightClick<tovrane::camp::itemlike_menu_t>(steps);
  // Youriki: the gull's rank menu, closed with its back row; the list with the right button.
  steps.push_back({BarnOpen, [] {}});
  ClickRow<tovrane::camp::command_menu_t>(steps, [] { return kYourikiCommand; });
  steps.push_back({ListOf<youriki_menu_t::plugin_t>, [] {}});
  ClickRow<tovrane::camp::itemlike_menu_t>(steps, [] { return 0; });
  steps.push_back({CampMenuIs<youriki_menu_t>, [] {}});
  ClickRow<youriki_menu_t>(steps, [] { return static_cast<int>(MenuTexts<youriki_menu_t>().size()) - 1; });
  steps.push_back({[] { return ListOf<youriki_menu_t::plugin_t>(); }, [] {}});
  RightClick<tovrane::camp::itemlike_menu_t>(steps);
  // Record: the races list with the gull, closed with the right button; back closes the menu.
  steps.push_back({BarnOpen, [] {}});
  ClickRow<tovrane::camp::command_menu_t>(steps, [] { return kRecordCommand; });
  steps.push_back({CampMenuIs<record_menu_t>, [] {}});
  ClickRow<record_menu_t>(steps, [] { return 1; });
  steps.push_back({ListOf<record_menu_t::plugin_t>, [] {
                     EXPECT_EQ(ListedIds<record_menu_t::data_t>(), std::vector<std::int32_t>{kGull});
                   }});
  RightClick<tovrane::camp::itemlike_menu_t>(steps);
  steps.push_back({CampMenuIs<record_menu_t>, [] {}});
  ClickRow<record_menu_t>(steps, [] { return 2; });
  steps.push_back({BarnOpen, [] {}});
  LeaveTheBarn(steps, logged);
  PlayFromTheCamp(std::move(steps));
}

}  // namespace
}  // namespace camp_program_test
