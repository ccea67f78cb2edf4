// The feet menu over a bridge with a settable cell: the first item only, an item before a
// thing, the rows of equipment and of a floor-only item, the acts with the answers and the
// `done` flag they give, and the commands it refuses with their notice.
#include "camp/commands/lower_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camp/commands/command_fixture.h"
#include "camp/facilities/opening.h"

namespace command_test {
namespace {

using tovrane::camp::lower_menu_t;

// Puts items or a thing in the bridge's cell, opens the feet menu over it and checks the rows,
// acts, sounds and notices that result. Each test fills `io_->cell` before OpenFeet, which goes
// through the command menu, and sets `io_->answer` and `clear_done` before the Choose they are
// meant for. Those settings stay until the test changes them, so a later act gets the earlier
// answer.
class LowerMenuTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    io_->dungeon = true;
    trap_.set_field<std::int32_t>(0, kTrap);
  }
  // Opens the camp in the dungeon over the cell and the feet menu from its command menu.
  std::shared_ptr<lower_menu_t> OpenFeet() {
    const std::shared_ptr<command_menu_t> menu = StartCommands(tovrane::camp::make_camp(true));
    if (!menu) return nullptr;
    Choose(*menu, 36);
    // Drops the sounds made on the way here, so that Effects() holds just those of the test's own
    // choices.
    sounds_.effects.clear();
    return Newest<lower_menu_t>();
  }

  tovrane::info::unitinf_t trap_{};
};

TEST_F(LowerMenuTest, ACellWithTwoItemsShowsTheFirstOnly) {
  io_->cell.items = {Item(kSword, 2), Item(kHerb, 0, 2)};
  const std::shared_ptr<lower_menu_t> feet = OpenFeet();
  ASSERT_NE(feet, nullptr);
  ASSERT_NE(feet->item, nullptr);
  EXPECT_EQ(feet->item->id, kSword);
  EXPECT_EQ(Payloads(*feet), (std::vector<std::int64_t>{0, 84, 86, 88, 87, 90, 91}));
  EXPECT_EQ(RowTexts(*feet)[0], u"{00}Sword") << "the full name with its icon code";
  EXPECT_EQ(feet->widget->control().GetItemAt(0, 0)->color_active, 0xff00ffffu);
  // The value is 0 with 84 in the rows and 1, in the next test, without it.
  EXPECT_EQ(feet->rebuild, 0) << "the equip command was offered";
  EXPECT_NE(feet->widget->close_button, nullptr);
}

TEST_F(LowerMenuTest, AnItemAndAThingShowTheItemsCommandsAndAThingAloneItsOwn) {
  io_->cell.items = {Item(kHerb, 0, 2)};
  io_->cell.objects = {&trap_};
  std::shared_ptr<lower_menu_t> feet = OpenFeet();
  ASSERT_NE(feet, nullptr);
  EXPECT_EQ(Payloads(*feet), (std::vector<std::int64_t>{0, 86, 88, 87, 90, 91})) << "a floor-only item has no use";
  EXPECT_EQ(feet->thing, nullptr);
  EXPECT_EQ(feet->rebuild, 1);
  feet.reset();  // the menu ends before its camp
  CampBody()->Release();

  io_->cell.items.clear();
  feet = OpenFeet();
  ASSERT_NE(feet, nullptr);
  EXPECT_EQ(feet->thing, &trap_);
  EXPECT_EQ(Payloads(*feet), (std::vector<std::int64_t>{0, 97}));
  EXPECT_EQ(RowTexts(*feet)[0], u"Trap");
  Choose(*feet, 97);
  EXPECT_EQ(io_->acts, (std::vector<std::string>{"trap " + std::to_string(kTrap)}));
  EXPECT_TRUE(Effects().empty()) << "the handling clears `done`: its result goes straight on";
  // The test's own pointer would keep the menu alive, so it goes before Newest looks for one.
  feet.reset();
  EXPECT_EQ(Newest<lower_menu_t>(), nullptr) << "2 closed the menu";
}

TEST_F(LowerMenuTest, AnEquipThatKeepsDoneSoundsAndStaysOneThatClearsItIsSilent) {
  io_->cell.items = {Item(kSword, 2)};
  std::shared_ptr<lower_menu_t> feet = OpenFeet();
  ASSERT_NE(feet, nullptr);
  // This answer also serves the throw below, since nothing resets it in between.
  io_->answer = io_t::result_id(0);
  Choose(*feet, 84);
  EXPECT_EQ(io_->acts, (std::vector<std::string>{"equip " + std::to_string(kSword)}));
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se001"}));
  EXPECT_EQ(Newest<lower_menu_t>(), feet) << "0 stays";

  sounds_.effects.clear();
  Choose(*feet, 88);
  EXPECT_EQ(io_->acts.back(), "throw " + std::to_string(kSword) + " 2");

  sounds_.effects.clear();
  io_->answer = io_t::done;
  // The bridge now clears the flag during the act, so the menu plays no sound, and the answer
  // `done` closes it.
  io_->clear_done = true;
  Choose(*feet, 90);
  EXPECT_EQ(io_->acts.back(), "pick up " + std::to_string(kSword));
  EXPECT_TRUE(Effects().empty());
  feet.reset();
  EXPECT_EQ(Newest<lower_menu_t>(), nullptr);
}

TEST_F(LowerMenuTest, CommandsItDoesNotOfferAndRefusedActsShowTheirRefusal) {
  io_->cell.items = {Item(kHerb, 0, 2)};
  const std::shared_ptr<lower_menu_t> feet = OpenFeet();
  ASSERT_NE(feet, nullptr);
  // None of these ids is among the herb's rows (0, 86, 88, 87, 90, 91), so they are refused before
  // the bridge is asked and `acts` stays empty.
  for (const std::int64_t id : {85, 89, 92, 96}) {
    SCOPED_TRACE(id);
    // Effects() is compared as a whole list, so a sound left from the round before would fail this
    // one.
    sounds_.effects.clear();
    Choose(*feet, id);
    EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se003"}));
    EXPECT_EQ(Notices().back(), Refusal(id));
  }
  EXPECT_TRUE(io_->acts.empty());
  sounds_.effects.clear();
  // 86 is offered, so this refusal comes from the bridge's answer. The menu stays open after it.
  io_->answer = io_t::refused;
  Choose(*feet, 86);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se003"}));
  EXPECT_EQ(Notices().back(), u"R86");
  EXPECT_EQ(Newest<lower_menu_t>(), feet);
}

}  // namespace
}  // namespace command_test
