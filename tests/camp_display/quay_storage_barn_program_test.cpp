// The quay's storage and barn as a player meets them on a real screen with the default settings,
// by the keys alone and by the mouse alone: a herb entrusted and withdrawn again; in the barn the
// gull's youkon raised on the distribution grid (5 and 5 on its first amount, 5 on the second and
// the third), confirmed with Yes, and the change report closed; each facility's result read by
// the quay.
#include <array>

#include "camp/allies/distribute.h"
#include "camp/allies/youkon.h"
#include "camp_display/camp_on_screen.h"
#include "camp_display/camp_state.h"
#include "data/progress/valet_table.h"
#include "data/progress/youkon.h"

namespace quay_storage_barn_program_test {
namespace {

using namespace camp_display;
using tovrane::camp::command_menu_t;
using tovrane::camp::distribute_menu_t;
using tovrane::camp::itemlike_menu_t;
using tovrane::camp::youkon_sub_menu_t;
using tovrane::Interface::notice_msgbox_t;
using tovrane::Interface::query_msgbox_t;

// The storage's commands: Entrust, Withdraw, Belongings, Close; the barn's: Build-up, Youkon,
// Youriki, Records, Close.
constexpr int kEntrustCommand = 0, kWithdrawCommand = 1, kStorageClose = 3;
constexpr int kYoukonCommand = 1, kBarnClose = 4;
// The gull that joins the party in the barn (data/battle/btUnit.json) and the youkon pool (signed
// game value 4) the quay fills before the barn opens.
constexpr std::int32_t kGull = 0x10000001;
constexpr std::uint32_t kYoukonPool = 4;
// The distribution grid: the raise buttons stand in column 4 of rows 0 to 2, Confirm in row 3.
constexpr int kRaiseColumn = 4, kConfirmRow = 3;

std::int32_t StoredHerbs() { return Units(tovrane::data::item_box::storage, kHerbs); }
bool StorageOpen() { return FacilityOpen<tovrane::camp::storage_t>(); }
bool BarnOpen() { return FacilityOpen<tovrane::camp::barn_t>(); }

std::array<std::int32_t, 4> GullYoukon() {
  std::array<std::int32_t, 4> values{};
  for (std::int32_t i = 0; i < 4; ++i) values[static_cast<std::size_t>(i)] = tovrane::data::valet_youkon(kGull, i);
  return values;
}
// The pending amount of `row` (1 to 3) on the open grid, -1 without one.
std::int32_t Pending(const std::size_t row) {
  const auto grid = camp_menus::NewestMenu<distribute_menu_t>();
  return grid ? grid->pending[row] : -1;
}
// The grid's cursor cell ({-1, -1} without one).
std::array<int, 2> GridCursor() {
  const auto grid = camp_menus::NewestMenu<distribute_menu_t>();
  if (!grid) return {-1, -1};
  const auto at = grid->widget->control().GetCursor();
  return {static_cast<int>(at.x), static_cast<int>(at.y)};
}
// The centre of a cell of the open grid ({-1, -1} without one).
POINT GridCell(const int column, const int row) {
  const auto grid = camp_menus::NewestMenu<distribute_menu_t>();
  if (!grid) return POINT{-1, -1};
  const menu2::rect_f r = grid->widget->control().GetCellRect({column, row});
  return POINT{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
}

class QuayStorageBarnProgram : public CampOnScreen {
 protected:
  // Escape or the right button leaves the camp, the shop and the refinery; the storage opens.
  void ReachTheStorage(std::vector<PlayStep>& steps, const bool by_mouse) {
    steps.push_back({[this] { return Logged("quay: camp opened"); }, [] {}});
    for (const char* result : {"quay: camp result 0", "quay: shop result 0", "quay: refinery result 0"}) {
      if (by_mouse) {
        BackUntil(steps, [this, result] { return Logged(result); });
      } else {
        KeyUntil(steps, XK_Escape, [this, result] { return Logged(result); });
      }
    }
    steps.push_back({StorageOpen, [] {
                       EXPECT_EQ(Herbs(), 3);
                       EXPECT_EQ(StoredHerbs(), 0);
                     }});
  }
  static void ExpectTheGullsShare() {
    EXPECT_EQ(GullYoukon(), (std::array<std::int32_t, 4>{0, 10, 5, 5}));
    EXPECT_EQ(tovrane::data::get_signed(kYoukonPool), 0);
  }
};

TEST_F(QuayStorageBarnProgram, AHerbEntrustedAndWithdrawnAndTheGullsYoukonByKeys) {
  std::vector<PlayStep> steps;
  ReachTheStorage(steps, false);
  KeyStep(steps, XK_Return, After(10));
  steps.push_back({Front<itemlike_menu_t>, [] {}});
  DownTo<itemlike_menu_t>(steps, [] { return ItemRow(kHerbs); });
  KeyStep(steps, XK_Return);
  steps.push_back({[] { return StoredHerbs() == 1; }, [] { EXPECT_EQ(Herbs(), 2); }});
  KeyUntil(steps, XK_Escape, StorageOpen);
  DownTo<command_menu_t>(steps, kWithdrawCommand);
  KeyStep(steps, XK_Return);
  steps.push_back({Front<itemlike_menu_t>, [] {}});
  DownTo<itemlike_menu_t>(steps, [] { return ItemRow(kHerbs); });
  KeyStep(steps, XK_Return);
  steps.push_back({[] { return StoredHerbs() == 0; }, [] { EXPECT_EQ(Herbs(), 3); }});
  KeyUntil(steps, XK_Escape, StorageOpen);
  DownTo<command_menu_t>(steps, kStorageClose);
  KeyStep(steps, XK_Return);
  steps.push_back({[this] { return Logged("quay: storage result 0"); }, [] {}});
  // The delivery office comes between, left with Escape.
  KeyUntil(steps, XK_Escape, [this] { return Logged("quay: delivery result 0"); });
  // The barn: Youkon, the gull, its distribution.
  steps.push_back({BarnOpen, [] {
                     EXPECT_TRUE(tovrane::data::valet_exists(kGull));
                     EXPECT_EQ(tovrane::data::get_signed(kYoukonPool), 20);
                   }});
  DownTo<command_menu_t>(steps, kYoukonCommand);
  KeyStep(steps, XK_Return);
  steps.push_back({Front<itemlike_menu_t>, [] {}});
  KeyStep(steps, XK_Return, After(10));
  steps.push_back({Front<youkon_sub_menu_t>, [] {}});
  KeyStep(steps, XK_Return, After(10));
  steps.push_back({Front<distribute_menu_t>, [] {}});
  steps.push_back({[after = After(10)] { return after() && GridCursor() == std::array<int, 2>{kRaiseColumn, 0}; },
                   [this] { Key(XK_Return); }});
  steps.push_back({[] { return Pending(1) == 5; }, [this] { Key(XK_Return); }});
  steps.push_back({[] { return Pending(1) == 10; }, [] {}});
  for (const std::size_t row : {2u, 3u}) {
    KeyStep(steps, XK_Down);
    KeyStep(steps, XK_Return);
    steps.push_back({[row] { return Pending(row) == 5; }, [] {}});
  }
  KeyUntil(steps, XK_Down, [] { return GridCursor()[1] == kConfirmRow; });
  KeyStep(steps, XK_Return);
  steps.push_back({QueryShown, [] { EXPECT_EQ(GullYoukon(), (std::array<std::int32_t, 4>{})) << "nothing yet"; }});
  steps.push_back({After(10), [this] {
                     if (QueryCursor() != 0) Key(XK_Up);  // onto Yes
                   }});
  KeyStep(steps, XK_Return, After(8));
  steps.push_back({NoticeShown, [] { ExpectTheGullsShare(); }});
  KeyStep(steps, XK_Return, After(20));
  steps.push_back({NoBox, [] {}});
  KeyUntil(steps, XK_Escape, BarnOpen);
  DownTo<command_menu_t>(steps, kBarnClose);
  KeyStep(steps, XK_Return);
  steps.push_back({[this] { return Logged("quay: barn result 0"); }, [] { ExpectTheGullsShare(); }});
  Play(std::move(steps));
}

TEST_F(QuayStorageBarnProgram, AHerbEntrustedAndWithdrawnAndTheGullsYoukonByMouse) {
  std::vector<PlayStep> steps;
  ReachTheStorage(steps, true);
  ClickRow<command_menu_t>(steps, kEntrustCommand);
  steps.push_back({Front<itemlike_menu_t>, [] {}});
  ClickRow<itemlike_menu_t>(steps, [] { return ItemRow(kHerbs); });
  steps.push_back({[] { return StoredHerbs() == 1; }, [] { EXPECT_EQ(Herbs(), 2); }});
  BackUntil(steps, StorageOpen);
  ClickRow<command_menu_t>(steps, kWithdrawCommand);
  steps.push_back({Front<itemlike_menu_t>, [] {}});
  ClickRow<itemlike_menu_t>(steps, [] { return ItemRow(kHerbs); });
  steps.push_back({[] { return StoredHerbs() == 0; }, [] { EXPECT_EQ(Herbs(), 3); }});
  BackUntil(steps, StorageOpen);
  ClickRow<command_menu_t>(steps, kStorageClose);
  steps.push_back({[this] { return Logged("quay: storage result 0"); }, [] {}});
  // The delivery office comes between, left with the right button.
  BackUntil(steps, [this] { return Logged("quay: delivery result 0"); });
  steps.push_back({BarnOpen, [] {}});
  ClickRow<command_menu_t>(steps, kYoukonCommand);
  steps.push_back({Front<itemlike_menu_t>, [] {}});
  ClickRow<itemlike_menu_t>(steps, [] { return CursorRow<itemlike_menu_t>(); });
  steps.push_back({Front<youkon_sub_menu_t>, [] {}});
  ClickRow<youkon_sub_menu_t>(steps, 0);
  steps.push_back({Front<distribute_menu_t>, [] {}});
  // Each click raises a row's share by five; the row's pending amount follows.
  for (const std::pair<int, int>& click : {std::pair{0, 5}, std::pair{0, 10}, std::pair{1, 5}, std::pair{2, 5}}) {
    const int row = click.first, pending = click.second;
    Click(steps, After(4), [row] { return GridCell(kRaiseColumn, row); });
    const auto amount = static_cast<std::size_t>(row + 1);
    steps.push_back({[amount, pending] { return Pending(amount) == pending; }, [] {}});
  }
  Click(steps, After(4), [] { return GridCell(kRaiseColumn, kConfirmRow); });
  Click(steps, QueryShown, [] { return BoxRow<query_msgbox_t>(0); });
  steps.push_back({NoticeShown, [] { ExpectTheGullsShare(); }});
  Click(steps, After(20), [] { return BoxRow<notice_msgbox_t>(0); });
  steps.push_back({NoBox, [] {}});
  BackUntil(steps, BarnOpen);
  ClickRow<command_menu_t>(steps, kBarnClose);
  steps.push_back({[this] { return Logged("quay: barn result 0"); }, [] { ExpectTheGullsShare(); }});
  Play(std::move(steps));
}

}  // namespace
}  // namespace quay_storage_barn_program_test
