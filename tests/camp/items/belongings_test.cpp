// The belongings list and its item action menu: the entries in the camp and in the dungeon,
// the placement beside the decided row, the equip entry of a piece another character wears,
// equipping and unequipping in the camp through the list as a player does, and the saved
// wearer.
#include "camp/items/belongings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "camp/commands/command_fixture.h"
#include "camp/panels/status_viewer.h"

namespace command_test {
namespace {

using tovrane::camp::belongings_menu_t;
using tovrane::camp::menu_point_t;

// The tests fill the bag with Carry, open the action list through DecideRow and then read its
// entries or choose one. The item list stays in list_, so a test can show it again and decide
// another row without opening a new camp.
class BelongingsTest : public CommandTest {
 protected:
  // Opens the camp with the belongings list and decides the list's row `row`.
  std::shared_ptr<belongings_menu_t> DecideRow(const std::int32_t row) {
    auto facility = std::make_shared<fake_commands_t>();
    facility->commands = {{34, true}, {43, true}};
    const std::shared_ptr<command_menu_t> menu = StartCommands(facility);
    // A null result hands a failed step on to the caller's ASSERT_NE, which ends the test before a
    // missing menu is used.
    if (!menu) return nullptr;
    Choose(*menu, 34);
    list_ = Newest<tovrane::camp::itemlike_menu_t>();
    if (!list_) return nullptr;
    PutCursor(row);  // the player moves the cursor to the row first
    Decide(row);
    return Newest<belongings_menu_t>();
  }
  // A payload can carry a minus sign, so tests that ask just which entries are listed compare
  // absolute values.
  std::vector<std::int64_t> Entries(belongings_menu_t& actions) { return Payloads(actions); }
};

TEST_F(BelongingsTest, TheActionListHasTwoEntriesInTheCampFiveInTheDungeonAndFourForAFloorOnlyItem) {
  struct case_t {
    bool dungeon;
    std::int32_t id;
    std::vector<std::int64_t> entries;
  };
  // Entry 43 closes the camp's lists, while 86 to 89 belong to the dungeon's. The herb differs
  // from the stone in the dungeon by lacking 83.
  for (const case_t& c : {case_t{false, kStone, {83, 43}}, case_t{false, kSword, {84, 43}},
                          case_t{true, kStone, {83, 86, 88, 87, 89}}, case_t{true, kHerb, {86, 88, 87, 89}}}) {
    SCOPED_TRACE(std::to_string(c.id) + (c.dungeon ? " dungeon" : " camp"));
    // The flag has to be set before DecideRow, because the entries are built when the action list
    // opens.
    io_->dungeon = c.dungeon;
    Carry({c.id == kSword ? Item(kSword, 2) : Item(c.id, 2)});
    const std::shared_ptr<belongings_menu_t> actions = DecideRow(0);
    ASSERT_NE(actions, nullptr);
    std::vector<std::int64_t> shown;
    for (const std::int64_t payload : Entries(*actions)) shown.push_back(std::llabs(payload));
    EXPECT_EQ(shown, c.entries);
    // The next case starts a camp of its own, so the list reference is dropped and this camp
    // released first.
    list_.reset();
    CampBody()->Release();
  }
}

TEST_F(BelongingsTest, TheActionListOpensBesideTheRowAndMovesUpTowardThePagesEnd) {
  const menu_point_t row{500, 400};
  EXPECT_EQ(belongings_menu_t::placement(row, 0, 4).y, 400) << "the top row opens downward";
  // The upward shift grows with the row's place on the page and is complete at place 14: 72 for
  // four entries, 24 for two. Place 7 of four entries gives 72 x 7/14 = 36.
  EXPECT_EQ(belongings_menu_t::placement(row, 14, 4).y, 400 - 72) << "the fifteenth row ends at the row";
  EXPECT_EQ(belongings_menu_t::placement(row, 7, 4).y, 400 - 36);
  EXPECT_EQ(belongings_menu_t::placement(row, 5, 2).y, 400 - 8) << "-24 x 5/14 truncated";
  EXPECT_EQ(belongings_menu_t::placement(row, 20, 2).y, 400 - 24) << "limited to the shift";
  EXPECT_EQ(belongings_menu_t::placement(row, 3, 4).x, 500);

  Carry({Item(kStone, 2), Item(kSeed, 0, 2), Item(kHerb, 0, 3)});
  const std::shared_ptr<belongings_menu_t> actions = DecideRow(2);
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(actions->page_place, 2);
  EXPECT_EQ(actions->row->index, 2);
  EXPECT_EQ(Effects().back(), u"se001");
  const auto& list = *list_->widget;
  EXPECT_EQ(actions->anchor.x, std::lround(list.position().x + list.laid_out_width() - 7));
  EXPECT_EQ(actions->anchor.y, std::lround(list_->widget->control().GetCellRect({0, 2}).top));
  // Two entries at place 2 give -24 x 2/14 = -3.43, cut to -3, so the widget stands 3 above the
  // anchor.
  EXPECT_EQ(actions->widget->position().y, actions->anchor.y + std::trunc(-24.0 * 2 / 14));
}

TEST_F(BelongingsTest, APieceWornByAnotherCharacterOffersTheEquipEntry) {
  Carry({Worn(kSword, kAlly)});
  const std::shared_ptr<belongings_menu_t> actions = DecideRow(0);
  ASSERT_NE(actions, nullptr);
  // The ally's sword gives 84, the entry of an unworn piece, and not 85, which appears once the
  // hero wears it.
  EXPECT_EQ(std::llabs(Entries(*actions)[0]), 84);
  EXPECT_EQ(actions->player_independent, 0);
}

TEST_F(BelongingsTest, EquipAndUnequipInTheCampChangeTheWearerWhichASaveKeeps) {
  Carry({Item(kSword, 2)});
  std::shared_ptr<belongings_menu_t> actions = DecideRow(0);
  ASSERT_NE(actions, nullptr);
  ASSERT_EQ(Entries(*actions), (std::vector<std::int64_t>{84, 43}));
  EXPECT_EQ(actions->equip_preview.at(kHero), true);
  sounds_.effects.clear();
  Choose(*actions, 84);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se001"}));
  EXPECT_EQ(Carried()[0].owner(), kHero);
  // The test's own reference would keep the menu alive, so it goes before the check that the list
  // closed.
  actions.reset();
  EXPECT_EQ(Newest<belongings_menu_t>(), nullptr) << "the action list closed";

  list_->show();  // the list regains control and builds its rows again
  PutCursor(0);
  Decide(0);
  actions = Newest<belongings_menu_t>();
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(Entries(*actions), (std::vector<std::int64_t>{85, 43}));
  EXPECT_EQ(actions->equip_preview.at(kHero), false);
  // The action list stays open across the reload, and choosing 85 afterwards must still reach the
  // reloaded sword and set its owner back to 0.
  SaveAndReload();
  EXPECT_EQ(Carried()[0].owner(), kHero);
  Choose(*actions, 85);
  EXPECT_EQ(Carried()[0].owner(), 0);

  sounds_.effects.clear();
  list_->show();
  PutCursor(0);
  Decide(0);
  actions = Newest<belongings_menu_t>();
  ASSERT_NE(actions, nullptr);
  Choose(*actions, 43);
  // The first sound comes from deciding the row, the second from entry 43 closing the list.
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se001", u"se002"}));
  actions.reset();
  EXPECT_EQ(Newest<belongings_menu_t>(), nullptr);
}

TEST_F(BelongingsTest, DisabledPutAndUnknownEntriesAreRefused) {
  Carry({Item(kStone, 2)});
  const std::shared_ptr<belongings_menu_t> actions = DecideRow(0);
  ASSERT_NE(actions, nullptr);
  for (const std::int64_t id : {89, 92, -83}) {
    SCOPED_TRACE(id);
    sounds_.effects.clear();
    Choose(*actions, id);
    EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se003"}));
  }
  // The last id tried was -83, so the newest notice is the refusal text of entry 83.
  EXPECT_EQ(Notices().back(), u"R83");
}

}  // namespace
}  // namespace command_test
